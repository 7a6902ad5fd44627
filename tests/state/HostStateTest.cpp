// The host state: a full round trip, the written form, the older single-tree
// form, damaged documents, and hostile bytes: a refused state leaves everything
// exactly as it was, an accepted one leaves a complete and legal state.

#include "state/HostState.h"
#include "SlotTestSupport.h"

#include <regex>

namespace
{
using namespace kestrel::test;

// Thin wrappers so the tests below read the same whether they save or load; both forward to the
// owner's own save and load.
juce::MemoryBlock saveState (SlotOwner& o) { return o.saveState(); }
void loadState (SlotOwner& o, const juce::MemoryBlock& state) { o.loadState (state); }

// Unwraps saved state bytes into the XML document they carry, so a test can inspect or damage it;
// the framework returns null when the bytes are not such a wrapper.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& state)
{
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

// The inverse of documentOf: wraps an edited document back into the binary form that a load
// accepts.
juce::MemoryBlock stateFrom (const juce::XmlElement& document)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (document, state);
    return state;
}

// Everything a restore can change, for comparing before and after.
struct Snapshot
{
    // The active slot and the options panel flag, both read through the owner's public state.
    bool stateA, panel;
    // The whole shortcut cell, not just its switch: the shortcut test below shows bit 1 marking a
    // value that came from the preference file.
    int32_t shortcuts;
    juce::String paths[2];
    bool dirty[2], baselineFlags[2];
    std::vector<float> baselines[2];
    std::map<juce::String, double> values[2];
    std::map<juce::String, float> live;  // every live parameter, "Bypass" included
    // Held apart from live as well, so a changed bypass is still compared when the live map is not
    // the cause.
    float bypass;

    // Reads every field through public queries without ticking, so the dirty flags are captured
    // exactly as the last operation left them.
    explicit Snapshot (SlotOwner& o)
        : stateA (o.slots.isStateA()), panel (o.optionsPanelOpen.load()), shortcuts (o.shortcutCell.load()),
          bypass (getReal (o, "Bypass"))
    {
        for (int s = 0; s < 2; ++s)
        {
            paths[s] = o.slots.getSlotPresetPath (s);
            dirty[s] = o.slots.isSlotDirty (s);
            baselineFlags[s] = o.slots.hasSlotBaseline (s);
            baselines[s] = o.slots.getSlotBaseline (s);
            values[s] = slotValues (o.slots, s);
        }

        for (auto* id : kestrel::ids::all)
            live[id] = o.parameters.getRawParameterValue (id)->load();
    }

