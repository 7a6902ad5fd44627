/*
 * Turns the parameter table into the framework's parameter layout. Each table row becomes a bool,
 * float or choice parameter, chosen by which row it is, with value-to-text and text-to-value
 * functions from valueText. The text parsers share parseValueText, which strips at most one unit
 * suffix, accepts only a plain decimal and returns 0 for anything else. The choice name lists are
 * built once and kept for the program's life. createParameterLayout walks the table's groups in
 * order and hands each group the next rows of the flat list.
 */
#include "state/ParameterLayout.h"

#include <cmath>
#include <cstring>

namespace
{
// Rounds to the nearest integer, halves to even (the default floating-point rounding).
double roundHalfEven (double v) { return std::nearbyint (v); }

// juce::String (value, 2) can give "-0.00" for a small negative such as -0.001; that text is shown
// as "0.00".
juce::String twoDecimals (float value)
{
    auto text = juce::String (value, 2);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

// Strict check of a decimal number: an optional sign at the first position only,
// digits, at most one point, at least one digit.
bool isPlainDecimal (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    bool seenPoint = false, seenDigit = false;
    int index = 0;

    // index counts characters, so a sign is allowed only as the first one: "-5" passes and "5-"
    // fails.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();

        if (c == '+' || c == '-')
        {
            if (index != 0)
                return false;
        }
        else if (c == '.')
        {
            if (seenPoint)
                return false;
            seenPoint = true;
        }
        else if (c >= '0' && c <= '9')
        {
            seenDigit = true;
        }
        else
        {
            return false;
        }
    }

    // ".", "+" and "-." fail for want of a digit, while "+.5" passes.
    return seenDigit;
}
} // namespace

float parseValueText (const juce::String& text)
{
    auto t = text.trim();

    // At most one unit suffix, in this order; "khz" before "hz" and "ms"/"sec" before "s".
    static const char* const units[] = { "db", "ms", "khz", "hz", "sec", "s", "x" };
    juce::String strippedUnit;

    // A percent sign is stripped first, and then no unit is tried: "50 %" becomes "50".
    if (t.endsWithChar ('%'))
    {
        t = t.dropLastCharacters (1).trim();
        strippedUnit = "%";
    }
    else
    {
        // The first match wins, so order matters: with "s" tried before "ms", "10ms" would leave
        // "10m" and fail; "khz" before "hz" is needed for the same reason.
        for (auto* unit : units)
        {
            if (t.endsWithIgnoreCase (unit))
            {
                t = t.dropLastCharacters ((int) std::strlen (unit)).trim();
                strippedUnit = unit;
                break;
            }
        }
    }

    // Only kHz is scaled, so "2.5 kHz" becomes 2500; the other units are dropped without
    // conversion.
    if (strippedUnit == "khz")
        t = juce::String (t.getDoubleValue() * 1000.0);

    // Anything left that is not a plain decimal, such as "1e3", "1,5" or an empty string, yields
    // 0.
    if (! isPlainDecimal (t))
        return 0.0f;

    const auto value = t.getDoubleValue();
    const auto asFloat = static_cast<float> (value);
    // A value that is not finite as a double, or that overflows float, also yields 0.
    return std::isfinite (value) && std::isfinite (asFloat) ? asFloat : 0.0f;
}

