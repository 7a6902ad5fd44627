// The editor's value texts and typed-text rules, case by case. The parsers run
// a second time under a German numeric locale (decimal comma), built on the fly
// with localedef, because a parser that used the process locale would read
// "3.5" as 3 there.

#include "editor/EditorValueTexts.h"
#include "support/GermanNumericLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace kestrel::editor;

namespace
{
// One formatter, the number handed to it and the exact text it must return. The function pointer
// lets a single table cover every formatter that has the same signature.
struct FormatCase
{
    juce::String (*format) (double);
    double value;
    const char* expected;
};

TEST (EditorValueTexts, FormattersRoundAndAppendTheUnit)
{
    // The rows pin down the rounding rules. formatReleaseText rounds ties to even: 100.5 gives
    // "100" and 101.5 gives "102". formatRatioText treats its value as a choice index and rounds
    // half away from zero, so 2.5 becomes 3 and shows "6:1". Indices below 0 show the first
    // choice, and 7 or more show "SMASH".
    const FormatCase cases[] {
        { formatAttackText, 25.0, "25.0ms" },
        { formatAttackText, 12.34, "12.3ms" },
        { formatAttackText, 0.01, "0.0ms" },
        { formatAttackText, 50.0, "50.0ms" },
        { formatAttackText, 0.25, "0.2ms" },     // tie: 0.25 is exact in binary, even neighbour 0.2
        { formatAttackText, 0.75, "0.8ms" },
        { formatReleaseText, 100.0, "100ms" },
        { formatReleaseText, 100.5, "100ms" },   // ties to even
        { formatReleaseText, 101.5, "102ms" },
        { formatReleaseText, 1.0, "1ms" },
        { formatReleaseText, 1500.0, "1500ms" },
        { formatRatioText, 0.0, "1.5:1" },
        { formatRatioText, 2.0, "4:1" },
        { formatRatioText, 2.5, "6:1" },         // ratio rounds half away from zero
        { formatRatioText, 6.0, "20:1" },
        { formatRatioText, 7.0, "SMASH" },
        { formatRatioText, 9.0, "SMASH" },
        { formatRatioText, -1.0, "1.5:1" },
        { formatPercentAmountText, 35.0, "35%" },
        { formatPercentAmountText, 34.5, "34%" },
        { formatPercentAmountText, 35.5, "36%" },
        { formatPercentAmountText, 0.0, "0%" },
        { formatPercentAmountText, -0.2, "0%" },  // never "-0%"
        { formatPercentText, 0.5, "50%" },
        { formatPercentText, 1.0, "100%" },
        { formatPercentText, 0.0, "0%" },
        { formatPercentText, 0.125, "12%" },       // 12.5 exactly: ties to even
    };

    // Streaming the value names the failing row, which a failure inside a loop would not otherwise
    // show.
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.expected)) << "value " << c.value;
}

struct ParseCase
{
    const char* text;
    double expected;
};

// Each parser gets this as its current value, so unusable text is recognised by getting it back.
// It lies outside every result these tables expect (ratio indices 0 to 7, amounts 0 to 100,
// fractions 0 to 1), so it cannot be mistaken for a parsed result.
constexpr double unchanged = -1234.0;  // the current value handed in; returned for unusable text

// Ratio text becomes a choice index. "SMASH" or "ALL", in any case and with surrounding spaces,
// gives 7. Otherwise a number, with or without ":1", picks the nearest choice, and a tie keeps the
// lower one: "5" lies midway between 4:1 (index 2) and 6:1 (index 3) and gives 2. A sign, a comma
// or trailing text makes the text unusable here, even though the percent parsers accept "+" and
// ",".
const ParseCase ratioCases[] {
    { "SMASH", 7 }, { "smash", 7 }, { "ALL", 7 }, { "all", 7 }, { " Smash ", 7 },
    { "4", 2 }, { "4:1", 2 }, { "4 : 1", 2 }, { "1.5:1", 0 }, { "20:1", 6 },
    { "3", 1 },       // tie between 2 and 4 keeps the lower
    { "5", 2 }, { "10", 4 }, { "16", 5 }, { "100", 6 }, { "0.5", 0 }, { "1.75", 0 }, { "1.76", 1 },
    { "-4", unchanged }, { "4,0", unchanged }, { ":4", unchanged }, { "", unchanged }, { "   ", unchanged },
    { "abc", unchanged }, { "4.0.0", unchanged }, { ".", unchanged }, { "4x", unchanged }, { "+4", unchanged },
};

