// JUCE's LV2 hosting, compiled here for the command-line host alone: this
// library's sources see JUCE_PLUGINHOST_LV2, JUCE's own compiled modules (which
// the plug-in links) do not. The format's implementation is one file of the
// audio processors module, built on the module's header like the module's
// other files; the serd, sord, sratom and lilv sources that it reads plug-ins
// with come from the module too (juce_audio_processors_lv2_libs.cpp, built
// beside this file).

// The same preamble as the module's own source: the window system's headers
// for the plug-in editors the format can embed.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_LV2PluginFormat.cpp>

#include "Lv2Plugins.h"

static_assert (JUCE_PLUGINHOST_LV2, "this file is compiled with LV2 hosting");

bool looksLikePluginUri (const juce::String& text)
{
    return text.startsWith ("http://") || text.startsWith ("https://") || text.startsWith ("urn:");
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (const juce::String& uri, double sampleRate, int blockSize,
                                                         juce::String& error)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);

    if (types.isEmpty())
    {
        error = "no installed LV2 plug-in has the URI " + uri;
        return nullptr;
    }

    juce::String loadError;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, loadError);

    if (instance == nullptr)
        error = "the LV2 plug-in did not load: " + (loadError.isNotEmpty() ? loadError : uri);

    return instance;
}
