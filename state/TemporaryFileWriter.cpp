/*
 * Writes a file by filling a temporary file in the target's folder and then moving it over the
 * target. The caller's callback writes into a buffered stream on the temporary file, and the
 * target is replaced only if that stream reports no error.
 */
#include "state/TemporaryFileWriter.h"

juce::File temporaryFileBeside (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    juce::File candidate;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The random int goes out as hex padded to eight digits, so every candidate name has one
        // length.
        const auto tag = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
        candidate = folder.getChildFile (".bren-" + tag + ".tmp");

        if (! candidate.exists())
            break;
    }

    return candidate;
}

TemporaryWriteOutcome writeThroughTemporaryFile (const juce::File& target, size_t streamBufferSize,
                                                 const std::function<void (juce::OutputStream&)>& write)
{
    // Deletes the temporary file on every way out.
    const juce::TemporaryFile temporary (target, temporaryFileBeside (target));

    {
        juce::FileOutputStream stream (temporary.getFile(), streamBufferSize);

        if (! stream.openedOk())
            return TemporaryWriteOutcome::notOpened;

        write (stream);
        stream.flush();

        if (stream.getStatus().failed())
            return TemporaryWriteOutcome::writeFailed;
    }

    return temporary.overwriteTargetFileWithTemporary() ? TemporaryWriteOutcome::replaced
                                                        : TemporaryWriteOutcome::notReplaced;
}
