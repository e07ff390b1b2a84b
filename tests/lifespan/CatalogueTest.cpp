// The counter catalogue: positions, names and pages as the lifespan window and its lookups use
// them.
#include "lifespan/LifespanCatalogue.h"

#include <gtest/gtest.h>

namespace {

// The rows sit where a rule changes: the first and last entry, the first of each kind, and both
// sides of each page break. Positions run through the kinds in turn, so a chute is 8 + number and
// an other counter 12 + number: other 50 is at 62. A page takes 24 positions, so page is (position
// - 1) / 24, which gives 0 for 24, 1 for 25 and 2 for 49.
TEST(LifespanCatalogue, PositionsKindsNamesAndPages)
{
    // The default name and the limit caption are separate columns because neither can be derived
    // from the other: position 29 is "Other 17" by name but "Others 1" as a caption, while
    // position 33 is "Other 21" and "Others 21".
    struct Row {
        int position;
        TLifespanKind kind;
        int number;
        const char* name;
        int page;
        const char* checkBox;
        const char* edit;
        const char* actual;
        const char* limitCaption;
        const char* limitEdit;
        const char* limitLabel;
    };
    using K = TLifespanKind;
    // Control names carry the number within the kind, except the chutes' counter edits, which
    // carry the chute's own code: position 12 has txtSorterB2 beside txtActualSorterChuteCounter4.
    const Row rows[] = {
        {1, K::TestProbe, 1, "Test Probe 1", 0, "meditTestProbeLabel1", "txtTestProbe1",
         "txtActualTestProbeCounter1", "Test Probe 1", "meditTestProbeCounterLimit1",
         "meditTestProbeLimitLabel1"},
        {9, K::SorterChute, 1, "Sorter Chute A1", 0, "meditSorterChuteLabel1", "txtSorterA1",
         "txtActualSorterChuteCounter1", "Sorter Chute A1", "meditSorterChuteCounterLimit1",
         "meditSorterChuteLimitLabel1"},
        {12, K::SorterChute, 4, "Sorter Chute B2", 0, "meditSorterChuteLabel4", "txtSorterB2",
         "txtActualSorterChuteCounter4", "Sorter Chute B2", "meditSorterChuteCounterLimit4",
         "meditSorterChuteLimitLabel4"},
        {13, K::Other, 1, "Collet", 0, "meditOtherLifeSpanCounterLabel1",
         "txtOtherLifeSpanCounter1", "txtActualOtherLifeSpanCounter1", "Collet",
         "meditOtherLifeSpanCounterLimit1", "meditOtherLifeSpanLimitLabel1"},
        {24, K::Other, 12, "Tape 3 Cutter", 0, "meditOtherLifeSpanCounterLabel12",
         "txtOtherLifeSpanCounter12", "txtActualOtherLifeSpanCounter12", "Tape 3 Cutter",
         "meditOtherLifeSpanCounterLimit12", "meditOtherLifeSpanLimitLabel12"},
        {25, K::Other, 13, "Tape 4 Cutter", 1, "meditOtherLifeSpanCounterLabel13",
         "txtOtherLifeSpanCounter13", "txtActualOtherLifeSpanCounter13", "Tape 4 Cutter",
         "meditOtherLifeSpanCounterLimit13", "meditOtherLifeSpanLimitLabel13"},
        {29, K::Other, 17, "Other 17", 1, "meditOtherLifeSpanCounterLabel17",
         "txtOtherLifeSpanCounter17", "txtActualOtherLifeSpanCounter17", "Others 1",
         "meditOtherLifeSpanCounterLimit17", "meditOtherLifeSpanLimitLabel17"},
        {33, K::Other, 21, "Other 21", 1, "meditOtherLifeSpanCounterLabel21",
         "txtOtherLifeSpanCounter21", "txtActualOtherLifeSpanCounter21", "Others 21",
         "meditOtherLifeSpanCounterLimit21", "meditOtherLifeSpanLimitLabel21"},
        {44, K::Other, 32, "Multibin 1", 1, "meditOtherLifeSpanCounterLabel32",
         "txtOtherLifeSpanCounter32", "txtActualOtherLifeSpanCounter32", "Multibin 1",
         "meditOtherLifeSpanCounterLimit32", "meditOtherLifeSpanLimitLabel32"},
        {48, K::Other, 36, "Multibin 5", 1, "meditOtherLifeSpanCounterLabel36",
         "txtOtherLifeSpanCounter36", "txtActualOtherLifeSpanCounter36", "Multibin 5",
         "meditOtherLifeSpanCounterLimit36", "meditOtherLifeSpanLimitLabel36"},
        {49, K::Other, 37, "Multibin 6", 2, "meditOtherLifeSpanCounterLabel37",
         "txtOtherLifeSpanCounter37", "txtActualOtherLifeSpanCounter37", "Multibin 6",
         "meditOtherLifeSpanCounterLimit37", "meditOtherLifeSpanLimitLabel37"},
        {57, K::Other, 45, "Other 45", 2, "meditOtherLifeSpanCounterLabel45",
         "txtOtherLifeSpanCounter45", "txtActualOtherLifeSpanCounter45", "Others 45",
         "meditOtherLifeSpanCounterLimit45", "meditOtherLifeSpanLimitLabel45"},
        {62, K::Other, 50, "High Yield Bin 5", 2, "meditOtherLifeSpanCounterLabel50",
         "txtOtherLifeSpanCounter50", "txtActualOtherLifeSpanCounter50", "High Yield Bin 5",
         "meditOtherLifeSpanCounterLimit50", "meditOtherLifeSpanLimitLabel50"},
    };
    const auto& catalogue = LifespanCatalogue();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        // Positions count from 1 and the catalogue is indexed from 0, so position 62 is element
        // 61.
        const structLifeSpanDetail& e = catalogue[size_t(r.position - 1)];
        EXPECT_EQ(e.Position, r.position);
        EXPECT_EQ(e.Kind, r.kind);
        EXPECT_EQ(e.Number, r.number);
        EXPECT_EQ(e.DefaultName, r.name);
        EXPECT_EQ(e.Page, r.page);
        // Both panels are numbered by position across all kinds, unlike the check box and edits:
        // position 29 pairs LifeSpanPanel29 with meditOtherLifeSpanCounterLabel17.
        EXPECT_EQ(e.PanelName, "LifeSpanPanel" + std::to_string(r.position));
        EXPECT_EQ(e.InnerPanelName, "InnerPanel" + std::to_string(r.position));
        EXPECT_EQ(e.CheckBoxName, r.checkBox);
        EXPECT_EQ(e.CounterEditName, r.edit);
        EXPECT_EQ(e.ActualCounterEditName, r.actual);
        EXPECT_EQ(e.LimitCaption, r.limitCaption);
        EXPECT_EQ(e.LimitEditName, r.limitEdit);
        EXPECT_EQ(e.LimitLabelName, r.limitLabel);
    }
}

