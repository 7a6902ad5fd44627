// kestrel-render: a command-line VST3 host for listening to and checking the
// plug-in. It loads the bundle through JUCE's VST3 hosting (never creating the
// processor itself), loads a preset file into it as its state and sets
// parameters by their texts, processes a WAV file or a built-in drum pattern
// block by block, writes the result and prints levels and speed. With
// --compare it times the plug-in against another one (by default an open LV2
// stereo compressor) on the same noise.
//
// Every check happens before anything is written: a bad argument, file, preset,
// parameter, value text, bundle or channel count gives one line on stderr, a
// non-zero exit, and no output file.

#include "Comparison.h"
#include "Lv2Plugins.h"
#include "Options.h"
#include "PluginHost.h"
#include "TestSignal.h"

#include "state/OfflineParameterState.h"
#include "state/PresetFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr double defaultSampleRate = 48000.0;

struct Failure
{
    juce::String message;
    int exitCode = 1;
};

[[noreturn]] void fail (const juce::String& message, int exitCode = 1)
{
    throw Failure { message, exitCode };
}

juce::AudioBuffer<float> readInput (const juce::File& file, double& sampleRate)
{
    if (! file.existsAsFile())
        fail ("input file not found: " + file.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        fail ("cannot read audio from " + file.getFullPathName());

    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max()
        || reader->numChannels == 0 || reader->sampleRate <= 0.0)
        fail ("unusable audio file: " + file.getFullPathName());

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        fail ("cannot read audio from " + file.getFullPathName());

    sampleRate = reader->sampleRate;
    return buffer;
}

// Read the way the plug-in reads a preset: checked, legacy identifiers
// migrated, completed with the defaults of what the file leaves out.
juce::ValueTree readPreset (const juce::File& file, const juce::AudioProcessorValueTreeState& parameterState)
{
    if (! file.existsAsFile())
        fail ("preset file not found: " + file.getFullPathName());

    auto tree = readPresetFile (file, parameterState);

    if (! tree)
        fail ("not a valid preset file: " + file.getFullPathName());

    return *tree;
}

// Files are written to a temporary file beside the target first, so a failure
// leaves nothing half-written and an existing file untouched.
void checkFolderOf (const juce::File& file)
{
    if (! file.getParentDirectory().isDirectory())
        fail ("output folder does not exist: " + file.getParentDirectory().getFullPathName());
}

void writeOutput (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    checkFolderOf (file);
    juce::TemporaryFile temp (file);
    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
            fail ("cannot write " + file.getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");

        stream.release();  // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            fail ("cannot write " + file.getFullPathName());
    }

    if (! temp.overwriteTargetFileWithTemporary())
        fail ("cannot write " + file.getFullPathName());
}

juce::MemoryBlock readSavedState (const juce::File& file)
{
    juce::MemoryBlock state;

    if (! file.existsAsFile() || ! file.loadFileAsData (state))
        fail ("state file not found or unreadable: " + file.getFullPathName());

    // What --save-state writes: the host's record of a VST3 plug-in's state.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
        fail ("not a saved plug-in state: " + file.getFullPathName());

    return state;
}

void writeSavedState (const juce::File& file, const juce::MemoryBlock& state)
{
    checkFolderOf (file);
    juce::TemporaryFile temp (file);

    if (state.isEmpty() || ! temp.getFile().replaceWithData (state.getData(), state.getSize())
        || ! temp.overwriteTargetFileWithTemporary())
        fail ("cannot write " + file.getFullPathName());
}

juce::String levelText (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 2) + " dBFS"
                       : juce::String ("-inf dBFS");
}

void printLevels (const char* what, const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        std::cout << what << " ch" << ch + 1 << ": peak " << levelText (audio.getMagnitude (ch, 0, audio.getNumSamples()))
                  << ", rms " << levelText (audio.getRMSLevel (ch, 0, audio.getNumSamples())) << "\n";
    }
}

