// The inline exp, log, pow and tanh of the detector and gain code, the short
// forms of the one-pole and attack coefficients, against the library functions
// in double precision, over the ranges the signal path uses.
// The limit that matters is 1e-4 dB (a relative 1.15e-5) on any gain computed
// through them. A float result cannot do better than its own rounding, which
// grows with the size of the exponent: pow through exp (y log x) carries the
// rounding of y log x (up to about 20 here), so its bound is 2e-6 (1.7e-5 dB);
// exp and tanh stay under 5e-7, decibels under 3e-5 dB (two units in the last
// place at -240 dB).

#include "engine/CompressorCore.h"
#include "engine/FastMath.h"
#include "engine/Shapers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
using namespace kestrel::dsp;

// Largest relative error of f against reference over n points spread
// logarithmically (positive ranges) or linearly.
double worstRelativeError (const std::function<float (float)>& f, const std::function<double (double)>& reference,
                           double from, double to, bool logarithmic)
{
    constexpr int n = 200000;
    auto worst = 0.0;

    for (int i = 0; i <= n; ++i)
    {
        const auto t = (double) i / n;
        const auto x = (float) (logarithmic ? from * std::pow (to / from, t) : from + (to - from) * t);
        const auto exact = reference ((double) x);
        worst = std::max (worst, std::abs ((double) f (x) - exact) / std::max (std::abs (exact), 1e-30));
    }

    return worst;
}

TEST (FastMath, StaysWithinAFewUnitsInTheLastPlace)
{
    const struct { const char* what; std::function<float (float)> f; std::function<double (double)> reference; double from, to; bool logarithmic; double bound; } cases[] = {
        { "exp", fastExp, [] (double x) { return std::exp (x); }, -20.0, 10.0, false, 5e-7 },
        { "pow 0.6", [] (float x) { return fastPow (x, 0.6f); }, [] (double x) { return std::pow (x, (double) 0.6f); }, 1e-9, 1.0, true, 2e-6 },
        { "pow 0.6 by pieces", fastPowPointSix, [] (double x) { return std::pow (x, 0.6); }, 1e-37, 0.9999999, true, 3e-7 },
        { "pow 1.2", [] (float x) { return fastPow (x, 1.2f); }, [] (double x) { return std::pow (x, (double) 1.2f); }, 1e-5, 1.0, true, 2e-6 },
        { "pow 2.56", [] (float x) { return fastPow (x, 2.563636f); }, [] (double x) { return std::pow (x, (double) 2.563636f); }, 1e-3, 1.0, true, 2e-6 },
        { "tanh", fastTanh, [] (double x) { return std::tanh (x); }, 1e-6, 20.0, true, 5e-7 },
        { "tanh, negative", fastTanh, [] (double x) { return std::tanh (x); }, -20.0, -1e-6, false, 5e-7 },
        { "dB to gain", fastDbToGain, [] (double x) { return std::pow (10.0, x / 20.0); }, -60.0, 0.0, false, 5e-7 },
    };

    for (const auto& c : cases)
        EXPECT_LT (worstRelativeError (c.f, c.reference, c.from, c.to, c.logarithmic), c.bound) << c.what;
}

// The release stage's one-pole coefficients exp (-r): r = dt / tau is at most
// 1 / (8000 x 0.01) = 0.0125 for the rates a host may use (8 to 384 kHz), where
// the short polynomial serves; past 0.03 the general form. What matters is
// 1 - c, so the bound is absolute: within one unit in the last place below 1.
TEST (FastMath, OnePoleCoefficients)
{
    auto worst = 0.0;

    for (int i = 0; i <= 400000; ++i)
    {
        const auto r = (float) (0.04 * i / 400000.0);
        worst = std::max (worst, std::abs ((double) expOfNegativeSmall (r) - std::exp (-(double) r)));
    }

    EXPECT_LT (worst, 6.0e-8);
    EXPECT_EQ (expOfNegativeSmall (0.0f), 1.0f);
    EXPECT_LT (worstRelativeError ([] (float r) { return expOfNegativeSmall (r); }, [] (double r) { return std::exp (-r); }, 0.03, 20.0, false), 5e-7);
}