    // Compares every field exactly, floats included, so any change at all makes two snapshots
    // differ; refusal checks rely on that.
    bool operator== (const Snapshot& o) const
    {
        return stateA == o.stateA && panel == o.panel && shortcuts == o.shortcuts && bypass == o.bypass
            && std::equal (paths, paths + 2, o.paths) && std::equal (dirty, dirty + 2, o.dirty)
            && std::equal (baselineFlags, baselineFlags + 2, o.baselineFlags)
            && std::equal (baselines, baselines + 2, o.baselines) && std::equal (values, values + 2, o.values)
            && live == o.live;
    }
};

// A processor with something different in every field a state carries.
void makeEverythingDifferent (SlotOwner& o)
{
    // The order of these steps sets the flags. Setting the path after threshold leaves A clean, so
    // the Attack edit after it makes A dirty. B gets its values before its path and stays clean.
    setReal (o, "threshold", -31.5f);
    o.slots.setActiveSlotPresetPath ("Factory/Snare Smack");
    setReal (o, "Attack", 3.0f);  // A dirty against its preset
    o.slots.switchToStateB();
    setReal (o, "ratio", 7.0f);
    setReal (o, "HPF_SC", 91.0f);
    o.slots.setActiveSlotPresetPath ("User/Drums/Room");
    // Set after the switch: the bypass belongs to neither slot, yet it is written into the state
    // (globalBypassOn).
    setReal (o, "Bypass", 1.0f);
    // Written back as infoPanelVisible=1 and uiShortcutsEnabled=0 in the written form checked
    // below.
    o.optionsPanelOpen = true;
    o.shortcutCell = 0;
    // Settles both dirty flags before anything is saved or snapshotted.
    o.tick();
}

//==============================================================================
TEST (HostState, RoundTripRestoresEveryField)
{
    SlotOwner saved;
    makeEverythingDifferent (saved);
    const Snapshot expected (saved);
    ASSERT_TRUE (expected.dirty[0]);
    ASSERT_FALSE (expected.dirty[1]);

    SlotOwner restored;
    // Drains the messages from construction, so the count below holds only what the restore
    // caused.
    restored.takeChangeMessages();
    loadState (restored, saveState (saved));

    EXPECT_TRUE (Snapshot (restored) == expected);
    EXPECT_FALSE (restored.slots.isStateA());
    EXPECT_EQ (restored.slots.getSlotPresetPath (0), "Factory/Snare Smack");
    EXPECT_EQ (restored.slots.getSlotPresetPath (1), "User/Drums/Room");
    EXPECT_FLOAT_EQ (getReal (restored, "ratio"), 7.0f);
    EXPECT_FLOAT_EQ (getReal (restored, "Bypass"), 1.0f);
    EXPECT_FALSE (restored.slots.isChangeSuppressed());

    restored.tick();
    // The restore's update to the editor arrives on the first tick.
    EXPECT_EQ (restored.takeChangeMessages(), 1) << "one change message for the editor";
    EXPECT_TRUE (Snapshot (restored) == expected) << "the next tick changes nothing";
}

TEST (HostState, WrittenFormIsStableAndOrdered)
{
    SlotOwner p;
    makeEverythingDifferent (p);
    const auto first = saveState (p);
    // Saving is deterministic. Two saves with no change between them must produce identical bytes,
    // attribute order included.
    EXPECT_EQ (first, saveState (p)) << "two saves of the same state are byte-identical";

    const auto doc = documentOf (first);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "KestrelState");

    juce::StringArray attributes;
    for (int i = 0; i < doc->getNumAttributes(); ++i)
        attributes.add (doc->getAttributeName (i) + "=" + doc->getAttributeValue (i));

    // B is active, so isStateA is 0. Each path is written twice, under presetAPath and presetA;
    // the fallback test below shows the reader prefers the first.
    EXPECT_EQ (attributes.joinIntoString (" "),
               "isStateA=0 globalBypassOn=1 presetAPath=Factory/Snare Smack presetBPath=User/Drums/Room "
               "presetA=Factory/Snare Smack presetB=User/Drums/Room infoPanelVisible=1 uiShortcutsEnabled=0 "
               "pluginVersion=1.5.4");

    juce::StringArray children;
    for (auto* child : doc->getChildIterator())
        children.add (child->getTagName());
    EXPECT_EQ (children.joinIntoString (" "), "STATE_A STATE_B UISTATE");

    const auto* ui = doc->getChildByName ("UISTATE");
    // A is dirty from the Attack edit after its path was set; B is clean.
    EXPECT_EQ (ui->getStringAttribute ("dirtyA"), "1");
    EXPECT_EQ (ui->getStringAttribute ("dirtyB"), "0");
    EXPECT_EQ (ui->getStringAttribute ("hasBaselineA"), "1");

    // Seventeen comma-separated values, each a 0 or 1 followed by exactly nine decimals. This
    // checks both the normalised range and the fixed notation.
    const std::regex baselineForm ("([01]\\.[0-9]{9},){16}[01]\\.[0-9]{9}");
    EXPECT_TRUE (std::regex_match (ui->getStringAttribute ("baselineA").toStdString(), baselineForm));
    // Baselines are stored normalised, so a gain of 0 dB at the midpoint of its range is written
    // as 0.5.
    EXPECT_TRUE (ui->getStringAttribute ("baselineB").startsWith ("0.500000000,0.500000000,")) << "0 dB is the middle of the gain range";
}

