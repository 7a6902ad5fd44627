#pragma once

// The static curves of the colouring stages and the small numeric helpers the
// signal path shares. Pure functions on single floats: audio thread, no state.

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define KESTREL_SCALAR_SSE 1
#else
 #define KESTREL_SCALAR_SSE 0
#endif

namespace kestrel::dsp
{
// Clamp written as two selects on values, so that loops using it vectorise; a
// NaN passes through (callers that must stay finite use finiteIn).
inline float clampTo (float x, float lo, float hi) noexcept
{
    x = x < lo ? lo : x;
    return x > hi ? hi : x;
}

// clampTo for one value on a recursion, with the same result, NaN included,
// and never a branch. Compilers may turn clampTo's selects into branches in
// scalar code; where noise decides the comparison, those mispredict, and each
// mispredicted branch throws away the work begun after it.
inline float clampUnbranched (float x, float lo, float hi) noexcept
{
#if KESTREL_SCALAR_SSE
    // max_ss (a, b) is a > b ? a : b, and min_ss (a, b) a < b ? a : b: clampTo's two selects.
    return _mm_cvtss_f32 (_mm_min_ss (_mm_set_ss (hi), _mm_max_ss (_mm_set_ss (lo), _mm_set_ss (x))));
#else
    return clampTo (x, lo, hi);
#endif
}

// a >= b ? x : y, NaN included (false), and never a branch: see clampUnbranched.
inline float selectIfGreaterOrEqual (float a, float b, float x, float y) noexcept
{
#if KESTREL_SCALAR_SSE
    const auto mask = _mm_cmpge_ss (_mm_set_ss (a), _mm_set_ss (b));
    return _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (mask, _mm_set_ss (x)), _mm_andnot_ps (mask, _mm_set_ss (y))));
#else
    return a >= b ? x : y;
#endif
}

// x when it is finite, else the fallback; the result is then clamped. A fallback
// that is itself NaN gives lo, so the result is always a number in lo..hi.
inline float finiteIn (float x, float fallback, float lo, float hi) noexcept
{
    if (x >= lo && x <= hi)  // the usual case, false for NaN
        return x;

    if (! std::isfinite (x))
        x = std::isnan (fallback) ? lo : fallback;

    return clampTo (x, lo, hi);
}

// finiteIn written as selects, for loops that should vectorise: the same result.
inline float finiteInSelect (float x, float fallback, float lo, float hi) noexcept
{
    const auto bad = ! (std::abs (x) <= std::numeric_limits<float>::max());  // inf or NaN
    const auto replacement = fallback == fallback ? fallback : lo;
    return clampTo (bad ? replacement : x, lo, hi);
}

// Filter frequencies stay below 0.45 x the sample rate: a cookbook biquad at or
// near half the rate is unstable, and the fixed colouring frequencies (up to
// 10 kHz) would reach it at rates a host may use (8 to 22.05 kHz).
inline float belowNyquist (float hz, double sampleRate) noexcept
{
    return std::min (hz, (float) (0.45 * sampleRate));
}

// 10^(dB/20), and 0 at or below -100 dB.
inline float decibelsToGainFloor (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

// The soft clip of the colouring stages: a rational (Padé) form of tanh, flat
// beyond +-2.7 where it reaches about 0.9997.
inline float softClipPade (float x) noexcept
{
    x = clampTo (x, -2.7f, 2.7f);
    const auto x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f + 1.0e-6f);
}

// The SMASH stage's shaper: the same rational curve over +-3, without the guard term.
inline float smashShaper (float x) noexcept
{
    x = clampTo (x, -3.0f, 3.0f);
    const auto x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

// Maps 0..1 onto 0..1.3 in two power segments that meet at 0.55 for a = 0.5.
inline float twoSegmentPowerCurve (float a) noexcept
{
    if (a < 0.0f)
        return 0.0f;

    a = std::min (a, 1.0f);
    return a <= 0.5f ? 0.55f * std::pow (2.0f * a, 1.35f)
                     : 0.55f + 0.75f * std::pow (2.0f * (a - 0.5f), 0.72f);
}

// The GLOW control's taper: 0..1 onto 0..1, gentle for the first half.
inline float glowCurve (float x) noexcept
{
    if (! (x >= 0.0f))
        return 0.0f;

    x = std::min (x, 1.0f);
    return x <= 0.5f ? 0.3f * std::pow (2.0f * x, 1.85f)
                     : 0.3f + 0.7f * std::pow (2.0f * (x - 0.5f), 0.7f);
}

// The blend of low harmonics (Chebyshev terms 1, 2, 3, 5, 6) that
// harmonicSeries adds, for an amount already limited to 1e-6..4.5.
inline float addHarmonics (float x, float amount) noexcept
{
    const auto v = clampTo (x, -1.0f, 1.0f);
    const auto t1 = v;
    const auto t2 = 2.0f * v * t1 - 1.0f;
    const auto t3 = 2.0f * v * t2 - t1;
    const auto t4 = 2.0f * v * t3 - t2;
    const auto t5 = 2.0f * v * t4 - t3;
    const auto t6 = 2.0f * v * t5 - t4;
    const auto h = 0.12589253f * t1 + 0.00102329f * t2 + 0.01071519f * t3 + 0.00028184f * t5 + 0.00001778f * t6;
    const auto d = ((softClipPade (2.0f * v) - v) * 0.1f + h) * 0.8f;
    return x + softClipPade (d) * 1.25f * 3.35f * amount;
}

// The amount harmonicSeries uses, or 0 when the stage is skipped.
inline float harmonicAmount (float amount) noexcept
{
    if (amount < 0.0f)
        return 0.0f;

    amount = std::min (amount, 4.5f);
    return amount > 1.0e-6f ? amount : 0.0f;
}

// Adds a fixed blend of low harmonics to x; skipped for a negative amount or
// one that is not above 1e-6 once limited to 4.5.
inline float harmonicSeries (float x, float amount) noexcept
{
    amount = harmonicAmount (amount);
    return amount > 0.0f ? addHarmonics (x, amount) : x;
}

// A biased soft clip whose small-signal gain is normalised to about 1, blended
// with the dry value by mix. floor keeps the normalisation finite at large bias.
inline float normalisedSoftClip (float x, float drive, float bias, float mix, float floor) noexcept
{
    const auto e = softClipPade (bias * drive);
    const auto y = (softClipPade ((x + bias) * drive) - e) / std::max ((1.0f - e * e) * drive, floor);
    return x + (y - x) * mix;
}
} // namespace kestrel::dsp
