/*
 * Turns the command-line arguments into RenderOptions and supplies the help text.
 * parseRenderOptions walks the arguments once, left to right. Flags set booleans, value options
 * take the next argument through nextValue, numbers go through the two digit-only parsers, and
 * id=value arguments append to the settings in order. The first malformed argument stops the parse
 * with a message. Files, plug-ins and parameter ids are not looked at here.
 */
#include "Options.h"

#include "Lv2Plugins.h"

namespace
{
// Digits only, so signs, spaces and points fail; fewer than ten digits keeps getIntValue within an
// int: "512" gives 512, while "0" and "1234567890" are refused.
bool parsePositiveInt (const juce::String& text, int& out)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return false;

    out = text.getIntValue();
    return out > 0 && text.length() < 10;
}

// Digits and points only, so a sign or an exponent fails; the value must come out above zero, so
// "." and "0.0" are refused.
bool parsePositiveDouble (const juce::String& text, double& out)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return false;

    out = text.getDoubleValue();
    return out > 0.0 && std::isfinite (out);
}
} // namespace

juce::String renderUsage()
{
    return "usage: kestrel-render [--plugin BUNDLE] [--list] [--in FILE.wav] [--out FILE.wav]\n"
           "                      [--preset FILE.bren] [--rate HZ] [--block SAMPLES] [--seconds S]\n"
           "                      [--channels 1|2] [--load-state FILE] [--save-state FILE]\n"
           "                      [id=value ...]\n"
           "       kestrel-render --compare [--plugin BUNDLE] [--against URI] [--rounds N]\n"
           "                      [--core N] [--rate HZ] [--block SAMPLES] [--seconds S] [id=value ...]\n"
           "  --plugin    the VST3 bundle to load (default ~/.vst3/Kestrel.vst3), or an\n"
           "              installed LV2 plug-in by its URI (http://..., urn:...)\n"
           "  --list      print every parameter: id, name, current text, default text\n"
           "  --in        audio file to process (default: a built-in drum pattern)\n"
           "  --out       WAV file to write (32-bit float)\n"
           "  --preset    preset file to load into the plug-in first (the settings\n"
           "              below then change it further; the bypass stays as it is)\n"
           "  --rate      sample rate of the built-in signal (default 48000)\n"
           "  --block     block size handed to the plug-in (default 512)\n"
           "  --seconds   length of the built-in signal (default 4)\n"
           "  --channels  channels of the built-in signal (default 2)\n"
           "  --load-state  restore a state saved by --save-state before rendering\n"
           "  --save-state  save the plug-in's state (as a host would) after rendering\n"
           "  id=value    set a parameter by id with a text in its own terms,\n"
           "              e.g. ratio=8:1 threshold=-20 Bypass=on\n"
           "  --compare   time the plug-in against another on the same pink noise (stereo,\n"
           "              48 kHz and block 512 unless given, 4 s a pass), pinned to one\n"
           "              core, passes interleaved; prints each one's median CPU time per\n"
           "              stereo frame and the ratio. The id=value settings apply to the\n"
           "              first plug-in; the other runs at its defaults\n"
           "  --against   the other plug-in: a VST3 bundle or an LV2 URI (default LSP\n"
           "              Compressor Stereo, http://lsp-plug.in/plugins/lv2/compressor_stereo)\n"
           "  --rounds    timed passes of each plug-in (default 31)\n"
           "  --core      the core to run on (default the last one this process may use)\n";
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    // A later argument replaces this default, as it replaces any earlier option of the same name;
    // only the id=value settings accumulate.
    options.plugin = juce::File ("~/.vst3/Kestrel.vst3");

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Takes the following argument as this option's value and moves i past it. A following
        // argument that begins with "--" counts as the next option, so "--out --list" reports that
        // --out needs a value.
        auto nextValue = [&] (juce::String& out) {
            if (i + 1 >= args.size() || args[i + 1].startsWith ("--"))
            {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };

        juce::String value;

        if (arg == "--help" || arg == "-h")
        {
            // The loop goes on after --help, so a bad argument later on the line still fails the
            // parse.
            options.showHelp = true;
        }
        else if (arg == "--list")
        {
            options.listParameters = true;
        }
        else if (arg == "--compare")
        {
            options.compare = true;
        }
        else if (arg == "--against")
        {
            if (! nextValue (value))
                return std::nullopt;

            // A URI is kept as given; anything else is a path, made absolute against the working
            // directory.
            options.comparedUri = looksLikePluginUri (value)
                                ? value
                                : juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName();
        }
        else if (arg == "--plugin" && looksLikePluginUri (args[i + 1]))
        {
            options.pluginUri = args[++i];
        }
        else if (arg == "--plugin" || arg == "--in" || arg == "--out" || arg == "--preset" || arg == "--load-state"
                 || arg == "--save-state")
        {
            if (! nextValue (value))
                return std::nullopt;

            // Relative paths resolve against the working directory; whether the file exists is
            // checked only where it is used.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            if (arg == "--plugin")           options.plugin = file;
            else if (arg == "--in")          options.input = file;
            else if (arg == "--out")         options.output = file;
            else if (arg == "--preset")      options.preset = file;
            else if (arg == "--load-state")  options.loadState = file;
            else                             options.saveState = file;
        }
        else if (arg == "--rate" || arg == "--seconds")
        {
            double number = 0.0;

            if (! nextValue (value))
                return std::nullopt;

            if (! parsePositiveDouble (value, number))
            {
                error = arg + " takes a positive number, not \"" + value + "\"";
                return std::nullopt;
            }

            if (arg == "--rate") options.sampleRate = number;
            else                 options.seconds = number;
        }
        else if (arg == "--block" || arg == "--channels" || arg == "--rounds" || arg == "--core")
        {
            int number = 0;

            if (! nextValue (value))
                return std::nullopt;

            // Core 0 is the one zero accepted, since parsePositiveInt refuses it; "00" is still
            // refused.
            if (arg == "--core" && value == "0")
                number = 0;
            else if (! parsePositiveInt (value, number))
            {
                error = arg + " takes a positive whole number, not \"" + value + "\"";
                return std::nullopt;
            }

            if (arg == "--block")         options.blockSize = number;
            else if (arg == "--channels") options.channels = number;
            else if (arg == "--rounds")   options.rounds = number;
            else                          options.core = number;
        }
        else if (! arg.startsWith ("-") && arg.containsChar ('=') && ! arg.startsWithChar ('='))
        {
            // Split at the first '=': "mode=a=b" gives id "mode" and text "a=b", and "ratio="
            // gives an empty text. An argument starting with '-' or '=' falls through to the
            // unknown-argument error.
            options.settings.emplace_back (arg.upToFirstOccurrenceOf ("=", false, false),
                                           arg.fromFirstOccurrenceOf ("=", false, false));
        }
        else
        {
            error = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
    }

    return options;
}
