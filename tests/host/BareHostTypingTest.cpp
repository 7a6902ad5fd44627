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

        input = std::make_unique<FakeInput> (display);
        ASSERT_TRUE (input->isAvailable()) << "the X server has no XTEST extension";
    }

    void TearDown() override
    {
        input.reset();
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

    /** Serves the host's loop until the parameter's last edit reads this value. */
    bool hostSees (const Instance& instance, Steinberg::Vst::ParamID id, double normalised, int timeoutMs = 3000)
    {
        return runLoop->runUntil ([&]
        {
            const auto record = instance.handler.recordOf (id);
            return std::abs (record.lastValue - normalised) < 1.0e-5 && record.ended == record.begun;
        }, timeoutMs);
    }

    std::unique_ptr<FakeInput> input;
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
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (window->getViewSize().getWidth(), 832);

    const struct
    {
        const char* control;
        std::u16string title;
        int x, y;
        const char* typed;
        double normalised; // of the typed value on the parameter's range
    } cases[] = {
        { "INPUT knob", u"Input", 104, 184, "-6", (-6.0 + 30.0) / 60.0 },
        { "OUTPUT knob", u"Output", 104, 344, "12", (12.0 + 30.0) / 60.0 },
        { "THRESH fader", u"Threshold", 344, 268, "-20", (-20.0 + 50.0) / 50.0 },
        { "PUSH fader", u"PUSH", 512, 304, "40", 40.0 / 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto id = instance->findParameter (c.title);
        ASSERT_NE (id, (Steinberg::Vst::ParamID) -1);

        click (*window, c.x, c.y, 2);
        runLoop->runFor (300); // the field opens and fades in
        instance->handler.forget (id);

        input->type (c.typed);
        runLoop->runFor (100);
        input->key (XK_Return);

        EXPECT_TRUE (hostSees (*instance, id, c.normalised)) << "typed " << c.typed << ", the host got "
                                                              << instance->handler.recordOf (id).lastValue;
        const auto record = instance->handler.recordOf (id);
        EXPECT_EQ (record.begun, 1);
        EXPECT_EQ (record.ended, 1);
        EXPECT_NEAR (instance->getParameter (id), c.normalised, 1.0e-5);

        // The value's read-out fades before the next control is tried.
        runLoop->runFor (400);
    }

    window.reset();
    instance.reset();
    runLoop->runFor (100);
}

// Escape leaves the value as it was, and so does a click elsewhere in the
// editor, after the same double-click and typing.
TEST_F (BareHostTyping, EscapeOrAClickElsewhereLeavesTheValue)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    const auto id = instance->findParameter (u"Input");
    ASSERT_NE (id, (Steinberg::Vst::ParamID) -1);
    const auto before = instance->getParameter (id);

    for (const bool escape : { true, false })
    {
        SCOPED_TRACE (escape ? "Escape" : "a click elsewhere");
        click (*window, 104, 184, 2);
        runLoop->runFor (300);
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

    window.reset();
    instance.reset();
    runLoop->runFor (100);
}

// The preset menu's "Save Preset", a name typed into its dialog, Return: the
// preset is saved under that name.
TEST_F (BareHostTyping, ANameTypedIntoSavePresetIsSaved)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    click (*window, 384, 32); // the preset display opens the menu
    runLoop->runFor (500);
    click (*window, 220, 73); // fold the FACTORY folder
    runLoop->runFor (500);

    click (*window, 226, 157); // "Save Preset"
    runLoop->runFor (500);       // the dialog fades in, "My Preset" selected in its name field

    input->type ("Typed 6");
    runLoop->runFor (100);
    input->key (XK_Return);

    const auto saved = userPresetsFolder() / "Typed 6.bren";
    EXPECT_TRUE (runLoop->runUntil ([&] { return std::filesystem::exists (saved); }, 3000))
        << "no preset file " << saved;

    window.reset();
    instance.reset();
    runLoop->runFor (100);
}
} // namespace
