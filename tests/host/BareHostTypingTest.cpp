// Typing into the editor as a user does, with mouse and keys through the X
// server (XTEST), in the bare host's window. CTest runs these cases on a bare
// X server and again under openbox in its default configuration, which
// focuses the host's top-level window on every click: during a double-click
// the plug-in's own window loses the X focus to its host's window and gets it
// back, and keys typed while the host's window holds the focus still reach
// the plug-in's window under the pointer. A typed entry must survive that.

#include "BareHostFixture.h"

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using namespace kestrel::test::barehost;

class BareHostTyping : public BareHostEditor
{
protected:
    void SetUp() override
    {
        BareHostEditor::SetUp();

        if (HasFatalFailure())
            return;

        startFakeInput();

        if (HasFatalFailure())
            return;

        // One insert with its editor open, at 100 %.
        instance = makeInstance();
        ASSERT_TRUE (instance->isValid());
        window = openEditor (*instance);
        ASSERT_NE (window, nullptr);
        ASSERT_EQ (window->getViewSize().getWidth(), 832);
    }

    void TearDown() override
    {
        window.reset();
        instance.reset();

        if (runLoop != nullptr)
            runLoop->runFor (100);

        BareHostEditor::TearDown();
    }

    /** Clicks (once, twice, ...) at a point of the editor, in its own coordinates at 100 %. */
    void click (const EditorWindow& window, int x, int y, int clicks = 1)
    {
        const auto [screenX, screenY] = window.toScreen (x, y);
        input->moveTo (screenX, screenY);
        runLoop->runFor (60);

        // Each press and its release reach the server together, as from
        // xdotool or a quick finger: the plug-in reads both in one go.
        for (int i = 0; i < clicks; ++i)
        {
            input->press();
            input->release();
            runLoop->runFor (i + 1 < clicks ? 80 : 30);
        }
    }

    /** Double-clicks a control and serves the host's loop until the gesture
        of each press has ended (a press on a knob or fader is one), and the
        field the double-click opens has faded in. */
    bool doubleClickReaches (Steinberg::Vst::ParamID id, int x, int y)
    {
        const auto before = instance->handler.recordOf (id).begun;
        click (*window, x, y, 2);

        const auto reached = runLoop->runUntil ([&]
        {
            const auto record = instance->handler.recordOf (id);
            return record.begun >= before + 2 && record.ended == record.begun;
        }, 3000);

        runLoop->runFor (100);
        EXPECT_TRUE (reached) << "the double-click did not reach the control";
        return reached;
    }

    /** Serves the host's loop until the parameter's last edit reads this value. */
    bool hostSees (Steinberg::Vst::ParamID id, double normalised, int timeoutMs = 3000)
    {
        return runLoop->runUntil ([&]
        {
            const auto record = instance->handler.recordOf (id);
            return std::abs (record.lastValue - normalised) < 1.0e-5 && record.ended == record.begun;
        }, timeoutMs);
    }

    std::unique_ptr<Instance> instance;
    std::unique_ptr<EditorWindow> window;
};

std::filesystem::path userPresetsFolder()
{
    return std::filesystem::path (std::getenv ("HOME")) / ".config" / "Brenmark" / "Kestrel" / "Presets" / "User";
}

// Double-click a control, type a value, Return: the host sees the value, in
// one gesture. The knobs type into a field over the knob, the faders into a
// small field over their name.
TEST_F (BareHostTyping, ATypedValueReachesTheHost)
{
    const struct
    {
        const char* control;
        std::u16string title;
        int x, y;
        const char* typed;
        double normalised; // of the typed value on the parameter's range
        bool inOptionsPanel = false;
    } cases[] = {
        { "INPUT knob", u"Input", 104, 184, "-6", (-6.0 + 30.0) / 60.0 },
        { "OUTPUT knob", u"Output", 104, 344, "12", (12.0 + 30.0) / 60.0 },
        { "THRESH fader", u"Threshold", 344, 268, "-20", (-20.0 + 50.0) / 50.0 },
        { "PUSH fader", u"PUSH", 512, 304, "40", 40.0 / 100.0 },
        // The options panel's knobs: the panel at (392, 72), its dc knob at (240, 112), 64 px.
        { "dc knob", u"DC Threshold", 392 + 272, 72 + 144, "40", 0.4, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto id = instance->findParameter (c.title);
        ASSERT_NE (id, (Steinberg::Vst::ParamID) -1);

        if (c.inOptionsPanel)
        {
            click (*window, 705, 32); // "+"
            settledPicture (*window);
        }

        // Once the double-click's own gestures have ended, only what the
        // typing sends is counted.
        ASSERT_TRUE (doubleClickReaches (id, c.x, c.y));
        instance->handler.forget (id);

        input->type (c.typed);
        runLoop->runFor (100);
        input->key (XK_Return);

        EXPECT_TRUE (hostSees (id, c.normalised)) << "typed " << c.typed << ", the host got "
                                                              << instance->handler.recordOf (id).lastValue;
        const auto record = instance->handler.recordOf (id);
        EXPECT_EQ (record.begun, 1);
        EXPECT_EQ (record.ended, 1);
        EXPECT_NEAR (instance->getParameter (id), c.normalised, 1.0e-5);

        // The value's read-out fades before the next control is tried.
        runLoop->runFor (400);
    }
}

// Escape leaves the value as it was, and so does a click elsewhere in the
// editor, after the same double-click and typing.
TEST_F (BareHostTyping, EscapeOrAClickElsewhereLeavesTheValue)
{
    const auto id = instance->findParameter (u"Input");
    ASSERT_NE (id, (Steinberg::Vst::ParamID) -1);
    const auto before = instance->getParameter (id);

    for (const bool escape : { true, false })
    {
        SCOPED_TRACE (escape ? "Escape" : "a click elsewhere");
        instance->handler.forget (id);
        ASSERT_TRUE (doubleClickReaches (id, 104, 184));
        input->type ("-6");
        runLoop->runFor (100);

        if (escape)
            input->key (XK_Escape);
        else
            click (*window, 600, 450); // the empty plate below the meters

        runLoop->runFor (300);
        EXPECT_EQ (instance->getParameter (id), before);
        // The entry is over: Return now sets nothing.
        input->key (XK_Return);
        runLoop->runFor (200);
        EXPECT_EQ (instance->getParameter (id), before);
        runLoop->runFor (400);
    }
}

// The preset menu's "Save Preset", a name typed into its dialog, Return: the
// preset is saved under that name.
TEST_F (BareHostTyping, ANameTypedIntoSavePresetIsSaved)
{
    // Each click, once its effect shows and its fade has run.
    const auto clickAndWait = [&] (int x, int y)
    {
        const auto before = window->capture();
        click (*window, x, y);
        EXPECT_TRUE (pictureChangesFrom (*window, before, 3000)) << "the click at " << x << ", " << y << " did nothing";
        runLoop->runFor (400);
    };

    clickAndWait (384, 32);  // the preset display opens the menu
    clickAndWait (220, 73);  // fold the FACTORY folder
    clickAndWait (226, 157); // "Save Preset": its dialog, "My Preset" selected in the name field

    input->type ("Typed 6");
    runLoop->runFor (100);
    input->key (XK_Return);

    const auto saved = userPresetsFolder() / "Typed 6.bren";
    EXPECT_TRUE (runLoop->runUntil ([&] { return std::filesystem::exists (saved); }, 3000))
        << "no preset file " << saved;
}
} // namespace
