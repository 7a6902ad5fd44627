/*
 * Formats and parses parameter value text and builds the host parameter layout. parseValueText
 * strips one unit suffix, checks the rest strictly and returns 0 for anything it rejects; the
 * valueText functions use it to pair each display format with its inverse. The release range uses
 * a two-segment linear map that places 100 ms at the knob's midpoint. createParameterLayout puts
 * the parameters into four groups whose combined order matches kestrel::ids::all.
 */
#include "engine/ParameterLayout.h"

#include <cmath>
#include <cstring>

namespace
{
// Rounds to the nearest integer, halves to even (the default floating-point rounding).
double roundHalfEven (double v) { return std::nearbyint (v); }

// Removes the negative zero that small negatives round to. For example, -0.001 shows as "0.00",
// not "-0.00".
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

    // index counts characters so a sign is accepted at position 0 only. "-3.5" passes, while
    // "3-5", "." (no digit) and "1e3" fail.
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

    return seenDigit;
}
} // namespace

// Returns 0 for empty, malformed or out-of-range text rather than reporting an error.
float parseValueText (const juce::String& text)
{
    auto t = text.trim();

    // At most one unit suffix, in this order; "khz" before "hz" and "ms"/"sec" before "s".
    static const char* const units[] = { "db", "ms", "khz", "hz", "sec", "s", "x" };
    juce::String strippedUnit;

    // A percent sign is checked first; when it is present, no other unit is stripped.
    if (t.endsWithChar ('%'))
    {
        t = t.dropLastCharacters (1).trim();
        strippedUnit = "%";
    }
    else
    {
        // The first match wins, so the order decides overlaps: "10 kHz" strips "khz" rather than
        // "hz", and "5sec" strips "sec" rather than "s".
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

    // Scales to hertz before validation, so "2.5 kHz" yields 2500.
    if (strippedUnit == "khz")
        t = juce::String (t.getDoubleValue() * 1000.0);

    // Text such as "abc" or "1,5" returns 0.
    if (! isPlainDecimal (t))
        return 0.0f;

    const auto value = t.getDoubleValue();
    const auto asFloat = static_cast<float> (value);
    // A digit string too large for float, such as 1 followed by forty zeros, is finite as a double
    // but infinite as a float, so it returns 0.
    return std::isfinite (value) && std::isfinite (asFloat) ? asFloat : 0.0f;
}

namespace kestrel
{
// A choice parameter stores an index into this list. For example, the ratio default of 2 selects
// "4:1".
const juce::StringArray& ratioChoices()
{
    static const juce::StringArray choices { "1.5:1", "2:1", "4:1", "6:1", "8:1", "12:1", "20:1", "SMASH" };
    return choices;
}

const juce::StringArray& limiterModeChoices()
{
    static const juce::StringArray choices { "Off", "Safe", "Aggro" };
    return choices;
}

const juce::StringArray& kneeModeChoices()
{
    static const juce::StringArray choices { "Hard", "Soft" };
    return choices;
}

const juce::StringArray& compressorModeChoices()
{
    static const juce::StringArray choices { "Classic", "Vintage" };
    return choices;
}

namespace
{
constexpr float releaseMidpointMs = 100.0f;
}

// Two linear segments joined at 100 ms. With the 1..1500 range, 0.25 gives 2*0.25*99+1 = 50.5 ms,
// and 0.75 gives 0.25*2*1400+100 = 800 ms.
float releaseFromNormalised (float start, float end, float normalised)
{
    const auto c = juce::jlimit (0.0f, 1.0f, normalised);

    if (c <= 0.5f)
        return 2.0f * c * (releaseMidpointMs - start) + start;

    return (c - 0.5f) * 2.0f * (end - releaseMidpointMs) + releaseMidpointMs;
}

// The inverse of releaseFromNormalised: 800 ms gives 700/1400*0.5+0.5 = 0.75. The 0.0001 floor
// avoids division by zero when start or end equals 100.
float releaseToNormalised (float start, float end, float milliseconds)
{
    const auto d = juce::jlimit (start, end, milliseconds);
    float result;

    if (d <= releaseMidpointMs)
        result = (d - start) / std::max (releaseMidpointMs - start, 0.0001f) * 0.5f;
    else
        result = (d - releaseMidpointMs) / std::max (end - releaseMidpointMs, 0.0001f) * 0.5f + 0.5f;

    return juce::jlimit (0.0f, 1.0f, result);
}

namespace valueText
{
juce::String decibels (float value)                { return twoDecimals (value) + " dB"; }
juce::String millisecondsTwoDecimals (float value) { return twoDecimals (value) + " ms"; }

// Rounds halves to even, so 2.5 shows as "2 ms" and 3.5 as "4 ms".
juce::String wholeMilliseconds (float value)
{
    return juce::String ((juce::int64) roundHalfEven (value)) + " ms";
}

// Clamps to 0..1 and rounds halves to even. For example, 0.125 becomes 12.5 and shows as "12%".
juce::String fractionAsPercent (float value)
{
    const auto percentValue = (double) juce::jlimit (0.0f, 1.0f, value) * 100.0;
    return juce::String ((juce::int64) roundHalfEven (percentValue)) + "%";
}

juce::String percent (float value)
{
    return juce::String ((juce::int64) roundHalfEven (juce::jlimit (0.0f, 100.0f, value))) + "%";
}

// Index n shows as n plus highPassIndexOffsetHz, capped at maxHighPassHz. Zero, negative and NaN
// indices show "Off".
juce::String highPassFrequency (float index)
{
    const auto n = roundHalfEven (index);

    if (! (n > 0.0))
        return "Off";

    const auto hz = std::min (n + highPassIndexOffsetHz, (double) maxHighPassHz);
    return juce::String ((juce::int64) hz) + " Hz";
}

juce::String onOff (bool value)           { return value ? "On" : "Off"; }
juce::String channelMode (bool dualMono)  { return dualMono ? "Dual Mono" : "Stereo"; }

float percentToFraction (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, parseValueText (text) / 100.0f);
}

float percentValue (const juce::String& text)
{
    return juce::jlimit (0.0f, 100.0f, parseValueText (text));
}

// The inverse of highPassFrequency. A value at or below the offset maps to index 0, and higher
// values are capped at maxHighPassIndex.
float highPassIndexFromText (const juce::String& text)
{
    const auto t = text.trim();

    if (t.equalsIgnoreCase ("off"))
        return 0.0f;

    const auto hz = roundHalfEven (parseValueText (t));
    return hz > highPassIndexOffsetHz ? (float) std::min (hz - highPassIndexOffsetHz, (double) maxHighPassIndex)
                                      : 0.0f;
}

// Only "on", "true" (in any case) or "1" count as on; any other text, including "yes", is off.
bool onOffFromText (const juce::String& text)
{
    const auto t = text.trim();
    return t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("true") || t == "1";
}

// Any text containing "dual" or "mono" selects dual mono, so "Stereo" and empty text give stereo.
bool channelModeFromText (const juce::String& text)
{
    return text.containsIgnoreCase ("dual") || text.containsIgnoreCase ("mono");
}
} // namespace valueText
} // namespace kestrel

