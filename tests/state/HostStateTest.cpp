// The host state: a full round trip, the written form, the older single-tree
// form, damaged documents, and hostile bytes that must never crash or throw.

#include "state/HostState.h"
#include "tests/state/SlotTestSupport.h"

#include <regex>

namespace
{
using namespace kestrel::test;

juce::MemoryBlock saveState (KestrelAudioProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

void loadState (KestrelAudioProcessor& p, const juce::MemoryBlock& state)
{
    p.setStateInformation (state.getData(), (int) state.getSize());
}

std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& state)
{
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

juce::MemoryBlock stateFrom (const juce::XmlElement& document)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (document, state);
    return state;
}

// Everything a restore can change, for comparing before and after.
struct Snapshot
{
    bool stateA, panel;
    int32_t shortcuts;
    juce::String paths[2];
    bool dirty[2], baselineFlags[2];
    std::vector<float> baselines[2];
    std::map<juce::String, double> values[2];
    float bypass;

    explicit Snapshot (KestrelAudioProcessor& p)
        : stateA (p.isStateA()), panel (p.optionsPanelOpen.load()), shortcuts (p.shortcutCell.load()),
          bypass (getReal (p, "Bypass"))
    {
        for (int s = 0; s < 2; ++s)
        {
            paths[s] = p.getSlotPresetPath (s);
            dirty[s] = p.isSlotDirty (s);
            baselineFlags[s] = p.hasSlotBaseline (s);
            baselines[s] = p.getSlotBaseline (s);
            values[s] = slotValues (p, s);
        }
    }

    bool operator== (const Snapshot& o) const
    {
        return stateA == o.stateA && panel == o.panel && shortcuts == o.shortcuts && bypass == o.bypass
            && std::equal (paths, paths + 2, o.paths) && std::equal (dirty, dirty + 2, o.dirty)
            && std::equal (baselineFlags, baselineFlags + 2, o.baselineFlags)
            && std::equal (baselines, baselines + 2, o.baselines) && std::equal (values, values + 2, o.values);
    }
};

// A processor with something different in every field a state carries.
void makeEverythingDifferent (KestrelAudioProcessor& p)
{
    setReal (p, "threshold", -31.5f);
    p.setActiveSlotPresetPath ("Factory/Snare Smack");
    setReal (p, "Attack", 3.0f);  // A dirty against its preset
    p.switchToStateB();
    setReal (p, "ratio", 7.0f);
    setReal (p, "HPF_SC", 91.0f);
    p.setActiveSlotPresetPath ("User/Drums/Room");
    setReal (p, "Bypass", 1.0f);
    p.optionsPanelOpen = true;
    p.shortcutCell = 0;
    tick (p);
}

//==============================================================================
TEST (HostState, RoundTripRestoresEveryField)
{
    KestrelAudioProcessor saved;
    makeEverythingDifferent (saved);
    const Snapshot expected (saved);
    ASSERT_TRUE (expected.dirty[0]);
    ASSERT_FALSE (expected.dirty[1]);

    KestrelAudioProcessor restored;
    ChangeCounter changes (restored);
    loadState (restored, saveState (saved));

    EXPECT_TRUE (Snapshot (restored) == expected);
    EXPECT_FALSE (restored.isStateA());
    EXPECT_EQ (restored.getSlotPresetPath (0), "Factory/Snare Smack");
    EXPECT_EQ (restored.getSlotPresetPath (1), "User/Drums/Room");
    EXPECT_FLOAT_EQ (getReal (restored, "ratio"), 7.0f);
    EXPECT_FLOAT_EQ (getReal (restored, "Bypass"), 1.0f);
    EXPECT_FALSE (restored.isChangeSuppressed());

    tick (restored);
    EXPECT_EQ (changes.take(), 1) << "one change message for the editor";
    EXPECT_TRUE (Snapshot (restored) == expected) << "the next tick changes nothing";
}

TEST (HostState, WrittenFormIsStableAndOrdered)
{
    KestrelAudioProcessor p;
    makeEverythingDifferent (p);
    const auto first = saveState (p);
    EXPECT_EQ (first, saveState (p)) << "two saves of the same state are byte-identical";

    const auto doc = documentOf (first);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "KestrelState");

    juce::StringArray attributes;
    for (int i = 0; i < doc->getNumAttributes(); ++i)
        attributes.add (doc->getAttributeName (i) + "=" + doc->getAttributeValue (i));

    EXPECT_EQ (attributes.joinIntoString (" "),
               "isStateA=0 globalBypassOn=1 presetAPath=Factory/Snare Smack presetBPath=User/Drums/Room "
               "presetA=Factory/Snare Smack presetB=User/Drums/Room infoPanelVisible=1 uiShortcutsEnabled=0 "
               "pluginVersion=1.5.4");

    juce::StringArray children;
    for (auto* child : doc->getChildIterator())
        children.add (child->getTagName());
    EXPECT_EQ (children.joinIntoString (" "), "STATE_A STATE_B UISTATE");

