#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** What the command line asked for. Parsing only checks the form of the
    arguments; files and parameters are checked when they are used. */
struct RenderOptions
{
    juce::File plugin;                 // the VST3 bundle
    juce::String pluginUri;            // or an installed LV2 plug-in by URI, when given so
    bool listParameters = false;
    std::optional<juce::File> input;   // none: the built-in test signal
    std::optional<juce::File> output;
    std::optional<juce::File> preset;  // loaded into the plug-in before the id=value settings
    std::optional<juce::File> loadState;  // a state saved by --save-state, restored before anything else
    std::optional<juce::File> saveState;  // the plug-in's state after rendering
    std::optional<double> sampleRate;  // none: the input file's rate, or 48 kHz
    int blockSize = 512;
    double seconds = 4.0;              // length of the built-in signal
    int channels = 2;                  // channels of the built-in signal
    std::vector<std::pair<juce::String, juce::String>> settings;  // (id, value text), applied in order
    bool showHelp = false;

    // --compare: times the plug-in above against another one on pink noise.
    bool compare = false;
    juce::String comparedUri = "http://lsp-plug.in/plugins/lv2/compressor_stereo";  // LSP Compressor Stereo
    int rounds = 31;                   // timed passes of each plug-in
    std::optional<int> core;           // none: the last core the process may use
};

/** Parses argv; on a malformed command line returns nothing and sets the message. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

juce::String renderUsage();
