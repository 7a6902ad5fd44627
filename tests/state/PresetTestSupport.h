#pragma once

// Small helpers shared by the preset tests: a scratch folder that is removed
// again, preset files written from a list of (id, value) texts, and plain
// parameter values read from a parameter state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <utility>

namespace testing_support
{
// Inside the test process's own temporary HOME, so tests running side by side
// never pick the same folder.
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("scratch", "", false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

using ParamTexts = std::initializer_list<std::pair<const char*, const char*>>;

/** A preset document with one PARAM per (id, value) pair, in order. */
inline juce::String presetText (ParamTexts params, const char* rootTag = "PARAMETERS_V2")
{
    juce::String text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << rootTag << ">\n";

    for (const auto& [id, value] : params)
        text << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";

    return text + "</" + rootTag + ">\n";
}

inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

inline float plainValue (const juce::AudioProcessorValueTreeState& state, const char* id)
{
    return state.getRawParameterValue (id)->load();
}

/** Every parameter's plain value, in the processor's order. */
inline std::vector<float> allPlainValues (const juce::AudioProcessorValueTreeState& state)
{
    std::vector<float> values;

    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));

    return values;
}

inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace testing_support