// Runs the audio through the plug-in block by block; returns the wall-clock seconds spent in processBlock.
double process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::AudioBuffer<float> block (audio.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    double seconds = 0.0;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, audio.getNumSamples() - start);
        block.setSize (audio.getNumChannels(), n, false, false, true);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, audio, ch, start, n);

        const auto before = juce::Time::getHighResolutionTicks();
        plugin.processBlock (block, midi);
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - before);
        midi.clear();

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }

    return seconds;
}

// A VST3 bundle, or an installed LV2 plug-in when 'bundleOrUri' is a URI.
std::unique_ptr<PluginHost> loadPlugin (const juce::String& bundleOrUri, double sampleRate, int blockSize)
{
    juce::String error;
    auto host = looksLikePluginUri (bundleOrUri)
              ? PluginHost::adopt (loadLv2Plugin (bundleOrUri, sampleRate, blockSize, error))
              : PluginHost::load (juce::File (bundleOrUri), sampleRate, blockSize, error);

    if (host == nullptr)
        fail (error);

    return host;
}

int compare (const RenderOptions& options)
{
    if (options.input || options.output || options.preset || options.loadState || options.saveState
        || options.listParameters)
        fail ("--compare times the plug-ins on its own noise: it takes no --in, --out, --preset, --list or state files", 2);

    const auto core = options.core.value_or (lastAllowedCore());

    if (core < 0 || ! pinThreadToCore (core))
        fail ("cannot keep the process on core " + juce::String (core));

    const auto sampleRate = options.sampleRate.value_or (defaultSampleRate);
    const auto first = options.pluginUri.isNotEmpty() ? options.pluginUri : options.plugin.getFullPathName();
    std::vector<std::unique_ptr<PluginHost>> hosts;
    hosts.push_back (loadPlugin (first, sampleRate, options.blockSize));
    hosts.push_back (loadPlugin (options.comparedUri, sampleRate, options.blockSize));

    juce::String error;

    for (const auto& [id, text] : options.settings)
        if (! hosts[0]->setParameterFromText (id, text, error))
            fail (error);

    std::vector<juce::AudioPluginInstance*> plugins;

    for (auto& host : hosts)
    {
        if (! host->setChannelCount (options.channels, error))
            fail (error);

        auto& plugin = host->instance();
        plugin.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
        plugin.prepareToPlay (sampleRate, options.blockSize);
        plugins.push_back (&plugin);
    }

    const auto signal = makePinkNoise (options.channels, (int) (options.seconds * sampleRate));

    if (signal.getNumSamples() < options.blockSize)
        fail ("--seconds gives less than one block", 2);

    std::cout << "comparison: pink noise, " << options.channels << " ch, " << sampleRate << " Hz, block "
              << options.blockSize << ", " << juce::String (options.seconds, 1) << " s a pass, " << options.rounds
              << " passes each, interleaved, on core " << core << "\n";

    const auto timings = timeInterleaved (plugins, signal, options.blockSize, options.rounds);

    for (size_t k = 0; k < plugins.size(); ++k)
    {
        const auto& d = plugins[k]->getPluginDescription();
        std::cout << juce::String (k + 1) << ". " << d.name << " " << d.version << " (" << d.pluginFormatName << ", "
                  << (k == 0 ? first : options.comparedUri) << ")\n"
                  << "   median " << juce::String (timings[k].median(), 1) << " ns per frame (fastest "
                  << juce::String (timings[k].fastest(), 1) << ")\n";
    }

    for (auto* plugin : plugins)
        plugin->releaseResources();

    std::cout << "ratio 1 / 2 (medians): " << juce::String (timings[0].median() / timings[1].median(), 3) << "\n";
    return 0;
}

