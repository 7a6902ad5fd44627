// The inline exp, log, pow and tanh of the detector and gain code against the
// library functions in double precision, over the ranges the signal path uses.
// The limit that matters is 1e-4 dB (a relative 1.15e-5) on any gain computed
// through them. A float result cannot do better than its own rounding, which
// grows with the size of the exponent: pow through exp (y log x) carries the
// rounding of y log x (up to about 20 here), so its bound is 2e-6 (1.7e-5 dB);
// exp and tanh stay under 5e-7, decibels under 3e-5 dB (two units in the last
// place at -240 dB).

#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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
        { "pow 1.2", [] (float x) { return fastPow (x, 1.2f); }, [] (double x) { return std::pow (x, (double) 1.2f); }, 1e-5, 1.0, true, 2e-6 },
        { "pow 2.56", [] (float x) { return fastPow (x, 2.563636f); }, [] (double x) { return std::pow (x, (double) 2.563636f); }, 1e-3, 1.0, true, 2e-6 },
        { "tanh", fastTanh, [] (double x) { return std::tanh (x); }, 1e-6, 20.0, true, 5e-7 },
        { "tanh, negative", fastTanh, [] (double x) { return std::tanh (x); }, -20.0, -1e-6, false, 5e-7 },
        { "dB to gain", fastDbToGain, [] (double x) { return std::pow (10.0, x / 20.0); }, -60.0, 0.0, false, 5e-7 },
    };

    for (const auto& c : cases)
        EXPECT_LT (worstRelativeError (c.f, c.reference, c.from, c.to, c.logarithmic), c.bound) << c.what;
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
} // namespace
