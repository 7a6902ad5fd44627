#pragma once

// A German numeric locale (decimal comma) for the tests of number texts: a
// parser or formatter that followed the process locale would read "3.5" as 3
// under it.

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace kestrel::test
{
// Builds the German locale into a temporary folder (the machine need not have
// it installed) and switches the numeric locale to it for the test's length.
class GermanNumericLocale
{
public:
    GermanNumericLocale()
    {
        if (std::system ("command -v localedef >/dev/null 2>&1") != 0)
        {
            skipReason = "localedef is not installed (scripts/setup.sh installs the locales package)";
            return;
        }

        const auto folder = juce::File::createTempFile ("locales");
        folder.createDirectory();
        locales = folder;

        // German in its traditional Latin-1 form: the same decimal comma, and
        // built in a third of the time of the UTF-8 one.
        const auto command = "localedef -i de_DE -f ISO-8859-1 " + folder.getChildFile ("de_DE").getFullPathName().quoted()
                           + " >/dev/null 2>&1";
        built = std::system (command.toRawUTF8()) == 0;

        if (! built)
            return;

        if (const char* old = std::getenv ("LOCPATH"))
            previousLocPath = old;

        setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        previousNumeric = std::setlocale (LC_NUMERIC, nullptr);
        active = std::setlocale (LC_NUMERIC, "de_DE") != nullptr;
    }

    ~GermanNumericLocale()
    {
        if (active)
            std::setlocale (LC_NUMERIC, previousNumeric.c_str());

        if (previousLocPath)
            setenv ("LOCPATH", previousLocPath->c_str(), 1);
        else
            unsetenv ("LOCPATH");

        if (locales.exists())
            locales.deleteRecursively();
    }

    std::optional<std::string> skipReason;
    bool built = false, active = false;

private:
    juce::File locales;
    std::string previousNumeric;
    std::optional<std::string> previousLocPath;
};
} // namespace kestrel::test
