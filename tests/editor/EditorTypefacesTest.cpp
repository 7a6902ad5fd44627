// Every text of the editor as the host gets it (from createEditor, inside the
// rescaling editor) is drawn in the embedded typefaces, and the resize
// button's tooltip shows while the host's window, not the editor, holds the
// keyboard focus. In a real window: the call-out menus and the tooltip need a
// display.

#include "EditorInspector.h"
#include "support/GlyphRecorder.h"
#include "support/WindowTestSupport.h"
#include "ui/ConfirmContent.h"
#include "ui/EmbeddedDialogHost.h"
#include "ui/RescaleEditor.h"
#include "ui/ShortcutPreference.h"
#include "ui/TextInputContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
using namespace kestrel::test;

class EditorTypefacesTest : public ::testing::Test
{
public:
    KestrelAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;  // the rescaling editor
    std::unique_ptr<KestrelEditorInspector> inspect;

    void SetUp() override
    {
        brenUiShortcuts::preferenceFile (brenUiShortcuts::productName).deleteFile();
    }

    void TearDown() override
    {
        inspect.reset();
        editor.reset();
        runMessages (0);
    }

    brenRescale::Editor& outer() { return dynamic_cast<brenRescale::Editor&> (*editor); }
    KestrelAudioProcessorEditor& content() { return dynamic_cast<KestrelAudioProcessorEditor&> (outer().getContent()); }

    // The editor as the host opens it, in a window of its own that has the
    // keyboard focus, with its tooltip window made.
    void openFocused()
    {
        editor.reset (processor.createEditor());
        inspect = std::make_unique<KestrelEditorInspector> (content());
        auto* peer = showAsWindow (*editor, { 10, 10 });
        ASSERT_NE (peer, nullptr);

        ASSERT_TRUE (runMessagesUntil ([this, peer]
                                       {
                                           content().grabKeyboardFocus();
                                           return peer->isFocused() && outer().getSurface().getTooltipWindow() != nullptr;
                                       },
                                       5000));
        runMessages (150);
    }

    // Paints every component of the editor one by one, hidden ones included
    // (the panels, the developer panel), and checks each glyph drawn; returns
    // the text drawn.
    juce::String expectEveryGlyphEmbedded (const char* when)
    {
        juce::String drawn;
        std::set<juce::String> offenders;

        std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
        {
            for (const auto& glyph : glyphsPaintedByItself (component))
            {
                drawn << juce::String::charToString (glyph.character);

                if (! isEmbeddedFace (glyph.face))
                    offenders.insert (juce::String (typeid (component).name()) + " \"" + component.getName() + "\" draws '"
                                      + juce::String::charToString (glyph.character) + "' in "
                                      + (glyph.face != nullptr ? glyph.face->getName() + " " + glyph.face->getStyle()
                                                               : juce::String ("no typeface")));
            }

            for (auto* child : component.getChildren())
                visit (*child);
        };

        visit (*editor);

        for (const auto& offender : offenders)
            ADD_FAILURE() << when << ": " << offender;

        return drawn;
    }

    template <typename Content>
    Content* topDialog()
    {
        if (auto* host = dynamic_cast<BrenDialog::EmbeddedDialogHost*> (inspect->topDialogHost()))
            return dynamic_cast<Content*> (host->getContent());

        return nullptr;
    }
};

// The X focus to a window, or with 0 to none (what the host does when its own
// window takes the keyboard focus: it leaves every window of this process).
// False without a display.
bool setXFocus (unsigned long window);

