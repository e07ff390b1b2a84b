/*
 * Checks the conversions between Windows-1252 and Unicode, as UTF-16 and as UTF-8, by round trips
 * and by fixed byte strings. Characters that Windows-1252 lacks and malformed UTF-8 come out as
 * question marks.
 */
#include "platform/rtl/Encoding.h"

#include <gtest/gtest.h>

TEST(Encoding, EveryByteSurvivesRoundTrip)
{
    std::string all;
    // Code page 1252 assigns no character to five of these bytes, such as 0x81; they too need a
    // code of their own to come back unchanged.
    for (int c = 1; c < 256; ++c) all.push_back(char(c));
    EXPECT_EQ(rtl::Utf16ToCp1252(rtl::Cp1252ToUtf16(all)), all);
}

TEST(Encoding, HighRangeAndUnmappable)
{
    EXPECT_EQ(rtl::Cp1252ToUtf16("\x80\xE9"), std::u16string(u"\u20AC\u00E9"));
    // The emoji is two UTF-16 units but one character, so it gives one question mark.
    EXPECT_EQ(rtl::Utf16ToCp1252(u"\u2122x\u4E2D\U0001F600"), "\x99x??");
}

TEST(Encoding, Utf8EveryByteSurvivesRoundTrip)
{
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(char(c));
    EXPECT_EQ(rtl::Utf8ToCp1252(rtl::Cp1252ToUtf8(all)), all);
    EXPECT_EQ(rtl::Cp1252ToUtf8("\x80 \xE9\x9F"), "\xE2\x82\xAC \xC3\xA9\xC5\xB8");
    EXPECT_EQ(rtl::Utf8ToCp1252("\xE2\x84\xA2x\xE4\xB8\xAD\xF0\x9F\x98\x80"), "\x99x??");
}

TEST(Encoding, BytesThatAreNoUtf8BecomeQuestionMarks)
{
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    const Case cases[] = {
        {"a\xC3", "a?"},               // cut short at the end
        {"\xC3(b", "?(b"},             // a continuation byte missing
        {"\x80\xBF", "??"},            // continuation bytes without a lead
        {"\xC0\xAF", "??"},            // overlong '/'
        {"\xE0\x80\xAF", "???"},       // overlong '/' in three bytes
        {"\xED\xA0\x80", "???"},       // an encoded surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\xFF\xFE", "??"},
        {"\xE2\x82", "?"},  // a sequence cut short is one character
    };
    for (const Case& c : cases) EXPECT_EQ(rtl::Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
}

TEST(Encoding, NextUtf8StepsOverOneCharacter)
{
    const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3";
    std::size_t i = 0;
    std::u32string seen;
    while (i < text.size()) seen.push_back(rtl::NextUtf8(text, i));
    EXPECT_EQ(seen, std::u32string(U"a\u00E9\u20AC\U0001F600\uFFFD"));
    // The steps are 1 + 2 + 3 + 4 bytes, then 1 for the cut-off lead byte. That last step must
    // move the index too, or the loop would never end.
    EXPECT_EQ(i, text.size());
}
