// The A/B slots on a parameter state of their own: dirty tracking through the
// listener and the tick, switching, copying, resetting, and copy and paste
// through the process-wide state clipboard.

#include "state/ParameterCompare.h"
#include "state/StateClipboard.h"
#include "SlotTestSupport.h"

namespace
{
using namespace kestrel::test;

//==============================================================================
// The comparison rules themselves are tested row by row in ParameterCompareTest;
// this drives them through the listener, at once and after the tick, on one owner.
TEST (DirtyTracking, FollowsParameterChangesAtTheEditorsPrecision)
{
    SlotOwner o;
    auto& p = o.slots;

    const struct { const char* id; float baseline, changed; bool dirty; } cases[] = {
        { "Release", 100.0f, 100.4f, false },  { "Release", 100.0f, 101.0f, true },
        { "Attack", 25.0f, 25.04f, false },    { "Attack", 25.0f, 25.06f, true },   // 25.06 quantises to 25.1
        { "threshold", -10.0f, -10.004f, false }, { "threshold", -10.0f, -10.006f, true },
        { "inputGain", 0.0f, 0.004f, false },  { "outputGain", 0.0f, -0.006f, true },
        { "ratio", 2.0f, 3.0f, true },
        { "EvenSaturation", 10.0f, 10.4f, false }, { "OddSaturation", 10.0f, 10.6f, true },
        { "ReleaseShape", 0.0f, 0.004f, false }, { "ReleaseShape", 0.0f, 0.006f, true },
        { "Mix", 1.0f, 0.996f, false },        { "Mix", 1.0f, 0.994f, true },
        { "HPF_SC", 0.0f, 1.0f, true },        { "HPF_SC", 240.0f, 241.0f, true },
        { "DualMono", 0.0f, 1.0f, true },      { "MOD", 0.0f, 1.0f, true },
        { "SafeLimiterMode", 1.0f, 2.0f, true }, { "LPF_SC", 0.0f, 1.0f, true },
        { "TRAFO1", 1.0f, 0.0f, true },        { "TRAFO2", 1.0f, 0.0f, true },
        { "kneeType", 1.0f, 0.0f, false },     { "Bypass", 0.0f, 1.0f, false },      // never tracked
    };

    for (const auto& c : cases)
    {
        setReal (o, c.id, c.baseline);
        {
            const juce::ScopedLock lock (o.stateLock);
            p.captureBaselineFromLive (0);
        }
        o.tick();
        ASSERT_FALSE (p.isSlotDirty (0)) << c.id;

        setReal (o, c.id, c.changed);
        EXPECT_EQ (p.isSlotDirty (0), c.dirty) << c.id << " " << c.baseline << " -> " << c.changed << " (at once)";
        o.tick();
        EXPECT_EQ (p.isSlotDirty (0), c.dirty) << c.id << " " << c.baseline << " -> " << c.changed << " (after a tick)";
        EXPECT_FALSE (p.isSlotDirty (1)) << "the resting slot never changes by itself";
    }
}

TEST (DirtyTracking, OneChangeMessagePerFlip)
{
    SlotOwner o;
    auto& p = o.slots;
    o.tick();
    o.takeChangeMessages();

    const struct { float release; bool dirty; int messages; } steps[] = {
        { 100.4f, false, 0 }, { 101.0f, true, 1 }, { 102.0f, true, 0 }, { 103.0f, true, 0 },
        { 100.0f, false, 1 }, { 100.2f, false, 0 }, { 250.0f, true, 1 },
    };

    for (const auto& step : steps)
    {
        setReal (o, "Release", step.release);
        o.tick();
        EXPECT_EQ (p.isSlotDirty (0), step.dirty) << step.release;
        EXPECT_EQ (o.takeChangeMessages(), step.messages) << step.release;
    }
}

TEST (DirtyTracking, ChangesInsideASuppressWindowAreLeftToTheNextTick)
{
    SlotOwner o;
    auto& p = o.slots;
    p.extendChangeSuppress (60000);
    setReal (o, "threshold", -30.0f);
    EXPECT_FALSE (p.isSlotDirty (0)) << "no bit changes inside the window";

    p.clearChangeSuppress();
    o.tick();
    EXPECT_TRUE (p.isSlotDirty (0)) << "the tick's recompute catches up";
}

TEST (DirtyTracking, SuppressWindowsNeverShortenAndClearToNothing)
{
    SlotOwner o;
    auto& p = o.slots;
    EXPECT_FALSE (p.isChangeSuppressed());
    p.extendChangeSuppress (60000);
    p.extendChangeSuppress (10);  // a shorter request keeps the longer window
    EXPECT_TRUE (p.isChangeSuppressed());
    p.clearChangeSuppress();
    EXPECT_FALSE (p.isChangeSuppressed());
    p.extendChangeSuppress (-5);  // negative lengths count as 0: a window already over
    EXPECT_FALSE (p.isChangeSuppressed());
}

// The millisecond counter wraps every 2^32 ms (49.7 days). A window is measured
// from its start wherever that lies, and one that its operation never cleared
// (a restore that threw half-way) stays over, also when the counter has gone
// half-way round (2^31 ms later), where an end compared by signed difference
// would reopen it for another 24.8 days.
TEST (DirtyTracking, SuppressWindowsHoldAndEndAtAnyCounterValue)
{
    constexpr juce::uint32 half = 1u << 31;

    for (const juce::uint32 start : { 0u, half - 100, half + 100, 0xFFFFFFFFu - 99 })
    {
        SCOPED_TRACE (start);
        SlotOwner o;
        auto& p = o.slots;
        juce::uint32 now = start;
        p.setClock ([&now] { return now; });

        p.extendChangeSuppress (200);
        now = start + 50;
        p.extendChangeSuppress (10);  // would end earlier than the open window: no change
        now = start + 199;            // from the last start, past the wrap
        EXPECT_TRUE (p.isChangeSuppressed());
        now = start + 200;
        EXPECT_FALSE (p.isChangeSuppressed());
        now = start + half + 300;
        EXPECT_FALSE (p.isChangeSuppressed());

        // Never read while it ran, then read half the counter later.
        now = start;
        p.extendChangeSuppress (200);
        now = start + half + 300;
        EXPECT_FALSE (p.isChangeSuppressed());
        setReal (o, "threshold", -30.0f);
        EXPECT_TRUE (p.isSlotDirty (0)) << "an edit marks the slot at once";
    }
}

//==============================================================================
TEST (AbSlots, SwitchingBackAndForthKeepsBothSlotsAndTheBypass)
{
    SlotOwner o;
    auto& p = o.slots;
    setReal (o, "Bypass", 1.0f);
    setReal (o, "threshold", -30.0f);
    o.tick();
    ASSERT_TRUE (p.isSlotDirty (0));

    p.switchToStateB();
    EXPECT_FALSE (p.isStateA());
    EXPECT_FLOAT_EQ (getReal (o, "threshold"), -10.0f) << "B still holds the construction state";
    EXPECT_FLOAT_EQ (getReal (o, "Bypass"), 1.0f) << "the bypass never travels with a slot";
    EXPECT_FALSE (p.isSlotDirty (1));
    EXPECT_TRUE (p.isSlotDirty (0)) << "the outgoing slot keeps its flag";

    setReal (o, "Attack", 5.0f);
    p.switchToStateA();
    EXPECT_TRUE (p.isStateA());
    EXPECT_FLOAT_EQ (getReal (o, "threshold"), -30.0f);
    EXPECT_FLOAT_EQ (getReal (o, "Attack"), 25.0f);
    EXPECT_FLOAT_EQ (getReal (o, "Bypass"), 1.0f);
    EXPECT_TRUE (p.isSlotDirty (0));
    EXPECT_TRUE (p.isSlotDirty (1));
    EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default");
    EXPECT_EQ (p.getSlotPresetPath (1), "Factory/Default");

    p.switchToStateA();  // already active: nothing
    EXPECT_TRUE (p.isStateA());
    EXPECT_EQ (o.parameters.state.getProperty ("isStateA"), juce::var (true));
}

TEST (AbSlots, CopyingTheDirtyActiveSlotGivesTheOtherItsValuesPathFlagAndBaseline)
{
    SlotOwner o;
    auto& p = o.slots;
    p.setSlotPresetInfo (0, "Factory/Guitar Juice", false, true, p.getSlotBaseline (0));
    setReal (o, "ratio", 6.0f);
    o.tick();
    ASSERT_TRUE (p.isSlotDirty (0));

    EXPECT_TRUE (p.copySlot (0, 0));
    EXPECT_TRUE (p.copySlot (0, 1));
    EXPECT_EQ (p.getSlotPresetPath (1), "Factory/Guitar Juice");
    EXPECT_TRUE (p.isSlotDirty (1));
    EXPECT_EQ (p.getSlotBaseline (1), p.getSlotBaseline (0));
    EXPECT_DOUBLE_EQ (slotValues (p, 1)["ratio"], 6.0);

    p.switchToStateB();
    EXPECT_FLOAT_EQ (getReal (o, "ratio"), 6.0f);
    EXPECT_TRUE (p.isSlotDirty (1));
}

TEST (AbSlots, ResettingTheRestingSlotDefersItsBaselineToItsBlob)
{
    SlotOwner o;
    auto& p = o.slots;
    setReal (o, "inputGain", 6.0f);
    p.copySlot (0, 1);  // B now holds +6 dB
    p.setSlotPresetInfo (1, "User/Mine", true, true, p.getSlotBaseline (0));

    ASSERT_TRUE (p.resetSlotToDefault (1));
    EXPECT_FALSE (p.hasSlotBaseline (1));
    EXPECT_FALSE (p.isSlotDirty (1));
    EXPECT_EQ (p.getSlotPresetPath (1), "Factory/Default");
    EXPECT_DOUBLE_EQ (slotValues (p, 1)["inputGain"], 0.0);
    EXPECT_FLOAT_EQ (getReal (o, "inputGain"), 6.0f) << "the live state belongs to A";

    p.ensureSlotBaseline (1);
    EXPECT_TRUE (p.hasSlotBaseline (1));
    p.switchToStateB();
    o.tick();
    EXPECT_FALSE (p.isSlotDirty (1));
    EXPECT_FLOAT_EQ (getReal (o, "inputGain"), 0.0f);
}

TEST (AbSlots, ResettingTheActiveSlotKeepsTheBypassAndIsClean)
{
    SlotOwner o;
    auto& p = o.slots;
    setReal (o, "Bypass", 1.0f);
    setReal (o, "Mix", 0.3f);
    ASSERT_TRUE (p.resetSlotToDefault (0));
    o.tick();
    EXPECT_FLOAT_EQ (getReal (o, "Mix"), 1.0f);
    EXPECT_FLOAT_EQ (getReal (o, "Bypass"), 1.0f);
    EXPECT_FALSE (p.isSlotDirty (0));
    EXPECT_TRUE (p.hasSlotBaseline (0));
}

TEST (AbSlots, PresetInfoIsCleanedOnTheWayIn)
{
    SlotOwner o;
    auto& p = o.slots;
    p.setSlotPresetInfo (1, "   ", true, true, { 2.0f, -1.0f, 0.25f });
    EXPECT_EQ (p.getSlotPresetPath (1), "Factory/Default");
    EXPECT_TRUE (p.isSlotDirty (1));

    const auto baseline = p.getSlotBaseline (1);
    ASSERT_EQ (baseline.size(), 17u);
    EXPECT_EQ (baseline[0], 1.0f);
    EXPECT_EQ (baseline[1], 0.0f);
    EXPECT_EQ (baseline[2], 0.25f);
    EXPECT_EQ (baseline[16], 0.0f) << "missing values are 0";

    p.setActiveSlotPresetPath ("  Factory/Kick Snappy ");
    EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Kick Snappy");
    EXPECT_FALSE (p.isSlotDirty (0));
}

TEST (AbSlots, BlobsNeverCarryTheBypassOrTheActiveSlotFlag)
{
    SlotOwner o;
    auto& p = o.slots;
    setReal (o, "Bypass", 1.0f);
    o.parameters.state.setProperty ("isStateA", true, nullptr);
    p.switchToStateB();
    p.switchToStateA();

    for (int slot = 0; slot < 2; ++slot)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (p.getSlotBlob (slot, blob));
        const auto text = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize())->toString();
        EXPECT_FALSE (text.contains ("Bypass")) << slot;
        EXPECT_FALSE (text.contains ("isStateA")) << slot;
        EXPECT_EQ (valuesIn (blob).size(), 18u) << slot;
    }
}

