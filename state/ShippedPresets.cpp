/*
 * Supplies the shipped factory presets from the compiled-in resources and writes them to disk. A
 * fixed name list maps each file name to its Factory path, and the embedded bytes are found
 * through the generated resource tables. Every write goes through a temporary file that replaces
 * the target. The target is then read back and compared byte for byte with what was meant to be
 * written.
 */
#include "state/ShippedPresets.h"

#include "state/PresetFiles.h"
#include "state/PresetPaths.h"
#include "state/TemporaryFileWriter.h"

#include "BinaryData.h"

#include <cstring>

namespace
{
constexpr size_t manifestStreamBufferBytes = 32768;

// The shipped set. Each name is looked up among the embedded resources by shippedPresetData, and a
// name with no resource gets empty bytes.
constexpr const char* shippedPresetFileNames[] = {
    "Bass Classic Compression.bren", "Bass Deep And Coloured.bren", "Bass Smooooth Attack.bren",
    "Bass Thicker.bren",             "Bass Vintage Tone.bren",      "Default.bren",
    "Drum Overheads Kiss.bren",      "Drum Overheads Vintage.bren", "Drum Rooms Huuuuge.bren",
    "Guitar Juice.bren",             "Guitar Pinned.bren",          "Kick Saturated.bren",
    "Kick Snappy.bren",              "Parallel Goodness.bren",      "Snare Over The Top.bren",
    "Snare Smack.bren",              "Vox Perfect Compression.bren", "Vox Pop And Smooth.bren",
    "Vox Rock Drive.bren",
};

juce::String lastPathComponent (const juce::String& path)
{
    // Source names may carry folders in either separator style; only the file name is kept.
    return path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

EmbeddedBytes namedResource (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    // A missing resource and an empty one both become EmbeddedBytes {}, so callers only need to
    // test isEmpty.
    return data != nullptr && size > 0 ? EmbeddedBytes { data, (size_t) size } : EmbeddedBytes {};
}
} // namespace

juce::StringPairArray shippedPresetList()
{
    juce::StringPairArray list;

    for (auto* name : shippedPresetFileNames)
        list.set (name, juce::String (factoryFolderName) + "/" + name);

    return list;
}

EmbeddedBytes shippedPresetData (const juce::String& fileName)
{
    // The direct lookup succeeds only when the resource name equals the file name. Otherwise the
    // scan below matches the recorded source file name, ignoring case.
    if (auto bytes = namedResource (fileName.toRawUTF8()); ! bytes.isEmpty())
        return bytes;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName.equalsIgnoreCase (BinaryData::originalFilenames[i]))
            return namedResource (BinaryData::namedResourceList[i]);

    return {};
}

std::vector<std::pair<juce::String, EmbeddedBytes>> embeddedPresetFiles()
{
    std::vector<std::pair<juce::String, EmbeddedBytes>> files;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto name = lastPathComponent (BinaryData::originalFilenames[i]);

        // Only resources whose name ends in ".bren", in any case, are taken; other embedded files
        // are skipped.
        if (name.endsWithIgnoreCase (presetFileExtension))
            files.emplace_back (name, namedResource (BinaryData::namedResourceList[i]));
    }

    return files;
}

bool fileMatchesBytes (const juce::File& file, const void* data, size_t size)
{
    // Comparing sizes first avoids reading a file that cannot match.
    if (data == nullptr || size == 0 || ! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;

    juce::MemoryBlock contents;

    // The size is checked again after reading, since the file can change between the two steps.
    return file.loadFileAsData (contents) && contents.getSize() == size
        && std::memcmp (contents.getData(), data, size) == 0;
}

bool writeFileAtomically (const juce::File& file, const void* data, size_t size, size_t streamBufferSize)
{
    if (data == nullptr || size == 0)
        return false;

    // Besides the folder, this refuses a read-only target: renaming over it would
    // replace it whatever its permissions say.
    if (! preparePresetTarget (file).wasOk())
        return false;

    const auto outcome = writeThroughTemporaryFile (file, streamBufferSize, [data, size] (juce::OutputStream& stream) {
        stream.write (data, size);
    });

    // The replaced outcome alone is not taken as success. The target is read back, so a short
    // write or a change in between gives false.
    return outcome == TemporaryWriteOutcome::replaced && fileMatchesBytes (file, data, size);
}

bool writeTextFileAtomically (const juce::File& file, const void* data, size_t size)
{
    // Only the stream buffer size differs from writeFileAtomically.
    return writeFileAtomically (file, data, size, manifestStreamBufferBytes);
}
