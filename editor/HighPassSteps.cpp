/*
 * Converts between the stored high-pass step and hertz, rounding steps with roundHalfToEven.
 */
#include "editor/HighPassSteps.h"

#include "editor/EditorValueTexts.h"
#include "engine/ParameterTable.h"

namespace kestrel::editor
{
using params::highPassIndexOffsetHz;
using params::maxHighPassHz;
using params::maxHighPassIndex;

float highPassHzForStep (float rawStep)
{
    const auto step = roundHalfToEven (rawStep);

    // The negated comparison treats NaN, zero and negatives alike as off.
    if (! (step > 0.0))
        return 0.0f;

    if (step <= maxHighPassIndex)
        return (float) step + (float) highPassIndexOffsetHz;

    return (float) maxHighPassHz;
}

float highPassStepForHz (float hz)
{
    constexpr float lowestHz = 10.0f;

    // NaN and anything below 10 Hz give step 0; other frequencies round to a step clamped to
    // 1..maxHighPassIndex.
    if (! (hz >= lowestHz))
        return 0.0f;

    return (float) juce::jlimit (1.0, (double) maxHighPassIndex, roundHalfToEven ((double) hz - highPassIndexOffsetHz));
}
} // namespace kestrel::editor