TEST (HostState, BaselineTextHasNineDecimalsAndNoExponent)
{
    // Aggregate initialisation sets the remaining twelve entries to 0.
    float values[17] = { 1.0f, 0.5f, 0.0f, 1e-10f, 0.123456789f };
    const auto text = kestrel::hostState::baselineToText (values);
    // 1e-10 prints as zeros rather than in exponent form. 0.123456789f shows the float's stored
    // value, 0.123456791.
    EXPECT_TRUE (text.startsWith ("1.000000000,0.500000000,0.000000000,0.000000000,0.123456791,0.000000000")) << text;
    // Exactly one token per entry, with no trailing comma adding an empty one.
    EXPECT_EQ (juce::StringArray::fromTokens (text, ",", "").size(), 17);
}

TEST (HostState, RecomputesTheActiveSlotButKeepsTheRestingFlag)
{
    SlotOwner p;
    // A fresh owner's values equal its baselines, so the honest dirty flags are both 0 before they
    // are forged here.
    auto doc = documentOf (saveState (p));
    // Both flags are forged to 1. Only the active slot's flag can be checked against live values;
    // the resting slot's flag is taken as stored.
    doc->getChildByName ("UISTATE")->setAttribute ("dirtyA", 1);  // the values equal baseline A
    doc->getChildByName ("UISTATE")->setAttribute ("dirtyB", 1);

    SlotOwner restored;
    loadState (restored, stateFrom (*doc));
    EXPECT_FALSE (restored.slots.isSlotDirty (0)) << "the active slot follows its values";
    EXPECT_TRUE (restored.slots.isSlotDirty (1)) << "the resting slot keeps the stored flag";
}

TEST (HostState, OlderSingleTreeFormLoadsIntoBothSlotsAndKeepsTheBypass)
{
    // The root carries the parameter tree's own type, as a bare tree rather than the two-slot
    // document.
    juce::XmlElement old ("PARAMETERS_V2");
    auto addParam = [&old] (const char* id, double value) {
        auto* param = old.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    };
    addParam ("threshold", -22.0);
    addParam ("Bypass", 1.0);
    addParam ("ratio", 4.0);

    SlotOwner p;
    // Set before the load to show that the older form leaves the panel flag alone.
    p.optionsPanelOpen = true;
    loadState (p, stateFrom (old));

    EXPECT_TRUE (p.slots.isStateA());
    EXPECT_FLOAT_EQ (getReal (p, "threshold"), -22.0f);
    EXPECT_FLOAT_EQ (getReal (p, "ratio"), 4.0f);
    EXPECT_FLOAT_EQ (getReal (p, "Attack"), 25.0f) << "missing parameters take their defaults";
    EXPECT_FLOAT_EQ (getReal (p, "Bypass"), 0.0f) << "the stored bypass is ignored";
    EXPECT_DOUBLE_EQ (slotValues (p.slots, 1)["threshold"], -22.0);
    EXPECT_EQ (p.slots.getSlotPresetPath (1), "Factory/Default");
    EXPECT_FALSE (p.slots.isSlotDirty (0));
    EXPECT_FALSE (p.slots.isSlotDirty (1));
    EXPECT_TRUE (p.optionsPanelOpen.load());
    // The older form has no uiShortcutsEnabled, and the result matches a missing attribute in the
    // shortcut test.
    EXPECT_EQ (p.shortcutCell.load(), 1);
}

