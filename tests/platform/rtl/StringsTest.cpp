#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(Strings, PosIsOneBasedAndZeroWhenAbsent)
{
    struct Case {
        const char* sub;
        const char* s;
        int pos;
    };
    const Case cases[] = {
        {"c", "abc", 3},    {"a", "abc", 1}, {"bc", "abc", 2}, {"x", "abc", 0},
        {"abcd", "abc", 0}, {"", "abc", 0},  {"a", "", 0},     {"b", "abab", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Pos(c.sub, c.s), c.pos) << c.sub << " in " << c.s;
    EXPECT_EQ(PosEx("a", "aXa", 2), 3);
    EXPECT_EQ(PosEx("a", "aXa", 4), 0);
    EXPECT_EQ(PosEx("a", "aXa", 0), 0);
}

TEST(Strings, SubStringClampsLikeAnsiString)
{
    struct Case {
        int index, count;
        const char* out;
    };
    const Case cases[] = {
        {1, 3, "abc"}, {0, 2, "ab"}, {-5, 2, "ab"}, {6, 5, "f"},      {4, 100, "def"},
        {7, 1, ""},    {3, 0, ""},   {3, -1, ""},   {1, 6, "abcdef"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubString("abcdef", c.index, c.count), c.out) << c.index << "," << c.count;
    }
    EXPECT_EQ(SubString("", 1, 1), "");
}

TEST(Strings, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("\x01 a "), "a ");
    EXPECT_EQ(TrimRight(" a \x1f"), " a");
    EXPECT_EQ(Trim("   "), "");
    // 8-bit letters are above ' ' and stay.
    EXPECT_EQ(Trim("\xE9 "), "\xE9");
}

TEST(Strings, LetterCase)
{
    EXPECT_EQ(UpperCase("abc\xE9z"), "ABC\xE9Z");
    EXPECT_EQ(LowerCase("ABC\xC9"), "abc\xC9");
    EXPECT_EQ(AnsiUpperCase("\xE9\x9A\xFF"), "\xC9\x8A\x9F");
    EXPECT_EQ(AnsiLowerCase("\xC9\xD7"), "\xE9\xD7");  // the multiplication sign has no case
    EXPECT_TRUE(SameText("Lot-A", "LOT-a"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));
    EXPECT_TRUE(AnsiSameText("\xE9", "\xC9"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
}

TEST(Strings, StrToIntAcceptsWhatTheClassLibraryAccepts)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case good[] = {
        {"42", 42},
        {" -7", -7},
        {"+5", 5},
        {"$1F", 31},
        {"0x10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"007", 7},
    };
    for (const Case& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    for (const char* bad :
         {"", " ", "12 ", "1a", "2147483648", "-2147483649", "$", "--1", "1.0", "$1FFFFFFFF"}) {
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
        EXPECT_EQ(StrToIntDef(bad, -99), -99) << bad;
    }
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
}

TEST(Strings, ConvertErrorNamesTheText)
{
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST(Strings, StrToFloat)
{
    EXPECT_DOUBLE_EQ(StrToFloat(" 1.5 "), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-2e3"), -2000.0);
    EXPECT_DOUBLE_EQ(StrToFloat(".25"), 0.25);
    EXPECT_DOUBLE_EQ(StrToFloat("+3."), 3.0);
    for (const char* bad : {"", "1,5", "abc", "inf", "nan", ".", "1e", "0x10", "1e999"}) {
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(Strings, FloatToStrShortestForm)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {0.1, "0.1"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.5e-5, "1.5E-5"},
        {1e20, "1E20"},
        {1e15, "1E15"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

TEST(Strings, IntToHexShowsTheBitsOfTheType)
{
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int16_t(-2), 2), "FFFE");
    EXPECT_EQ(IntToHex(0xDEADBEEFCAFEull, 1), "DEADBEEFCAFE");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(std::uint64_t(18446744073709551615ull)), "18446744073709551615");
}

TEST(Strings, StringReplace)
{
    EXPECT_EQ(StringReplace("aAa", "a", "b"), "bAa");
    EXPECT_EQ(StringReplace("aAa", "a", "b", rfReplaceAll), "bAb");
    EXPECT_EQ(StringReplace("aAa", "a", "b", rfReplaceAll | rfIgnoreCase), "bbb");
    EXPECT_EQ(StringReplace("aAa", "A", "b", TReplaceFlags() << rfIgnoreCase), "bAa");
    EXPECT_EQ(StringReplace("aaa", "aa", "a", rfReplaceAll), "aa");
    EXPECT_EQ(StringReplace("x", "", "y", rfReplaceAll), "x");
    EXPECT_EQ(StringReplace("a\r\nb\r\n", "\r\n", " ", rfReplaceAll), "a b ");
    EXPECT_EQ(StringReplace("\xC9t\xE9", "\xE9", "e", rfReplaceAll | rfIgnoreCase), "ete");
}

TEST(Strings, QuotedStrDoublesTheQuote)
{
    EXPECT_EQ(QuotedStr("It's"), "'It''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("''"), "''''''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(AnsiQuotedStr("it's", '"'), "\"it's\"");
}