// The attack coefficient beta^p by its binomial series, against the power in
// double precision, for every attack time, sample rate, DC Threshold and key
// sign where the series serves; and it serves for the usual attack times.
TEST (FastMath, AttackPowerSeries)
{
    const double rates[] = { 8000, 22050, 44100, 48000, 96000, 192000, 384000 };
    const double attacksMs[] = { 0.01, 1, 3, 5, 10, 25, 50 };
    auto worst = 0.0;
    auto served = 0;

    for (const auto rate : rates)
    {
        for (const auto attackMs : attacksMs)
        {
            for (const auto dc : { 0.0f, 0.5f, 1.0f })
            {
                const auto tau = std::max (std::max (attackMs * 0.001, 1e-5) / 3.8897202, 1e-6);
                const auto fast = (float) std::exp (-1.0 / (std::max (0.18 * tau, 1e-5) * rate));
                const auto slow = (float) std::exp (-1.0 / (std::max (3.3 * tau, 1e-5) * rate));
                const auto q = std::clamp (0.2f + 0.2f * dc, 0.0f, 0.6f);

                kestrel::dsp::CompressorCore::AttackPower power;
                power.update (q, fast, slow);

                if (attackMs >= 5 && rate >= 44100)
                {
                    EXPECT_TRUE (power.series) << attackMs << " ms at " << rate << " Hz";
                }

                if (! power.series)
                    continue;

                ++served;

                for (int i = 0; i <= 1000; ++i)
                {
                    const auto h = (float) i / 1000.0f;
                    const auto beta = (0.3 * fast + 0.7 * slow) * h + (1.0 - h) * fast;

                    for (const auto negative : { false, true })
                    {
                        const auto p = negative ? std::max (1.0 - q, 0.35) : 1.0 + q;
                        const auto exact = std::pow (std::clamp (beta, 1e-5, 0.99999), p);
                        worst = std::max (worst, std::abs ((double) power.power (h, negative) - exact));
                    }
                }
            }
        }
    }

    EXPECT_GT (served, 60);
    EXPECT_LT (worst, 1.2e-7);  // two units in the last place below 1
}

TEST (FastMath, LevelsInDecibels)
{
    auto worst = 0.0;

    for (int i = 0; i <= 200000; ++i)
    {
        const auto level = (float) (1e-12 * std::pow (64.0 / 1e-12, i / 200000.0));
        worst = std::max (worst, std::abs (fastGainToDb (level) - 20.0 * std::log10 ((double) level)));
    }

    EXPECT_LT (worst, 3e-5);
    EXPECT_EQ (fastPow (0.0f, 0.6f), 0.0f);
    EXPECT_EQ (fastExp (-200.0f) >= 0.0f, true);
}
// The branch-free clamp and select of the detector's recursion must give the
// selects they replace bit for bit: a NaN passes the clamp and fails the
// comparison, and the sign of a zero survives where the select keeps x.
TEST (FastMath, BranchFreeSelectsGiveTheSameBits)
{
    const auto bits = [] (float v) { std::uint32_t u; std::memcpy (&u, &v, sizeof u); return u; };
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float values[] = { nan, -nan, -inf, -3.0f, -1.0f, -1.0e-30f, -0.0f, 0.0f, 1.0e-30f, 0.5f, 0.999999f, 1.0f, 1.5f, 64.0f, inf };
    const struct { float lo, hi; } ranges[] = { { 0.0f, 1.0f }, { -0.0f, 0.0f }, { 0.0017782794f, 1.0f }, { -2.0f, 3.0f } };

    for (const auto x : values)
    {
        for (const auto r : ranges)
            EXPECT_EQ (bits (clampUnbranched (x, r.lo, r.hi)), bits (clampTo (x, r.lo, r.hi))) << x << " in " << r.lo << ".." << r.hi;

        for (const auto b : values)
            EXPECT_EQ (bits (selectIfGreaterOrEqual (x, b, 2.0f, -0.0f)), bits (x >= b ? 2.0f : -0.0f)) << x << " >= " << b;
    }
}
} // namespace