//==============================================================================
// Damaged documents: each is a valid saved state with one thing broken.
TEST (HostState, DamagedDocumentsFallBackAsFarAsTheyMust)
{
    SlotOwner source;
    makeEverythingDifferent (source);
    const auto good = saveState (source);

    // How far a load falls back: refuse everything, rebuild one slot from the other, or keep the
    // values and drop only the baseline.
    enum class Outcome { nothingChanges, aIsCopyOfB, bIsCopyOfA, restoresClean };

    const struct { const char* what; std::function<void (juce::XmlElement&)> damage; Outcome outcome; } cases[] = {
        { "wrong root", [] (auto& d) { d.setTagName ("OtherState"); }, Outcome::nothingChanges },
        { "both slots corrupt", [] (auto& d) {
              // Gives A's encoded text a size prefix with an undecodable body. With B also
              // removed, nothing is left to rebuild A from, so the whole state is refused.
              d.getChildByName ("STATE_A")->getFirstChildElement()->setText ("12.abc");
              d.removeChildElement (d.getChildByName ("STATE_B"), true); }, Outcome::nothingChanges },
        { "slot A corrupt", [] (auto& d) { d.getChildByName ("STATE_A")->getFirstChildElement()->setText ("junk"); },
          Outcome::aIsCopyOfB },
        { "slot B (the named active one) missing", [] (auto& d) { d.removeChildElement (d.getChildByName ("STATE_B"), true); },
          Outcome::bIsCopyOfA },
        { "negative size prefix", [] (auto& d) {
              auto* text = d.getChildByName ("STATE_A")->getFirstChildElement();
              // Keeps the encoded body after the first dot and replaces only its size prefix.
              text->setText ("-1." + text->getText().fromFirstOccurrenceOf (".", false, false)); }, Outcome::aIsCopyOfB },
        { "huge size prefix", [] (auto& d) {
              auto* text = d.getChildByName ("STATE_A")->getFirstChildElement();
              // A size prefix far larger than the body can decode to.
              text->setText ("2000000000." + text->getText().fromFirstOccurrenceOf (".", false, false)); },
          Outcome::aIsCopyOfB },
        { "16 baseline values", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              // Drops the last value, leaving 16. A baseline of the wrong length is rebuilt from
              // the slot's own values, so A loads clean.
              ui->setAttribute ("baselineA", ui->getStringAttribute ("baselineA").upToLastOccurrenceOf (",", false, false)); },
          Outcome::restoresClean },
        { "18 baseline values", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              ui->setAttribute ("baselineA", ui->getStringAttribute ("baselineA") + ",0.5"); }, Outcome::restoresClean },
        { "a baseline token abc", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              // Replaces only the first baseline token; the other 16 stay valid.
              ui->setAttribute ("baselineA", "abc," + ui->getStringAttribute ("baselineA").fromFirstOccurrenceOf (",", false, false)); },
          Outcome::restoresClean },
        { "no UISTATE", [] (auto& d) { d.removeChildElement (d.getChildByName ("UISTATE"), true); }, Outcome::restoresClean },
        // Values that the framework would read as NaN or infinity.
        { "a value nan in slot A", [] (auto& d) { setValueTextInSlot (d, "STATE_A", "Mix", "nan"); }, Outcome::aIsCopyOfB },
        { "a value -inf in slot B", [] (auto& d) { setValueTextInSlot (d, "STATE_B", "threshold", "-inf"); },
          Outcome::bIsCopyOfA },
        { "values nan in both slots", [] (auto& d) {
              setValueTextInSlot (d, "STATE_A", "ratio", "NaN");
              setValueTextInSlot (d, "STATE_B", "TRAFO1", "nan"); }, Outcome::nothingChanges },
        { "a baseline token nan", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              ui->setAttribute ("baselineA", "nan," + ui->getStringAttribute ("baselineA").fromFirstOccurrenceOf (",", false, false)); },
          Outcome::restoresClean },
    };

    // Each case loads into a fresh owner, so nothingChanges means the fresh state survives intact.
    for (const auto& c : cases)
    {
        SlotOwner p;
        const Snapshot before (p);
        auto doc = documentOf (good);
        c.damage (*doc);
        loadState (p, stateFrom (*doc));
        const Snapshot after (p);

        switch (c.outcome)
        {
            case Outcome::nothingChanges:
                EXPECT_TRUE (after == before) << c.what;
                break;
            case Outcome::aIsCopyOfB:
                // B was saved as the active slot and stays active; A takes B's values and path.
                EXPECT_EQ (after.values[0], after.values[1]) << c.what;
                EXPECT_EQ (after.paths[0], "User/Drums/Room") << c.what;
                EXPECT_FALSE (after.stateA) << c.what;
                break;
            // When the named active slot is lost, its copy of A cannot be trusted as a live state,
            // so A becomes active and keeps its saved dirty flag.
            case Outcome::bIsCopyOfA:
                EXPECT_EQ (after.values[1], after.values[0]) << c.what;
                EXPECT_EQ (after.paths[1], "Factory/Snare Smack") << c.what;
                EXPECT_TRUE (after.stateA) << c.what << ": the other slot becomes active";
                EXPECT_TRUE (after.dirty[0]) << c.what;
                break;
            case Outcome::restoresClean:
                // Only the baseline is lost. The values, including A's Attack edit, and the path
                // survive, and the rebuilt baseline makes A clean.
                EXPECT_FALSE (after.dirty[0]) << c.what << ": a baseline taken from the slot's own values";
                EXPECT_TRUE (after.baselineFlags[0]) << c.what;
                EXPECT_DOUBLE_EQ (after.values[0].at ("Attack"), 3.0) << c.what;
                EXPECT_EQ (after.paths[0], "Factory/Snare Smack") << c.what;
                break;
        }
    }
}

