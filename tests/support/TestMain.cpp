// Test entry point: gives the process a fresh, empty HOME before anything can
// ask for the user's folders, takes DISPLAY away from a headless binary before
// anything can open it, starts JUCE's message manager for the whole run (not
// for the engine's tests: the engine has none), and removes the temporary home
// again at the end.

#include <gtest/gtest.h>

#if KESTREL_TEST_MESSAGE_MANAGER
 #include <juce_events/juce_events.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::filesystem::path makeFreshHome()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrel-test-home-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (1);
    }

    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeFreshHome();
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");

   #if ! KESTREL_TEST_DISPLAY
    // Whatever server the environment names (the developer's desktop, or one
    // that refuses this user now that HOME holds no cookie), a headless test
    // never meets it, and neither do the plug-ins and tools it starts.
    unsetenv ("DISPLAY");
   #endif

    int result = 0;
    {
       #if KESTREL_TEST_MESSAGE_MANAGER
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
       #endif
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
