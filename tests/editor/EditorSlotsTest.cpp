// The A/B state menu through real windows: a right click on "A" or "B" opens
// the slot's menu without switching; its rows copy to the other slot, copy and
// paste through the process-wide clipboard (also between two instances) and
// reset; the slot that got the state pulses.

#include "EditorWindowFixture.h"
#include "editor/BrenStateMenu.h"
#include "state/ParameterCompare.h"
#include "state/SlotTestSupport.h"

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;
using BrenDialog::BrenStateMenu;

void putInClipboard (const juce::MemoryBlock& blob)
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.blob = blob;
}

float slotValue (KestrelAudioProcessor& p, int slot, const char* id)
{
    juce::MemoryBlock blob;
    EXPECT_TRUE (p.getSlotBlob (slot, blob));
    return valueInBlob (blob, id);
}

float baselineValue (KestrelAudioProcessor& p, int slot, const char* id)
{
    const auto values = p.getSlotBaseline (slot);
    return p.parameters.getParameter (id)->convertFrom0to1 (values[(size_t) kestrel::trackedIndexOf (id)]);
}

//==============================================================================
class EditorSlots : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        clearClipboard();
        EditorWindowTest::SetUp();
        open();
        showInWindow();
        tickBoth();

        // Opening the editor sets its bound switches, which the framework
        // reports as clicks, so the last of them flashes (inside the closed
        // options panel). A loaded machine can still be fading that flash out
        // here; a case that looks for a flash of its own starts after it.
        ASSERT_TRUE (runMessagesUntil ([this] { return ! inspect->clickFlash().isVisible(); }, 5000));
    }

    void TearDown() override
    {
        EditorWindowTest::TearDown();

        // The state menu's closing fade and the toast's restart are delayed calls
        // (up to 340 ms, later on a loaded machine) that find the editor gone
        // and do nothing; let them run, or the last case ends the process with
        // them still queued, which the leak check reports.
        runMessages (600);
        clearClipboard();
    }

    // A press and release through the window's peer, at a point of the window.
    static void press (juce::Component& window, juce::Point<float> at, juce::ModifierKeys button)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);

        for (auto mods : { juce::ModifierKeys(), button, juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    static juce::Rectangle<int> boundsIn (juce::Component& window, juce::Component& c)
    {
        return window.getLocalArea (c.getParentComponent(), c.getBounds());
    }

    static juce::CallOutBox* menuBox (KestrelAudioProcessorEditor& e)
    {
        return dynamic_cast<juce::CallOutBox*> (KestrelEditorInspector (e).stateMenu());
    }

    // A right click on a slot button; the menu it opened, once faded in.
    static BrenStateMenu* openMenu (KestrelAudioProcessorEditor& e, BarButton& button)
    {
        press (e, boundsIn (e, button).getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
        auto* box = menuBox (e);

        if (box == nullptr || box->getNumChildComponents() == 0)
            return nullptr;

        runMessages (300);
        return dynamic_cast<BrenStateMenu*> (box->getChildComponent (0));
    }

    BrenStateMenu* openMenu (BarButton& button) { return openMenu (*editor, button); }

    static BarButton* row (BrenStateMenu& menu, const juce::String& caption)
    {
        for (auto* child : menu.getChildren())
            if (auto* b = dynamic_cast<BarButton*> (child); b != nullptr && b->getButtonText() == caption)
                return b;

        return nullptr;
    }

    static void clickRow (KestrelAudioProcessorEditor& e, BrenStateMenu& menu, const juce::String& caption)
    {
        auto* r = row (menu, caption);
        ASSERT_NE (r, nullptr) << caption;
        press (e, boundsIn (e, *r).getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier);
    }

    void clickRow (BrenStateMenu& menu, const juce::String& caption) { clickRow (*editor, menu, caption); }

    // The pulse: over the slot's button, fading in, drawn with the button's own
    // corners (A rounded on the left, B on the right).
    static void expectToastOver (KestrelAudioProcessorEditor& e, int slot)
    {
        KestrelEditorInspector in (e);
        auto& button = slot == 0 ? in.slotA() : in.slotB();
        auto& toast = in.slotToast();

        ASSERT_TRUE (toast.isVisible());
        EXPECT_EQ (toast.getParentComponent(), button.getParentComponent());
        EXPECT_EQ (toast.getBounds().toString(), button.getBounds().toString());

        for (int i = 0; i < 3; ++i)
            toast.timerCallback();
        EXPECT_GT (toast.getAlpha(), 0.0f);

        juce::Image image (juce::Image::ARGB, toast.getWidth(), toast.getHeight(), true);
        {
            juce::Graphics g (image);
            toast.paint (g);
        }

        const auto w = image.getWidth() - 1, h = image.getHeight() - 1;
        const auto roundedLeft = slot == 0;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() > 128, ! roundedLeft);
        EXPECT_EQ (image.getPixelAt (0, h).getAlpha() > 128, ! roundedLeft);
        EXPECT_EQ (image.getPixelAt (w, 0).getAlpha() > 128, roundedLeft);
        EXPECT_EQ (image.getPixelAt (w, h).getAlpha() > 128, roundedLeft);
        EXPECT_EQ (image.getPixelAt (w / 2, h / 2), juce::Colours::white);
    }

    // The menu closes after a row, also when its action failed.
    static void expectMenuClosing (KestrelAudioProcessorEditor& e, juce::Component::SafePointer<juce::Component> box)
    {
        EXPECT_EQ (KestrelEditorInspector (e).stateMenu(), nullptr);
        runMessages (400);
        EXPECT_EQ (box.getComponent(), nullptr);
    }
};

//==============================================================================
TEST_F (EditorSlots, ARightClickOpensTheSlotsMenuUnderItsButtonAndNeverSwitches)
{
    struct Row
    {
        BarButton& button;
        const char* copyRow;
    };

    const Row rows[] { { inspect->slotA(), "Copy A to B" }, { inspect->slotB(), "Copy B to A" } };
    juce::Component::SafePointer<juce::Component> previous;

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.copyRow);
        auto* menu = openMenu (r.button);
        ASSERT_NE (menu, nullptr);

        // The menu replaces the one that was open.
        if (previous != nullptr)
        {
            EXPECT_FALSE (previous->isVisible());
        }
        previous = menuBox (*editor);

        EXPECT_EQ (menu->getWidth(), 160);
        EXPECT_EQ (menu->getHeight(), 128);

        // The call-out points at the button raised by 12 px; the framework puts
        // a call-out without arrow centred below that area, its 16 px arrow gap
        // under the area's bottom: 4 px below the button.
        const auto button = r.button.getBounds();
        EXPECT_EQ (boundsIn (*editor, *menu).toString(),
                   juce::Rectangle<int> (button.getCentreX() - 80, button.getBottom() + 4, 160, 128).toString());

        juce::StringArray captions;
        for (auto* child : menu->getChildren())
        {
            captions.add (dynamic_cast<BarButton&> (*child).getButtonText());
            EXPECT_EQ (child->getBounds().toString(), juce::Rectangle<int> (0, 32 * (captions.size() - 1), 160, 32).toString());
        }
        EXPECT_EQ (captions, juce::StringArray ({ r.copyRow, "Copy state", "Paste state", "Reset to default" }));

        // The live slot stays A, and the press clicked nothing.
        EXPECT_TRUE (processor.isStateA());
        EXPECT_TRUE (inspect->slotA().isActive());
        EXPECT_FALSE (inspect->slotB().isActive());
        EXPECT_FALSE (inspect->clickFlash().isVisible());
    }
}

