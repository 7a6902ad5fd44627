#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One VST3 plug-in loaded from its bundle through JUCE's VST3 hosting, as a DAW
    would load it. Parameters are addressed by the plug-in's string identifiers:
    a VST3 host only sees numeric ids, which JUCE's wrapper derives from the
    string ids by hashing, so the same rule maps them back here. */
class PluginHost
{
public:
    /** Loads the bundle; on failure returns nothing and sets the message. Message thread. */
    static std::unique_ptr<PluginHost> load (const juce::File& bundle, double sampleRate, int blockSize,
                                             juce::String& error);

    /** Hosts a plug-in loaded some other way (an LV2 plug-in by URI). */
    static std::unique_ptr<PluginHost> adopt (std::unique_ptr<juce::AudioPluginInstance>);

    /** Asks the plug-in for equal input and output buses of this many channels. */
    bool setChannelCount (int numChannels, juce::String& error);

    /** Sets a parameter from a text in its own terms, through the plug-in's own
        text-to-value function. Fails for an unknown id or a text the parameter
        does not understand. */
    bool setParameterFromText (const juce::String& id, const juce::String& text, juce::String& error);

    /** Restores the plug-in from a complete parameter tree ("PARAMETERS_V2", as a
        preset file holds it after reading), the way a host restores a project: as
        the state of the VST3 component. The plug-in's bypass stays as it is, as
        when the plug-in loads a preset itself. 'parameterState' gives the ranges
        with which the tree's values are checked against what the plug-in took. */
    bool loadParameterTree (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& parameterState,
                            juce::String& error);

    /** The plug-in's own state as a host stores it with a project: the bytes of
        the VST3 component's state (what the plug-in's getStateInformation writes,
        with the wrapper's few bytes for its own bypass after them). Message thread. */
    juce::MemoryBlock getComponentState();

    /** Hands the plug-in these bytes as the state of its VST3 component, the way a
        host restores a project. Message thread. */
    void setComponentState (const juce::MemoryBlock& componentState);

    /** One line per parameter: id, name, current value text, default text. */
    juce::String describeParameters() const;

    /** The hosted parameter with this string id ("Bypass", "ratio", ...), or
        "(host-bypass)" for the bypass parameter that the wrapper adds; null when
        there is none. */
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    /** The string id of a hosted parameter, as findParameter takes it. */
    juce::String idOf (juce::AudioProcessorParameter&) const;

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

private:
    explicit PluginHost (std::unique_ptr<juce::AudioPluginInstance>);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
