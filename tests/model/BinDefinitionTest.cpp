// The six parsers of the tester's bin-definition summary.
#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One record: letter, the three characters of the number, ten unread ones, the kind mark and
// the name.
std::string Rec(char letter, const std::string& number, const std::string& mark,
                const std::string& name)
{
    // The name starts at offset 16, after 1 letter, 3 number characters, 10 fillers and a
    // 2-character mark. The number must come padded to three characters, as in "  5", or the mark
    // and the name shift out of their columns.
    return std::string(1, letter) + number + "..unread.." + mark + name;
}

// Both lines are well-formed records for bins 1 and 2, yet the "header only" case expects no bin
// from them: the parsers pass over the first two lines.
const std::string kHeader =
    Rec('G', "  1", "G/", "HEAD1") + "\r\n" + Rec('G', "  2", "G/", "HEAD2");

// The separator goes before each line, so the last record has no line end and must still be read.
// The header keeps its CR LF whatever end is, so the LF and CR cases parse mixed line ends.
std::string Text(const std::vector<std::string>& lines, const std::string& end = "\r\n")
{
    std::string text = kHeader;
    for (const std::string& l : lines) text += end + l;
    return text;
}

enum class Op { Sort, SortDual, Pgm, PgmSmart, PgmDual, PgmDualSmart };

// Four of the parsers have no result to pass on, so 0 stands in and their cases must expect 0.
int Parse(CBinSorter& s, Op op, const std::string& text)
{
    switch (op) {
        case Op::Sort:
            s.ParseBinDefinition(text);
            return 0;
        case Op::SortDual:
            s.ParseBinDefinitionDualDrawer(text);
            return 0;
        case Op::Pgm:
            s.ParseBinDefinitionToPgmBins(text);
            return 0;
        case Op::PgmSmart:
            s.ParseBinDefinitionToPgmBinsSmartBin(text);
            return 0;
        case Op::PgmDual:
            return s.ParseBinDefinitionToPgmBinsDualDrawer(text);
        case Op::PgmDualSmart:
            return s.ParseBinDefinitionToPgmBinsDualDrawerSmartBin(text);
    }
    // Reached only by a value outside Op; -1 matches no result in the table, so such a case fails.
    return -1;
}

struct Defined {
    unsigned n;
    unsigned char kind;
    const char* name;
};

// Both bin lists must be complete: the test also counts the bins that have a kind, so one left out
// fails the case.
struct ParseCase {
    const char* what;
    std::vector<Op> ops;
    std::string text;
    std::vector<std::pair<unsigned, int>> locations;  // program bin -> location bin
    int result;
    std::vector<Defined> bins;     // every sort bin that gets a kind
    std::vector<Defined> pgmBins;  // every program bin that gets a kind
};

const std::vector<Op> kSortOps = {Op::Sort};
const std::vector<Op> kPgmOps = {Op::Pgm, Op::PgmSmart};
const std::vector<Op> kPgmDualOps = {Op::PgmDual, Op::PgmDualSmart};
const std::vector<Op> kAll = {Op::Sort,     Op::SortDual, Op::Pgm,
                              Op::PgmSmart, Op::PgmDual,  Op::PgmDualSmart};

const unsigned char G = BinKind::Good;
const unsigned char R = BinKind::Reject;

