// The compressor core driven run by run, with the link values chosen by hand.

#include "engine/CompressorCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
using kestrel::dsp::CompressorCore;
constexpr int run = CompressorCore::maximumRun;

// One run of the core: both feeds constant, the link value constant.
struct CoreRun
{
    std::array<float, run> left {}, right {}, zeros {}, link {}, gainLeft {}, gainRight {};

    void process (CompressorCore& core, float leftFeed, float rightFeed, float linkValue, float* smallestGain)
    {
        left.fill (leftFeed);
        right.fill (rightFeed);
        link.fill (linkValue);
        kestrel::dsp::CoreChunk chunk;
        chunk.feeds[0] = left.data();
        chunk.feeds[1] = right.data();
        chunk.dcThreshold = chunk.character = chunk.highPassOn = chunk.lowPassOn = zeros.data();
        chunk.link = link.data();
        chunk.gains[0] = gainLeft.data();
        chunk.gains[1] = gainRight.data();
        core.process (chunk, 2, run, smallestGain);
    }
};

// The meters show each channel's smallest gain of the block, the gains the
// channel got (the block loop starts both at 1). A block whose later runs are
// fully linked must not give the right channel the left one's earlier gains.
TEST (CompressorCore, EachChannelsSmallestGainIsItsOwnWhenTheLinkCompletesWithinABlock)
{
    CompressorCore core;
    core.prepare (48000.0, 0.0f, false);
    kestrel::dsp::CoreBlockSettings settings;
    settings.thresholdDb = -30.0f;
    settings.dualMono = true;
    core.beginBlock (settings, 2);

    float smallest[2] = { 1.0f, 1.0f };
    float ownLeft = 1.0f, ownRight = 1.0f;
    CoreRun r;

    // Dual mono, only the left channel loud: only the left gain falls.
    for (int i = 0; i < 20; ++i)
    {
        r.process (core, 0.9f, 0.0f, 0.0f, smallest);
        ownLeft = std::min (ownLeft, *std::min_element (r.gainLeft.begin(), r.gainLeft.end()));
        ownRight = std::min (ownRight, *std::min_element (r.gainRight.begin(), r.gainRight.end()));
    }

    ASSERT_LT (ownLeft, 0.5f);
    ASSERT_EQ (ownRight, 1.0f);

    // Fully linked from here on, both channels silent: one gain for both,
    // starting from the mean of the two, rising.
    r.process (core, 0.0f, 0.0f, 1.0f, smallest);
    EXPECT_EQ (r.gainLeft, r.gainRight);
    ownLeft = std::min (ownLeft, *std::min_element (r.gainLeft.begin(), r.gainLeft.end()));
    ownRight = std::min (ownRight, *std::min_element (r.gainRight.begin(), r.gainRight.end()));

    EXPECT_EQ (smallest[0], ownLeft);
    EXPECT_EQ (smallest[1], ownRight);
    EXPECT_GT (smallest[1], 0.5f * (ownLeft + 1.0f) - 0.01f);
}
} // namespace
