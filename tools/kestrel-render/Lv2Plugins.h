#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads an installed LV2 plug-in by its URI through JUCE's LV2 hosting, the way
    a host that scans LV2 would (the plug-ins in LV2_PATH, or ~/.lv2,
    /usr/local/lib/lv2 and /usr/lib/lv2). On failure returns nothing and sets
    the message. Message thread.

    The LV2 hosting code lives in a library of the command-line host only, so
    the plug-in's own bundle carries none of it. */
std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (const juce::String& uri, double sampleRate, int blockSize,
                                                         juce::String& error);

/** Whether a --plugin argument names an LV2 plug-in by URI rather than a bundle. */
bool looksLikePluginUri (const juce::String& text);
