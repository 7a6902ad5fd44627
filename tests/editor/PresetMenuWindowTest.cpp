// The preset menu in a real window, in the framework's asynchronous call-out
// box as the editor opens it: clicks, hover and the wheel as the window system
// delivers them.

#include "PresetMenuTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kestrel::test;
using BrenDialog::PresetCalloutContent;

namespace
{
constexpr int rowHeight = 28;

class EditorWindowStandIn : public juce::Component
{
public:
    EditorWindowStandIn()
    {
        setSize (832, 480);
        setWantsKeyboardFocus (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

class PresetMenuInAWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = showAsWindow (window, { 100, 100 });
        ASSERT_NE (peer, nullptr);

        // The call-out box closes itself within 200 ms while no window of the
        // process has the input focus.
        window.grabKeyboardFocus();
        ASSERT_TRUE (juce::Process::isForegroundProcess());
    }

    void TearDown() override
    {
        if (box != nullptr)
        {
            box->setLookAndFeel (nullptr);
            box->dismiss();
        }

        runMessages (20);
        window.removeFromDesktop();
    }

    void openMenu (std::vector<PresetMenuRow> rows)
    {
        auto menu = std::make_unique<PresetCalloutContent> (
            std::move (rows),
            [this] (const juce::String& key) { selected.add (key); },
            nullptr, nullptr, true, &folderStates,
            [this] {
                ++closes;
                if (box != nullptr)
                    box->dismiss();
            });
        content = menu.get();
        const int height = rowHeight * std::min (content->getNumRows(), 14) + 8;
        anchorLikeTheEditor (*content, height);

        box = &juce::CallOutBox::launchAsynchronously (std::move (menu),
                                                       { menuAnchor.x, menuAnchor.y, menuWidth, 1 }, &window);
        styleLikeTheEditor (*box, height);
        runMessages (20);
    }

    // The centre of a shown row, in the window, for the list's current scroll.
    juce::Point<float> rowCentre (int row) const
    {
        const auto y = menuAnchor.y + 4 + row * rowHeight + rowHeight / 2 - viewY();
        return { (float) (menuAnchor.x + 60), (float) y };
    }

    int viewY() const { return content->getList().getViewport()->getViewPositionY(); }

    void moveMouseTo (juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    void click (juce::Point<float> position)
    {
        moveMouseTo (position);
        moveMouseTo (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        moveMouseTo (position);
    }

    void wheelNotchDown (juce::Point<float> position)
    {
        // One notch of an X11 mouse wheel, as the window system reports it.
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = -50.0f / 256.0f;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::Time::currentTimeMillis(), wheel);
    }

    EditorWindowStandIn window;
    juce::ComponentPeer* peer = nullptr;
    std::map<juce::String, bool> folderStates;
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<PresetCalloutContent> content;
    juce::StringArray selected;
    int closes = 0;
};
} // namespace

TEST_F (PresetMenuInAWindow, FoldingAFolderKeepsTheOpenMenuAtItsAnchor)
{
    openMenu (menuRows ({ { "Factory", 5 }, { "User", 2 } }));
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getBounds(), juce::Rectangle<int> (menuAnchor.x, menuAnchor.y, menuWidth, 12 * rowHeight + 8));

    click (rowCentre (0));
    runMessages (40); // the box's own re-placing, and the delayed moves back

    ASSERT_NE (box, nullptr) << "the menu stays open";
    EXPECT_EQ (closes, 0);
    EXPECT_FALSE (folderStates["Factory"]);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (menuAnchor.x, menuAnchor.y, menuWidth, 7 * rowHeight + 8));

    click (rowCentre (0));
    runMessages (40);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (menuAnchor.x, menuAnchor.y, menuWidth, 12 * rowHeight + 8));
}

TEST_F (PresetMenuInAWindow, ClickingAPresetChoosesItAndClosesTheMenu)
{
    openMenu (menuRows ({ { "Factory", 5 }, { "User", 2 } }));

    moveMouseTo (rowCentre (3));
    EXPECT_EQ (content->getList().getHoveredRow(), 3) << "hover follows the mouse over the rows";
    moveMouseTo (rowCentre (4));
    EXPECT_EQ (content->getList().getHoveredRow(), 4);

    click (rowCentre (7));
    runMessages (40);

    EXPECT_EQ (selected, juce::StringArray ("User/User 1"));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (box, nullptr) << "dismissed, and the content deleted with it";
    EXPECT_EQ (content, nullptr);
}

TEST_F (PresetMenuInAWindow, AWheelNotchOverTheRowsScrollsTheViewportThenTheScrollBar)
{
    openMenu (menuRows ({ { "Factory", 30 } }));
    ASSERT_EQ (viewY(), 0);

    // The viewport takes the notch first: 50/256 of 14 rows' steps of 28 px,
    // 76.6 px, rounded to 77. The list then hears the rows' event and hands it
    // to its scroll bar: 10 x 50/256 steps of 28 px, 54.7 px more, which the
    // viewport follows asynchronously.
    wheelNotchDown (rowCentre (2));
    EXPECT_EQ (viewY(), 77);

    runMessages (20);
    EXPECT_EQ (viewY(), 132);
    ASSERT_NE (box, nullptr);
}
