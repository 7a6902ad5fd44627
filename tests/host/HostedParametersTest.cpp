// The built bundle's identity and parameters as a host reads them through the
// VST3 interfaces: what a validator's info, parameter and text checks see.

#include "HostedPlugin.h"

#include "engine/ParameterTable.h"

#include <set>

namespace
{
using namespace kestrel::test;

struct HostedParameters : HostedPluginTest {};

TEST_F (HostedParameters, IdentityBusesAndParameterListAreWhatAHostExpects)
{
    const auto& description = plugin().getPluginDescription();
    EXPECT_EQ (description.name, "Kestrel");
    EXPECT_EQ (description.manufacturerName, "Brenmark");
    EXPECT_EQ (description.version, "1.5.4");
    EXPECT_EQ (description.category, "Fx|Distortion|Dynamics|Mastering");
    EXPECT_FALSE (description.isInstrument);

    EXPECT_EQ (plugin().getLatencySamples(), 0);
    EXPECT_EQ (plugin().getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin().acceptsMidi());
    EXPECT_FALSE (plugin().producesMidi());
    EXPECT_TRUE (plugin().hasEditor());
    EXPECT_FALSE (plugin().supportsDoublePrecisionProcessing());

    // At most one program (a single one is no list to a VST3 host), each with a
    // name: validators refuse a blank one.
    EXPECT_LE (plugin().getNumPrograms(), 1);

    for (int i = 0; i < plugin().getNumPrograms(); ++i)
        EXPECT_TRUE (plugin().getProgramName (i).isNotEmpty());

    ASSERT_EQ (plugin().getBusCount (true), 1);
    ASSERT_EQ (plugin().getBusCount (false), 1);
    EXPECT_EQ (plugin().getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin().getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin().getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin().getMainBusNumOutputChannels(), 2);

    // The nineteen parameters, each once, and the wrapper's own bypass beside
    // "Bypass": the one parameter the host treats as its bypass switch.
    std::set<juce::String> ids;

    for (auto* p : plugin().getParameters())
        EXPECT_TRUE (ids.insert (host->idOf (*p)).second) << host->idOf (*p) << " twice";

    EXPECT_EQ ((int) ids.size(), kestrel::ids::numParameters + 1);

    for (auto* id : kestrel::ids::all)
        EXPECT_EQ (ids.count (id), 1u) << id;

    ASSERT_NE (plugin().getBypassParameter(), nullptr);
    EXPECT_EQ (plugin().getBypassParameter(), &parameter (hostBypassId));

    for (auto* p : plugin().getParameters())
        EXPECT_TRUE (p->isAutomatable()) << host->idOf (*p);
}

TEST_F (HostedParameters, ChoicesAndSwitchesAreDiscreteWithTheirOwnStepTexts)
{
    const struct { const char* id; juce::StringArray steps; } discrete[] = {
        { "Bypass", { "Off", "On" } },
        { "ratio", { "1.5:1", "2:1", "4:1", "6:1", "8:1", "12:1", "20:1", "SMASH" } },
        { "SafeLimiterMode", { "Off", "Safe", "Aggro" } },
        { "kneeType", { "Hard", "Soft" } },
        { "DualMono", { "Stereo", "Dual Mono" } },
        { "MOD", { "Classic", "Vintage" } },
        { "LPF_SC", { "Off", "On" } },
        { "TRAFO1", { "Off", "On" } },
        { "TRAFO2", { "Off", "On" } },
        { "(host-bypass)", { "Off", "On" } },
    };

    for (const auto& d : discrete)
    {
        SCOPED_TRACE (d.id);
        auto& p = parameter (d.id);
        EXPECT_TRUE (p.isDiscrete());
        ASSERT_EQ (p.getNumSteps(), d.steps.size());

        for (int i = 0; i < d.steps.size(); ++i)
        {
            const auto value = (float) i / (float) (d.steps.size() - 1);
            EXPECT_EQ (p.getText (value, 1024), d.steps[i]);
            EXPECT_EQ (p.getValueForText (d.steps[i]), value) << d.steps[i];
        }
    }

    for (auto* id : { "inputGain", "outputGain", "Attack", "Release", "threshold", "ReleaseShape", "HPF_SC", "Mix",
                      "EvenSaturation", "OddSaturation" })
        EXPECT_FALSE (parameter (id).isDiscrete()) << id;
}

TEST_F (HostedParameters, EveryValueTextReadsBackAsTheSameText)
{
    // Value to text, the text back to a value, and that value's text again: a
    // host that stores or shows a parameter by its text gets the same setting.
    for (auto* p : plugin().getParameters())
    {
        const auto id = host->idOf (*p);
        const auto positions = p->isDiscrete() ? p->getNumSteps() : 41;

        for (int i = 0; i < positions; ++i)
        {
            const auto value = (float) i / (float) (positions - 1);
            const auto text = p->getText (value, 1024);
            const auto readBack = p->getValueForText (text);

            EXPECT_TRUE (std::isfinite (readBack) && readBack >= 0.0f && readBack <= 1.0f) << id << " " << text;
            EXPECT_EQ (p->getText (readBack, 1024), text) << id << " at " << value;
        }
    }
}
} // namespace
