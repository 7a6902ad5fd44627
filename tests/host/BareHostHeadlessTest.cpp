// The bundle in the bare host with no display at all: DISPLAY unset, as for a
// command-line renderer, a render node or an ssh session into a workstation
// whose X server on :0 belongs to someone else. Nothing the plug-in does for
// audio may reach for an X server then: the process's connect() notes every
// attempt (support/XConnectionRecorder.h), refused or with nobody listening.
//
// A binary of its own, run without Xvfb: it replaces connect() for the whole
// process.

#include "BareHostProcessing.h"
#include "support/XConnectionRecorder.h"

#include <cstdlib>
#include <numeric>

namespace
{
using namespace kestrel::test::barehost;
using Steinberg::kResultOk;

std::string listed (const std::vector<std::string>& attempts)
{
    return std::accumulate (attempts.begin(), attempts.end(), std::string(),
                            [] (std::string all, const std::string& one) { return all + "\n  " + one; });
}

// The module loaded, two inserts made, prepared, played with parameter
// changes from the block and from the controller, switched off and released,
// the module left: not one attempt. JUCE 7.0.5 took ":0.0" when DISPLAY was
// empty and tried it twice as soon as the first insert started the plug-in's
// message thread (where a server on :0 refused the caller, Xlib wrote
// "Authorization required" into the host's output for each try).
TEST (BareHostHeadless, AnInstanceWithoutDISPLAYOpensNoXConnection)
{
    ASSERT_EQ (std::getenv ("DISPLAY"), nullptr) << "the headless test entry point leaves no DISPLAY";
    kestrel::test::clearXConnectionAttempts();

    {
        Module module (KESTREL_VST3_BINARY_PATH);
        ASSERT_TRUE (module.isLoaded()) << module.getError();
        auto hostContext = std::make_unique<Steinberg::Vst::HostApplication>();

        for (int insert = 0; insert < 2; ++insert)
        {
            Instance instance (module.getFactory(), *hostContext);
            ASSERT_TRUE (instance.isValid());
            const auto input = instance.findParameter (u"Input");
            ASSERT_NE (input, (Steinberg::Vst::ParamID) -1);

            ProcessingDriver driver (instance);
            ASSERT_EQ (driver.prepare (48000.0, 512), kResultOk);
            const Channels block (2, std::vector<float> (512, 0.25f));

            for (int i = 0; i < 20; ++i)
            {
                ParameterChanges changes;
                changes.add (input, 100, i % 2 == 0 ? 0.25 : 0.75);
                driver.process (block, &changes);
                instance.setParameter (input, 0.5);
            }
        }

        hostContext.reset();
    }

    const auto attempts = kestrel::test::xConnectionAttempts();
    EXPECT_TRUE (attempts.empty()) << "X servers the process tried to reach:" << listed (attempts);
}
} // namespace