TEST (HostState, PresetPathAttributesFallBackInOrder)
{
    SlotOwner source;
    const auto good = documentOf (saveState (source));

    const struct { const char* pathAttribute; const char* plainAttribute; const char* expected; } cases[] = {
        { nullptr, "Factory/Guitar Juice", "Factory/Guitar Juice" },
        { nullptr, nullptr, "Factory/Default" },
        { "   ", "Factory/Guitar Juice", "Factory/Default" },  // a present path wins, even blank
        { "User/X", "Factory/Guitar Juice", "User/X" },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement doc (*good);
        // Both names are removed first, so each case controls exactly which of them is present.
        doc.removeAttribute ("presetAPath");
        doc.removeAttribute ("presetA");
        // A present presetAPath wins even when blank; a blank path then becomes Factory/Default,
        // as a blank path does in setSlotPresetInfo.
        if (c.pathAttribute != nullptr) doc.setAttribute ("presetAPath", c.pathAttribute);
        if (c.plainAttribute != nullptr) doc.setAttribute ("presetA", c.plainAttribute);

        SlotOwner p;
        loadState (p, stateFrom (doc));
        EXPECT_EQ (p.slots.getSlotPresetPath (0), c.expected);
    }
}

TEST (HostState, ShortcutSwitchYieldsToTheSharedPreference)
{
    SlotOwner source;
    const auto good = documentOf (saveState (source));

    const struct { const char* attribute; int32_t cellBefore, cellAfter; } cases[] = {
        { "0", 1, 0 }, { "1", 0, 1 }, { nullptr, 0, 1 }, { "abc", 1, 0 },
        { "0", 3, 3 }, { nullptr, 2, 2 },  // bit 1: the value came from the preference file
    };

    for (const auto& c : cases)
    {
        juce::XmlElement doc (*good);
        doc.removeAttribute ("uiShortcutsEnabled");
        if (c.attribute != nullptr) doc.setAttribute ("uiShortcutsEnabled", c.attribute);

        SlotOwner p;
        p.shortcutCell = c.cellBefore;
        loadState (p, stateFrom (doc));
        EXPECT_EQ (p.shortcutCell.load(), c.cellAfter) << (c.attribute != nullptr ? c.attribute : "(missing)");
    }
}

