#include "tests/platform/db/DbFixture.h"

#include "platform/db/FilterExpression.h"

#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

using namespace db;
using namespace dbtest;

namespace {

class Filters : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateChipType();
        CreateReelInfo();
        OpenTable(chips, "Chip_Type.DB");
        for (const char* c : {"ABC100", "abc200", "ABD", "It's", "X*Y", "Zeta"})
            AddChipType(chips, c, "");
        chips.Append();
        chips.FieldByName("ChipType")->setAsString("\xC9t\xE9");  // 8-bit letters
        chips.Post();
        OpenTable(reels, "ReelInfo");
        AddReel(reels, "R100", 100);
        AddReel(reels, "R250", 250);
        AddReel(reels, "R999", 999);
    }
    std::vector<std::string> Shown(TTable& t, const std::string& filter, TFilterOptions options,
                                   const std::string& field)
    {
        t.setFilterOptions(options);
        t.setFilter(filter);
        t.setFiltered(true);
        return Column(t, field);
    }
    TTable chips, reels;
};

}  // namespace

TEST_F(Filters, EngineSyntaxCases)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* filter;
        TFilterOptions options;
        V rows;
    } cases[] = {
        {"[ChipType] = 'ABC100'", {}, {"ABC100"}},
        {"[ChipType] = 'abc100'", {}, {}},
        {"[ChipType] = 'abc100'", {foCaseInsensitive}, {"ABC100"}},
        {"[ChipType] = 'ab*'", {foCaseInsensitive}, {"ABC100", "ABD", "abc200"}},
        {"[ChipType] = 'AB*'", {}, {"ABC100", "ABD"}},
        {"[ChipType] = 'AB*'", {foNoPartialCompare}, {}},
        {"[ChipType] = 'ab'", {foCaseInsensitive}, {}},
        {"[ChipType] = 'It''s'", {}, {"It's"}},  // a quote is itself
        {"[ChipType] = 'X*Y'", {}, {"X*Y"}},     // only a trailing * matches more
        {"[ChipType] = 'X*'", {}, {"X*Y"}},
        {"ChipType <> 'ABD' AND ChipType < 'B'", {}, {"ABC100"}},
        {"(ChipType = 'Zeta' OR ChipType = 'ABD') AND NOT ChipType = 'ABD'", {}, {"Zeta"}},
        {"[ChipType] = '\xE9t*'", {foCaseInsensitive}, {"\xC9t\xE9"}},
        {"ControlFile = ''", {}, {"ABC100", "ABD", "It's", "X*Y", "Zeta", "abc200", "\xC9t\xE9"}},
        {"ControlFile IS NULL", {}, {"\xC9t\xE9"}},
        {"ControlFile IS NOT NULL AND ChipType = 'Zeta'", {}, {"Zeta"}},
        {"ChipType = NULL", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(chips, c.filter, c.options, "ChipType"), c.rows) << c.filter;
    }
}

TEST_F(Filters, NumbersCompareAsNumbers)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* filter;
        V rows;
    } cases[] = {
        {"ReelQty > 200", {"R250", "R999"}},
        {"ReelQty >= 100 and ReelQty <= 250", {"R100", "R250"}},
        {"[ReelQty] = 999", {"R999"}},
        {"ReelQty <> 100", {"R250", "R999"}},
        {"ReelQty = '250'", {"R250"}},
        // Literals with a point and an exponent, read with "." whatever the locale.
        {"ReelQty > 2.5e2", {"R999"}},
        {"ReelQty >= 2.5E+2 AND ReelQty < 998.5", {"R250"}},
        {"ReelQty > .5", {"R100", "R250", "R999"}},
        {"ReelQty = 250.", {"R250"}},
        {"ReelQty > -1.5", {"R100", "R250", "R999"}},
        {"ReelQty <= +100", {"R100"}},
        {"ReelQty = '2.5e2'", {"R250"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(reels, c.filter, {}, "ReelType"), c.rows) << c.filter;
}

TEST_F(Filters, FilteredSwitchesAndFindFirstWorksWithoutIt)
{
    chips.setFilter("[ChipType] = 'ab*'");
    chips.setFilterOptions({foCaseInsensitive});
    EXPECT_EQ(chips.RecordCount(), 7);  // Filtered is off
    ASSERT_TRUE(chips.FindFirst());
    EXPECT_EQ(chips.FieldByName("ChipType")->AsString(), "ABC100");
    ASSERT_TRUE(chips.FindNext());
    EXPECT_EQ(chips.FieldByName("ChipType")->AsString(), "ABD");
    ASSERT_TRUE(chips.FindNext());
    EXPECT_EQ(chips.FieldByName("ChipType")->AsString(), "abc200");
    EXPECT_FALSE(chips.FindNext());
    ASSERT_TRUE(chips.FindLast());
    EXPECT_EQ(chips.FieldByName("ChipType")->AsString(), "abc200");
    ASSERT_TRUE(chips.FindPrior());
    EXPECT_EQ(chips.FieldByName("ChipType")->AsString(), "ABD");

    chips.setFiltered(true);
    EXPECT_EQ(chips.RecordCount(), 3);
    chips.setFiltered(false);
    chips.Refresh();
    EXPECT_EQ(chips.RecordCount(), 7);
    EXPECT_EQ(chips.Filter(), "[ChipType] = 'ab*'");  // the text stays
}

TEST_F(Filters, OnFilterRecordJudgesEachRow)
{
    reels.OnFilterRecord = [](TDataSet* ds, bool& accept) {
        accept = ds->FieldByName("ReelQty")->AsInteger() % 2 == 1;
    };
    reels.setFiltered(true);
    EXPECT_EQ(Column(reels, "ReelType"), (std::vector<std::string>{"R999"}));
}

TEST_F(Filters, MalformedTextIsRefusedAndTheOldFilterStays)
{
    chips.setFilter("ChipType = 'Zeta'");
    chips.setFiltered(true);
    for (const char* bad :
         {"ChipType = 'open", "ChipType =", "(ChipType = 'x'", "= 'x'", "ChipType ~ 'x'",
          "ChipType > -", "ChipType > 1e999", "ChipType > 1.5.5"}) {
        EXPECT_THROW(chips.setFilter(bad), EDatabaseError) << bad;
    }
    EXPECT_EQ(chips.Filter(), "ChipType = 'Zeta'");
    EXPECT_EQ(chips.RecordCount(), 1);
    EXPECT_THROW(chips.setFilter("NoSuchField = 'x'"), EDatabaseError);
    EXPECT_EQ(chips.Filter(), "ChipType = 'Zeta'");
    EXPECT_EQ(chips.RecordCount(), 1);
}

// The product directory's filter box: typed text is only a pattern.
TEST_F(Filters, TypedTextIsMatchedAsItself)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* typed;
        V rows;
    } cases[] = {{"it's", {"It's"}},
                 {"it'", {}},
                 {"it'*", {"It's"}},
                 {"x' OR ChipType <> '", {}},
                 {"abc*", {"ABC100", "abc200"}}};
    for (const Case& c : cases) {
        EXPECT_EQ(
            Shown(chips, "[ChipType] = " + QuotedStr(c.typed), {foCaseInsensitive}, "ChipType"),
            c.rows)
            << c.typed;
    }
}

TEST_F(Filters, EmptyTextShowsAllRows)
{
    chips.setFilter("ChipType = 'Zeta'");
    chips.setFiltered(true);
    chips.setFilter("");
    EXPECT_EQ(chips.RecordCount(), 7);
}
