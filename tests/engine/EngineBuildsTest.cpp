// The hot loops' AVX2 build against their plain build: the same renders, bit
// for bit. The two builds differ only in how many samples an instruction
// handles; the engine is compiled without floating-point contraction, so no
// multiply and add of one build becomes a fused multiply-add of the other.
// The detector's attack, hold and release decisions compare levels sample by
// sample, so a difference in the last bit of one level would show in the
// samples and meters that follow.

#include "EngineBuildRender.h"
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using engine_build::RenderCase;

const std::vector<RenderCase>& renderCases()
{
    static const std::vector<RenderCase> cases {
        { "defaults", {}, {}, 48000.0, 2, 512 },
        { "everything on, 32-sample blocks",
          { { "MOD", 1 }, { "ratio", 7 }, { "EvenSaturation", 100 }, { "OddSaturation", 100 }, { "HPF_SC", 111 },
            { "LPF_SC", 1 }, { "SafeLimiterMode", 2 }, { "DualMono", 1 }, { "threshold", -30 } },
          {}, 44100.0, 2, 32 },
        { "link fading all the time", { { "threshold", -24 } }, {}, 48000.0, 2, 64, 0.75f, true },
        { "Vintage, long release, settings change halfway",
          { { "MOD", 1 }, { "Release", 900 }, { "ReleaseShape", 0.6f }, { "threshold", -30 }, { "EvenSaturation", 40 } },
          { { "MOD", 0 }, { "Attack", 3 }, { "threshold", -18 }, { "OddSaturation", 70 }, { "ratio", 5 } },
          96000.0, 2, 100 },
        { "fast hard knee", { { "Attack", 0.01f }, { "Release", 5 }, { "kneeType", 0 }, { "ratio", 6 }, { "threshold", -20 } },
          {}, 48000.0, 2, 4096 },
        { "loud, then silence",
          { { "MOD", 1 }, { "ratio", 7 }, { "EvenSaturation", 100 }, { "OddSaturation", 100 }, { "SafeLimiterMode", 2 },
            { "DualMono", 1 }, { "threshold", -30 }, { "inputGain", 12 } },
          {}, 48000.0, 2, 512, 0.75f, false, true },
        { "mono, PUSH and GLOW", { { "EvenSaturation", 50 }, { "OddSaturation", 50 }, { "TRAFO1", 0 }, { "threshold", -36 }, { "ratio", 5 } }, {}, 44100.0, 1, 256 },
    };
    return cases;
}

// The index of the first value that differs in its bits, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;

    return -1;
}

bool hotLoopsHaveAnAvx2Build()
{
#if defined (KESTREL_NO_AVX2_CLONES) || ! (defined (__GNUC__) && defined (__x86_64__) && defined (__linux__))
    return false;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#endif
}
} // namespace

TEST (EngineBuilds, Avx2AndPlainLoopsRenderTheSameBits)
{
    if (! hotLoopsHaveAnAvx2Build())
        GTEST_SKIP() << "the hot loops have one build here (no AVX2 and FMA, or built once on purpose)";

    for (const auto& c : renderCases())
    {
        SCOPED_TRACE (c.name);
        const auto avx2 = kestrel::test::renderWithThisBuild (c);
        const auto plain = kestrel_plain::test::renderWithThisBuild (c);

        const auto sample = firstDifference (avx2.samples, plain.samples);
        EXPECT_EQ (sample, -1) << "first differing sample " << sample << ": " << avx2.samples[(size_t) std::max (sample, 0L)]
                               << " against " << plain.samples[(size_t) std::max (sample, 0L)];
        EXPECT_EQ (firstDifference (avx2.gainReductionDb, plain.gainReductionDb), -1);

        // The case compresses at all (a render that never reaches the detector would agree trivially).
        EXPECT_LT (*std::min_element (avx2.gainReductionDb.begin(), avx2.gainReductionDb.end()), -1.0f);
    }
}
