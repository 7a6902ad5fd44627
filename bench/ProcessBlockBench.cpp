// processBlock on a prepared stereo processor, 48 kHz, pink noise, for the
// default settings, everything on, a stereo-link fade that never settles, and
// loud input followed by silence (denormals) beside the same settings on noise
// throughout. Each case runs at 32, 512 and 4096 samples per block and reports
// nanoseconds per stereo frame and the real-time factor of one core.
//
// The reference row is the bare compressor: juce::dsp::Compressor<float> on the
// same noise (threshold -10 dB, ratio 4, attack 25 ms, release 100 ms). Shared
// machines move absolute figures by a third between runs, so the summary at the
// end gives every row as a ratio to the bare compressor at the same block size,
// from the same run (repetitions interleaved, the fastest of each row).
//
// The output follows the library's flags: --benchmark_format=json or csv puts
// that document alone on the standard output (the summary then goes to the
// error stream), and colour appears only on a terminal unless
// --benchmark_color says otherwise.

#include "processor/KestrelAudioProcessor.h"
#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int signalLength = 1 << 17;  // about 2.7 s, looped

// The command-line host's pink noise (about -12 dBFS RMS), the signal its
// comparison with another plug-in times too, at the row's gain.
juce::AudioBuffer<float> pinkNoise (int channels, int samples, float gain)
{
    auto buffer = makePinkNoise (channels, samples);
    buffer.applyGain (gain);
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

// Feeds the signal through processBlock in blocks of the benchmark's size;
// processBlock (block, processedSoFar) does the work of one block.
template <typename ProcessBlock>
void runBlocks (benchmark::State& state, const juce::AudioBuffer<float>& signal, ProcessBlock&& processBlock)
{
    const auto blockSize = (int) state.range (0);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    int64_t processed = 0;

    for (auto _ : state)
    {
        if (position + blockSize > signalLength)
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, position, blockSize);

        processBlock (block, processed);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position += blockSize;
        processed += blockSize;
    }

    // Stereo frames per second of the thread's CPU time: time the machine
    // gave to other processes does not count.
    state.SetItemsProcessed (processed);
    state.counters["realtime_x"] = benchmark::Counter ((double) processed / sampleRate, benchmark::Counter::kIsRate);
}

void run (benchmark::State& state, const Case& c)
{
    KestrelAudioProcessor processor;
    processor.setDriftSeed (1);

    if (c.setUp)
        c.setUp (processor);

    processor.prepareToPlay (sampleRate, (int) state.range (0));
    juce::MidiBuffer midi;

    runBlocks (state, c.signal, [&] (juce::AudioBuffer<float>& block, int64_t processed)
    {
        if (c.beforeBlock)
            c.beforeBlock (processor, processed);

        processor.processBlock (block, midi);
    });
}

const juce::AudioBuffer<float>& noiseSignal()
{
    static const auto signal = pinkNoise (2, signalLength, 1.0f);
    return signal;
}