    const auto* ui = doc->getChildByName ("UISTATE");
    EXPECT_EQ (ui->getStringAttribute ("dirtyA"), "1");
    EXPECT_EQ (ui->getStringAttribute ("dirtyB"), "0");
    EXPECT_EQ (ui->getStringAttribute ("hasBaselineA"), "1");

    const std::regex baselineForm ("([01]\\.[0-9]{9},){16}[01]\\.[0-9]{9}");
    EXPECT_TRUE (std::regex_match (ui->getStringAttribute ("baselineA").toStdString(), baselineForm));
    EXPECT_TRUE (ui->getStringAttribute ("baselineB").startsWith ("0.500000000,0.500000000,")) << "0 dB is the middle of the gain range";
}

TEST (HostState, BaselineTextHasNineDecimalsAndNoExponent)
{
    float values[17] = { 1.0f, 0.5f, 0.0f, 1e-10f, 0.123456789f };
    const auto text = kestrel::hostState::baselineToText (values);
    EXPECT_TRUE (text.startsWith ("1.000000000,0.500000000,0.000000000,0.000000000,0.123456791,0.000000000")) << text;
    EXPECT_EQ (juce::StringArray::fromTokens (text, ",", "").size(), 17);
}

TEST (HostState, RecomputesTheActiveSlotButKeepsTheRestingFlag)
{
    KestrelAudioProcessor p;
    auto doc = documentOf (saveState (p));
    doc->getChildByName ("UISTATE")->setAttribute ("dirtyA", 1);  // the values equal baseline A
    doc->getChildByName ("UISTATE")->setAttribute ("dirtyB", 1);

    KestrelAudioProcessor restored;
    loadState (restored, stateFrom (*doc));
    EXPECT_FALSE (restored.isSlotDirty (0)) << "the active slot follows its values";
    EXPECT_TRUE (restored.isSlotDirty (1)) << "the resting slot keeps the stored flag";
}

TEST (HostState, OlderSingleTreeFormLoadsIntoBothSlotsAndKeepsTheBypass)
{
    juce::XmlElement old ("PARAMETERS_V2");
    auto addParam = [&old] (const char* id, double value) {
        auto* param = old.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    };
    addParam ("threshold", -22.0);
    addParam ("Bypass", 1.0);
    addParam ("ratio", 4.0);

    KestrelAudioProcessor p;
    p.optionsPanelOpen = true;
    loadState (p, stateFrom (old));

    EXPECT_TRUE (p.isStateA());
    EXPECT_FLOAT_EQ (getReal (p, "threshold"), -22.0f);
    EXPECT_FLOAT_EQ (getReal (p, "ratio"), 4.0f);
    EXPECT_FLOAT_EQ (getReal (p, "Attack"), 25.0f) << "missing parameters take their defaults";
    EXPECT_FLOAT_EQ (getReal (p, "Bypass"), 0.0f) << "the stored bypass is ignored";
    EXPECT_DOUBLE_EQ (slotValues (p, 1)["threshold"], -22.0);
    EXPECT_EQ (p.getSlotPresetPath (1), "Factory/Default");
    EXPECT_FALSE (p.isSlotDirty (0));
    EXPECT_FALSE (p.isSlotDirty (1));
    EXPECT_TRUE (p.optionsPanelOpen.load());
    EXPECT_EQ (p.shortcutCell.load(), 1);
}