TEST (AbSlots, ForeignOrBrokenBlobsAreRefused)
{
    SlotOwner o;
    auto& p = o.slots;
    const auto before = slotValues (p, 1);

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), foreign);
    const juce::MemoryBlock garbage ("not a blob", 10);

    for (auto* blob : std::array<const juce::MemoryBlock*, 2> { &foreign, &garbage })
    {
        EXPECT_FALSE (p.isValidSlotBlob (*blob));
        EXPECT_FALSE (p.loadSlotFromBlob (1, *blob));
        EXPECT_FALSE (p.applyActiveSlotBlob (*blob));
    }

    EXPECT_FALSE (p.loadSlotFromBlob (1, {}));
    EXPECT_EQ (slotValues (p, 1), before);
    EXPECT_EQ (o.parameters.state.getType().toString(), "PARAMETERS_V2");
}

// Texts that the framework reads as a number that is not finite (a NaN, an
// infinity, a number too large for a double), in a float, a choice and a switch.
// A blob holding one is refused whole, by every operation that takes a blob:
// the live parameters, both stored blobs and the slots' references, flags and
// baselines stay exactly as they were, and a state saved afterwards restores
// both slots.
TEST (AbSlots, ABlobWithAValueThatIsNoFiniteNumberIsRefusedWhole)
{
    SlotOwner o;
    auto& p = o.slots;
    setReal (o, "Mix", 0.4f);
    setReal (o, "threshold", -20.0f);
    p.switchToStateB();
    setReal (o, "ratio", 5.0f);
    setReal (o, "TRAFO1", 0.0f);
    p.setActiveSlotPresetPath ("User/Drums/Room");
    o.tick();

    // A usable blob with other values throughout, so that any part of it taken shows.
    SlotOwner other;
    setReal (other, "Mix", 0.25f);
    setReal (other, "threshold", -35.0f);
    setReal (other, "ratio", 1.0f);
    setReal (other, "Attack", 3.0f);
    juce::MemoryBlock source;
    ASSERT_TRUE (other.slots.getSlotBlob (0, source));

    const auto live = [&o]
    {
        std::map<juce::String, float> values;

        for (auto* id : kestrel::ids::all)
            values[id] = o.parameters.getRawParameterValue (id)->load();

        return values;
    };

    const auto liveBefore = live();
    const juce::MemoryBlock storedBefore[2] { p.getStoredBlob (0), p.getStoredBlob (1) };
    const std::vector<float> baselinesBefore[2] { p.getSlotBaseline (0), p.getSlotBaseline (1) };

    const struct { const char* what; std::function<bool (const juce::MemoryBlock&)> apply; } ways[] = {
        { "load into the active slot", [&p] (auto& blob) { return p.loadSlotFromBlob (1, blob); } },
        { "load into the resting slot", [&p] (auto& blob) { return p.loadSlotFromBlob (0, blob); } },
        { "apply to the live state", [&p] (auto& blob) { return p.applyActiveSlotBlob (blob); } },
        { "paste into the active slot", [&p] (auto& blob) {
              return p.pasteSlot (1, blob, "Factory/Bass Thicker", false, true, std::vector<float> (17, 0.5f)); } },
        { "paste into the resting slot", [&p] (auto& blob) {
              return p.pasteSlot (0, blob, "Factory/Bass Thicker", false, true, std::vector<float> (17, 0.5f)); } },
        { "check", [&p] (auto& blob) { return p.isValidSlotBlob (blob); } },
    };

    for (auto* id : { "Mix", "threshold", "ratio", "TRAFO1" })
    {
        for (auto* text : { "nan", "NaN", "-nan", " nan ", "inf", "-inf", "Infinity", "1e999", "-1e999" })
        {
            const auto blob = withValueText (source, id, text);

            for (const auto& way : ways)
            {
                SCOPED_TRACE (juce::String (id) + "=\"" + text + "\", " + way.what);
                EXPECT_FALSE (way.apply (blob));
                EXPECT_EQ (live(), liveBefore);

                for (int s = 0; s < 2; ++s)
                {
                    EXPECT_EQ (p.getStoredBlob (s), storedBefore[s]) << s;
                    EXPECT_EQ (p.getSlotBaseline (s), baselinesBefore[s]) << s;
                }

                EXPECT_EQ (p.getSlotPresetPath (1), "User/Drums/Room");
                EXPECT_FALSE (p.isStateA());
            }
        }
    }

    // What is stored reads back whole: neither slot falls back to a copy of the other.
    SlotOwner restored;
    restored.loadState (o.saveState());
    EXPECT_EQ (slotValues (restored.slots, 0), slotValues (p, 0));
    EXPECT_EQ (slotValues (restored.slots, 1), slotValues (p, 1));

    // The same blob with a finite value out of range still loads, clamped.
    ASSERT_TRUE (p.loadSlotFromBlob (1, withValueText (source, "Mix", "1e308")));
    EXPECT_FLOAT_EQ (getReal (o, "Mix"), 1.0f);
    EXPECT_FLOAT_EQ (getReal (o, "threshold"), -35.0f);
}

