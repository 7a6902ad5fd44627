// The embedded dialog framework: one result per dialog whatever the user does,
// the fades and the shared backdrop, sizing, and dialogs whose parent goes away.

#include "DialogTestSupport.h"
#include "ui/TransparentCalloutLaf.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestrel::test;

namespace
{
enum class Step
{
    escape,
    returnKey,
    ctrlReturn,
    letter,
    clickConfirm,
    clickCancel,
    clickConfirmTwice,
    storedFinishConfirm,
    waitForTeardown
};

struct OneResultCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<int> expected;
};

// Alpha of the black backdrop over a white parent, read back from a pixel.
float backdropAlphaAt (DialogParentStandIn& parent, int x, int y)
{
    const auto image = parent.createComponentSnapshot (parent.getLocalBounds(), false);
    return 1.0f - image.getPixelAt (x, y).getFloatRed();
}

constexpr float fullDim = Brenmark::ui::ModalTransitionHost::fullBackdropAlpha;
constexpr float pixelTolerance = 1.5f / 255.0f;
constexpr float componentAlphaTolerance = 1.0f / 255.0f; // JUCE keeps a component's alpha in 8 bits
} // namespace

// Each case opens a new confirm dialog, lets it fade in fully, applies its steps in order, and
// then checks the result list. Later steps test that nothing after the first answer adds a second
// result. That covers a repeated key, a second click, or a stored finish called after the fade or
// teardown.
TEST (ShowEmbeddedDialog, ReportsExactlyOneResultWhateverTheUserDoes)
{
    // An empty expected list means the dialog must stay open and unanswered, as with a letter key
    // that no dialog binding takes.
    const std::vector<OneResultCase> cases {
        { "Escape", { Step::escape }, { 0 } },
        { "Return", { Step::returnKey }, { 1 } },
        { "Ctrl+Return", { Step::ctrlReturn }, { 1 } },
        { "a letter key", { Step::letter }, {} },
        { "confirm clicked", { Step::clickConfirm }, { 1 } },
        { "cancel clicked", { Step::clickCancel }, { 0 } },
        { "confirm clicked twice quickly", { Step::clickConfirmTwice }, { 1 } },
        { "Escape, then Escape during the fade", { Step::escape, Step::escape }, { 0 } },
        { "confirm, then Escape during the fade", { Step::clickConfirm, Step::escape }, { 1 } },
        { "cancel, then a kept finish(1)", { Step::clickCancel, Step::storedFinishConfirm }, { 0 } },
        { "Escape, then finish(1) after the teardown", { Step::escape, Step::waitForTeardown, Step::storedFinishConfirm }, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DialogParentStandIn parent;
        std::vector<int> results;
        std::function<void (int)> finish;
        // finish receives the dialog's result callback, so a step can call it directly later, even
        // after the dialog has answered or been deleted.
        showConfirm (&parent, "Overwrite it?", "Overwrite", "Cancel", results, &finish);
        // 250 ms is the whole fade-in (full alpha arrives at 250 in the smoothstep test), so every
        // step reaches a fully open dialog.
        parent.advance (250.0);

        // The SafePointer turns null when the host is deleted, which is how the checks after the
        // steps detect the teardown.
        juce::Component::SafePointer<BrenDialog::EmbeddedDialogHost> host (
            dynamic_cast<BrenDialog::EmbeddedDialogHost*> (parent.hosts().at (0)));
        auto* content = dynamic_cast<BrenDialog::ConfirmContent*> (host->getContent());

        for (auto step : c.steps)
        {
            switch (step)
            {
                case Step::escape: EXPECT_TRUE (host->keyPressed (escapeKey)); break;
                case Step::returnKey: EXPECT_TRUE (host->keyPressed (returnKey)); break;
                case Step::ctrlReturn: EXPECT_TRUE (host->keyPressed (ctrlReturnKey)); break;
                case Step::letter: EXPECT_FALSE (host->keyPressed (juce::KeyPress ('b', {}, 'b'))); break;
                // triggerClick posts the click as a message, so the queue must be pumped before
                // any result can appear.
                case Step::clickConfirm: content->confirmButton.triggerClick(); pumpMessages(); break;
                case Step::clickCancel: content->cancelButton.triggerClick(); pumpMessages(); break;
                // Both clicks are queued before either is delivered, so the second arrives after
                // the first has already answered.
                case Step::clickConfirmTwice:
                    content->confirmButton.triggerClick();
                    content->confirmButton.triggerClick();
                    pumpMessages();
                    break;
                // A late call through the kept callback must be ignored once the dialog has
                // answered, whether it is still fading or already gone.
                case Step::storedFinishConfirm: finish (1); break;
                case Step::waitForTeardown: parent.advance (250.0); break;
            }
        }

        EXPECT_EQ (results, c.expected);

        // A further 250 ms lets any fade-out finish: an answered dialog is then deleted and
        // reported closed once, and an unanswered one stays.
        parent.advance (250.0);
        EXPECT_EQ (host == nullptr, ! c.expected.empty()) << "a dialog closes when, and only when, it answered";
        EXPECT_EQ (parent.closedHosts.size(), c.expected.size());
    }
}

TEST (ShowEmbeddedDialog, FadesWithSmoothstepAndTellsTheParentAroundTheFades)
{
    DialogParentStandIn parent;
    std::vector<int> results;
    showConfirm (&parent, "Message", "OK", {}, results);

    // The parent is told of the dialog exactly once, and at that moment the dialog is still fully
    // transparent.
    ASSERT_EQ (parent.openedWhileTransparent, std::vector<bool> { true });
    auto* host = parent.hosts().at (0);
    juce::Component::SafePointer<juce::Component> content (host->getContent());
    EXPECT_EQ (parent.stack.openDialogCount(), 1);

    // smoothstep (3 - 2t) t^2 at t = 1/4, 1/2, 1.
    parent.advance (62.5);
    // 62.5 of 250 ms is t = 1/4, so the level is (3 - 0.5) / 16 = 0.15625.
    EXPECT_NEAR (content->getAlpha(), 0.15625f, componentAlphaTolerance);
    EXPECT_FLOAT_EQ (host->backdropLevel(), 0.15625f);
    parent.advance (62.5);
    EXPECT_NEAR (content->getAlpha(), 0.5f, componentAlphaTolerance);
    parent.advance (125.0);
    EXPECT_NEAR (content->getAlpha(), 1.0f, componentAlphaTolerance);
    EXPECT_FLOAT_EQ (host->backdropLevel(), 1.0f);
    EXPECT_NEAR (backdropAlphaAt (parent, 2, 2), fullDim, pixelTolerance);

    // Escape starts the fade-out, and the content is disabled at once.
    host->keyPressed (escapeKey);
    EXPECT_FALSE (content->isEnabled()) << "the buttons show their disabled look while fading out";
    parent.advance (62.5);
    // 62.5 ms into the fade-out gives 1 - 0.15625 = 0.84375, the fade-in mirrored.
    EXPECT_NEAR (content->getAlpha(), 0.84375f, componentAlphaTolerance);
    EXPECT_FLOAT_EQ (host->backdropLevel(), 0.84375f);
    EXPECT_EQ (parent.stack.openDialogCount(), 1) << "a fading dialog still counts as open";
    EXPECT_TRUE (parent.closedHosts.empty());

    // 187.5 ms more completes the 250 ms fade-out, and only then is the host removed. It was still
    // the parent's child when the parent was told.
    parent.advance (187.5);
    EXPECT_EQ (content, nullptr);
    EXPECT_TRUE (parent.hosts().empty());
    EXPECT_EQ (parent.closedWhileStillChild, std::vector<bool> { true });
    EXPECT_EQ (parent.stack.openDialogCount(), 0);
    EXPECT_NEAR (backdropAlphaAt (parent, 2, 2), 0.0f, pixelTolerance);
}

TEST (ShowEmbeddedDialog, ClosingDuringTheFadeInStartsFromTheCurrentLevel)
{
    DialogParentStandIn parent;
    std::vector<int> results;
    showConfirm (&parent, "Message", "OK", {}, results);
    auto* host = parent.hosts().at (0);
    auto* content = host->getContent();

    // Escape at t = 1/2, level 0.5. The fade-out scales from there, so 125 ms later the level is
    // 0.5 × (1 - smoothstep(1/2)) = 0.25, not 0.5 as a fade starting from 1 would give.
    parent.advance (125.0);
    host->keyPressed (escapeKey);
    parent.advance (125.0);

    EXPECT_NEAR (content->getAlpha(), 0.25f, componentAlphaTolerance);
    EXPECT_FLOAT_EQ (host->backdropLevel(), 0.25f);
}

TEST (ShowEmbeddedDialog, StackedDialogsDimTheParentOnceAndHandTheBackdropOver)
{
    DialogParentStandIn parent;
    std::vector<int> lowerResults, upperResults;
    showConfirm (&parent, "Lower", "OK", {}, lowerResults);
    parent.advance (250.0);
    showConfirm (&parent, "Upper", "OK", "Cancel", upperResults);

    auto hosts = parent.hosts();
    ASSERT_EQ (hosts.size(), 2u);
    auto* lower = hosts[0];
    // A SafePointer is used because the upper host is deleted once its fade-out ends.
    juce::Component::SafePointer<juce::Component> upper (hosts[1]);

    // The corner lies outside both contents: only the backdrop covers it.
    for (double step : { 0.0, 125.0, 125.0 })
    {
        // Stepping 0 ms first checks the instant after opening. The upper host takes the backdrop
        // at the level already drawn, so the corner never rises above full dim or dips below it.
        parent.advance (step);
        EXPECT_NEAR (backdropAlphaAt (parent, 2, 2), fullDim, pixelTolerance) << "opening the upper one";
        EXPECT_FALSE (lower->ownsBackdropLayer());
    }

    // Escape hands the backdrop straight back to the lower host, which keeps it at full dim
    // through the upper one's fade-out.
    upper->keyPressed (escapeKey);
    EXPECT_TRUE (lower->ownsBackdropLayer());

    for (double step : { 0.0, 125.0, 125.0 })
    {
        parent.advance (step);
        EXPECT_NEAR (backdropAlphaAt (parent, 2, 2), fullDim, pixelTolerance) << "closing the upper one";
    }

    EXPECT_EQ (upper, nullptr);
    EXPECT_EQ (parent.stack.openDialogCount(), 1);
    EXPECT_EQ (parent.stack.top(), lower);

    // With only the lower dialog left, its own fade-out lowers the backdrop. At t = 1/2 the drawn
    // alpha is half of fullDim.
    lower->keyPressed (escapeKey);
    parent.advance (125.0);
    EXPECT_NEAR (backdropAlphaAt (parent, 2, 2), fullDim * 0.5f, pixelTolerance);
    parent.advance (125.0);
    EXPECT_TRUE (parent.hosts().empty());
    EXPECT_EQ (lowerResults, std::vector<int> { 0 });
    EXPECT_EQ (upperResults, std::vector<int> { 0 });
}

TEST (ShowEmbeddedDialog, ADialogOpenedFromTheAnswerTakesTheBackdropOverAtItsLevel)
{
    DialogParentStandIn parent;
    std::vector<int> followUpResults;
    int firstResult = -1;

    BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
        &parent, [] { return new BrenDialog::ConfirmContent ("Save", "Save it?", "Save", "Cancel"); }, {},
        [&] (BrenDialog::ConfirmContent*, int result) {
            firstResult = result;
            // The follow-up opens inside the first dialog's result callback, at the moment the
            // first begins its fade-out.
            showConfirm (&parent, "Saved.", "OK", {}, followUpResults);
        });
    parent.advance (250.0);

    auto* first = parent.hosts().at (0);
    juce::Component::SafePointer<juce::Component> firstSafe (first);
    // Return answers at once, so the follow-up already exists when keyPressed returns.
    first->keyPressed (returnKey);

    ASSERT_EQ (firstResult, 1);
    ASSERT_EQ (parent.hosts().size(), 2u);
    auto* second = parent.hosts()[1];
    EXPECT_TRUE (second->ownsBackdropLayer());
    EXPECT_FALSE (first->ownsBackdropLayer());

    // Across the first's fade-out and the second's fade-in the corner stays at full dim, because
    // the second took the backdrop over at the first's level.
    for (double step : { 0.0, 100.0, 100.0, 100.0 })
    {
        parent.advance (step);
        EXPECT_NEAR (backdropAlphaAt (parent, 2, 2), fullDim, pixelTolerance);
    }

    EXPECT_EQ (firstSafe, nullptr);
    EXPECT_EQ (parent.hosts(), std::vector<Brenmark::ui::ModalTransitionHost*> { second });
}