//==============================================================================
// Damaged documents: each is a valid saved state with one thing broken.
TEST (HostState, DamagedDocumentsFallBackAsFarAsTheyMust)
{
    KestrelAudioProcessor source;
    makeEverythingDifferent (source);
    const auto good = saveState (source);

    enum class Outcome { nothingChanges, aIsCopyOfB, bIsCopyOfA, restoresClean };

    const struct { const char* what; std::function<void (juce::XmlElement&)> damage; Outcome outcome; } cases[] = {
        { "wrong root", [] (auto& d) { d.setTagName ("OtherState"); }, Outcome::nothingChanges },
        { "both slots corrupt", [] (auto& d) {
              d.getChildByName ("STATE_A")->getFirstChildElement()->setText ("12.abc");
              d.removeChildElement (d.getChildByName ("STATE_B"), true); }, Outcome::nothingChanges },
        { "slot A corrupt", [] (auto& d) { d.getChildByName ("STATE_A")->getFirstChildElement()->setText ("junk"); },
          Outcome::aIsCopyOfB },
        { "slot B (the named active one) missing", [] (auto& d) { d.removeChildElement (d.getChildByName ("STATE_B"), true); },
          Outcome::bIsCopyOfA },
        { "negative size prefix", [] (auto& d) {
              auto* text = d.getChildByName ("STATE_A")->getFirstChildElement();
              text->setText ("-1." + text->getText().fromFirstOccurrenceOf (".", false, false)); }, Outcome::aIsCopyOfB },
        { "huge size prefix", [] (auto& d) {
              auto* text = d.getChildByName ("STATE_A")->getFirstChildElement();
              text->setText ("2000000000." + text->getText().fromFirstOccurrenceOf (".", false, false)); },
          Outcome::aIsCopyOfB },
        { "16 baseline values", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              ui->setAttribute ("baselineA", ui->getStringAttribute ("baselineA").upToLastOccurrenceOf (",", false, false)); },
          Outcome::restoresClean },
        { "18 baseline values", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              ui->setAttribute ("baselineA", ui->getStringAttribute ("baselineA") + ",0.5"); }, Outcome::restoresClean },
        { "a baseline token abc", [] (auto& d) {
              auto* ui = d.getChildByName ("UISTATE");
              ui->setAttribute ("baselineA", "abc," + ui->getStringAttribute ("baselineA").fromFirstOccurrenceOf (",", false, false)); },
          Outcome::restoresClean },
        { "no UISTATE", [] (auto& d) { d.removeChildElement (d.getChildByName ("UISTATE"), true); }, Outcome::restoresClean },
    };

    for (const auto& c : cases)
    {
        KestrelAudioProcessor p;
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
                EXPECT_EQ (after.values[0], after.values[1]) << c.what;
                EXPECT_EQ (after.paths[0], "User/Drums/Room") << c.what;
                EXPECT_FALSE (after.stateA) << c.what;
                break;
            case Outcome::bIsCopyOfA:
                EXPECT_EQ (after.values[1], after.values[0]) << c.what;
                EXPECT_EQ (after.paths[1], "Factory/Snare Smack") << c.what;
                EXPECT_TRUE (after.stateA) << c.what << ": the other slot becomes active";
                EXPECT_TRUE (after.dirty[0]) << c.what;
                break;
            case Outcome::restoresClean:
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
    KestrelAudioProcessor source;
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
        doc.removeAttribute ("presetAPath");
        doc.removeAttribute ("presetA");
        if (c.pathAttribute != nullptr) doc.setAttribute ("presetAPath", c.pathAttribute);
        if (c.plainAttribute != nullptr) doc.setAttribute ("presetA", c.plainAttribute);

        KestrelAudioProcessor p;
        loadState (p, stateFrom (doc));
        EXPECT_EQ (p.getSlotPresetPath (0), c.expected);
    }
}

TEST (HostState, ShortcutSwitchYieldsToTheSharedPreference)
{
    KestrelAudioProcessor source;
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

        KestrelAudioProcessor p;
        p.shortcutCell = c.cellBefore;
        loadState (p, stateFrom (doc));
        EXPECT_EQ (p.shortcutCell.load(), c.cellAfter) << (c.attribute != nullptr ? c.attribute : "(missing)");
    }
}

//==============================================================================
TEST (HostState, HostileBytesNeverCrashThrowOrHalfApply)
{
    KestrelAudioProcessor source;
    makeEverythingDifferent (source);
    const auto good = saveState (source);

    KestrelAudioProcessor p;
    const Snapshot untouched (p);
    const Snapshot complete (source);

    // Every truncation: either nothing changes or the whole state arrives.
    for (size_t length = 0; length < good.getSize(); ++length)
    {
        KestrelAudioProcessor target;
        EXPECT_NO_THROW (target.setStateInformation (good.getData(), (int) length));
        const Snapshot after (target);
        EXPECT_TRUE (after == untouched || after == complete) << "truncated to " << length << " bytes";
    }

    // Random damage, a fixed seed: only "no crash, no throw" can be asked here.
    juce::Random random (0x5eed);

    for (int trial = 0; trial < 3000; ++trial)
    {
        auto bytes = good;
        const auto flips = 1 + random.nextInt (8);

        for (int f = 0; f < flips; ++f)
            static_cast<juce::uint8*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] ^= (juce::uint8) (1 + random.nextInt (255));

        EXPECT_NO_THROW (p.setStateInformation (bytes.getData(), (int) bytes.getSize()));
    }

    for (const auto& junk : { juce::MemoryBlock(), juce::MemoryBlock ("VC2!", 4), juce::MemoryBlock (64, true) })
        EXPECT_NO_THROW (p.setStateInformation (junk.getData(), (int) junk.getSize()));
}

TEST (HostState, Base64SizePrefixIsCheckedAgainstTheText)
{
    juce::MemoryBlock original ("kestrel", 7);
    const auto text = original.toBase64Encoding();

    juce::MemoryBlock decoded;
    EXPECT_TRUE (kestrel::hostState::decodeBase64Block (text, decoded));
    EXPECT_EQ (decoded, original);

    const auto body = text.fromFirstOccurrenceOf (".", true, false);

    for (const auto* prefix : { "-1", "2000000000", "99999999999", "8", "", "7x", "+7" })
        EXPECT_FALSE (kestrel::hostState::decodeBase64Block (prefix + body, decoded)) << prefix;

    EXPECT_FALSE (kestrel::hostState::decodeBase64Block ("no dot here", decoded));
}
} // namespace