TEST(LifespanCatalogue, EveryNameIsFoundByItsOwnKindOnly)
{
    // Here kind selects which name column is searched, not a TLifespanKind: 1 is the check box, 2
    // the counter edit and 3 the actual counter edit.
    struct Case {
        const char* name;
        std::int16_t kind;
        int position;  // 0: none
    };
    // The misses matter as much as the hits: a name asked for under another column's kind, the
    // unlisted kind 4, a name in the wrong letter case and an empty name all find nothing.
    const Case cases[] = {
        {"meditOtherLifeSpanCounterLabel50", 1, 62},
        {"txtSorterB2", 2, 12},
        {"txtSorterB2", 1, 0},
        {"txtSorterB2", 4, 0},
        {"txtActualSorterChuteCounter1", 3, 9},
        {"meditTestProbeLabel1", 1, 1},
        {"txtTestProbe1", 2, 1},
        {"txtTestProbe1", 1, 0},
        {"txttestprobe1", 2, 0},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        // A miss returns a null pointer, mapped here to 0, which cannot be mistaken for an entry
        // because positions start at 1.
        const structLifeSpanDetail* e = FindLifespanEntry(c.name, c.kind);
        EXPECT_EQ(e ? e->Position : 0, c.position) << c.name << " " << c.kind;
    }
    // Every entry's three names lead back to it, so no two entries share a name.
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        // Addresses are compared, not contents, so the lookup must return a pointer into the same
        // catalogue object that LifespanCatalogue() hands out on each call; a copy with equal
        // fields would fail.
        EXPECT_EQ(FindLifespanEntry(e.CheckBoxName, 1), &e);
        EXPECT_EQ(FindLifespanEntry(e.CounterEditName, 2), &e);
        EXPECT_EQ(FindLifespanEntry(e.ActualCounterEditName, 3), &e);
    }
}

}  // namespace