//==============================================================================
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatFromString = std::function<float (const juce::String&)>;

// Every parameter uses version hint 0.
juce::ParameterID pid (const char* id) { return { id, 0 }; }

std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name, bool defaultValue,
                                                    std::function<juce::String (bool)> toText,
                                                    std::function<bool (const juce::String&)> fromText)
{
    // The wrappers drop the maximum-length argument the attributes pass.
    return std::make_unique<juce::AudioParameterBool> (
        pid (id), name, defaultValue,
        juce::AudioParameterBoolAttributes()
            .withStringFromValueFunction ([toText] (bool v, int) { return toText (v); })
            .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText (t); }));
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      const char* label, std::function<juce::String (float)> toText,
                                                      FloatFromString fromText)
{
    return std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, range, defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (label)
            .withStringFromValueFunction ([toText] (float v, int) { return toText (v); })
            .withValueFromStringFunction (std::move (fromText)));
}

// Plain parsing with no range clamping of its own.
FloatFromString plainNumber() { return [] (const juce::String& t) { return parseValueText (t); }; }

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterChoice> makeRatioParameter()
{
    return makeChoice (kestrel::ids::ratio, "Ratio", kestrel::ratioChoices(), 2);
}

std::unique_ptr<juce::AudioParameterChoice> makeLimiterModeParameter()
{
    return makeChoice (kestrel::ids::limiterMode, "Limiter Mode", kestrel::limiterModeChoices(), 1);
}