namespace kestrel
{
namespace
{
// Copies a fixed table of C strings into a StringArray of the same size.
template <size_t size>
juce::StringArray toStringArray (const std::array<const char*, size>& names)
{
    return juce::StringArray (names.data(), (int) size);
}
} // namespace

// Built once on the first call, as a function-local static, from the names in
// params::ratioChoices; the reference stays valid for the program's life.
const juce::StringArray& ratioChoices()
{
    static const auto choices = []
    {
        juce::StringArray names;

        for (const auto& choice : params::ratioChoices)
            names.add (choice.name);

        return names;
    }();

    return choices;
}

const juce::StringArray& limiterModeChoices()
{
    static const auto choices = toStringArray (params::limiterModeNames);
    return choices;
}

const juce::StringArray& kneeModeChoices()
{
    static const auto choices = toStringArray (params::kneeModeNames);
    return choices;
}

const juce::StringArray& compressorModeChoices()
{
    static const auto choices = toStringArray (params::compressorModeNames);
    return choices;
}

namespace valueText
{
juce::String decibels (float value)                { return twoDecimals (value) + " dB"; }
juce::String millisecondsTwoDecimals (float value) { return twoDecimals (value) + " ms"; }

// Halves go to even: 12.5 shows as "12 ms" and 13.5 as "14 ms".
juce::String wholeMilliseconds (float value)
{
    return juce::String ((juce::int64) roundHalfEven (value)) + " ms";
}

// The fraction is clamped to 0..1 first: 0.125 gives 12.5, shown as "12%", and 1.2 shows as
// "100%".
juce::String fractionAsPercent (float value)
{
    const auto percentValue = (double) juce::jlimit (0.0f, 1.0f, value) * 100.0;
    return juce::String ((juce::int64) roundHalfEven (percentValue)) + "%";
}

// Clamped to 0..100 before rounding.
juce::String percent (float value)
{
    return juce::String ((juce::int64) roundHalfEven (juce::jlimit (0.0f, 100.0f, value))) + "%";
}

// A NaN index also fails n > 0.0 and shows "Off"; any other index is rounded and goes through the
// table's index-to-hertz function.
juce::String highPassFrequency (float index)
{
    const auto n = roundHalfEven (index);

    if (! (n > 0.0))
        return "Off";

    return juce::String ((juce::int64) params::highPassHzForIndex (n)) + " Hz";
}

juce::String onOff (bool value)           { return value ? "On" : "Off"; }
juce::String channelMode (bool dualMono)  { return dualMono ? "Dual Mono" : "Stereo"; }

// "50%" or "50" gives 0.5, "150" is clamped to 1, and unparsable text gives 0.
float percentToFraction (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, parseValueText (text) / 100.0f);
}

float percentValue (const juce::String& text)
{
    return juce::jlimit (0.0f, 100.0f, parseValueText (text));
}

// "off" in any case gives index 0. Otherwise "120 Hz" parses to 120 and "1.5 kHz" to 1500; the
// result is rounded and mapped through the table.
float highPassIndexFromText (const juce::String& text)
{
    const auto t = text.trim();

    if (t.equalsIgnoreCase ("off"))
        return 0.0f;

    return (float) params::highPassIndexForHz (roundHalfEven (parseValueText (t)));
}

bool onOffFromText (const juce::String& text)
{
    const auto t = text.trim();
    // Only "on" or "true" in any case, or "1", count as on.
    return t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("true") || t == "1";
}

bool channelModeFromText (const juce::String& text)
{
    // Any text containing "dual" or "mono" in any case selects dual mono, so "Mono" alone does
    // too.
    return text.containsIgnoreCase ("dual") || text.containsIgnoreCase ("mono");
}
} // namespace valueText
} // namespace kestrel

//==============================================================================
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Spec = kestrel::params::Spec;
using FloatFromString = std::function<float (const juce::String&)>;

// Each parameter ID carries version hint 0.
juce::ParameterID pid (const Spec& spec) { return { spec.id, 0 }; }

std::unique_ptr<juce::AudioParameterBool> makeBool (const Spec& spec, std::function<juce::String (bool)> toText,
                                                    std::function<bool (const juce::String&)> fromText)
{
    jassert (spec.kind == kestrel::params::Kind::toggle);

    // The default is on when the table value exceeds 0.5; the lambdas drop the framework's
    // maximum-length argument.
    return std::make_unique<juce::AudioParameterBool> (
        pid (spec), spec.name, spec.defaultValue > 0.5f,
        juce::AudioParameterBoolAttributes()
            .withStringFromValueFunction ([toText] (bool v, int) { return toText (v); })
            .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText (t); }));
}

// A linear range with the table's interval.
juce::NormalisableRange<float> linearRange (const Spec& spec)
{
    // Normalised linearly, with the table's interval as the step.
    return { spec.start, spec.end, spec.interval };
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const Spec& spec, juce::NormalisableRange<float> range,
                                                      std::function<juce::String (float)> toText,
                                                      FloatFromString fromText)
{
    jassert (spec.kind == kestrel::params::Kind::number);

    return std::make_unique<juce::AudioParameterFloat> (
        pid (spec), spec.name, range, spec.defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (spec.label)
            .withStringFromValueFunction ([toText] (float v, int) { return toText (v); })
            .withValueFromStringFunction (std::move (fromText)));
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const Spec& spec, std::function<juce::String (float)> toText,
                                                      FloatFromString fromText)
{
    return makeFloat (spec, linearRange (spec), std::move (toText), std::move (fromText));
}

