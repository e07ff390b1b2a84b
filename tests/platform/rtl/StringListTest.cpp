#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

std::vector<AnsiString> Items(const TStringList& l) { return {l.begin(), l.end()}; }

}  // namespace

TEST(StringList, AddInsertDeleteIndexOf)
{
    TStringList l;
    EXPECT_EQ(l.Add("one"), 0);
    EXPECT_EQ(l.Add("two"), 1);
    l.Insert(0, "zero");
    l.Insert(3, "three");
    EXPECT_EQ(Items(l), (std::vector<AnsiString>{"zero", "one", "two", "three"}));
    EXPECT_EQ(l.IndexOf("TWO"), 2);
    EXPECT_EQ(l.IndexOf("four"), -1);
    l.Delete(1);
    l.setStrings(0, "nil");
    EXPECT_EQ(Items(l), (std::vector<AnsiString>{"nil", "two", "three"}));
    EXPECT_EQ(l[2], "three");
    EXPECT_THROW(l.Strings(3), EStringListError);
    EXPECT_THROW(l.Delete(-1), EStringListError);
    EXPECT_THROW(l.Insert(5, "x"), EStringListError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, TextSplitsOnAnyLineEndAndJoinsWithCrLf)
{
    TStringList l;
    l.setText("a\r\nb\nc\rd");
    EXPECT_EQ(Items(l), (std::vector<AnsiString>{"a", "b", "c", "d"}));
    l.setText("a\n\nb\r\n\r\n");
    EXPECT_EQ(Items(l), (std::vector<AnsiString>{"a", "", "b", ""}));
    EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n\r\n");
    l.setText("");
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), "");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
    TStringList l;
    for (const char* s : {"a", "b c", "d\"e", "", "f,g", "h"}) l.Add(s);
    const AnsiString text = l.CommaText();
    EXPECT_EQ(text, "a,\"b c\",\"d\"\"e\",,\"f,g\",h");
    TStringList back;
    back.setCommaText(text);
    EXPECT_EQ(Items(back), Items(l));

    back.setCommaText(" a b ,c,");
    EXPECT_EQ(Items(back), (std::vector<AnsiString>{"a", "b", "c", ""}));
    back.setCommaText("\"x y\"");
    EXPECT_EQ(Items(back), (std::vector<AnsiString>{"x y"}));
    TStringList single;
    single.Add("");
    EXPECT_EQ(single.CommaText(), "\"\"");

    TStringList tabs;
    tabs.setDelimiter(';');
    tabs.setDelimitedText("a;'b;c'");
    EXPECT_EQ(Items(tabs), (std::vector<AnsiString>{"a", "'b", "c'"}));
    tabs.setQuoteChar('\'');
    tabs.setDelimitedText("a;'b;c'");
    EXPECT_EQ(Items(tabs), (std::vector<AnsiString>{"a", "b;c"}));
}

// An item with a NUL byte before a control character was written unquoted and read back cut.
TEST(StringList, CommaTextKeepsItemsWithNulBytes)
{
    TStringList l;
    l.setCommaText(std::string("\"\0s\xEF\x05", 5));
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0], std::string("\0s\xEF\x05", 4));
    EXPECT_EQ(l.CommaText(), std::string("\"\0s\xEF\x05\"", 6));
    TStringList back;
    back.setCommaText(l.CommaText());
    EXPECT_EQ(Items(back), Items(l));
    back.Clear();
    back.Add(std::string("a\0b c", 5));
    back.Add("d");
    l.setCommaText(back.CommaText());
    EXPECT_EQ(Items(l), Items(back));
}

TEST(StringList, NameValueLines)
{
    TStringList l;
    l.Add("Lot=A1");
    l.Add("plain");
    l.Add("Count=3=x");
    EXPECT_EQ(l.Values("lot"), "A1");
    EXPECT_EQ(l.Values("count"), "3=x");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Names(0), "Lot");
    EXPECT_EQ(l.Names(1), "");
    EXPECT_EQ(l.ValueFromIndex(2), "3=x");
    l.setValues("LOT", "B2");
    EXPECT_EQ(l[0], "LOT=B2");
    l.setValues("New", "1");
    EXPECT_EQ(l.IndexOfName("new"), 3);
    l.setValues("lot", "");
    EXPECT_EQ(Items(l), (std::vector<AnsiString>{"plain", "Count=3=x", "New=1"}));
}

