// Where the processor and the editor meet: the host asks the processor for an
// editor and gets the plug-in's editor inside the rescaling editor, which shows
// it at the interface size the user chose last.

#include "editor/KestrelAudioProcessorEditor.h"
#include "ui/BrenFonts.h"
#include "ui/RescaleEditor.h"

juce::AudioProcessorEditor* KestrelAudioProcessor::createEditor()
{
    auto sizeMenuFont = BrenUI::mediumFontNoFallback (18.0f);
    auto content = std::make_unique<KestrelAudioProcessorEditor> (*this);
    return new brenRescale::Editor (*this, std::move (content), "Kestrel", sizeMenuFont);
}
