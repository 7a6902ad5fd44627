/*
 * Resolves fonts to the embedded typefaces and installs one shared instance as JUCE's default
 * look-and-feel for as long as any scope lives. All scopes share one counted state. The first
 * constructor saves the old default and installs the new one, and the last destructor puts the old
 * one back and frees the shared instance.
 */
#include "ui/BrenGlobalLNF.h"

#include "ui/Palette.h"

BrenGlobalLNF::BrenGlobalLNF() : BrenGlobalLNF (BrenUI::embeddedTypefaces()) {}

BrenGlobalLNF::BrenGlobalLNF (BrenUI::EmbeddedTypefaces facesToUse) : faces (std::move (facesToUse))
{
    // Tooltips as the size menu looks: cream on dark grey.
    setColour (juce::TooltipWindow::backgroundColourId, BrenUI::Palette::darkGrey);
    setColour (juce::TooltipWindow::textColourId, BrenUI::Palette::cream);
    setColour (juce::TooltipWindow::outlineColourId, juce::Colours::white.withAlpha (0.2f));
}

juce::Typeface::Ptr BrenGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = BrenUI::typefaceForFont (font, faces))
        return typeface;

    // JUCE draws through whatever this returns: never hand it null.
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

namespace BrenUI
{
namespace
{
struct GlobalDefault
{
    int scopes = 0;
    std::unique_ptr<BrenGlobalLNF> lookAndFeel;
    // A weak reference, so a default deleted in the meantime reads as null instead of dangling.
    juce::WeakReference<juce::LookAndFeel> previous;
};

GlobalDefault& globalDefault()
{
    static GlobalDefault state;
    return state;
}
} // namespace

GlobalLookAndFeelScope::GlobalLookAndFeelScope()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = globalDefault();

    if (state.scopes++ > 0)
        return;

    state.previous = &juce::LookAndFeel::getDefaultLookAndFeel();
    state.lookAndFeel = std::make_unique<BrenGlobalLNF>();
    juce::LookAndFeel::setDefaultLookAndFeel (state.lookAndFeel.get());
    // Without this, typefaces cached under the old default would keep being used.
    juce::Typeface::clearTypefaceCache();
}

GlobalLookAndFeelScope::~GlobalLookAndFeelScope()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = globalDefault();

    if (--state.scopes > 0)
        return;

    // A null previous default (deleted meanwhile) gives JUCE's own back.
    juce::LookAndFeel::setDefaultLookAndFeel (state.previous.get());
    juce::Typeface::clearTypefaceCache();
    state.previous = nullptr;
    // The shared instance is freed only after it has stopped being the default, so JUCE never
    // holds a deleted default.
    state.lookAndFeel.reset();
}

int GlobalLookAndFeelScope::activeScopes() { return globalDefault().scopes; }
} // namespace BrenUI
