// The question and message dialog: captions, one or two buttons and where they
// sit, the height that follows the message, and the header row.

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using juce::Rectangle;
using kestrel::test::numberedLines;
} // namespace

TEST (ConfirmContent, ButtonsCaptionsAndHeightFollowTheTexts)
{
    struct Case
    {
        const char* name;
        juce::String confirmText, cancelText, message;
        juce::String confirmCaption;
        std::optional<juce::String> cancelCaption; // none: no cancel button
        int height;
        Rectangle<int> confirmBounds, cancelBounds;
        bool scrolls;
    };

    // Height: the message's preferred height at 452 px (16 px per line plus 4)
    // plus 112, within 180..360. Buttons 128 x 32 at 54 px above the bottom,
    // a pair 276 px wide or one button, centred in 480.
    const Case cases[] {
        { "one-line message", "OK", "", "Factory presets cannot be deleted.", "OK", std::nullopt, 180,
          { 176, 126, 128, 32 }, {}, false },
        { "no confirm text", "", "", "Saved.", "OK", std::nullopt, 180, { 176, 126, 128, 32 }, {}, false },
        { "question", "Delete", "Cancel", "Delete it?", "DELETE", juce::String ("CANCEL"), 180,
          { 102, 126, 128, 32 }, { 250, 126, 128, 32 }, false },
        { "six lines", "Overwrite", "cancel", numberedLines (6), "OVERWRITE", juce::String ("CANCEL"), 212,
          { 102, 158, 128, 32 }, { 250, 158, 128, 32 }, false },
        { "forty lines", "OK", "", numberedLines (40), "OK", std::nullopt, 360, { 176, 306, 128, 32 }, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrenDialog::ConfirmContent content ("Delete Preset", c.message, c.confirmText, c.cancelText);

        EXPECT_EQ (content.getWidth(), 480);
        EXPECT_EQ (content.getHeight(), c.height);
        EXPECT_EQ (content.confirmButton.getButtonText(), c.confirmCaption);
        EXPECT_EQ (content.confirmButton.getBounds(), c.confirmBounds);
        EXPECT_EQ (content.cancelButton.isVisible(), c.cancelCaption.has_value());

        if (c.cancelCaption)
        {
            EXPECT_EQ (content.cancelButton.getButtonText(), *c.cancelCaption);
            EXPECT_EQ (content.cancelButton.getBounds(), c.cancelBounds);
        }

        EXPECT_EQ (content.message.getScrollBar().isVisible(), c.scrolls);

        for (auto* button : { &content.confirmButton, &content.cancelButton })
            EXPECT_TRUE (static_cast<bool> (button->getProperties()["isDialogButton"]));
    }
}

TEST (ConfirmContent, MessageAreaLiesBetweenHeaderAndButtons)
{
    BrenDialog::ConfirmContent oneLine ("Title", "Message", "OK", "");
    EXPECT_EQ (oneLine.message.getBounds(), Rectangle<int> (14, 46, 452, 68));

    BrenDialog::ConfirmContent tall ("Title", numberedLines (40), "OK", "");
    EXPECT_EQ (tall.message.getBounds(), Rectangle<int> (14, 46, 452, 248));
}

TEST (ConfirmContent, HeaderSplitsBetweenBrandAndTitle)
{
    BrenDialog::ConfirmContent content ("Delete Preset", "Message", "OK", "");
    auto& brand = content.header.brand;
    auto& title = content.header.title;

    EXPECT_EQ (brand.getText(), "Brenmark  |");
    EXPECT_EQ (title.getText(), "Delete Preset");
    EXPECT_EQ (brand.getPosition(), juce::Point<int> (12, 6));
    EXPECT_EQ (brand.getHeight(), 28);
    EXPECT_GT (brand.getWidth(), 10);
    EXPECT_EQ (title.getBounds(), Rectangle<int> (brand.getRight(), 6, 468 - brand.getRight(), 28));

    // Narrower than the brand text: the brand takes the whole header.
    content.setSize (60, 180);
    EXPECT_EQ (brand.getBounds(), Rectangle<int> (12, 6, 36, 28));
    EXPECT_EQ (title.getWidth(), 0);
}
