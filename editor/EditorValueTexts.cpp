/*
 * Turns slider values into short display texts and typed texts back into values. Every rounding
 * goes through roundHalfToEven, so the formatters agree on ties. The percent parsers share one
 * helper that trims, drops one trailing percent sign, reads the number with parseDecimalText and
 * clamps it to 0..100. Each parser returns the value passed in when the text cannot be used, and
 * the ratio parser maps a typed number to the nearest table entry below SMASH.
 */
#include "editor/EditorValueTexts.h"

#include "engine/ParameterTable.h"
#include "ui/InteractiveSlider.h"

#include <array>
#include <cmath>

namespace kestrel::editor
{
namespace
{
using kestrel::params::ratioChoices;
using kestrel::params::smashRatioIndex;

// A whole number as text; "-0" never shows.
juce::String wholeNumberText (double roundedValue)
{
    // NaN or infinity would make the integer cast undefined, so they show as 0; a rounded -0.0
    // casts to integer 0, so no minus sign appears.
    if (! std::isfinite (roundedValue))
        return "0";

    return juce::String (static_cast<juce::int64> (roundedValue));
}

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

juce::String withoutTrailingPercent (const juce::String& text)
{
    auto trimmed = text.trim();

    if (trimmed.endsWithChar ('%'))
        trimmed = trimmed.dropLastCharacters (1).trim();

    return trimmed;
}

std::optional<double> parsePercentNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    // One trailing percent sign is dropped first, so "150%" reads as 150 and is clamped to 100.
    if (auto number = parseDecimalText (withoutTrailingPercent (trimmed)))
        return juce::jlimit (0.0, 100.0, *number);

    return std::nullopt;
}
} // namespace

double roundHalfToEven (double x)
{
    const auto below = std::floor (x);
    const auto fraction = x - below;

    if (fraction > 0.5)
        return below + 1.0;

    if (fraction < 0.5)
        return below;

    // An exact half keeps the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd)
    // gives -2.
    return std::fmod (below, 2.0) == 0.0 ? below : below + 1.0;
}

juce::String formatAttackText (double milliseconds)
{
    const auto tenths = roundHalfToEven (milliseconds * 10.0);

    if (! std::isfinite (tenths))
        return "0.0ms";

    // Digits come from the magnitude and the sign is added separately: -0.35 ms rounds to -4
    // tenths, and -4 / 10 is 0, which would drop the minus; this way it shows "-0.4ms".
    const auto whole = static_cast<juce::int64> (tenths);
    const auto magnitude = std::abs (whole);
    const auto sign = whole < 0 ? juce::String ("-") : juce::String();
    return sign + juce::String (magnitude / 10) + "." + juce::String (magnitude % 10) + "ms";
}

juce::String formatReleaseText (double milliseconds)
{
    return wholeNumberText (roundHalfToEven (milliseconds)) + "ms";
}

juce::String formatRatioText (double choiceIndex)
{
    const auto rounded = std::isfinite (choiceIndex) ? std::round (choiceIndex) : 0.0;
    // A non-finite index becomes 0 and the rounded index is clamped into the table, so any input
    // names an entry.
    const auto index = static_cast<size_t> (juce::jlimit (0.0, static_cast<double> (ratioChoices.size() - 1), rounded));
    return ratioChoices[index].name;
}

juce::String formatPercentAmountText (double percent)
{
    return wholeNumberText (roundHalfToEven (percent)) + "%";
}

juce::String formatPercentText (double fraction)
{
    return wholeNumberText (roundHalfToEven (fraction * 100.0)) + "%";
}

std::optional<double> parseDecimalText (const juce::String& text)
{
    // The same rule as the slider's own typed entry.
    if (double value = 0.0; InteractiveSlider::parseLenientNumber (text, value))
        return value;

    return std::nullopt;
}

double parsePercentAmountText (const juce::String& text, double currentValue)
{
    return parsePercentNumber (text).value_or (currentValue);
}

double parsePercentText (const juce::String& text, double currentValue)
{
    if (auto percent = parsePercentNumber (text))
        return *percent / 100.0;

    return currentValue;
}

double parseRatioText (const juce::String& text, double currentValue)
{
    const auto typed = text.trim().toUpperCase();

    if (typed.isEmpty())
        return currentValue;

    if (typed == "SMASH" || typed == "ALL")
        return smashRatioIndex;

    auto number = typed.containsChar (':') ? typed.upToFirstOccurrenceOf (":", false, false).trim() : typed;

    // Text such as ":1" leaves nothing before the colon; it falls back to the whole text, which
    // the character check below then rejects.
    if (number.isEmpty())
        number = typed;

    int points = 0, digits = 0;

    // Only digits and a single point pass: signs, commas, exponents and inner spaces leave the
    // value unchanged, and "." alone fails for having no digits.
    for (auto c : number)
    {
        if (isDigit (c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return currentValue;
    }

    if (digits == 0 || points > 1)
        return currentValue;

    const auto x = number.getDoubleValue();

    if (! std::isfinite (x))
        return currentValue;

    // Upward scan over every ratio below SMASH, which a typed number never
    // selects; an exact tie keeps the lower ratio.
    size_t best = 0;
    auto bestDistance = std::abs (x - (double) ratioChoices[0].ratio);

    for (size_t i = 1; i < (size_t) smashRatioIndex; ++i)
    {
        const auto distance = std::abs (x - (double) ratioChoices[i].ratio);

        if (distance < bestDistance - 1e-12)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return static_cast<double> (best);
}
} // namespace kestrel::editor