void BM_BareCompressor (benchmark::State& state)
{
    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold (-10.0f);
    compressor.setRatio (4.0f);
    compressor.setAttack (25.0f);
    compressor.setRelease (100.0f);
    compressor.prepare ({ sampleRate, (juce::uint32) state.range (0), 2 });

    runBlocks (state, noiseSignal(), [&] (juce::AudioBuffer<float>& block, int64_t)
    {
        const juce::ScopedNoDenormals noDenormals;  // as processBlock has it
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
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
    static const Case c { {}, noiseSignal(), {} };
    run (state, c);
}

void BM_EverythingOn (benchmark::State& state)
{
    static const Case c { everythingOn, noiseSignal(), {} };
    run (state, c);
}

void BM_LinkFade (benchmark::State& state)
{
    // The stereo-link ramp lasts 20 ms (960 samples); switching the channel mode
    // every 15 ms keeps both detectors running all the time.
    static const Case c { {}, noiseSignal(),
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

// A heavy setting driven hard: everything on and +12 dB of input gain.
void loud (KestrelAudioProcessor& p)
{
    everythingOn (p);
    set (p, "inputGain", 12.0f);
}

const juce::AudioBuffer<float>& loudNoise()
{
    static const auto signal = pinkNoise (2, signalLength, 4.0f);
    return signal;
}

void BM_LoudThenSilence (benchmark::State& state)
{
    // A quarter second at +12 dB over full scale, then silence: every filter
    // and detector state decays towards the denormal range.
    static const Case c { loud,
                          []
                          {
                              auto signal = loudNoise();
                              signal.clear (12000, signalLength - 12000);
                              return signal;
                          }(),
                          {} };
    run (state, c);
}

void BM_LoudThroughout (benchmark::State& state)
{
    // The same settings on noise throughout: what the silence must not exceed.
    static const Case c { loud, loudNoise(), {} };
    run (state, c);
}

// Wraps the library's own reporter for the chosen format (console, JSON or CSV,
// with its colour and tabular flags), adds each row's time per stereo frame as
// the counter "ns_per_frame", and keeps, for each row, the fastest repetition.
// At the end it prints the rows as ratios to the bare compressor: after the
// table with the console format, on the error stream with the others, so that
// what goes to the standard output stays one document of the chosen format.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    RatioReporter (benchmark::BenchmarkReporter& reporterToWrap, bool summaryOnOutput)
        : inner (reporterToWrap), summaryOnOutputStream (summaryOnOutput)
    {
    }

    bool ReportContext (const Context& context) override
    {
        inner.SetOutputStream (&GetOutputStream());
        inner.SetErrorStream (&GetErrorStream());
        return inner.ReportContext (context);
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        auto withFrames = runs;

        for (auto& run : withFrames)
        {
            if (run.error_occurred || run.aggregate_unit != benchmark::kTime)
                continue;

            const auto blockSize = std::stoi (run.run_name.args);
            // The adjusted time is per iteration (one block) in the row's time unit,
            // for repetitions and for their mean, median and deviation alike.
            const auto nsPerFrame = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit)
                                  * 1.0e9 / blockSize;
            run.counters["ns_per_frame"] = benchmark::Counter (nsPerFrame);

            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            {
                auto& row = rows[{ run.run_name.function_name, blockSize }];
                row = row == 0.0 ? nsPerFrame : std::min (row, nsPerFrame);
            }
        }

        inner.ReportRuns (withFrames);
    }

    void Finalize() override
    {
        inner.Finalize();

        auto& out = summaryOnOutputStream ? GetOutputStream() : GetErrorStream();
        out << "\nFastest repetition of each row (CPU time per stereo frame), and its ratio to the bare\n"
               "compressor at the same block size:\n";
        out << "case                 block  ns/frame  x bare\n";

        for (const auto& [key, ns] : rows)
        {
            const auto bare = rows.find ({ "BM_BareCompressor", key.second });
            char line[128];

            if (bare != rows.end() && bare->second > 0.0)
                std::snprintf (line, sizeof (line), "%-20s %5d %9.1f %7.2f\n", key.first.c_str() + 3, key.second, ns, ns / bare->second);
            else
                std::snprintf (line, sizeof (line), "%-20s %5d %9.1f       -\n", key.first.c_str() + 3, key.second, ns);

            out << line;
        }
    }

private:
    benchmark::BenchmarkReporter& inner;
    const bool summaryOnOutputStream;
    std::map<std::pair<std::string, int>, double> rows;  // (function, block size) -> ns per frame
};

// The value of --benchmark_format among the arguments ("console" when absent; the
// last one counts, as in the library). The library keeps no getter for it, and
// Initialize removes the flags it knows, so it is read first.
std::string formatFlag (int argc, char** argv)
{
    const std::string prefix = "--benchmark_format=";
    std::string format = "console";

    for (int i = 1; i < argc; ++i)
        if (std::string argument (argv[i]); argument.rfind (prefix, 0) == 0)
            format = argument.substr (prefix.size());

    return format;
}
} // namespace

BENCHMARK (BM_BareCompressor)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_Defaults)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_EverythingOn)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_LinkFade)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_LoudThenSilence)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_LoudThroughout)->Arg (32)->Arg (512)->Arg (4096);

int main (int argc, char** argv)
{
    // The processor's poller is a message-thread timer: give it a message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    // The library would print its usage and end with success on a format it
    // does not know; a script asking for one should learn that it failed.
    const auto format = formatFlag (argc, argv);

    if (format != "console" && format != "json" && format != "csv")
    {
        std::fprintf (stderr, "%s: unknown --benchmark_format '%s' (console, json or csv)\n", argv[0], format.c_str());
        return 1;
    }

    // Repetitions of different rows interleaved, so that a slow spell of a
    // shared machine does not fall on one row only; counters in columns. Both
    // go in front, so that the same flags given on the command line win.
    std::vector<char*> arguments (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string tabular = "--benchmark_counters_tabular=true";
    arguments.insert (arguments.begin() + 1, { interleave.data(), tabular.data() });
    auto count = (int) arguments.size();

    benchmark::Initialize (&count, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    // The library's reporter for --benchmark_format, coloured by --benchmark_color
    // (by default only on a terminal).
    RatioReporter reporter (*benchmark::CreateDefaultDisplayReporter(), format == "console");
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
