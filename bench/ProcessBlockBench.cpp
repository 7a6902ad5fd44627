// processBlock on a prepared stereo processor, 48 kHz, pink noise, for the
// default settings, everything on, a stereo-link fade that never settles, and
// loud input followed by silence (denormals). Each case runs at 32, 512 and
// 4096 samples per block and reports nanoseconds per stereo frame and the
// real-time factor of one core.

#include "processor/KestrelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int signalLength = 1 << 17;  // about 2.7 s, looped

// Pink noise (Paul Kellet's economical filter) at about -12 dBFS RMS.
juce::AudioBuffer<float> pinkNoise (int channels, int samples, float gain)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (1234);

    for (int ch = 0; ch < channels; ++ch)
    {
        float b0 = 0, b1 = 0, b2 = 0;

        for (int i = 0; i < samples; ++i)
        {
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            buffer.setSample (ch, i, (b0 + b1 + b2 + white * 0.1848f) * 0.25f * gain);
        }
    }

    return buffer;
}

void set (KestrelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct Case
{
    std::function<void (KestrelAudioProcessor&)> setUp;
    juce::AudioBuffer<float> signal;
    // Called before each block with the number of samples processed so far.
    std::function<void (KestrelAudioProcessor&, int64_t)> beforeBlock;
};

void run (benchmark::State& state, const Case& c)
{
    const auto blockSize = (int) state.range (0);

    KestrelAudioProcessor processor;
    processor.setDriftSeed (1);

    if (c.setUp)
        c.setUp (processor);

    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    int64_t processed = 0;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        if (position + blockSize > signalLength)
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, c.signal, ch, position, blockSize);

        if (c.beforeBlock)
            c.beforeBlock (processor, processed);

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position += blockSize;
        processed += blockSize;
    }

    // Per stereo frame, and how many times faster than real time one core runs.
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto frames = (double) std::max<int64_t> (processed, 1);
    state.counters["ns_per_frame"] = seconds * 1.0e9 / frames;
    state.counters["realtime_x"] = frames / sampleRate / seconds;
}

void everythingOn (KestrelAudioProcessor& p)
{
    set (p, "MOD", 1.0f);
    set (p, "ratio", 7.0f);
    set (p, "EvenSaturation", 100.0f);
    set (p, "OddSaturation", 100.0f);
    set (p, "TRAFO1", 1.0f);
    set (p, "TRAFO2", 1.0f);
    set (p, "HPF_SC", 111.0f);  // 120 Hz
    set (p, "LPF_SC", 1.0f);
    set (p, "SafeLimiterMode", 2.0f);
    set (p, "DualMono", 1.0f);
    set (p, "threshold", -30.0f);
}

void BM_Defaults (benchmark::State& state)
{
    static const Case c { {}, pinkNoise (2, signalLength, 1.0f), {} };
    run (state, c);
}

void BM_EverythingOn (benchmark::State& state)
{
    static const Case c { everythingOn, pinkNoise (2, signalLength, 1.0f), {} };
    run (state, c);
}

void BM_LinkFade (benchmark::State& state)
{
    // The stereo-link ramp lasts 20 ms (960 samples); switching the channel mode
    // every 15 ms keeps both detectors running all the time.
    static const Case c { {}, pinkNoise (2, signalLength, 1.0f),
                          [] (KestrelAudioProcessor& p, int64_t processed)
                          {
                              static int64_t lastSwitch = 0;

                              if (processed == 0 || processed - lastSwitch >= 720)
                              {
                                  lastSwitch = processed;
                                  set (p, "DualMono", (processed / 720) % 2 == 0 ? 1.0f : 0.0f);
                              }
                          } };
    run (state, c);
}

void BM_LoudThenSilence (benchmark::State& state)
{
    // A quarter second at +12 dB over full scale into a heavy setting, then
    // silence: every filter and detector state decays towards the denormal range.
    static const Case c { [] (KestrelAudioProcessor& p)
                          {
                              everythingOn (p);
                              set (p, "inputGain", 12.0f);
                          },
                          []
                          {
                              auto signal = pinkNoise (2, signalLength, 4.0f);
                              signal.clear (12000, signalLength - 12000);
                              return signal;
                          }(),
                          {} };
    run (state, c);
}
} // namespace

BENCHMARK (BM_Defaults)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_EverythingOn)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_LinkFade)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_LoudThenSilence)->Arg (32)->Arg (512)->Arg (4096);

int main (int argc, char** argv)
{
    // The processor's poller is a message-thread timer: give it a message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

