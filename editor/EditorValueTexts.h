#pragma once

// The texts that the editor's own knobs and sliders show while they move, and
// the rules for what a user may type into them after a double-click. Shorter
// than the host-facing texts of the parameter layout: no blank before the unit,
// fewer decimals; a decimal comma is accepted, a ratio may be typed as "4:1".
// The editor's constructor installs them into each slider's valueFormatter and
// valueParser. Pure functions, message thread or any other.

#include <juce_core/juce_core.h>

#include <optional>

namespace kestrel::editor
{
// Rounds to a whole number, ties to the even neighbour, independent of the
// floating-point rounding mode that a host may have left set.
double roundHalfToEven (double x);

// Formatters: the text for a slider value (in the bound parameter's units).
// Rounding to a whole number or to one decimal resolves ties to the even
// neighbour, so 100.5 ms shows "100ms" and 101.5 ms "102ms".
juce::String formatAttackText (double milliseconds);         // "25.0ms"
juce::String formatReleaseText (double milliseconds);        // "100ms"
juce::String formatRatioText (double choiceIndex);           // "4:1", "SMASH"
juce::String formatPercentAmountText (double percent);       // 0..100 -> "35%"
juce::String formatPercentText (double fraction);            // 0..1 -> "50%"

// A plain decimal number with an optional leading sign and one decimal point
// or one decimal comma, read as the slider's parseLenientNumber reads it.
// Nothing when the text is anything else.
std::optional<double> parseDecimalText (const juce::String& text);

// Parsers: the value for a typed text, or currentValue when the text cannot be
// used. The slider clamps the result to its range afterwards.
double parsePercentAmountText (const juce::String& text, double currentValue);  // "35 %" -> 35
double parsePercentText (const juce::String& text, double currentValue);        // "50%" -> 0.5
double parseRatioText (const juce::String& text, double currentValue);          // "4:1" -> 2
} // namespace kestrel::editor