std::unique_ptr<juce::AudioParameterChoice> makeKneeModeParameter()
{
    return makeChoice (kestrel::ids::kneeType, "Knee Mode", kestrel::kneeModeChoices(), 1);
}

std::unique_ptr<juce::AudioParameterChoice> makeCompressorModeParameter()
{
    return makeChoice (kestrel::ids::character, "Compressor Mode", kestrel::compressorModeChoices(), 0);
}

// With this range, the 100 ms default sits at normalised 0.5.
juce::NormalisableRange<float> releaseRange()
{
    return { 1.0f, 1500.0f,
             [] (float start, float end, float normalised) { return kestrel::releaseFromNormalised (start, end, normalised); },
             [] (float start, float end, float ms) { return kestrel::releaseToNormalised (start, end, ms); } };
}

template <typename... Parameters>
std::unique_ptr<juce::AudioProcessorParameterGroup> makeGroup (const char* id, const char* name, Parameters... parameters)
{
    // "/" is the separator used in the group path.
    return std::make_unique<juce::AudioProcessorParameterGroup> (id, name, "/", std::move (parameters)...);
}
} // namespace

// Parameter order across the groups matches kestrel::ids::all, so the two must change together.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace ids = kestrel::ids;
    namespace text = kestrel::valueText;

    // The gains use a linear dB range of ±30 with no step.
    const juce::NormalisableRange<float> gainRange { -30.0f, 30.0f };
    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f };
    const juce::NormalisableRange<float> percentRange { 0.0f, 100.0f };

    Layout layout;

    layout.add (makeGroup ("general", "General",
        makeBool (ids::bypass, "Bypass", false, text::onOff, text::onOffFromText),
        makeFloat (ids::inputGain, "Input", gainRange, 0.0f, "dB", text::decibels, plainNumber()),
        makeFloat (ids::outputGain, "Output", gainRange, 0.0f, "dB", text::decibels, plainNumber())));

    // Attack runs from 0.01 to 50 ms in 0.01 ms steps, default 25.
    layout.add (makeGroup ("compressor", "Compressor",
        makeFloat (ids::attack, "Attack", { 0.01f, 50.0f, 0.01f }, 25.0f, "ms", text::millisecondsTwoDecimals, plainNumber()),
        makeFloat (ids::release, "Release", releaseRange(), 100.0f, "ms", text::wholeMilliseconds, plainNumber()),
        makeRatioParameter(),
        makeFloat (ids::threshold, "Threshold", { -50.0f, 0.0f }, -10.0f, "dB", text::decibels, plainNumber())));

    // DC Threshold and Global Mix store a 0..1 fraction but show and accept percent. For example,
    // 0.25 shows as "25%", and typing "25%" stores 0.25.
    layout.add (makeGroup ("advanced", "Advanced",
        makeLimiterModeParameter(),
        makeKneeModeParameter(),
        makeBool (ids::dualMono, "Channel Mode (ignored in mono)", false, text::channelMode, text::channelModeFromText),
        makeFloat (ids::releaseShape, "DC Threshold", unitRange, 0.0f, "%", text::fractionAsPercent, text::percentToFraction),
        makeCompressorModeParameter(),
        makeFloat (ids::sidechainHpf, "Sidechain HPF", { 0.0f, (float) kestrel::maxHighPassIndex, 1.0f }, 0.0f, "Hz",
                   text::highPassFrequency, text::highPassIndexFromText),
        makeBool (ids::sidechainLpf, "Sidechain LPF", false, text::onOff, text::onOffFromText),
        makeFloat (ids::mix, "Global Mix", unitRange, 1.0f, "%", text::fractionAsPercent, text::percentToFraction)));

    // PUSH and GLOW store the percent itself (0..100), unlike the fraction-based percent
    // parameters.
    layout.add (makeGroup ("character", "Character",
        makeFloat (ids::evenSaturation, "PUSH", percentRange, 0.0f, "%", text::percent, text::percentValue),
        makeFloat (ids::oddSaturation, "GLOW", percentRange, 0.0f, "%", text::percent, text::percentValue),
        makeBool (ids::inputTransformer, "Input Transformer", true, text::onOff, text::onOffFromText),
        makeBool (ids::outputTransformer, "Output Transformer", true, text::onOff, text::onOffFromText)));

    return layout;
}
