#include "platform/net/Xml.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(Xml, GivesEachTokenWithItsBytes)
{
    const AnsiString body =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><Data DataID=\"1\">"
        "<Info Bin=\"3\" /><VarList><Var Name=\"VF\" Value=\"1.25\" /></VarList>"
        "</Data>";
    std::vector<XmlToken> t;
    ASSERT_TRUE(ReadXml(body, t));
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0].kind, XmlToken::kDeclaration);
    EXPECT_EQ(body.substr(t[0].begin, t[0].end - t[0].begin),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
    EXPECT_EQ(t[1].name, "Data");
    EXPECT_EQ(body.substr(t[2].begin, t[2].end - t[2].begin), "<Info Bin=\"3\" />");
    ASSERT_NE(t[2].Attribute("Bin"), nullptr);
    EXPECT_EQ(*t[2].Attribute("Bin"), "3");
    EXPECT_EQ(t[3].kind, XmlToken::kEnd);  // the empty element's end: no bytes of its own
    EXPECT_EQ(t[3].begin, t[3].end);
    EXPECT_EQ(*t[5].Attribute("Value"), "1.25");
    EXPECT_EQ(body.substr(t[8].begin), "</Data>");
}

// Text before a tag does not take the tag's first byte.
TEST(Xml, ATagAfterTextIsItsOwnBytes)
{
    const AnsiString body = "<Data>Value=x<VarList><Var a=\">\" /></VarList></Data>";
    std::vector<XmlToken> t;
    ASSERT_TRUE(ReadXml(body, t));
    ASSERT_EQ(t[1].kind, XmlToken::kText);
    EXPECT_EQ(body.substr(t[1].begin, t[1].end - t[1].begin), "Value=x");
    EXPECT_EQ(body.substr(t[2].begin, t[2].end - t[2].begin), "<VarList>");
    EXPECT_EQ(body.substr(t[3].begin, t[3].end - t[3].begin), "<Var a=\">\" />");
}

TEST(Xml, KeepsEightBitTextAndDecodesEntities)
{
    std::vector<XmlToken> t;
    ASSERT_TRUE(ReadXml("<Data Name=\"\xB5m &amp; &lt;x&gt;\" />", t));
    EXPECT_EQ(*t[0].Attribute("Name"), "\xB5m & <x>");
}

TEST(Xml, RefusesWhatIsNotWellFormed)
{
    for (const char* bad : {"", "<Data>", "<Data><Info></Data>", "<Data Bin=3 />", "<a/><b/>",
                            "<Data Bin=\"1\" Bin=\"2\" />", "just text"}) {
        std::vector<XmlToken> t;
        AnsiString why;
        EXPECT_FALSE(ReadXml(bad, t, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
        EXPECT_TRUE(t.empty());
    }
}

TEST(Xml, EscapesWhatWouldBreakOut)
{
    EXPECT_EQ(XmlEscape("FT_Bin"), "FT_Bin");
    EXPECT_EQ(XmlEscape("a\" /><Evil x=\"&'"), "a&quot; /&gt;&lt;Evil x=&quot;&amp;&apos;");
    // A unit id holding STX or ETX would cut the frame and is no XML character.
    EXPECT_EQ(XmlEscape("U\x02"
                        "1\x03\t2"),
              "U?1?\t2");
    std::vector<XmlToken> t;
    ASSERT_TRUE(ReadXml("<Var Name=\"" + XmlEscape("x\"<&>'") + "\" />", t));
    EXPECT_EQ(*t[0].Attribute("Name"), "x\"<&>'");
}

}  // namespace
}  // namespace net