//==============================================================================
// A value is legal when it lies in its parameter's range and on its grid.
bool isLegal (const juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();

    // Written as a negated range test so that a NaN, which fails every comparison, is rejected
    // too.
    if (! (value >= range.start && value <= range.end))
        return false;

    // An interval of 0 marks a continuous range with no grid to check.
    if (range.interval <= 0.0f)
        return true;

    // Counts intervals from the start. For example, on a 0 to 1 range with interval 1, a value of
    // 1 gives 1 step (legal) and 0.5 gives 0.5 (illegal); the tolerance absorbs float rounding.
    const auto steps = (value - range.start) / range.interval;
    return std::abs (steps - std::round (steps)) < 1.0e-3;
}

// What a user relies on after a state was accepted, whatever it held: every
// parameter live exactly once at a legal value, both slots complete and legal
// without "Bypass", a reference for each slot, baselines in range, and the
// active slot's dirty flag already what the next tick would make it.
void expectCompleteAndLegal (SlotOwner& o, const juce::String& what)
{
    // Counting by id catches a parameter that is missing or appears twice in the live tree.
    std::map<juce::String, int> liveCount;

    for (const auto& child : o.parameters.copyState())
    {
        const auto id = child.getProperty ("id").toString();
        ++liveCount[id];

        auto* parameter = o.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << what << ": unknown PARAM " << id;
        EXPECT_TRUE (isLegal (*parameter, (double) child.getProperty ("value"))) << what << ": " << id;
        // The tree's stored value must agree with what the parameter object reports, so the two
        // cannot drift apart after a load.
        EXPECT_FLOAT_EQ ((float) (double) child.getProperty ("value"), parameter->convertFrom0to1 (parameter->getValue()))
            << what << ": " << id;
    }

    EXPECT_EQ (liveCount.size(), kestrel::ids::all.size()) << what;

    for (auto* id : kestrel::ids::all)
        EXPECT_EQ (liveCount[id], 1) << what << ": " << id;

    for (int s = 0; s < 2; ++s)
    {
        const auto values = slotValues (o.slots, s);
        // One fewer than all ids, because Bypass never belongs to a slot.
        EXPECT_EQ (values.size(), kestrel::ids::all.size() - 1) << what << ", slot " << s;
        EXPECT_EQ (values.count ("Bypass"), 0u) << what << ", slot " << s;

        for (const auto& [id, value] : values)
        {
            if (auto* parameter = o.parameters.getParameter (id))
                EXPECT_TRUE (isLegal (*parameter, value)) << what << ", slot " << s << ": " << id << " = " << value;
            else
                ADD_FAILURE() << what << ", slot " << s << ": unknown PARAM " << id;
        }

        EXPECT_TRUE (o.slots.getSlotPresetPath (s).trim().isNotEmpty()) << what << ", slot " << s;
        EXPECT_TRUE (o.slots.hasSlotBaseline (s)) << what << ", slot " << s;

        for (const auto value : o.slots.getSlotBaseline (s))
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << what << ", slot " << s << ": baseline " << value;
    }

    // The flag is read before the tick, so a load that left it stale shows up as a change.
    const auto active = o.slots.activeSlot();
    const auto dirty = o.slots.isSlotDirty (active);
    EXPECT_FALSE (o.slots.isChangeSuppressed()) << what;
    o.tick();
    EXPECT_EQ (o.slots.isSlotDirty (active), dirty) << what << ": the active slot's flag was left stale";
}