TEST (ShowEmbeddedDialog, CentresTheContentAndSizesOneWithoutSize)
{
    DialogParentStandIn parent;

    // This content is given no size, so the host sizes it to 640 × 384 and centres it: (832 - 640)
    // / 2 = 96 and (480 - 384) / 2 = 48.
    BrenDialog::showEmbeddedDialog<BrenDialog::BrenModalContent> (
        &parent, [] { return new BrenDialog::BrenModalContent(); }, {}, {});
    std::vector<int> results;
    showConfirm (&parent, "One line.", "OK", {}, results);

    const auto hosts = parent.hosts();
    ASSERT_EQ (hosts.size(), 2u);
    EXPECT_EQ (hosts[0]->getBounds(), juce::Rectangle<int> (0, 0, 832, 480));
    EXPECT_EQ (hosts[0]->getContent()->getBounds(), juce::Rectangle<int> (96, 48, 640, 384));
    // The confirm content is 480 × 180, centred at (832 - 480) / 2 = 176 and (480 - 180) / 2 =
    // 150. The newest dialog is the stack's top.
    EXPECT_EQ (hosts[1]->getContent()->getBounds(), juce::Rectangle<int> (176, 150, 480, 180));
    EXPECT_EQ (parent.stack.top(), hosts[1]);
}