// For sort bins the letter and the mark decide together: N or G with G/ is good, R with R/ is a
// reject, and N with R/ or R with G/ gives nothing. For program bins the letter decides: R301 with
// G/ is a reject, G12 with R/ is good. The kind also goes to the location bin, so 301 at 40 sets
// sort bin 40, while 129 lies past the last bin and sets none.
std::vector<ParseCase> Cases()
{
    return {
        {"header only", kAll, kHeader, {}, 0, {}, {}},
        {"short lines only", kAll, Text({"G  5   G/PASS", "R  6"}), {}, 0, {}, {}},
        {"G with G/",
         kSortOps,
         Text({"G  5"
               "          "
               "G/PASS"}),
         {},
         0,
         {{5, G, "PASS"}},
         {}},
        {"sort-bin kinds",
         kSortOps,
         Text({Rec('N', "  6", "G/", "N GOOD"), Rec('N', "  7", "N/", "NONE"),
               Rec('N', "  8", "R/", "NONE"), Rec('R', "  9", "R/", "FAIL"),
               Rec('R', " 10", "G/", "NONE"), Rec('X', " 11", "G/", "NONE"),
               Rec('G', " 12", "G/", "")}),
         {},
         0,
         {{6, G, "N GOOD"}, {9, R, "FAIL"}, {12, G, ""}},
         {}},
        {"numbers out of range or not decimal",
         kSortOps,
         Text({Rec('G', "  0", "G/", "Z"), Rec('G', "abc", "G/", "Z"), Rec('G', "129", "G/", "Z"),
               Rec('G', "-1 ", "G/", "Z"), Rec('G', "$10", "G/", "Z"), Rec('G', "0x1", "G/", "Z"),
               Rec('G', "+12", "G/", "Z"), Rec('G', "128", "G/", "LAST")}),
         {},
         0,
         {{128, G, "LAST"}},
         {}},
        {"last line wins, LF ends",
         kSortOps,
         Text({Rec('G', " 20", "G/", "ONE"), Rec('R', " 20", "R/", "TWO")}, "\n"),
         {},
         0,
         {{20, R, "TWO"}},
         {}},
        {"CR ends",
         kSortOps,
         Text({Rec('G', " 21", "G/", "CR")}, "\r"),
         {},
         0,
         {{21, G, "CR"}},
         {}},
        {"dual drawer",
         {Op::SortDual},
         Text({Rec('G', " 64", "G/", "P64"), Rec('G', " 65", "G/", "SKIP"),
               Rec('R', "  3", "R/", "F3")}),
         {},
         0,
         {{64, G, "P64"}, {128, G, "P64"}, {3, R, "F3"}, {67, R, "F3"}},
         {}},
        {"program bins by letter",
         kPgmOps,
         Text({Rec('N', "300", "N/", "N300"), Rec('R', "301", "G/", "R301"),
               Rec('G', " 12", "R/", "G12"), Rec('X', " 13", "G/", "X")}),
         {{301, 40}, {12, 129}},
         0,
         {{40, R, "R301"}},
         {{300, G, "N300"}, {301, R, "R301"}, {12, G, "G12"}}},
        {"program bin numbers",
         kPgmOps,
         Text({Rec('G', "999", "G/", "P999"), Rec('G', "  0", "G/", "Z")}),
         {{999, 128}},
         0,
         {{128, G, "P999"}},
         {{999, G, "P999"}}},
        {"dual drawer program bins",
         kPgmDualOps,
         Text({Rec('G', "  5", "G/", "P5"), Rec('R', "  6", "R/", "P6"),
               Rec('G', "  7", "G/", "P7")}),
         {{5, 3}, {6, 0}, {7, 129}},
         0,
         {{3, G, "P5"}, {67, G, "P5"}},
         {{5, G, "P5"}, {6, R, "P6"}, {7, G, "P7"}}},
        {"dual drawer stops at drawer B",
         kPgmDualOps,
         Text({Rec('G', "300", "G/", "P300"), Rec('R', "301", "R/", "P301")}),
         {{300, 70}, {301, 4}},
         1,
         {},
         {{300, G, "P300"}}},
        {"dual drawer stops with a reject",
         kPgmDualOps,
         Text({Rec('R', "300", "G/", "P300"), Rec('G', "301", "G/", "P301")}),
         {{300, 65}, {301, 4}},
         2,
         {},
         {{300, R, "P300"}}},
    };
}

TEST(BinDefinition, SixParsersTable)
{
    for (const ParseCase& c : Cases()) {
        for (Op op : c.ops) {
            SCOPED_TRACE(std::string(c.what) + ", parser " + std::to_string(int(op)));
            // Without this the new sorter would load the kinds and names saved by the run before,
            // and the counts below would be too high.
            kvtest::DeleteKey(CBinSorter::RegistryKey);
            CBinSorter sorter(128);
            // Must come before the parse, which uses the location to find the sort bin that shares
            // the program bin's kind.
            for (auto [pgm, loc] : c.locations) sorter.GetPgmBin(pgm)->AssignedLocationBin = loc;
            EXPECT_EQ(Parse(sorter, op, c.text), c.result);

            size_t kinds = 0;
            // Adds 1 for a bin with a kind. Equal counts plus the checks by number mean that no
            // unlisted bin got one.
            for (unsigned n = 1; n <= 128; ++n) kinds += sorter.GetBin(n)->BinType != 0;
            EXPECT_EQ(kinds, c.bins.size());
            for (const Defined& d : c.bins) {
                EXPECT_EQ(sorter.GetBin(d.n)->BinType, d.kind) << "bin " << d.n;
                EXPECT_EQ(sorter.GetBin(d.n)->BinName, d.name) << "bin " << d.n;
                // A sort bin's kind and name are saved with it at once.
                EXPECT_EQ(
                    kvtest::Value(std::string(CBin::RegistryKey) + "\\Bin" + std::to_string(d.n),
                                  "BinName"),
                    std::string("sz:") + d.name);
            }
            size_t pgmKinds = 0;
            for (unsigned n = 1; n <= 10000; ++n) pgmKinds += sorter.GetPgmBin(n)->BinType != 0;
            EXPECT_EQ(pgmKinds, c.pgmBins.size());
            for (const Defined& d : c.pgmBins) {
                EXPECT_EQ(sorter.GetPgmBin(d.n)->BinType, d.kind) << "program bin " << d.n;
                EXPECT_EQ(sorter.GetPgmBin(d.n)->BinName, d.name) << "program bin " << d.n;
            }
        }
    }
}

// A parse does not clear the other bins first. Bin 1 takes NEW from the third line, not HEAD1 from
// the header.
TEST(BinDefinition, BinsNoLineNamesKeepTheirKind)
{
    kvtest::DeleteKey(CBinSorter::RegistryKey);
    CBinSorter sorter(128);
    sorter.GetBin(50)->SetKind(BinKind::Reject, "OLD");
    sorter.ParseBinDefinition(Text({Rec('G', "  1", "G/", "NEW")}));
    EXPECT_EQ(sorter.GetBin(50)->BinName, "OLD");
    EXPECT_EQ(sorter.GetBin(1)->BinName, "NEW");
}

}  // namespace