// A click outside the menu: the framework hides its box at once and deletes it
// from the message queue. A new menu opened and the editor deleted before the
// queue runs leave that box to be deleted after the editor (a use after free in
// the interface tests' AddressSanitizer run if the editor still listens to it).
TEST_F (EditorSlots, AMenuHiddenByTheFrameworkOutlivesTheEditorSafely)
{
    ASSERT_NE (openMenu (inspect->slotA()), nullptr);
    const juce::Component::SafePointer<juce::Component> hidden (menuBox (*editor));

    press (*editor, { 416.0f, 400.0f }, juce::ModifierKeys::leftButtonModifier);
    ASSERT_NE (hidden, nullptr);
    ASSERT_FALSE (hidden->isVisible()) << "hidden, not yet deleted";

    press (*editor, boundsIn (*editor, inspect->slotB()).getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
    const juce::Component::SafePointer<juce::Component> replacement (menuBox (*editor));
    ASSERT_NE (replacement, nullptr);
    ASSERT_NE (replacement, hidden);

    inspect.reset();
    editor.reset();
    runMessages (400);

    EXPECT_EQ (hidden.getComponent(), nullptr);
    EXPECT_EQ (replacement.getComponent(), nullptr);
}

// A right click on "A" while the preset menu is open: the preset menu goes,
// the state menu opens in its place.
TEST_F (EditorSlots, TheStateMenuTakesThePlaceOfAnOpenPresetMenu)
{
    click (inspect->presetDisplay());
    runMessages (300);
    const juce::Component::SafePointer<juce::Component> presetMenu (inspect->presetMenu());
    ASSERT_NE (presetMenu, nullptr);

    ASSERT_NE (openMenu (inspect->slotA()), nullptr);
    EXPECT_EQ (inspect->presetMenu(), nullptr);
    EXPECT_TRUE (menuBox (*editor)->isVisible());

    runMessages (300);
    EXPECT_EQ (presetMenu.getComponent(), nullptr);
    EXPECT_NE (menuBox (*editor), nullptr);
}

TEST_F (EditorSlots, PasteStateIsOfferedOnlyForAStateThisPluginMade)
{
    juce::MemoryBlock good;
    ASSERT_TRUE (processor.getSlotBlob (1, good));

    auto damaged = good;
    damaged.setSize (good.getSize() / 2);
    static_cast<char*> (damaged.getData())[10] ^= 0x5a;

    juce::MemoryBlock otherType;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_PLUGIN_STATE"), otherType);

    KestrelAudioProcessor otherInstance;

    struct Row
    {
        const char* name;
        std::function<void()> fill;
        bool enabled;
    };

    const Row rows[] {
        { "nothing copied", [] { clearClipboard(); }, false },
        { "damaged bytes", [&] { putInClipboard (damaged); }, false },
        { "another tree type", [&] { putInClipboard (otherType); }, false },
        { "a copy from another instance", [&] { ASSERT_TRUE (kestrel::copySlotToClipboard (otherInstance.getSlots(), 0)); }, true },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        r.fill();
        auto* menu = openMenu (inspect->slotB());
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (row (*menu, "Paste state")->isEnabled(), r.enabled);

        // A disabled row does not click: the menu stays, B keeps its state.
        if (! r.enabled)
        {
            clickRow (*menu, "Paste state");
            EXPECT_NE (inspect->stateMenu(), nullptr);
            EXPECT_FALSE (inspect->slotToast().isVisible());
        }

        editor->closeCallout();
        runMessages (300);
    }
}

TEST_F (EditorSlots, ACopiedStateGoesToAnotherInstancesRestingSlotWithItsReferenceAndBaseline)
{
    // Instance 1: slot A loaded from "User/Glue" (threshold -30), then edited.
    KestrelAudioProcessor source;
    setReal (source, ids::threshold, -30.0f);
    setReal (source, ids::ratio, 5.0f);
    source.setActiveSlotPresetPath ("User/Glue");
    setReal (source, ids::threshold, -20.0f);
    source.handleAsyncUpdate();
    ASSERT_TRUE (source.isSlotDirty (0));

    KestrelAudioProcessorEditor sourceEditor (source);
    sourceEditor.setTopLeftPosition (900, 10);
    sourceEditor.addToDesktop (0);
    sourceEditor.setVisible (true);
    runMessages (150);

    KestrelEditorInspector sourceInspect (sourceEditor);
    auto* sourceMenu = openMenu (sourceEditor, sourceInspect.slotA());
    ASSERT_NE (sourceMenu, nullptr);
    clickRow (sourceEditor, *sourceMenu, "Copy state");
    expectToastOver (sourceEditor, 0);  // the slot that gave its state

    // Instance 2, bypassed, slot A live: the paste goes into B.
    setValue (ids::bypass, 1.0f);
    tickBoth();
    const auto liveThreshold = rawValue (ids::threshold);

    auto* menu = openMenu (inspect->slotB());
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (row (*menu, "Paste state")->isEnabled());
    const juce::Component::SafePointer<juce::Component> box (menuBox (*editor));
    clickRow (*menu, "Paste state");

    // In place before the menu fades out.
    EXPECT_FLOAT_EQ (slotValue (processor, 1, ids::threshold), -20.0f);
    EXPECT_FLOAT_EQ (slotValue (processor, 1, ids::ratio), 5.0f);
    EXPECT_EQ (processor.getSlotPresetPath (1), "User/Glue");
    EXPECT_TRUE (processor.isSlotDirty (1));
    EXPECT_TRUE (processor.hasSlotBaseline (1));
    EXPECT_NEAR (baselineValue (processor, 1, ids::threshold), -30.0f, 0.01f);
    EXPECT_EQ (inspect->slotPresetPath (1), "User/Glue");
    EXPECT_TRUE (inspect->slotDirtyCache (1));
    expectToastOver (*editor, 1);

    // The live slot and the bypass are as they were.
    EXPECT_TRUE (processor.isStateA());
    EXPECT_FLOAT_EQ (rawValue (ids::threshold), liveThreshold);
    EXPECT_EQ (rawValue (ids::bypass), 1.0f);
    expectMenuClosing (*editor, box);

    // Made live, B shows the pasted values, still bypassed and still edited.
    click (inspect->slotB());
    tickBoth();
    EXPECT_FALSE (processor.isStateA());
    EXPECT_NEAR (rawValue (ids::threshold), -20.0f, 0.01f);
    EXPECT_EQ (rawValue (ids::bypass), 1.0f);
    EXPECT_TRUE (processor.isSlotDirty (1));

    sourceEditor.removeFromDesktop();
}

TEST_F (EditorSlots, CopyToTheOtherSlotTakesTheLiveEditsAndPulsesOverIt)
{
    setValue (ids::threshold, -25.0f);  // not yet in A's stored state
    tickBoth();
    ASSERT_TRUE (processor.isSlotDirty (0));

    auto* menu = openMenu (inspect->slotA());
    ASSERT_NE (menu, nullptr);
    const juce::Component::SafePointer<juce::Component> box (menuBox (*editor));
    clickRow (*menu, "Copy A to B");

    EXPECT_NEAR (slotValue (processor, 1, ids::threshold), -25.0f, 0.01f);
    EXPECT_EQ (processor.getSlotPresetPath (1), processor.getSlotPresetPath (0));
    EXPECT_TRUE (processor.isSlotDirty (1));
    EXPECT_TRUE (inspect->slotDirtyCache (1));
    EXPECT_TRUE (processor.isStateA());
    expectToastOver (*editor, 1);
    expectMenuClosing (*editor, box);
}

TEST_F (EditorSlots, ResetGivesTheLiveOrTheRestingSlotTheDefaultsClean)
{
    // Both slots hold an edited "User/Glue", bypassed.
    setValue (ids::threshold, -30.0f);
    setValue (ids::attack, 3.0f);
    processor.setActiveSlotPresetPath ("User/Glue");
    setValue (ids::threshold, -35.0f);
    ASSERT_TRUE (processor.copySlot (0, 1));
    setValue (ids::bypass, 1.0f);
    tickBoth();
    ASSERT_TRUE (processor.isSlotDirty (0));

    const auto expectDefaultsLive = [this]
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged->getParameterID() != ids::bypass)
            {
                EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
            }
        }

        EXPECT_EQ (rawValue (ids::bypass), 1.0f);
    };

    {
        SCOPED_TRACE ("the resting slot");
        auto* menu = openMenu (inspect->slotB());
        ASSERT_NE (menu, nullptr);
        clickRow (*menu, "Reset to default");

        EXPECT_FLOAT_EQ (slotValue (processor, 1, ids::threshold), -10.0f);
        EXPECT_EQ (processor.getSlotPresetPath (1), "Factory/Default");
        EXPECT_EQ (inspect->slotPresetPath (1), "Factory/Default");
        EXPECT_FALSE (processor.isSlotDirty (1));
        expectToastOver (*editor, 1);

        // Only B changed.
        EXPECT_NEAR (rawValue (ids::threshold), -35.0f, 0.01f);
        EXPECT_EQ (processor.getSlotPresetPath (0), "User/Glue");
        EXPECT_TRUE (processor.isSlotDirty (0));
        runMessages (400);

        // Made live, it holds the defaults and shows clean.
        click (inspect->slotB());
        tickBoth();
        expectDefaultsLive();
        EXPECT_FALSE (processor.isSlotDirty (1));
        EXPECT_FALSE (inspect->slotDirtyCache (1));
        click (inspect->slotA());
        tickBoth();
    }

    {
        SCOPED_TRACE ("the live slot");
        ASSERT_TRUE (processor.isStateA());
        auto* menu = openMenu (inspect->slotA());
        ASSERT_NE (menu, nullptr);
        clickRow (*menu, "Reset to default");
        tickBoth();

        expectDefaultsLive();
        EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
        EXPECT_FALSE (processor.isSlotDirty (0));
        EXPECT_FALSE (inspect->slotDirtyCache (0));
        EXPECT_EQ (inspect->presetDisplay().getButtonText().trim(), "Default");  // the display follows, unmarked
        expectToastOver (*editor, 0);
    }
}
} // namespace