//==============================================================================
TEST (StateClipboard, PasteBeforeAnyCopyDoesNothing)
{
    SlotOwner o;
    auto& p = o.slots;
    const auto before = slotValues (p, 1);
    EXPECT_FALSE (kestrel::pasteClipboardToSlot (p, 1));
    EXPECT_EQ (slotValues (p, 1), before);
}

TEST (StateClipboard, CarriesASlotBetweenTwoInstances)
{
    SlotOwner sourceOwner, targetOwner;
    auto& source = sourceOwner.slots;
    auto& target = targetOwner.slots;

    setReal (sourceOwner, "threshold", -24.0f);
    setReal (sourceOwner, "MOD", 1.0f);
    source.setSlotPresetInfo (0, "Factory/Bass Thicker", false, true, source.getSlotBaseline (0));
    setReal (sourceOwner, "threshold", -25.0f);  // dirty against the preset
    sourceOwner.tick();
    ASSERT_TRUE (source.isSlotDirty (0));
    ASSERT_TRUE (kestrel::copySlotToClipboard (source, 0));

    setReal (targetOwner, "Bypass", 1.0f);
    ASSERT_TRUE (kestrel::pasteClipboardToSlot (target, 0));  // into the active slot
    EXPECT_FLOAT_EQ (getReal (targetOwner, "threshold"), -25.0f);
    EXPECT_FLOAT_EQ (getReal (targetOwner, "MOD"), 1.0f);
    EXPECT_FLOAT_EQ (getReal (targetOwner, "Bypass"), 1.0f) << "the target keeps its own bypass";
    EXPECT_EQ (target.getSlotPresetPath (0), "Factory/Bass Thicker");
    EXPECT_TRUE (target.isSlotDirty (0));
    EXPECT_EQ (target.getSlotBaseline (0), source.getSlotBaseline (0));

    ASSERT_TRUE (kestrel::pasteClipboardToSlot (target, 1));  // and into the resting one
    EXPECT_DOUBLE_EQ (slotValues (target, 1)["threshold"], -25.0);
    EXPECT_EQ (target.getSlotPresetPath (1), "Factory/Bass Thicker");
}