TEST(StringList, SortedKeepsOrderAndHandlesDuplicates)
{
    TStringList l;
    l.setSorted(true);
    EXPECT_EQ(l.Add("delta"), 0);
    EXPECT_EQ(l.Add("Alpha"), 0);
    EXPECT_EQ(l.Add("charlie"), 1);
    EXPECT_EQ(l.Add("ALPHA"), 0);  // dupIgnore: the one already there
    EXPECT_EQ(Items(l), (std::vector<AnsiString>{"Alpha", "charlie", "delta"}));
    int index = -1;
    EXPECT_TRUE(l.Find("DELTA", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(l.Find("bravo", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(l.IndexOf("Charlie"), 1);
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    EXPECT_THROW(l.setStrings(0, "x"), EStringListError);

    l.setDuplicates(dupError);
    EXPECT_THROW(l.Add("alpha"), EStringListError);
    EXPECT_EQ(l.Count(), 3);
    l.setDuplicates(dupAccept);
    l.Add("alpha");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_TRUE(SameText(l[0], l[1]));

    TStringList unsorted;
    for (const char* s : {"b", "C", "a"}) unsorted.Add(s);
    unsorted.Sort();
    EXPECT_EQ(Items(unsorted), (std::vector<AnsiString>{"a", "b", "C"}));
}

TEST(StringList, SaveAndLoadKeepBytes)
{
    TStringList l;
    l.Add("caf\xE9 \x80");
    l.Add("");
    l.Add("end");
    l.SaveToFile("list.txt");
    EXPECT_EQ(rtl::ReadWholeFile("list.txt"), "caf\xE9 \x80\r\n\r\nend\r\n");
    TStringList back;
    back.Add("old");
    back.LoadFromFile("list.txt");
    EXPECT_EQ(Items(back), Items(l));

    rtl::WriteFileAtomic("unix.txt", "x\ny");
    back.LoadFromFile(".\\unix.txt");
    EXPECT_EQ(Items(back), (std::vector<AnsiString>{"x", "y"}));
    EXPECT_THROW(back.LoadFromFile("missing.txt"), EFOpenError);
    EXPECT_THROW(l.SaveToFile("no\\such\\folder\\x.txt"), EFCreateError);
}

TEST(StringList, OnChangeFiresOncePerChangingCall)
{
    TStringList l;
    int fired = 0;
    l.OnChange = [&] { ++fired; };
    struct Step {
        const char* what;
        std::function<void()> call;
        int fires;
    };
    const Step steps[] = {
        {"Clear of an empty list", [&] { l.Clear(); }, 0},
        {"Add", [&] { l.Add("b"); }, 1},
        {"setText", [&] { l.setText("c\r\nd\r\ne"); }, 1},
        {"Insert", [&] { l.Insert(0, "a"); }, 1},
        {"setStrings", [&] { l.setStrings(0, "z"); }, 1},
        {"Exchange", [&] { l.Exchange(0, 1); }, 1},
        {"Delete", [&] { l.Delete(0); }, 1},
        {"setCommaText", [&] { l.setCommaText("x,y"); }, 1},
        {"AddStrings of itself", [&] { l.AddStrings(l); }, 1},
        {"setValues", [&] { l.setValues("k", "v"); }, 1},
        {"setValues removing nothing", [&] { l.setValues("none", ""); }, 0},
        {"Sort", [&] { l.Sort(); }, 1},
        {"Clear", [&] { l.Clear(); }, 1},
    };
    for (const Step& s : steps) {
        fired = 0;
        s.call();
        EXPECT_EQ(fired, s.fires) << s.what;
    }
    // The handler sees the finished change.
    AnsiString seen;
    l.OnChange = [&] { seen = l.Text(); };
    l.setText("one\ntwo");
    EXPECT_EQ(seen, "one\r\ntwo\r\n");

    // Sorted with dupIgnore: an ignored duplicate changes nothing.
    l.setSorted(true);
    fired = 0;
    l.OnChange = [&] { ++fired; };
    l.Add("one");
    EXPECT_EQ(fired, 0);
}

TEST(StringList, CopiesLeaveOnChangeWithItsOwner)
{
    TStringList owner;
    int ownerFired = 0;
    owner.OnChange = [&] { ++ownerFired; };
    owner.setText("a\nb");
    ownerFired = 0;

    TStringList copy(owner);
    EXPECT_FALSE(copy.OnChange);
    copy.Add("c");
    EXPECT_EQ(ownerFired, 0);
    EXPECT_EQ(Items(copy), (std::vector<AnsiString>{"a", "b", "c"}));

    owner = copy;  // an assignment is a change of the owner's list
    EXPECT_EQ(ownerFired, 1);
    EXPECT_EQ(Items(owner), Items(copy));
    TStringList moved(std::move(copy));
    EXPECT_FALSE(moved.OnChange);
    EXPECT_EQ(moved.Count(), 3);
}