TEST_F (EditorTypefacesTest, TheResizeButtonsTooltipShowsInAHostThatHoldsTheFocus)
{
    openFocused();

    // The window takes the X focus and gives it away, again until JUCE has
    // seen both: it clears its foreground flag only on losing the focus of a
    // window it knew to be focused.
    const auto window = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    bool inBackground = false;

    for (int attempt = 0; attempt < 20 && ! inBackground; ++attempt)
    {
        ASSERT_TRUE (setXFocus (window));
        runMessages (100);
        ASSERT_TRUE (setXFocus (0));
        inBackground = runMessagesUntil ([] { return ! juce::Process::isForegroundProcess(); }, 250);
    }

    ASSERT_TRUE (inBackground) << "JUCE still takes this process for the foreground one";

    auto& surface = outer().getSurface();
    auto* tooltip = surface.getTooltipWindow();
    ASSERT_NE (tooltip, nullptr);
    ASSERT_FALSE (tooltip->isVisible());

    // The pointer rests on the button: the X pointer is put there, where the
    // tooltip reads it, and the move reaches the window through its peer.
    auto& button = surface.getResizeButton();
    const auto target = button.getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (target);
    editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                         editor->getLocalPoint (nullptr, target).toFloat(), {},
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    ASSERT_TRUE (runMessagesUntil ([&button] { return button.isMouseOver(); }, 3000));

    const auto restingSince = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runMessagesUntil ([tooltip] { return tooltip->isVisible(); }, 4000)) << "no tooltip";
    EXPECT_GE (juce::Time::getMillisecondCounter() - restingSince, 600u) << "shown before the tooltip delay";

    // A child of the content, placed in its coordinates: it scales with the interface.
    EXPECT_EQ (tooltip->getParentComponent(), &surface.getContent());
    EXPECT_TRUE (surface.getContent().getLocalBounds().contains (tooltip->getBounds()));

    const auto glyphs = glyphsPaintedBy (*tooltip);
    juce::String text;

    for (const auto& glyph : glyphs)
    {
        text << juce::String::charToString (glyph.character);
        EXPECT_TRUE (isEmbeddedFace (glyph.face)) << juce::String::charToString (glyph.character);
    }

    EXPECT_EQ (text, "Interfacesize") << "JUCE draws no glyph for the blank";
}

TEST_F (EditorTypefacesTest, EveryTextIsDrawnInTheEmbeddedTypefaces)
{
    openFocused();
    juce::String drawn;

    drawn << expectEveryGlyphEmbedded ("the editor, its panels hidden or not");

    // The tooltip, as JUCE lays its text out.
    auto& surface = outer().getSurface();
    surface.getTooltipWindow()->displayTip (surface.getResizeButton().getScreenBounds().getCentre(), "Interface size");
    drawn << expectEveryGlyphEmbedded ("with the tooltip");
    surface.getTooltipWindow()->hideTip();

    content().togglePresetMenu();
    ASSERT_TRUE (runMessagesUntil ([this] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000));
    runMessages (300);
    drawn << expectEveryGlyphEmbedded ("with the preset menu open");
    content().closePresetMenu();
    runMessages (300);

    content().showStateMenu (0, inspect->slotA());
    runMessages (300);
    drawn << expectEveryGlyphEmbedded ("with the state menu open");
    content().closeCallout();
    runMessages (300);

    content().savePresetFromMenu();
    ASSERT_TRUE (runMessagesUntil ([this] { return topDialog<BrenDialog::PresetNameContent>() != nullptr; }, 2000));
    runMessages (300);
    drawn << expectEveryGlyphEmbedded ("with the name dialog open");
    topDialog<BrenDialog::PresetNameContent>()->cancelButton.triggerClick();
    runMessages (400);

    content().showFactoryDeleteRefusal();
    ASSERT_TRUE (runMessagesUntil ([this] { return topDialog<BrenDialog::ConfirmContent>() != nullptr; }, 2000));
    runMessages (300);
    drawn << expectEveryGlyphEmbedded ("with a message open");

    // The walk reached what it was meant to: captions, labels, menu rows, the
    // dialogs' texts and fields, the tooltip.
    for (const auto* text : { "RATIO", "THRESH", "BYP", "SOFTKNEE", "MANUAL", "Kestrelv1.5.4", "SavePreset", "FACTORY",
                              "Copystate", "Brenmark|", "Enteranameforthenewpreset", "Default", "SAVE",
                              "Factorypresetscannotbedeleted.", "Interfacesize" })
        EXPECT_TRUE (drawn.contains (text)) << text;
}
} // namespace

// Last: Xlib's macros (None, True, Bool...) would clash with the code above.
#include <X11/Xlib.h>

namespace
{
bool setXFocus (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XSetInputFocus (display, window != 0 ? (Window) window : None, RevertToNone, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace
