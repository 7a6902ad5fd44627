#pragma once

// The look-and-feel base of the interface: every font that JUCE resolves
// through it comes out in one of the embedded typefaces (BrenFonts.h). The
// dialog, callout and editor look-and-feels derive from it. Tooltips take the
// palette's colours.
//
// JUCE resolves a font that carries no typeface (a label's default font, a
// font naming a family) through the *default* look-and-feel only, never a
// component's own. GlobalLookAndFeelScope makes one process-wide BrenGlobalLNF
// the default while any editor holds a scope. Message thread only.

#include "ui/BrenFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BrenGlobalLNF : public juce::LookAndFeel_V4
{
public:
    BrenGlobalLNF();
    explicit BrenGlobalLNF (BrenUI::EmbeddedTypefaces faces);

    // The embedded typeface for the font; JUCE's own choice should no embedded
    // one be available.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    BrenUI::EmbeddedTypefaces faces;
};

namespace BrenUI
{
// Counted: the first live scope makes the process-wide BrenGlobalLNF the
// default look-and-feel, the last one to go restores the default it found
// (JUCE's own if that one has been deleted meanwhile). Each switch clears
// JUCE's typeface cache, so fonts resolved under the previous default are
// resolved again.
class GlobalLookAndFeelScope
{
public:
    GlobalLookAndFeelScope();
    ~GlobalLookAndFeelScope();

    static int activeScopes();

private:
    JUCE_DECLARE_NON_COPYABLE (GlobalLookAndFeelScope)
};
} // namespace BrenUI
