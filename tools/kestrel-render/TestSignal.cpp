#include "TestSignal.h"

#include <cmath>

namespace
{
constexpr double beatsPerMinute = 120.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Adds one hit at sample 'start'; 'voice' returns the mono sample at time t
// (seconds since the hit), 'gains' place it in the stereo field.
template <typename Voice>
void addHit (juce::AudioBuffer<float>& buffer, double sampleRate, int start, double length,
             float leftGain, float rightGain, Voice&& voice)
{
    const auto end = std::min (buffer.getNumSamples(), start + (int) (length * sampleRate));

    for (int i = start; i < end; ++i)
    {
        const auto sample = (float) voice ((i - start) / sampleRate);
        buffer.addSample (0, i, sample * leftGain);

        if (buffer.getNumChannels() > 1)
            buffer.addSample (1, i, sample * rightGain);
    }
}
} // namespace

juce::AudioBuffer<float> makeDrumPattern (double sampleRate, double seconds, int numChannels)
{
    const auto numSamples = std::max (1, (int) std::lround (seconds * sampleRate));
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    juce::Random noise (0x4b455354);  // fixed seed
    const auto sixteenth = 60.0 / beatsPerMinute / 4.0;
    const auto numSteps = (int) (seconds / sixteenth);

    for (int step = 0; step < numSteps; ++step)
    {
        const auto start = (int) std::lround (step * sixteenth * sampleRate);
        const auto inBar = step % 16;

        if (inBar == 0 || inBar == 8 || inBar == 10)
        {
            // Kick: a sine falling from 120 Hz to 48 Hz with a short click.
            addHit (buffer, sampleRate, start, 0.45, 0.9f, 0.9f, [] (double t) {
                const auto phase = twoPi * (48.0 * t + (120.0 - 48.0) * 0.03 * (1.0 - std::exp (-t / 0.03)));
                return 0.8 * std::sin (phase) * std::exp (-t / 0.16) + 0.2 * std::exp (-t / 0.002);
            });
        }

        if (inBar == 4 || inBar == 12)
        {
            // Snare: a 190 Hz body and a noise burst.
            addHit (buffer, sampleRate, start, 0.3, 0.75f, 0.8f, [&noise] (double t) {
                return 0.35 * std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.05)
                     + 0.45 * (noise.nextDouble() * 2.0 - 1.0) * std::exp (-t / 0.07);
            });
        }

        // Hi-hat on every eighth, accented on the off-beat, a little to the right.
        if (inBar % 2 == 0)
        {
            const auto level = inBar % 4 == 2 ? 0.22 : 0.12;
            double previous = 0.0;

            addHit (buffer, sampleRate, start, 0.06, 0.6f, 0.9f, [&noise, &previous, level] (double t) {
                const auto white = noise.nextDouble() * 2.0 - 1.0;
                const auto bright = white - previous;  // first difference: a crude high-pass
                previous = white;
                return level * bright * std::exp (-t / 0.012);
            });
        }
    }

    // Normalise to a peak of -3 dBFS so every sample rate and length gives the same level.
    const auto peak = buffer.getMagnitude (0, numSamples);

    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return buffer;
}

juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1234);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float b0 = 0, b1 = 0, b2 = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            buffer.setSample (ch, i, (b0 + b1 + b2 + white * 0.1848f) * 0.25f);
        }
    }

    return buffer;
}
