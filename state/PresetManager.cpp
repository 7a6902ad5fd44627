/*
 * Keeps the preset folders on disk for one parameter state. Construction lays out a presets root
 * with factory and user folders under the application data folder, runs ensureDefaultPreset and
 * syncShippedPresets, then saves the live state as the default preset if that file is still
 * missing. Saving passes through savePresetFile: preparePresetTarget, a copy of the state without
 * the slot marker, an XML write through a temporary file and a mapping of the outcome to
 * PresetResult codes. Loading uses readPresetFile and then keeps the live bypass; deletion goes
 * through removeFile, which setFileRemover replaces.
 */
#include "state/PresetManager.h"

#include "state/TemporaryFileWriter.h"

#include "engine/ParameterTable.h"

#include <algorithm>

namespace
{
constexpr const char* makerFolderName = "Brenmark";
constexpr const char* presetsFolderName = "Presets";
constexpr const char* defaultPresetFileName = "Default.bren";

// The larger buffer is used for saved presets and shipped-preset sync, the smaller for the
// embedded files in ensureDefaultPreset.
constexpr size_t presetStreamBufferBytes = 32768;
constexpr size_t defaultPresetStreamBufferBytes = 8192;
} // namespace

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, const juce::String& name)
    : PresetManager (state, name, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
{
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, const juce::String& name,
                              const juce::File& applicationDataFolder)
    : parameterState (state), productName (name), removeFile ([] (const juce::File& file) { return file.deleteFile(); })
{
    // Folders formed from an empty base path would land at the file-system root.
    if (applicationDataFolder == juce::File())
        return;

    // This runs inside the processor's constructor, also during a host's plug-in
    // scan: nothing may leave it.
    try
    {
        // The layout is application data / maker folder / product name / presets folder, with the
        // factory and user folders inside that.
        presetsRoot = applicationDataFolder.getChildFile (makerFolderName).getChildFile (productName).getChildFile (presetsFolderName);
        factoryFolder = presetsRoot.getChildFile (factoryFolderName);
        userFolder = presetsRoot.getChildFile (userFolderName);

        // Failures are ignored here; saving and listing report them later.
        presetsRoot.createDirectory();
        factoryFolder.createDirectory();
        userFolder.createDirectory();

        // The embedded files are written before the sync, and the fallback save below runs only
        // after both.
        ensureDefaultPreset();
        syncShippedPresets (presetsRoot, shippedPresetList());

        // So that "Factory/Default" exists whenever the disk allows it, even without
        // its embedded bytes: during the processor's construction the live
        // parameters are still the layout defaults.
        const auto defaultPreset = factoryFolder.getChildFile (defaultPresetFileName);

        // The result of this save is not checked; a failure leaves the default missing until a
        // later run.
        if (! defaultPreset.existsAsFile())
            savePresetFile (defaultPreset);
    }
    catch (...)
    {
    }
}

//==============================================================================
juce::File PresetManager::resolvePresetFile (const juce::String& reference) const
{
    return resolvePresetReference (presetsRoot, userFolder, reference);
}

juce::StringArray PresetManager::listPresetFiles() const
{
    juce::StringArray references;

    // A missing presets root yields an empty list.
    if (! presetsRoot.isDirectory())
        return references;

    // The search is recursive and follows symbolic links without looping through cycles.
    for (const auto& file : presetsRoot.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
    {
        // The extension in any letter case, as Windows matches it; files directly
        // in the presets folder are not presets.
        if (! file.getFileName().endsWithIgnoreCase (presetFileExtension))
            continue;

        // Windows separators become '/', and the extension is cut off at its last occurrence, so a
        // file "Factory/Warm" plus the extension becomes the reference "Factory/Warm".
        auto reference = file.getRelativePathFrom (presetsRoot).replaceCharacter ('\\', '/');
        reference = reference.substring (0, reference.lastIndexOfIgnoreCase (presetFileExtension));

        // References with no '/' come from files directly in the presets root and are left out.
        if (reference.containsChar ('/'))
            references.add (reference);
    }

    // The list is sorted ascending, ignoring letter case.
    references.sort (true);
    return references;
}

//==============================================================================
bool PresetManager::loadPresetFile (const juce::File& file)
{
    auto tree = readPresetFile (file, parameterState);

    if (! tree)
        return false;

    // A preset never switches the bypass.
    if (auto* bypass = parameterState.getParameter (kestrel::ids::bypass))
        setParamInTree (*tree, kestrel::ids::bypass, bypass->convertFrom0to1 (bypass->getValue()));

    parameterState.replaceState (*tree);
    return true;
}

PresetResult PresetManager::savePresetFile (const juce::File& target)
{
    if (auto prepared = preparePresetTarget (target); ! prepared.wasOk())
        return prepared;

    auto state = parameterState.copyState();
    // Only the copy loses the slot marker; the live state keeps it.
    state.removeProperty (slotMarkerProperty, nullptr);
    const auto xml = state.createXml();

    if (xml == nullptr)
        return { PresetResult::notSerialisable, "Could not serialise preset state." };

    // The writer streams the XML into a temporary file and then replaces the target with it; each
    // failing stage maps to its own code.
    const auto outcome = writeThroughTemporaryFile (target, presetStreamBufferBytes, [&xml] (juce::OutputStream& stream) {
        xml->writeTo (stream);
    });

    switch (outcome)
    {
        case TemporaryWriteOutcome::notOpened:
            return { PresetResult::temporaryNotOpened, "Failed to open temporary preset file." };
        case TemporaryWriteOutcome::writeFailed:
            return { PresetResult::writeFailed, "Failed while writing temporary preset file." };
        case TemporaryWriteOutcome::notReplaced:
            return { PresetResult::replaceFailed, "Failed to replace preset target with temporary file." };
        case TemporaryWriteOutcome::replaced:
            break;
    }

    // Even after a reported replace, a missing or empty target counts as a failed replace.
    if (! target.existsAsFile() || target.getSize() <= 0)
        return { PresetResult::replaceFailed, "Preset file missing after commit." };

    return {};
}

PresetResult PresetManager::saveUserPreset (const juce::String& reference)
{
    // The prefix alone does not fix where the resolved file lies; the isAChildOf test below checks
    // that it really is inside the user folder.
    if (! reference.startsWithIgnoreCase (juce::String (userFolderName) + "/"))
        return { PresetResult::notAUserPreset, "Preset target must be inside User/." };

    const auto file = resolvePresetFile (reference);

    if (file == juce::File() || ! file.isAChildOf (userFolder))
        return { PresetResult::notAUserPreset, "Invalid user preset path." };

    if (auto saved = savePresetFile (file); ! saved.wasOk())
        return saved;

    if (! file.existsAsFile() || file.getSize() <= 0)
        return { PresetResult::replaceFailed, "We couldn't save your preset. Please try again." };

    return {};
}

bool PresetManager::deleteUserPreset (const juce::String& reference)
{
    const auto file = resolvePresetFile (reference);

    // A reference that resolves to nothing, or to a file that does not exist, counts as already
    // deleted and returns true.
    if (file == juce::File() || ! file.existsAsFile())
        return true;

    // Files outside the user folder, factory presets among them, are refused with false before
    // removeFile is called.
    return file.isAChildOf (userFolder) && removeFile (file);
}

void PresetManager::setFileRemover (std::function<bool (const juce::File&)> remover)
{
    removeFile = std::move (remover);
}

//==============================================================================
bool PresetManager::ensureDefaultPreset()
{
    const auto defaultPreset = resolvePresetFile (defaultPresetReference);
    auto alreadyRan = false;

    // The first call flips the flag and does the writing; every later call only reports whether
    // the default file exists.
    if (! defaultPresetRewritten.compare_exchange_strong (alreadyRan, true))
        return defaultPreset.existsAsFile();

    const auto folder = defaultPreset.getParentDirectory();

    // The same guard as preparePresetTarget: an empty file has no folder of its own to create.
    if (defaultPreset == juce::File() || (! folder.isDirectory() && ! folder.createDirectory().wasOk()))
        return false;

    auto defaultWritten = false;

    for (const auto& [name, bytes] : embeddedPresetFiles())
    {
        // Empty embedded entries are skipped and never overwrite anything.
        if (bytes.isEmpty())
            continue;

        const auto isDefault = name.equalsIgnoreCase (defaultPresetFileName);
        const auto target = folder.getChildFile (name);

        // Only Default.bren is rewritten; any other factory preset that exists is
        // the sync's business.
        if (! isDefault && target.existsAsFile())
            continue;

        // Only the default's write result decides the return value; failures for other files are
        // ignored.
        const auto written = writeFileAtomically (target, bytes.data, bytes.size, defaultPresetStreamBufferBytes);

        if (isDefault)
            defaultWritten = written;
    }

    return defaultWritten;
}

ShippedPresetSyncReport PresetManager::syncShippedPresets (const juce::File& root, const juce::StringPairArray& shipped)
{
    ShippedPresetSyncReport report;

    // Whichever way this returns, even by an exception, the process-wide flag
    // tells the outcome reached so far.
    const juce::ScopeGuard publishOutcome { [&report] { shippedPresetSyncFailed.store (report.failed()); } };

    // The root is created when it is missing; it must then exist and be writable, or the whole
    // sync counts as one write failure.
    if (root != juce::File() && ! root.isDirectory())
        root.createDirectory();

    if (root == juce::File() || ! root.isDirectory() || ! root.hasWriteAccess())
    {
        report.writeFailures = 1;
        return report;
    }

    const auto manifest = root.getChildFile (shippedPresetsManifestName);
    // Without a manifest there is no earlier list, so nothing can be deleted on this run.
    const auto previous = manifest.existsAsFile() ? juce::StringArray::fromLines (manifest.loadFileAsString())
                                                  : juce::StringArray();

    juce::StringArray current;
    const auto fileNames = shipped.getAllKeys();
    const auto relativePaths = shipped.getAllValues();

    // Keys are resource file names and values are relative paths, read pairwise by index.
    for (int i = 0; i < fileNames.size(); ++i)
    {
        const auto path = normalisePresetPath (relativePaths[i]);

        if (! isManagedPresetPath (path))
        {
            ++report.writeFailures;
            continue;
        }

        // A path is recorded before its data is checked, so a shipped preset whose resource is
        // missing is still never treated as withdrawn.
        current.addIfNotAlreadyThere (path);

        const auto bytes = shippedPresetData (fileNames[i]);

        if (bytes.isEmpty())
        {
            ++report.missingResources;
            continue;
        }

        const auto target = fileInsideFolder (root, path);

        if (target == juce::File())
        {
            ++report.writeFailures;
            continue;
        }

        // A file is rewritten only when its contents differ from the shipped bytes.
        if (! fileMatchesBytes (target, bytes.data, bytes.size)
            && ! writeFileAtomically (target, bytes.data, bytes.size, presetStreamBufferBytes))
            ++report.writeFailures;
    }

    // Nothing is deleted and the manifest stays as it was unless every shipped
    // preset is in place.
    if (report.missingResources > 0 || report.writeFailures > 0)
        return report;

    // Only factory presets are ever deleted, whatever an old manifest says.
    const auto factoryRoot = root.getChildFile (factoryFolderName);

    // Paths listed last time but not shipped now are deleted, but only when they resolve to
    // existing preset files under the factory folder.
    for (const auto& line : previous)
    {
        const auto path = normalisePresetPath (line);

        if (! isManagedPresetPath (path) || current.contains (path))
            continue;

        const auto file = fileInsideFolder (root, path);

        if (! file.isAChildOf (factoryRoot) || ! file.getFileName().endsWithIgnoreCase (presetFileExtension)
            || ! file.existsAsFile())
            continue;

        if (! file.deleteFile())
            ++report.deleteFailures;
    }

    if (report.deleteFailures > 0)
        return report;

    // The manifest is written in natural order with one path per line and a final newline; an
    // empty list gives an empty file.
    std::sort (current.begin(), current.end(), naturalPresetLess);
    const auto text = current.isEmpty() ? juce::String() : current.joinIntoString ("\n") + "\n";
    report.manifestWritten = writeTextFileAtomically (manifest, text.toRawUTF8(), text.getNumBytesAsUTF8());

    // A failed manifest write counts as a write failure, which the scope guard publishes.
    if (! report.manifestWritten)
        ++report.writeFailures;

    return report;
}
