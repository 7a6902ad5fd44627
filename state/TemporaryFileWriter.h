#pragma once

// Every file that the preset library writes (presets, factory presets, the
// shipped-presets manifest) is first written completely into a temporary file
// beside the target, which then replaces the target in one step: a reader never
// sees a half-written file, and a failed write leaves the target as it was.

#include <juce_core/juce_core.h>

#include <functional>

enum class TemporaryWriteOutcome
{
    replaced,     // the target now holds the new content
    notOpened,    // the temporary file could not be opened for writing
    writeFailed,  // the stream reported an error after writing and flushing
    notReplaced   // the temporary file could not replace the target
};

/** A new, unused file name in the target's folder for the target's temporary
    file. It is hidden and does not end in the target's extension, so one left
    behind by a crash is never listed as a preset; its length does not depend on
    the target's name, which may already use up the file-name limit of 255 bytes. */
juce::File temporaryFileBeside (const juce::File& target);

/** Writes through a temporary file beside the target and lets it replace the
    target. The temporary file is gone again when this returns, whatever the
    outcome. The caller checks the folder and the permissions first. */
TemporaryWriteOutcome writeThroughTemporaryFile (const juce::File& target, size_t streamBufferSize,
                                                 const std::function<void (juce::OutputStream&)>& write);
