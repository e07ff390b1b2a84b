/*
 * Checks the two ways to turn values into text: Format with printf-like patterns and FormatFloat
 * with digit pictures. Both round the decimal value half away from zero and drop the minus from a
 * result that rounds to zero. Format also checks its arguments against the pattern and raises
 * EConvertError where they do not fit.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

TEST(Format, PrintfPatterns)
{
    const std::string name = "ab";
    EXPECT_EQ(Format("%d items", 3), "3 items");
    EXPECT_EQ(Format("%5.2f|", 3.14159), " 3.14|");
    EXPECT_EQ(Format("%-6s|%s", name, "cd"), "ab    |cd");
    EXPECT_EQ(Format("%6s|%.2s", std::string_view("xy"), "abc"), "    xy|ab");
    // A negative int is shown in hexadecimal by its 32 bits, not widened to 64.
    EXPECT_EQ(Format("%04X %x", 255, -1), "00FF ffffffff");
    // Each star takes its width from the argument before the value: 4 is the width for 7, and 3
    // for 8.
    EXPECT_EQ(Format("%*d|%-*d|", 4, 7, 3, 8), "   7|8  |");
    EXPECT_EQ(Format("%ld %lu %I64d", 5L, std::size_t(6), std::int64_t(7)), "5 6 7");
    EXPECT_EQ(Format("%lld", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Format("%u", std::uint64_t(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(Format("100%% %c", 'A'), "100% A");
    // An integer is accepted for a floating-point pattern; the reverse, 2.5 for "%d", is refused.
    EXPECT_EQ(Format("%f", 2), "2.000000");
    EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Format("no args"), "no args");
}

TEST(Format, MismatchRaisesInsteadOfReadingGarbage)
{
    EXPECT_THROW(Format("%s", 3), EConvertError);
    EXPECT_THROW(Format("%d", 2.5), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%n", 1), EConvertError);
    EXPECT_THROW(Format("%", 1), EConvertError);
    // A width this large is refused instead of producing a text of that size.
    EXPECT_THROW(Format("%999999999d", 1), EConvertError);
    try {
        Format("%s", 1);
    } catch (const EConvertError& e) {
        // The message quotes the failing specifier.
        EXPECT_EQ(e.Message(), "Format '%s' invalid or incompatible with argument");
    }
}

// "%f" rounds the decimal value half away from zero, as FormatFloat does, then pads as printf
// would: 1 of 800 is 0.125% and shows 0.13, never the binary tie to even's 0.12.
TEST(Format, FixedPointRoundsTheDecimalValueHalfAwayFromZero)
{
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    // 2.675 is stored as a binary value slightly below it, so rounding that value would give 2.67;
    // rounding its decimal digits gives 2.68. The sign is settled after rounding, which is why
    // -0.4 gives 0, while -1.5 keeps its minus in front of the padding zeros.
    const Case cases[] = {
        {"%2.2f", 0.125, "0.13"},
        {"%2.2f", 100.125, "100.13"},
        {"%3.2f", 0.625, "0.63"},
        {"%-3.2f|", 2.675, "2.68|"},
        {"%-8.3f|", 1.0005, "1.001   |"},
        {"%6.2f", -2.675, " -2.68"},
        {"%08.2f", -1.5, "-0001.50"},
        {"%+.1f", 0.25, "+0.3"},
        {"% .1f", 0.25, " 0.3"},
        {"%.0f", 2.5, "3"},
        {"%.0f", -0.4, "0"},
        {"%#.0f", 7, "7."},
        {"%.2f", -0.001, "0.00"},
        {"%.2f", 99.995, "100.00"},
        {"%f", 1.0 / 3, "0.333333"},
        {"%5.1f%%", 12.5, " 12.5%"},
        {"%.2f", 1e20, "100000000000000000000.00"},
        {"%.3f", 0.0000005, "0.000"},
        {"%.6f", 0.0000005, "0.000001"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.pattern, c.value), c.text) << c.pattern;
}

TEST(FormatFloat, TableOfPatterns)
{
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // "0" forces a digit and "#" shows one only if needed; digits before the point are not cut, so
    // "0000" shows 12345 whole. Semicolons separate the forms for positive, negative and zero. The
    // zero form is chosen after rounding: -0.001 to two places gives "zero". If the negative form
    // is left out, the first one is used with a minus. With an exponent, rounding may carry: 9.999
    // becomes 10.00 and shows as 1.00E+01.
    const Case cases[] = {
        {"##0.00", 0, "0.00"},
        {"##0.00", 99.995, "100.00"},
        {"##0.00", 100, "100.00"},
        {"##0.00", -3.5, "-3.50"},
        {"##0.00", 0.5, "0.50"},
        {"##0.00", 1.005, "1.01"},
        {"##0.00", 12345.678, "12345.68"},
        {"0000", 42, "0042"},
        {"0000", -7, "-0007"},
        {"0000", 12345, "12345"},
        {"0000", 0.5, "0001"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 0, "0"},
        {"#,##0", -1234.5, "-1,235"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", -0.001, "0.00"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1.5"},
        {"#.##", 0.5, ".5"},
        {"#", 0, ""},
        {"0.00;(0.00)", -3.5, "(3.50)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;;'zero'", -3.5, "-3.50"},
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"0.0\" %\"", 12.34, "12.3 %"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.0E-0", 12345, "1.2E4"},
        {"0.00E+00", 9.999, "1.00E+01"},
        {"0.00E+00", 0, "0.00E+00"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases) {
        // Several rows share a pattern, so the value is printed as well.
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " of " << c.value;
    }
}
