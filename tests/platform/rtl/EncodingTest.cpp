#include "platform/rtl/Encoding.h"

#include <gtest/gtest.h>

TEST(Encoding, EveryByteSurvivesRoundTrip)
{
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(char(c));
    EXPECT_EQ(rtl::Utf16ToCp1252(rtl::Cp1252ToUtf16(all)), all);
}

TEST(Encoding, HighRangeAndUnmappable)
{
    EXPECT_EQ(rtl::Cp1252ToUtf16("\x80\xE9"), std::u16string(u"\u20AC\u00E9"));
    EXPECT_EQ(rtl::Utf16ToCp1252(u"\u2122x\u4E2D\U0001F600"), "\x99x??");
}
