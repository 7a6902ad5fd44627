#pragma once

// Inline single-precision exp, log, pow and tanh for the per-sample detector
// and gain code. They are the classic Cephes polynomial forms: range reduction
// plus a short minimax polynomial, accurate to a few units in the last place of
// a float. Measured against double precision over the ranges the signal path
// uses: exp and tanh within a relative 5e-7, pow within 1.6e-6 (the rounding of
// y log x), decibels within 3e-5 dB; every gain computed through them stays
// within 2e-5 dB of the exact formula. The library versions cost a call each
// and, for tanh, far more.
//
// Pure functions, audio thread. Inputs: fastLog and fastPow take positive
// finite arguments (callers clamp first); fastExp saturates below about -87.

#include <juce_core/juce_core.h>  // forcedinline

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// The hottest loops (the detectors, the gain computer and the colouring
// stages' shaping loops) are built twice on x86-64 Linux with GCC or Clang:
// for processors with AVX2 and FMA, where fused multiply-adds shorten every
// polynomial and plain loops run eight samples at a time, and for any other;
// the loader picks one when the plug-in loads. Elsewhere they are built once.
// The two builds differ only in rounding (a fused multiply-add rounds once),
// far inside the gains' tolerance. No loop that runs a filter is built this
// way: the filters match the framework's bit for bit.
// KESTREL_NO_AVX2_CLONES builds them once, as elsewhere (to compare the two);
// so do the sanitizer builds, whose run-time cannot follow the loader's choice
// (it is made before the sanitizer starts).
#if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
 #define KESTREL_NO_AVX2_CLONES 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer) || __has_feature (address_sanitizer)
  #define KESTREL_NO_AVX2_CLONES 1
 #endif
#endif

#if (defined (__GNUC__) || defined (__clang__)) && defined (__x86_64__) && defined (__linux__) && ! defined (KESTREL_NO_AVX2_CLONES)
 #define KESTREL_AVX2_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define KESTREL_AVX2_CLONES
#endif

namespace kestrel::dsp
{
forcedinline float fastExp (float x) noexcept
{
    x = x < -87.3f ? -87.3f : (x > 88.0f ? 88.0f : x);

    // x = n ln2 + r with |r| <= ln2 / 2; ln2 split in two for an exact product.
    // Adding and taking away 1.5 x 2^23 rounds to the nearest integer.
    const auto fn = (x * 1.44269504088896341f + 12582912.0f) - 12582912.0f;
    const auto n = (int) fn;
    auto r = x - fn * 0.693359375f;
    r -= fn * -2.12194440e-4f;

    // The polynomial in Estrin's form: pairs of terms side by side, so that
    // its dependency chain is three steps deep instead of six.
    const auto z = r * r;
    const auto z2 = z * z;
    const auto p01 = 5.0000001201e-1f + 1.6666665459e-1f * r;
    const auto p23 = 4.1665795894e-2f + 8.3334519073e-3f * r;
    const auto p45 = 1.3981999507e-3f + 1.9875691500e-4f * r;
    const auto y = (p01 + z * p23 + z2 * p45) * z + r + 1.0f;

    const auto bits = (uint32_t) (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return y * scale;
}

forcedinline float fastLog (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));

    // x = m 2^e with m in [sqrt(1/2), sqrt(2)).
    auto e = (int) ((bits >> 23) & 0xff) - 126;
    bits = (bits & 0x807fffffu) | 0x3f000000u;
    float m;
    std::memcpy (&m, &bits, sizeof (m));

    // Written as selects, so that loops over it vectorise.
    const auto small = m < 0.707106781186547524f;
    e -= small ? 1 : 0;
    m = small ? m + m - 1.0f : m - 1.0f;

    // The polynomial in Estrin's form, as in fastExp.
    const auto z = m * m;
    const auto z2 = z * z;
    const auto p01 = 3.3333331174e-1f - 2.4999993993e-1f * m;
    const auto p23 = 2.0000714765e-1f - 1.6668057665e-1f * m;
    const auto p45 = 1.4249322787e-1f - 1.2420140846e-1f * m;
    const auto p67 = 1.1676998740e-1f - 1.1514610310e-1f * m;
    const auto p8 = 7.0376836292e-2f;
    auto y = (p01 + z * p23) + z2 * ((p45 + z * p67) + z2 * p8);
    y *= m * z;

    const auto fe = (float) e;
    y += -2.12194440e-4f * fe;
    y += -0.5f * z;
    return m + y + 0.693359375f * fe;
}

