// A post reads back only the posted row and moves it to its place; a delete drops the row in
// memory; Locate answers from an index of the key fields. Each must leave the rows exactly as
// reopening the table (or searching row by row) would show them.
#include "tests/platform/db/DbFixture.h"

#include "platform/db/DataSource.h"

#include <gtest/gtest.h>

#include <functional>

using namespace db;
using namespace dbtest;

namespace {

// A table of its own per test, so the tests pass in one process in any order and repeated.
std::string FreshTable()
{
    static int n = 0;
    std::string name = "Placed" + std::to_string(++n);
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(name);
    t.FieldDefs()->Add("Code", ftString, 20, true);
    t.FieldDefs()->Add("Tag", ftString, 20);
    t.FieldDefs()->Add("Qty", ftInteger);
    t.FieldDefs()->Add("No", ftAutoInc);
    t.IndexDefs()->Add("", "Code", {ixPrimary, ixUnique});
    t.IndexDefs()->Add("TagNoCase", "Tag", {ixCaseInsensitive});
    t.IndexDefs()->Add("QtyDown", "Qty", {ixDescending});
    t.CreateTable();
    if (!t.Exists()) throw EDatabaseError("not created");
    return name;
}

void Add(TTable& t, const std::string& code, const char* tag, int qty)
{
    t.Append();
    t.FieldByName("Code")->setAsString(code);
    if (tag) t.FieldByName("Tag")->setAsString(tag);
    t.FieldByName("Qty")->setAsInteger(qty);
    t.Post();
}

// Texts that sort differently by 1252 byte and by stored code point ("\x80" is the euro sign,
// U+20AC, above every accented letter), by case, and blank.
void Fill(TTable& t)
{
    Add(t, "c", "beta", 5);
    Add(t, "a", "Alpha", 7);
    Add(t, "e", "\x80uro", 5);
    Add(t, "b", "\xE9t\xE9", 1);
    Add(t, "d", nullptr, 9);
    Add(t, "f", "_under", 3);
    Add(t, "g", "ALPHA", 7);
}

using Setup = std::function<void(TTable&)>;

std::vector<std::string> Reopened(const std::string& name, const Setup& setup)
{
    TTable t;
    setup(t);
    OpenTable(t, name);
    return Column(t, "Code");
}

void Edit(TTable& t, const std::string& code, const char* field, const Variant& value)
{
    if (!t.Locate("Code", Variant(code))) {
        EXPECT_TRUE(t.Filtered()) << code;  // a row the filter hides
        return;
    }
    TBookmark posted = t.GetBookmark();
    t.Edit();
    t.FieldByName(field)->setValue(value);
    t.Post();
    // The posted row stays current while it still shows.
    if (t.BookmarkValid(posted)) {
        EXPECT_EQ(t.GetBookmark().id, posted.id) << code;
    }
}

// Runs edits, appends and deletes on a table opened with `setup`, comparing its rows after each
// with a table opened afresh the same way.
void ExpectSameAsReopen(const Setup& setup)
{
    std::string name = FreshTable();
    TTable t;
    setup(t);
    OpenTable(t, name);
    Fill(t);
    SCOPED_TRACE(name);
    std::vector<std::function<void()>> steps = {
        [&] { Edit(t, "a", "Tag", Variant("zulu")); },
        [&] { Edit(t, "e", "Tag", Variant("ALPHA")); },
        [&] { Edit(t, "g", "Tag", Variant()); },
        [&] { Edit(t, "b", "Tag", Variant("\x80")); },
        [&] { Edit(t, "c", "Qty", Variant(100)); },
        [&] { Edit(t, "d", "Qty", Variant(-4)); },
        [&] { Edit(t, "f", "Qty", Variant()); },
        [&] { Edit(t, "a", "Code", Variant("0first")); },
        [&] { Edit(t, "c", "Code", Variant("zz")); },
        [&] { Add(t, "h", "alpha", 7); },
        [&] { Add(t, "00", "\xE9", 5); },
        [&] {
            ASSERT_TRUE(t.Locate("Code", Variant("e")));
            t.Delete();
        },
        [&] {
            t.First();
            t.Delete();
        },
        [&] {
            t.Last();
            t.Delete();
        },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        EXPECT_EQ(Column(t, "Code"), Reopened(name, setup)) << "after step " << i;
    }
}

}  // namespace

TEST(PostPlacement, PrimaryOrderMatchesAReopen)
{
    ExpectSameAsReopen([](TTable&) {});
}

TEST(PostPlacement, CaseInsensitiveIndexMatchesAReopen)
{
    ExpectSameAsReopen([](TTable& t) { t.setIndexName("TagNoCase"); });
}

TEST(PostPlacement, DescendingIndexMatchesAReopen)
{
    ExpectSameAsReopen([](TTable& t) { t.setIndexName("QtyDown"); });
}

