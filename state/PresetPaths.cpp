/*
 * Turns preset references into files below the presets folder. Each path is first made
 * "/"-separated, without leading or doubled slashes. A path that could leave the folder is
 * refused. When resolving, the top folder gets its canonical case, and fileInsideFolder then
 * checks that the result really lies inside.
 */
#include "state/PresetPaths.h"

namespace
{
juce::String withoutLeadingSlashesAndDoubles (juce::String path)
{
    while (path.startsWithChar ('/'))
        path = path.substring (1);

    // The loop repeats because one pass over "///" leaves "//".
    while (path.contains ("//"))
        path = path.replace ("//", "/");

    return path;
}

bool leavesTheFolder (const juce::String& path)
{
    // Any "..", even inside a name such as "a..b", is refused. ":" would allow a drive prefix such
    // as "C:".
    return path.contains ("..") || path.contains (":") || path.startsWithChar ('~');
}

// "user/x" names the same preset as "User/x": the two top folders compare
// ignoring case, as they do on Windows.
juce::String withCanonicalTopFolder (const juce::String& path)
{
    const auto top = path.upToFirstOccurrenceOf ("/", false, false);
    // rest keeps its leading "/", so "user/x" becomes "User" + "/x".
    const auto rest = path.fromFirstOccurrenceOf ("/", true, false);

    for (auto* canonical : { userFolderName, factoryFolderName })
        if (top.equalsIgnoreCase (canonical))
            return canonical + rest;

    return path;
}
} // namespace

juce::String referenceOrDefault (const juce::String& reference)
{
    const auto trimmed = reference.trim();
    return trimmed.isEmpty() ? juce::String (defaultPresetReference) : trimmed;
}

juce::String normalisePresetPath (const juce::String& path)
{
    return withoutLeadingSlashesAndDoubles (path.trim().replaceCharacter ('\\', '/'));
}

bool isManagedPresetPath (const juce::String& path)
{
    const auto q = normalisePresetPath (path);

    // Example: "Factory/Old.bren" passes. "User/a.bren", "Old.bren" (no folder) and "Factory/" do
    // not.
    return q.isNotEmpty() && q.containsChar ('/') && ! q.endsWithChar ('/') && ! leavesTheFolder (q)
        && ! q.startsWithIgnoreCase (juce::String (userFolderName) + "/");
}

juce::File fileInsideFolder (const juce::File& folder, const juce::String& relativePath)
{
    if (folder == juce::File() || relativePath.startsWithChar ('~'))
        return {};

    const auto file = folder.getChildFile (relativePath);
    // isAChildOf is the final check on the built file, whatever the text checks above let through.
    return file.isAChildOf (folder) ? file : juce::File();
}

juce::File resolvePresetReference (const juce::File& presetsRoot, const juce::File& userFolder,
                                   const juce::String& reference)
{
    auto t = reference.trim().replaceCharacter ('\\', '/');

    if (t.endsWithIgnoreCase (presetFileExtension))
        t = t.dropLastCharacters (juce::String (presetFileExtension).length()).trim();

    t = withoutLeadingSlashesAndDoubles (t);

    if (t.isEmpty() || leavesTheFolder (t))
        return {};

    // Example: "Kick" gives User/Kick.bren only when that file exists. "user\Drums\Kick.BREN"
    // gives User/Drums/Kick.bren whether or not it exists.
    if (! t.containsChar ('/'))
    {
        const auto candidate = fileInsideFolder (userFolder, t + presetFileExtension);
        return candidate.existsAsFile() ? candidate : juce::File();
    }

    return fileInsideFolder (presetsRoot, withCanonicalTopFolder (t) + presetFileExtension);
}