int run (const juce::StringArray& args)
{
    juce::String error;
    const auto options = parseRenderOptions (args, error);

    if (! options)
        fail (error + " (see --help)", 2);

    if (options->showHelp)
    {
        std::cout << renderUsage();
        return 0;
    }

    if (options->compare)
        return compare (*options);

    if (! options->listParameters && ! options->output && ! options->saveState)
        fail ("nothing to do: give --out FILE to render, --list or --save-state FILE (see --help)", 2);

    for (const auto& target : { options->output, options->saveState })
        if (target)
            checkFolderOf (*target);

    const auto savedState = options->loadState ? readSavedState (*options->loadState) : juce::MemoryBlock();

    // The audio and the preset first: a bad input or preset file is reported
    // before any plug-in is loaded.
    double sampleRate = options->sampleRate.value_or (defaultSampleRate);
    juce::AudioBuffer<float> audio;
    juce::String source;

    if (options->input)
    {
        double fileRate = 0.0;
        audio = readInput (*options->input, fileRate);

        if (options->sampleRate && std::abs (*options->sampleRate - fileRate) > 0.5)
            fail ("--rate " + juce::String (*options->sampleRate) + " differs from the input file's "
                  + juce::String (fileRate) + " Hz");

        sampleRate = fileRate;
        source = options->input->getFileName();
    }
    else
    {
        audio = makeDrumPattern (sampleRate, options->seconds, options->channels);
        source = "built-in drum pattern";
    }

    OfflineParameterState parameterState;
    std::optional<juce::ValueTree> preset;

    if (options->preset)
        preset = readPreset (*options->preset, parameterState.parameters);

    const auto pluginName = options->pluginUri.isNotEmpty() ? options->pluginUri : options->plugin.getFullPathName();
    auto host = loadPlugin (pluginName, sampleRate, options->blockSize);
    auto& plugin = host->instance();

    if (! host->setChannelCount (audio.getNumChannels(), error))
        fail (error);

    if (options->loadState)
        plugin.setStateInformation (savedState.getData(), (int) savedState.getSize());
    if (preset && ! host->loadParameterTree (*preset, parameterState.parameters, error))
        fail (error);

    for (const auto& [id, text] : options->settings)
        if (! host->setParameterFromText (id, text, error))
            fail (error);

    if (options->listParameters)
        std::cout << host->describeParameters();

    auto saveStateIfAsked = [&] {
        if (! options->saveState)
            return;

        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        writeSavedState (*options->saveState, state);
        std::cout << "state:   " << options->saveState->getFullPathName() << "\n";
    };

    if (! options->output)
    {
        saveStateIfAsked();
        return 0;
    }

    const auto input = audio;
    plugin.setRateAndBufferSizeDetails (sampleRate, options->blockSize);
    plugin.prepareToPlay (sampleRate, options->blockSize);
    const auto seconds = process (plugin, audio, options->blockSize);
    plugin.releaseResources();

    writeOutput (*options->output, audio, sampleRate);
    saveStateIfAsked();

    const auto duration = audio.getNumSamples() / sampleRate;
    std::cout << "plug-in: " << plugin.getName() << " " << plugin.getPluginDescription().version
              << " (" << pluginName << ")\n"
              << "input:   " << source << ", " << audio.getNumChannels() << " ch, " << sampleRate << " Hz, "
              << juce::String (duration, 3) << " s, block " << options->blockSize << "\n";
    printLevels ("in ", input);
    printLevels ("out", audio);
    std::cout << "output:  " << options->output->getFullPathName() << "\n"
              << "speed:   " << juce::String (seconds * 1000.0, 2) << " ms of processing, real-time factor "
              << juce::String (seconds > 0.0 ? duration / seconds : 0.0, 1) << "x\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Rendering shows no window, so neither this host nor the plug-ins it
    // loads (which start their window system with their first instance) have
    // any business with an X server: without DISPLAY none of them opens one,
    // and a server that refuses this user cannot fill the output with Xlib's
    // complaints.
    unsetenv ("DISPLAY");

    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::cerr << "kestrel-render: " << failure.message << std::endl;
        return failure.exitCode;
    }
}