TEST(PostPlacement, FieldsWithoutAnIndexMatchAReopen)
{
    ExpectSameAsReopen([](TTable& t) { t.setIndexFieldNames("Tag;Qty"); });
}

TEST(PostPlacement, FilteredRowsMatchAReopen)
{
    ExpectSameAsReopen([](TTable& t) {
        t.setFilter("Qty >= 5");
        t.setFiltered(true);
    });
}

TEST(PostPlacement, RowLeavingARangeMatchesAReopen)
{
    std::string name = FreshTable();
    auto setup = [](TTable& t) { t.SetRange({Variant("b")}, {Variant("e")}); };
    {
        TTable fill;
        OpenTable(fill, name);
        Fill(fill);
    }
    TTable t;
    setup(t);
    OpenTable(t, name);
    ASSERT_EQ(Column(t, "Code"), (std::vector<std::string>{"b", "c", "d", "e"}));
    Edit(t, "c", "Code", Variant("x"));
    EXPECT_EQ(Column(t, "Code"), Reopened(name, setup));
    Add(t, "bb", "new", 1);
    EXPECT_EQ(Column(t, "Code"), Reopened(name, setup));
    EXPECT_EQ(Column(t, "Code"), (std::vector<std::string>{"b", "bb", "d", "e"}));
}

TEST(PostPlacement, DetailRowGivenAnotherMasterLeavesTheDetail)
{
    std::string masters = FreshTable(), details = FreshTable();
    TTable master;
    OpenTable(master, masters);
    Add(master, "m1", "A", 1);
    Add(master, "m2", "B", 2);
    TTable detail;
    OpenTable(detail, details);
    Add(detail, "d1", "A", 1);
    Add(detail, "d2", "A", 2);
    Add(detail, "d3", "B", 3);
    TDataSource source;
    source.setDataSet(&master);
    detail.setIndexName("TagNoCase");
    detail.setMasterFields("Tag");
    detail.setMasterSource(&source);
    master.First();
    ASSERT_EQ(Column(detail, "Code"), (std::vector<std::string>{"d1", "d2"}));
    ASSERT_TRUE(detail.Locate("Code", Variant("d1")));
    detail.Edit();
    detail.FieldByName("Tag")->setAsString("B");
    detail.Post();
    EXPECT_EQ(Column(detail, "Code"), (std::vector<std::string>{"d2"}));
    master.Last();
    EXPECT_EQ(Column(detail, "Code"), (std::vector<std::string>{"d1", "d3"}));
}

TEST(PostPlacement, KeyViolationLeavesTheRowsAsTheyWere)
{
    std::string name = FreshTable();
    TTable t;
    OpenTable(t, name);
    Fill(t);
    std::vector<std::string> before = Column(t, "Code");
    ASSERT_TRUE(t.Locate("Code", Variant("b")));
    t.Edit();
    t.FieldByName("Code")->setAsString("f");
    EXPECT_THROW(t.Post(), EDBEngineError);
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
    EXPECT_EQ(Column(t, "Code"), before);
    EXPECT_EQ(Column(t, "Tag")[1], "\xE9t\xE9");
    t.Append();
    t.FieldByName("Code")->setAsString("a");
    EXPECT_THROW(t.Post(), EDBEngineError);
    t.Cancel();
    EXPECT_EQ(Column(t, "Code"), before);
    EXPECT_EQ(Reopened(name, [](TTable&) {}), before);
}

TEST(PostPlacement, APostShowsOtherWritersRowsOnlyAfterRefresh)
{
    std::string name = FreshTable();
    TTable t;
    OpenTable(t, name);
    Add(t, "b", "mine", 1);
    {
        TTable other;
        OpenTable(other, name);
        Add(other, "a", "theirs", 2);
        ASSERT_TRUE(other.Locate("Code", Variant("b")));
    }
    Exec("UPDATE " + name + " SET Qty = 50 WHERE Code = 'b'");
    Add(t, "c", "mine", 3);
    EXPECT_EQ(Column(t, "Code"), (std::vector<std::string>{"b", "c"}));
    ASSERT_TRUE(t.Locate("Code", Variant("b")));
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 1);
    t.Refresh();
    EXPECT_EQ(Column(t, "Code"), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(t.Locate("Code", Variant("b")));
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 50);
}

TEST(PostPlacement, AutoIncrementValueIsReadBackWithThePostedRow)
{
    std::string name = FreshTable();
    TTable t;
    OpenTable(t, name);
    Add(t, "b", "x", 1);
    EXPECT_EQ(t.FieldByName("No")->AsInteger(), 1);
    Add(t, "a", "y", 2);
    EXPECT_EQ(t.FieldByName("No")->AsInteger(), 2);
    EXPECT_EQ(Column(t, "No"), (std::vector<std::string>{"2", "1"}));
}

