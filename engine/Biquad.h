#pragma once

// The signal path's second-order filters. Coefficients come from the
// framework's cookbook makers (juce::dsp::IIR::Coefficients<float>, made when
// the processor prepares); the arithmetic is the framework's transposed direct
// form II, operation for operation, so a filter here gives the samples that
// juce::dsp::IIR::Filter<float> gives, bit for bit.
//
// What differs is the layout: both channels of a stereo signal sit in one SIMD
// register, and a run keeps a filter's state in registers, so that a loop that
// runs a cascade (or several filters) over a run of frames overlaps all their
// recursions instead of running one filter over one channel at a time.
//
// Audio thread: everything here is plain arithmetic on memory owned elsewhere.

#include <juce_dsp/juce_dsp.h>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace kestrel::dsp
{
// One frame of a stereo signal: the left and the right sample side by side.
#if JUCE_USE_SSE_INTRINSICS
struct StereoFrame
{
    __m128 v;  // lanes: left, right, 0, 0

    static StereoFrame load (const float* left, const float* right, int i) noexcept
    {
        return { _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)) };
    }

    static StereoFrame broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static StereoFrame of (float left, float right) noexcept { return { _mm_setr_ps (left, right, 0.0f, 0.0f) }; }

    // The right sample first: for a mono signal both pointers are the same and
    // the left (real) sample is the one that stays.
    void store (float* left, float* right, int i) const noexcept
    {
        _mm_store_ss (right + i, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ss (left + i, v);
    }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend StereoFrame operator+ (StereoFrame a, StereoFrame b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoFrame operator- (StereoFrame a, StereoFrame b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoFrame operator* (StereoFrame a, StereoFrame b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
};
#else
struct StereoFrame
{
    float l, r;

    static StereoFrame load (const float* left, const float* right, int i) noexcept { return { left[i], right[i] }; }
    static StereoFrame broadcast (float x) noexcept { return { x, x }; }
    static StereoFrame of (float left, float right) noexcept { return { left, right }; }

    void store (float* left, float* right, int i) const noexcept
    {
        right[i] = r;
        left[i] = l;
    }

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoFrame operator+ (StereoFrame a, StereoFrame b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoFrame operator- (StereoFrame a, StereoFrame b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoFrame operator* (StereoFrame a, StereoFrame b) noexcept { return { a.l * b.l, a.r * b.r }; }
};
#endif

// A second-order coefficient set, normalised by a0 as the framework stores it.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // Host thread: the framework's coefficients of a second-order design.
    static BiquadCoefficients from (const juce::dsp::IIR::Coefficients<float>& c) noexcept
    {
        jassert (c.getFilterOrder() == 2);
        const auto* raw = c.getRawCoefficients();
        return { raw[0], raw[1], raw[2], raw[3], raw[4] };
    }
};

// One filter of a stereo pair of channels. The coefficients are read through a
// pointer when a run begins, so that filters of one role share one set, and a
// switch of that set (six floats copied into it) reaches all of them.
class StereoBiquad
{
public:
    void setCoefficients (const BiquadCoefficients& c) noexcept { coefficients = &c; }

    void reset() noexcept { state = {}; }
    void resetChannel (int channel) noexcept { state.s1[channel] = state.s2[channel] = 0.0f; }

    // A run of frames with the state and the coefficients in registers; the
    // state goes back into the filter when the run ends, with values within
    // 1e-8 of zero set to zero, as the framework's block processing leaves them.
    class Run
    {
    public:
        explicit Run (StereoBiquad& f) noexcept
            : filter (f),
              b0 (StereoFrame::broadcast (f.coefficients->b0)),
              b1 (StereoFrame::broadcast (f.coefficients->b1)),
              b2 (StereoFrame::broadcast (f.coefficients->b2)),
              a1 (StereoFrame::broadcast (f.coefficients->a1)),
              a2 (StereoFrame::broadcast (f.coefficients->a2)),
              s1 (StereoFrame::of (f.state.s1[0], f.state.s1[1])),
              s2 (StereoFrame::of (f.state.s2[0], f.state.s2[1]))
        {
        }

        ~Run()
        {
            filter.state = { { s1.left(), s1.right() }, { s2.left(), s2.right() } };

            for (auto* s : { &filter.state.s1[0], &filter.state.s1[1], &filter.state.s2[0], &filter.state.s2[1] })
                juce::dsp::util::snapToZero (*s);
        }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        // The framework's processSample, for both channels at once.
        StereoFrame process (StereoFrame x) noexcept
        {
            const auto y = x * b0 + s1;
            s1 = x * b1 - y * a1 + s2;
            s2 = x * b2 - y * a2;
            return y;
        }

    private:
        StereoBiquad& filter;
        const StereoFrame b0, b1, b2, a1, a2;
        StereoFrame s1, s2;
    };

    // Runs frames [from, to) of two channels through the filter in place.
    void process (float* left, float* right, int from, int to) noexcept
    {
        Run run (*this);

        for (int i = from; i < to; ++i)
            run.process (StereoFrame::load (left, right, i)).store (left, right, i);
    }

private:
    static inline const BiquadCoefficients passThrough {};

    struct State
    {
        float s1[2] {}, s2[2] {};
    };

    const BiquadCoefficients* coefficients = &passThrough;
    State state;
};
} // namespace kestrel::dsp