TEST (ShowEmbeddedDialog, ShowsNothingWithoutAParentOrAContent)
{
    DialogParentStandIn parent;
    int wired = 0, answered = 0;
    const auto wire = [&] (juce::Component*, juce::Component*, std::function<void (int)>) { ++wired; };
    const auto onResult = [&] (juce::Component*, int) { ++answered; };

    // The three calls pass a null parent, an empty factory, and a factory that returns nullptr.
    // Each must stop before adding a child, telling the parent, wiring or answering.
    BrenDialog::showEmbeddedDialog<juce::Component> (nullptr, [] { return new juce::Component(); }, wire, onResult);
    BrenDialog::showEmbeddedDialog<juce::Component> (&parent, {}, wire, onResult);
    BrenDialog::showEmbeddedDialog<juce::Component> (&parent, [] { return nullptr; }, wire, onResult);

    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (parent.openedCount, 0);
    EXPECT_EQ (wired, 0);
    EXPECT_EQ (answered, 0);
}

TEST (ShowEmbeddedDialog, ParentDeletedMidFadeTakesItsDialogsWithIt)
{
    struct Case
    {
        const char* name;
        double openFor;      // ms of fade-in before anything else
        bool answerFirst;    // Escape before the parent goes
        bool parentCleansUp; // the parent deletes its dialogs itself, as the editor does
    };

    const Case cases[] {
        { "during the fade-in", 100.0, false, false },
        { "while open", 250.0, false, false },
        { "during the fade-out", 250.0, true, false },
        { "during the fade-out, parent cleaning up", 250.0, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto parent = std::make_unique<DialogParentStandIn>();
        parent->deleteDialogsOnDestruction = c.parentCleansUp;
        std::vector<int> results;
        std::function<void (int)> finish;
        showConfirm (parent.get(), "Message", "OK", "Cancel", results, &finish);
        parent->advance (c.openFor);

        juce::Component::SafePointer<Brenmark::ui::ModalTransitionHost> host (parent->hosts().at (0));
        juce::Component::SafePointer<juce::Component> content (host->getContent());

        if (c.answerFirst)
            host->keyPressed (escapeKey);

        // The results are copied before the parent goes. With answerFirst set, they already hold
        // Escape's 0.
        const auto resultsBefore = results;
        // Destroying the parent must delete host and content in every case, whether or not the
        // parent deletes its dialogs itself.
        parent.reset();

        EXPECT_EQ (host, nullptr);
        EXPECT_EQ (content, nullptr);

        // The kept callback outlives its dialog, and calling it now must change nothing.
        finish (1);
        EXPECT_EQ (results, resultsBefore) << "no answer after the parent is gone";
    }
}

TEST (DialogStack, KeepsTheLiveHostsInOrder)
{
    juce::Component a, c;
    // b lives on the heap so it can be deleted while the stack still holds it.
    auto b = std::make_unique<juce::Component>();
    BrenDialog::DialogStack stack;

    stack.push (&a);
    stack.push (b.get());
    stack.push (&c);
    EXPECT_EQ (stack.top(), &c);
    EXPECT_EQ (stack.openDialogCount(), 3);

    // Removing c also drops the entry for the deleted b, leaving only a.
    b.reset();
    stack.remove (&c);
    EXPECT_EQ (stack.openDialogCount(), 1) << "the deleted host goes with the next removal";
    EXPECT_EQ (stack.top(), &a);

    stack.remove (&a);
    EXPECT_TRUE (stack.isEmpty());
    EXPECT_EQ (stack.top(), nullptr);
}

TEST (TransparentCalloutLaf, OneInstanceThatDrawsNoBoxAndNoBorder)
{
    auto& laf = BrenDialog::transparentCalloutLaf();
    // Both calls return the same address: one shared instance.
    EXPECT_EQ (&laf, &BrenDialog::transparentCalloutLaf());

    juce::Component parent, content;
    parent.setSize (300, 300);
    content.setSize (100, 60);
    {
        juce::CallOutBox box (content, { 100, 100, 20, 20 }, &parent);
        box.setLookAndFeel (&laf);
        // With the arrow size at 0, no arrow can be drawn either.
        box.setArrowSize (0.0f);

        EXPECT_EQ (laf.getCallOutBoxBorderSize (box), 0);
        const auto image = box.createComponentSnapshot (box.getLocalBounds(), false);

        // Every snapshot pixel must be fully transparent: no box fill and no outline.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

        // The look-and-feel is detached before the box is destroyed at the closing brace.
        box.setLookAndFeel (nullptr);
    }
}