TEST(PostPlacement, RepeatedLocateFindsWhatARowByRowSearchFinds)
{
    std::string name = FreshTable();
    TTable t;
    OpenTable(t, name);
    Fill(t);
    auto code = [&] { return t.FieldByName("Code")->AsString(); };
    // The first match in the shown order, again and again on the same rows.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(t.Locate("Qty", Variant(7)));
        EXPECT_EQ(code(), "a");
        ASSERT_TRUE(t.Locate("Qty", Variant("5")));
        EXPECT_EQ(code(), "c");
        EXPECT_FALSE(t.Locate("Qty", Variant(6)));
        ASSERT_TRUE(t.Locate("Tag", Variant("alpha"), {loCaseInsensitive}));
        EXPECT_EQ(code(), "a");
        EXPECT_FALSE(t.Locate("Tag", Variant("alpha")));
        ASSERT_TRUE(t.Locate("Tag;Qty", {Variant("ALPHA"), Variant(7.0)}));
        EXPECT_EQ(code(), "g");
        ASSERT_TRUE(t.Locate("Tag", Variant("\x80URO"), {loCaseInsensitive}));
        EXPECT_EQ(code(), "e");
        ASSERT_TRUE(t.Locate("Tag", Variant()));
        EXPECT_EQ(code(), "d");
        ASSERT_TRUE(t.Locate("Tag", Variant("")));
        EXPECT_EQ(code(), "d");
        ASSERT_TRUE(t.Locate("Tag", Variant("_UN"), {loCaseInsensitive, loPartialKey}));
        EXPECT_EQ(code(), "f");
        EXPECT_THROW(t.Locate("Qty", Variant("many")), EDatabaseError);
    }
    // Changed rows are found by their new values, not their old ones.
    Edit(t, "a", "Qty", Variant(70));
    EXPECT_FALSE(t.Locate("Code", Variant("zz")));
    ASSERT_TRUE(t.Locate("Qty", Variant(7)));
    EXPECT_EQ(code(), "g");
    ASSERT_TRUE(t.Locate("Qty", Variant(7)));
    EXPECT_EQ(code(), "g");
    ASSERT_TRUE(t.Locate("Qty", Variant(70)));
    EXPECT_EQ(code(), "a");
    t.Delete();
    EXPECT_FALSE(t.Locate("Qty", Variant(70)));
    EXPECT_FALSE(t.Locate("Code", Variant("a")));
    // A filter hides rows from Locate as it hides them from the scan.
    t.setFilter("Qty < 7");
    t.setFiltered(true);
    EXPECT_FALSE(t.Locate("Code", Variant("g")));
    EXPECT_FALSE(t.Locate("Code", Variant("g")));
    ASSERT_TRUE(t.Locate("Code", Variant("e")));
    t.setFiltered(false);
    EXPECT_TRUE(t.Locate("Code", Variant("g")));
    // Another order: the first match is the first in that order.
    t.setIndexName("TagNoCase");
    ASSERT_TRUE(t.Locate("Qty", Variant(5)));
    EXPECT_EQ(code(), "c");
    ASSERT_TRUE(t.Locate("Qty", Variant(5)));
    EXPECT_EQ(code(), "c");
}

TEST(PostPlacement, LocateBySeveralFieldSetsInTurnFindsEachRow)
{
    std::string name = FreshTable();
    TTable t;
    OpenTable(t, name);
    Fill(t);
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(t.Locate("Code", Variant("e")));
        EXPECT_EQ(t.FieldByName("Tag")->AsString(), "\x80uro");
        ASSERT_TRUE(t.Locate("Qty", Variant(9)));
        EXPECT_EQ(t.FieldByName("Code")->AsString(), "d");
        ASSERT_TRUE(t.Locate("Tag", Variant("BETA"), {loCaseInsensitive}));
        EXPECT_EQ(t.FieldByName("Code")->AsString(), "c");
        ASSERT_TRUE(t.Locate("Tag", Variant("beta")));
        EXPECT_EQ(t.FieldByName("Code")->AsString(), "c");
        ASSERT_TRUE(t.Locate("Qty;Tag", {Variant(7), Variant("ALPHA")}));
        EXPECT_EQ(t.FieldByName("Code")->AsString(), "g");
    }
}

TEST(PostPlacement, LocateOverANumberFieldHoldingATextBehavesAsTheScan)
{
    std::string name = FreshTable();
    {
        TTable fill;
        OpenTable(fill, name);
        Fill(fill);
    }
    // Another writer left a text where a number belongs, in the last row of the order.
    Exec("UPDATE " + name + " SET Qty = 'many' WHERE Code = 'g'");
    TTable t;
    OpenTable(t, name);
    ASSERT_EQ(t.FieldByName("Code")->AsString(), "a");
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(t.Locate("Qty", Variant(3)));
        EXPECT_EQ(t.FieldByName("Code")->AsString(), "f");
        // No row before it matches, so the search reaches the text and cannot read it.
        EXPECT_THROW(t.Locate("Qty", Variant(4)), EDatabaseError);
    }
}
