#pragma once

// The factory presets that ship inside the plug-in: their list, their embedded
// bytes, and the byte-exact comparison and atomic writing with which the preset
// library keeps the copies on disk equal to them.

#include <juce_core/juce_core.h>

#include <vector>

/** The manifest in the presets folder: one relative path a line, LF-terminated,
    listing what the version that wrote it shipped. */
inline constexpr const char* shippedPresetsManifestName = ".Brenmark-shipped-presets-v1.txt";

/** The nineteen shipped presets as (file name, relative path) pairs in order, the
    relative path being "Factory/" followed by the file name. */
juce::StringPairArray shippedPresetList();

/** Bytes compiled into the plug-in; null and 0 when there are none. */
struct EmbeddedBytes
{
    const char* data = nullptr;
    size_t size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

/** The embedded bytes of a shipped preset file: looked up by resource name
    first, then by the source file name (any case), since the resource names
    replace blanks and dots by "_". */
EmbeddedBytes shippedPresetData (const juce::String& fileName);

/** Every embedded ".bren" resource, in resource order, with the last component of
    its source file name. */
std::vector<std::pair<juce::String, EmbeddedBytes>> embeddedPresetFiles();

/** True when the file exists and holds exactly these bytes (none or 0 bytes: false). */
bool fileMatchesBytes (const juce::File& file, const void* data, size_t size);

/** Writes the bytes through a temporary file that replaces the target. True when
    the target then holds exactly these bytes. Nothing is written for no bytes, and
    a target that exists but is not writable is not replaced. */
bool writeFileAtomically (const juce::File& file, const void* data, size_t size, size_t streamBufferSize);

/** The manifest writer: writeFileAtomically with the presets' 32 KB stream buffer. */
bool writeTextFileAtomically (const juce::File& file, const void* data, size_t size);

/** The outcome of one factory-preset sync. */
struct ShippedPresetSyncReport
{
    int missingResources = 0;  // shipped entries without embedded bytes
    int writeFailures = 0;     // entries not checked or written, an unusable folder, a failed manifest write
    int deleteFailures = 0;    // presets of an earlier version that could not be deleted
    bool manifestWritten = false;

    bool failed() const noexcept
    {
        return missingResources > 0 || writeFailures > 0 || deleteFailures > 0 || ! manifestWritten;
    }
};