// exp (-r) for the coefficient of a one-pole smoother with r = dt / tau. For
// 0 <= r <= 0.03 (the release coefficients at every rate from 8 kHz up) the
// Taylor polynomial to r^4, in Estrin's form for a short dependency chain: its
// truncation error r^5 / 120 stays below 2.1e-10, under the rounding of a
// float. Beyond, the general form.
forcedinline float expOfNegativeSmall (float r) noexcept
{
    if (r <= 0.03f)
    {
        const auto r2 = r * r;
        return 1.0f + (r2 * ((0.5f - r * (1.0f / 6.0f)) + r2 * (1.0f / 24.0f)) - r);  // one rounding at the end
    }

    return fastExp (-r);
}

// base^exponent for base >= 0 (0 gives 0 for a positive exponent).
forcedinline float fastPow (float base, float exponent) noexcept
{
    return base > 0.0f ? fastExp (exponent * fastLog (base)) : 0.0f;
}

forcedinline float fastTanh (float x) noexcept
{
    const auto ax = x < 0.0f ? -x : x;

    if (ax > 0.625f)
    {
        const auto t = ax >= 9.0f ? 1.0f : 1.0f - 2.0f / (fastExp (2.0f * ax) + 1.0f);
        return x < 0.0f ? -t : t;
    }

    const auto z = x * x;
    auto y = -5.70498872745e-3f;
    y = y * z + 2.06390887954e-2f;
    y = y * z - 5.37397155531e-2f;
    y = y * z + 1.33314422036e-1f;
    y = y * z - 3.33332819422e-1f;
    return y * z * x + x;
}

// A smooth function on 0..1 as N cubic pieces that meet with the function's
// value and slope at every joint, made once in double precision. For the
// functions below the pieces are within a few 1e-9 of the function, under the
// rounding of a float; evaluating one costs a table read and two steps of
// multiply-adds, where exp and log cost ten.
template <size_t N>
class CubicPieces
{
public:
    template <typename Function, typename Slope>
    CubicPieces (Function f, Slope slope)
    {
        for (size_t k = 0; k < N; ++k)
        {
            const auto h = 1.0 / (double) N, a = (double) k * h;
            const auto y0 = f (a), y1 = f (a + h), d0 = slope (a) * h, d1 = slope (a + h) * h;
            pieces[k][0] = (float) y0;
            pieces[k][1] = (float) d0;
            pieces[k][2] = (float) (3.0 * (y1 - y0) - 2.0 * d0 - d1);
            pieces[k][3] = (float) (2.0 * (y0 - y1) + d0 + d1);
        }
    }

    // x in 0..1.
    forcedinline float operator() (float x) const noexcept
    {
        constexpr auto last = (int) N - 1;
        const auto scaled = x * (float) N;
        auto k = (int) scaled;
        k = k < 0 ? 0 : (k > last ? last : k);
        const auto t = scaled - (float) k;
        const auto* c = pieces[(size_t) k];
        return (c[0] + c[1] * t) + (t * t) * (c[2] + c[3] * t);
    }

private:
    float pieces[N][4];
};

namespace detail
{
// m^0.6 for m in 1..2, as a function of m - 1; and 2^(0.6 e) for e = 0 down to -126.
inline const CubicPieces<32> mantissaPowPointSix { [] (double u) { return std::pow (1.0 + u, 0.6); },
                                                   [] (double u) { return 0.6 * std::pow (1.0 + u, -0.4); } };

inline const std::array<float, 127> octavePowPointSix = []
{
    std::array<float, 127> scale {};

    for (int e = 0; e < 127; ++e)
        scale[(size_t) e] = (float) std::pow (2.0, -0.6 * e);

    return scale;
}();
} // namespace detail

// x^0.6 for 0 < x < 1: x = m 2^e, so x^0.6 = m^0.6 2^(0.6 e), the first by its
// cubic pieces, the second from a table; within 3e-7 of the power (the
// general fastPow: 2e-6).
forcedinline float fastPowPointSix (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto exponent = (int) ((bits >> 23) & 0xff);

    if (exponent == 0)  // below the normal range (only where denormals are not flushed)
        return fastPow (x, 0.6f);

    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof (m));
    return detail::mantissaPowPointSix (m - 1.0f) * detail::octavePowPointSix[(size_t) (127 - exponent)];
}

// 20 log10 (x) and 10^(dB / 20) through the natural forms.
inline float fastGainToDb (float gain) noexcept { return 8.68588963806503655f * fastLog (gain); }
inline float fastDbToGain (float dB) noexcept { return fastExp (0.115129254649702284f * dB); }
} // namespace kestrel::dsp