// The clipboard is shared by every instance in the process: what one pastes is
// read as strictly as a state from the host. A blob holding a value that is
// not a finite number is refused; a baseline value that is not a number leaves
// the slot's own baseline value for that parameter.
TEST (StateClipboard, ValuesThatAreNoNumbersNeverReachASlot)
{
    SlotOwner sourceOwner, targetOwner;
    auto& target = targetOwner.slots;
    setReal (sourceOwner, "Mix", 0.3f);
    setReal (targetOwner, "Mix", 0.6f);
    ASSERT_TRUE (kestrel::copySlotToClipboard (sourceOwner.slots, 0));

    const auto copied = [] { const juce::ScopedLock lock (getStateClipboard().lock); return getStateClipboard().blob; }();
    const auto targetBefore = [&target] { return std::pair { slotValues (target, 0), slotValues (target, 1) }; };
    const auto before = targetBefore();

    for (auto* text : { "nan", "-NaN", "inf", "-inf", "1e999" })
    {
        {
            auto& clipboard = getStateClipboard();
            const juce::ScopedLock lock (clipboard.lock);
            clipboard.blob = withValueText (copied, "Mix", text);
        }

        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_FALSE (kestrel::pasteClipboardToSlot (target, slot)) << text << " into " << slot;
            EXPECT_EQ (targetBefore(), before) << text << " into " << slot;
            EXPECT_FLOAT_EQ (getReal (targetOwner, "Mix"), 0.6f) << text << " into " << slot;
        }
    }

    // A good blob with a baseline that holds a NaN for Mix (tracked index 9).
    const auto mixIndex = (size_t) kestrel::trackedIndexOf ("Mix");
    ASSERT_EQ (mixIndex, 9u);
    const auto kept = target.getSlotBaseline (1)[mixIndex];
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.blob = copied;
        clipboard.baseline[mixIndex] = std::numeric_limits<float>::quiet_NaN();
    }

    ASSERT_TRUE (kestrel::pasteClipboardToSlot (target, 1));
    const auto baseline = target.getSlotBaseline (1);
    EXPECT_EQ (baseline[mixIndex], kept);
    EXPECT_EQ (baseline[0], sourceOwner.slots.getSlotBaseline (0)[0]) << "the other values are the clipboard's";

    SlotOwner restored;
    restored.loadState (targetOwner.saveState());
    EXPECT_EQ (restored.slots.getSlotBaseline (1), baseline) << "the baseline is stored as it is";
    clearClipboard();
}
} // namespace
