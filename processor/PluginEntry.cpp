// The framework's plug-in factory: each host wrapper calls it once per instance
// (the AAX wrapper also for a temporary instance while it registers the plug-in).

#include "processor/KestrelAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestrelAudioProcessor();
}