// Parses with parseValueText, so unit suffixes are accepted and bad text gives 0.
FloatFromString plainNumber() { return [] (const juce::String& t) { return parseValueText (t); }; }

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const Spec& spec, const juce::StringArray& choices)
{
    // The choice count must equal end + 1; the default index is the table's default value
    // truncated to int.
    jassert (spec.kind == kestrel::params::Kind::choice && choices.size() == (int) spec.end + 1);
    return std::make_unique<juce::AudioParameterChoice> (pid (spec), spec.name, choices, (int) spec.defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> makeRatioParameter()
{
    return makeChoice (kestrel::params::ratio, kestrel::ratioChoices());
}

std::unique_ptr<juce::AudioParameterChoice> makeLimiterModeParameter()
{
    return makeChoice (kestrel::params::limiterMode, kestrel::limiterModeChoices());
}

std::unique_ptr<juce::AudioParameterChoice> makeKneeModeParameter()
{
    return makeChoice (kestrel::params::kneeType, kestrel::kneeModeChoices());
}

std::unique_ptr<juce::AudioParameterChoice> makeCompressorModeParameter()
{
    return makeChoice (kestrel::params::character, kestrel::compressorModeChoices());
}

juce::NormalisableRange<float> releaseRange()
{
    // Release maps between milliseconds and 0..1 through the table's own functions instead of a
    // linear range.
    return { kestrel::params::release.start, kestrel::params::release.end,
             [] (float start, float end, float normalised) { return kestrel::params::releaseFromNormalised (start, end, normalised); },
             [] (float start, float end, float ms) { return kestrel::params::releaseToNormalised (start, end, ms); } };
}

// The framework's parameter for one row of the table, with its value texts.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Spec& spec)
{
    namespace p = kestrel::params;
    namespace text = kestrel::valueText;

    // Rows are told apart by address, so spec must be the table's own object; a copy would fall
    // through to the final assertion.
    if (&spec == &p::bypass || &spec == &p::sidechainLpf || &spec == &p::inputTransformer || &spec == &p::outputTransformer)
        return makeBool (spec, text::onOff, text::onOffFromText);

    if (&spec == &p::dualMono)
        return makeBool (spec, text::channelMode, text::channelModeFromText);

    if (&spec == &p::inputGain || &spec == &p::outputGain || &spec == &p::threshold)
        return makeFloat (spec, text::decibels, plainNumber());

    if (&spec == &p::attack)
        return makeFloat (spec, text::millisecondsTwoDecimals, plainNumber());

    if (&spec == &p::release)
        return makeFloat (spec, releaseRange(), text::wholeMilliseconds, plainNumber());

    if (&spec == &p::releaseShape || &spec == &p::mix)
        return makeFloat (spec, text::fractionAsPercent, text::percentToFraction);

    if (&spec == &p::evenSaturation || &spec == &p::oddSaturation)
        return makeFloat (spec, text::percent, text::percentValue);

    if (&spec == &p::sidechainHpf)
        return makeFloat (spec, text::highPassFrequency, text::highPassIndexFromText);

    if (&spec == &p::ratio)
        return makeRatioParameter();

    if (&spec == &p::limiterMode)
        return makeLimiterModeParameter();

    if (&spec == &p::kneeType)
        return makeKneeModeParameter();

    jassert (&spec == &p::character);
    return makeCompressorModeParameter();
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    size_t next = 0;

    for (const auto& group : kestrel::params::groups)
    {
        // "/" separates group names in each parameter's path.
        auto node = std::make_unique<juce::AudioProcessorParameterGroup> (group.id, group.name, "/");

        // next runs on across all groups: each group takes the next group.size rows of
        // params::all, so the groups' order and sizes must match that list.
        for (int i = 0; i < group.size; ++i)
            node->addChild (makeParameter (*kestrel::params::all[next++]));

        layout.add (std::move (node));
    }

    // The group sizes must add up to the whole list, so that no row is left out.
    jassert (next == kestrel::params::all.size());
    return layout;
}