TEST (HostState, TruncatedStatesAreRefusedAndChangeNothing)
{
    SlotOwner source;
    makeEverythingDifferent (source);
    const auto good = saveState (source);
    const Snapshot complete (source);

    // The wrapper's header: a magic number, then the length of the XML text that follows.
    ASSERT_GT (good.getSize(), 8u);
    // Reads the little-endian length at offset 4; the XML text ends at the 8-byte header plus that
    // length.
    const auto textEnd = 8 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (good.getData(), 4));
    ASSERT_LE (textEnd, good.getSize());

    // Tries every proper prefix of the saved bytes, from empty up to one byte short.
    for (size_t length = 0; length < good.getSize(); ++length)
    {
        // An instance with a state of its own, different from the saved one.
        SlotOwner target;
        setReal (target, "inputGain", -12.0f);
        setReal (target, "Bypass", 1.0f);
        target.slots.setActiveSlotPresetPath ("User/Before");
        setReal (target, "Mix", 0.25f);
        target.tick();
        const Snapshot before (target);

        // Calls the reader directly with the truncated length, bypassing the owner's load wrapper.
        target.hostState.read (good.getData(), (int) length);
        const Snapshot after (target);

        // Any cut inside the header or the XML text must be refused; cuts after the text keep a
        // whole document, which must load completely.
        if (length < textEnd)
            EXPECT_TRUE (after == before) << "truncated to " << length << " of " << good.getSize() << " bytes";
        else
            EXPECT_TRUE (after == complete) << "only the terminating zero cut off (" << length << " bytes)";
    }
}

TEST (HostState, DamagedBytesAreRefusedOrLeaveACompleteLegalState)
{
    SlotOwner source;
    makeEverythingDifferent (source);
    const auto good = saveState (source);

    SlotOwner p;
    juce::Random random (0x5eed);  // a fixed seed: the same damage on every run
    int refused = 0, accepted = 0;

    for (int trial = 0; trial < 3000; ++trial)
    {
        auto bytes = good;
        // Each trial flips one to eight bytes; XOR with a value from 1 to 255 always changes the
        // byte it hits.
        const auto flips = 1 + random.nextInt (8);

        for (int f = 0; f < flips; ++f)
            static_cast<juce::uint8*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] ^= (juce::uint8) (1 + random.nextInt (255));

        const Snapshot before (p);
        p.hostState.read (bytes.getData(), (int) bytes.getSize());

        // The same owner carries over between trials. A state it refused, or one that changed
        // nothing, counts as refused.
        if (Snapshot (p) == before)
        {
            ++refused;
            continue;
        }

        ++accepted;
        expectCompleteAndLegal (p, "trial " + juce::String (trial));

        // Stops after the first failing trial, since further ones would only repeat the report.
        if (::testing::Test::HasFailure())
            break;  // one damaged state tells the story
    }

    // Both outcomes must occur, or the loop tests less than it seems to (with
    // this seed about 170 of the 3000 damaged states are accepted).
    EXPECT_GT (refused, 1000);
    EXPECT_GT (accepted, 50);

    const Snapshot before (p);

    // An empty block, four stray bytes and 64 zero bytes; none of them holds a document.
    for (const auto& junk : { juce::MemoryBlock(), juce::MemoryBlock ("VC2!", 4), juce::MemoryBlock (64, true) })
    {
        p.hostState.read (junk.getData(), (int) junk.getSize());
        EXPECT_TRUE (Snapshot (p) == before) << junk.getSize() << " bytes of junk";
    }
}

TEST (HostState, Base64SizePrefixIsCheckedAgainstTheText)
{
    juce::MemoryBlock original ("kestrel", 7);
    const auto text = original.toBase64Encoding();

    juce::MemoryBlock decoded;
    EXPECT_TRUE (kestrel::hostState::decodeBase64Block (text, decoded));
    EXPECT_EQ (decoded, original);

    // Keeps the dot and the encoded body, so each case varies only the size prefix.
    const auto body = text.fromFirstOccurrenceOf (".", true, false);

    // Negative, huge, beyond 32 bits, one more than the 7 bytes, empty, trailing junk and an
    // explicit sign. Each prefix is refused rather than trusted.
    for (const auto* prefix : { "-1", "2000000000", "99999999999", "8", "", "7x", "+7" })
        EXPECT_FALSE (kestrel::hostState::decodeBase64Block (prefix + body, decoded)) << prefix;

    // Text without the separating dot has no size prefix at all.
    EXPECT_FALSE (kestrel::hostState::decodeBase64Block ("no dot here", decoded));
}
} // namespace
