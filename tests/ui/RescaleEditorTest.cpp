// The rescaling editor off screen: the size that a new editor asks for from
// the stored setting, a content that changes its own size, and the host
// queries passed on to the content. On-screen negotiation with a host is in
// the display tests.

#include "ui/RescaleEditor.h"

#include "RescaleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrel::test;

// Each test starts and ends without a settings directory, so a size stored by one test cannot
// change what the next editor reads.
class RescaleEditor : public ::testing::Test
{
protected:
    void SetUp() override { interfaceSizeSettingsFile().getParentDirectory().deleteRecursively(); }
    void TearDown() override { interfaceSizeSettingsFile().getParentDirectory().deleteRecursively(); }

    StandInProcessor processor;
};

TEST_F (RescaleEditor, NewEditorAsksForTheStoredSizeAndOnlyForTableSizes)
{
    struct Case
    {
        const char* stored;  // nullptr: no settings file
        int percent;
        int width, height;
    };

    // Only 75, 100, 150 and 200 are accepted; missing, unlisted, non-numeric or fractional values
    // give 100. Sizes scale 832 x 480, e.g. 150 % gives 1248 x 720.
    const Case cases[] = {
        { nullptr, 100, 832, 480 },
        { "125", 100, 832, 480 },
        { "abc", 100, 832, 480 },
        { "", 100, 832, 480 },
        { "150.5", 100, 832, 480 },
        { "75", 75, 624, 360 },
        { "150", 150, 1248, 720 },
        { "200", 200, 1664, 960 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "no file" : c.stored);
        // Deleted on every pass so the file from the previous case cannot leak into a "no file"
        // case.
        interfaceSizeSettingsFile().deleteFile();

        if (c.stored != nullptr)
            storePercentText (c.stored);

        const auto editor = makeRescaleEditor (processor);
        auto& surface = editor->getSurface();

        EXPECT_EQ (surface.getStoredPercent(), c.percent);
        EXPECT_EQ (surface.getPendingPercent(), c.percent) << "off screen every size fits";
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (surface.getBounds(), editor->getLocalBounds());
        EXPECT_EQ (surface.getContent().getBounds(), juce::Rectangle<int> (0, 0, contentWidth, contentHeight))
            << "the content keeps its own size";
        // The content keeps its unscaled bounds and is scaled only through its transform.
        EXPECT_EQ (surface.getContent().getTransform(), juce::AffineTransform::scale (c.percent / 100.0f));
    }

    // The file left by the last case still holds "200", so constructing editors did not overwrite
    // it.
    EXPECT_TRUE (interfaceSizeSettingsFile().existsAsFile()) << "opening an editor writes nothing";
    EXPECT_EQ (storedPercentText(), "200");
}

TEST_F (RescaleEditor, ResizeButtonSitsInTheContentsLowerRightCorner)
{
    storePercentText ("150");
    const auto editor = makeRescaleEditor (processor);
    auto& button = editor->getSurface().getResizeButton();

    // Placed in content coordinates, 36 px from the right and 34 px from the bottom, and scaled by
    // its own transform like the content.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (contentWidth - 36, contentHeight - 34, 28, 28));
    EXPECT_EQ (button.getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_EQ (button.getTooltip(), "Interface size");
}

TEST_F (RescaleEditor, ContentThatChangesItsSizeIsShownAtTheSameScale)
{
    storePercentText ("150");
    const auto editor = makeRescaleEditor (processor);
    auto& surface = editor->getSurface();

    // At 150 % the editor follows the new content size: 900 x 1.5 = 1350 and 500 x 1.5 = 750.
    surface.getContent().setSize (900, 500);

    EXPECT_EQ (editor->getWidth(), 1350);
    EXPECT_EQ (editor->getHeight(), 750);
    EXPECT_EQ (surface.getContent().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (surface.getResizeButton().getBounds(), juce::Rectangle<int> (900 - 36, 500 - 34, 28, 28));
}

//==============================================================================
struct AnsweringContent : StandInContent
{
    using StandInContent::StandInContent;

    // Reports index 7 for its own knob and -1 for any other component.
    int getControlParameterIndex (juce::Component& c) override { return &c == &knob ? 7 : -1; }
    bool supportsHostMIDIControllerPresence (bool) override { return false; }
    void setControlHighlight (ParameterControlHighlightInfo info) override { highlighted = info.parameterIndex; }

    juce::Component knob;
    int highlighted = -1;
};

struct StandInHostContext : juce::AudioProcessorEditorHostContext
{
    // No menu is needed; the test only checks which object the pointer reaches.
    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter*) const override
    {
        return nullptr;
    }
};

TEST_F (RescaleEditor, PassesTheHostsQuestionsOnToTheContent)
{
    auto content = std::make_unique<AnsweringContent> (processor);
    auto& inner = *content;
    // The editor takes ownership of the content, so inner is kept to inspect it after the move.
    brenRescale::Editor editor (processor, std::move (content), "Kestrel", juce::Font (18.0f));

    EXPECT_EQ (editor.getControlParameterIndex (inner.knob), 7);
    EXPECT_EQ (editor.getControlParameterIndex (editor), -1);
    EXPECT_FALSE (editor.supportsHostMIDIControllerPresence (true));

    editor.setControlHighlight ({ 3, true, juce::Colours::red });
    EXPECT_EQ (inner.highlighted, 3);

    // The wrapper sets its context on the outer editor only.
    StandInHostContext context;
    // The content is still null right after setHostContext and gets the context only on
    // timerCallback, so forwarding happens on the timer.
    editor.setHostContext (&context);
    EXPECT_EQ (inner.getHostContext(), nullptr);
    editor.timerCallback();
    EXPECT_EQ (inner.getHostContext(), &context);
}
} // namespace