// An optional "%" (spaces allowed) and a leading "+" are accepted, and either "." or "," serves as
// the decimal separator. The result is clamped to 0..100, so "150" gives 100. Text is rejected if
// it has two separators, an exponent, "inf" or "nan", a doubled "%", or a sign followed by a
// space.
const ParseCase percentAmountCases[] {
    { "35%", 35 }, { "35 %", 35 }, { "35", 35 }, { " 35% ", 35 }, { "150", 100 }, { "-5", 0 },
    { "3,5", 3.5 }, { "3.5", 3.5 }, { "+7", 7 }, { ",5", 0.5 }, { "5.", 5 },
    { "3.5,0", unchanged }, { "abc", unchanged }, { "", unchanged }, { "%", unchanged }, { "3,5,0", unchanged },
    { "1-2", unchanged }, { "1e3", unchanged }, { "35%%", unchanged }, { "inf", unchanged }, { "nan", unchanged },
    { "- 5", unchanged },
};

// The result is a fraction: the typed number divided by 100 and clamped to 0..1. So "0.5" means
// half a percent, 0.005, and "250" gives 1.
const ParseCase percentCases[] {
    { "50%", 0.5 }, { "50", 0.5 }, { "0.5", 0.005 }, { "100", 1.0 }, { "250", 1.0 }, { "-3", 0.0 },
    { "12,5 %", 0.125 }, { "x", unchanged }, { "", unchanged },
};

void expectParses (double (*parse) (const juce::String&, double), const ParseCase* begin, const ParseCase* end)
{
    for (auto c = begin; c != end; ++c)
        EXPECT_DOUBLE_EQ (parse (c->text, unchanged), c->expected) << "typed \"" << c->text << "\"";
}

// Kept in one function so the locale test below reruns exactly the same tables.
void expectAllParsers()
{
    expectParses (parseRatioText, std::begin (ratioCases), std::end (ratioCases));
    expectParses (parsePercentAmountText, std::begin (percentAmountCases), std::end (percentAmountCases));
    expectParses (parsePercentText, std::begin (percentCases), std::end (percentCases));
}

TEST (EditorValueTexts, ParsersReadTypedTextOrKeepTheValue)
{
    expectAllParsers();
}

TEST (EditorValueTexts, DecimalTextAcceptsOneSeparatorAndALeadingSign)
{
    // A comma separator and a leading minus are both read, and surrounding spaces are dropped.
    // Text is refused if it has a second separator of either kind, a lone sign, a doubled sign or
    // an inner space.
    EXPECT_EQ (parseDecimalText ("-3,456"), std::optional<double> (-3.456));
    EXPECT_EQ (parseDecimalText (" 12 "), std::optional<double> (12.0));
    EXPECT_FALSE (parseDecimalText ("1.2.3").has_value());
    EXPECT_FALSE (parseDecimalText ("1.2,3").has_value());
    EXPECT_FALSE (parseDecimalText ("+").has_value());
    EXPECT_FALSE (parseDecimalText ("--1").has_value());
    EXPECT_FALSE (parseDecimalText ("1 000").has_value());
}

TEST (GermanLocale, ParsersIgnoreTheProcessLocale)
{
    kestrel::test::GermanNumericLocale german;
    // The message is streamed only when the assertion fails, which is exactly when the optional
    // holds a reason.
    ASSERT_FALSE (german.skipReason.has_value()) << *german.skipReason;
    ASSERT_TRUE (german.active) << "localedef could not build de_DE";

    // The locale is live: the C library itself now reads "3.5" as 3.
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");
    // This proves the locale is in force before the parsers run, so their passing below really
    // shows they do not read the process locale.
    ASSERT_EQ (std::strtod ("3.5", nullptr), 3.0);

    expectAllParsers();
    EXPECT_EQ (parseDecimalText ("3.5"), std::optional<double> (3.5));
    // Formatting must keep the point under this locale too, not switch to a comma.
    EXPECT_EQ (formatAttackText (12.34), "12.3ms");
}
} // namespace
