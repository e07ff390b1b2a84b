// The variant's sort bins and sorter: the registry values of a bin (with the host's Wendix and
// SAP Human names, without groupings, bag number, caption or high-yield mark), clearing, the
// retest-limit setters and the QM host's bin table in the Dunmir format.
#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Builds CBinSorter objects over an emptied registry key and compares the bins in memory with what
// kvtest reads back, where a text appears as "sz:" plus the text and a number as "dword:" plus its
// value. A new sorter writes defaults for missing bins and loads what an earlier one saved, so two
// sorters in a row show what persists. The Dunmir tests hand tab-separated tables to
// ParseDunmirBinDefinition, which returns 0 or a number from 1 to 4 for a header it cannot use,
// and in that case the bin stays as it was.
const std::string kKey = CBin::RegistryKey;
// The same number names the registry subkey and the bin in GetBin, so Bin7 belongs to GetBin(7).
std::string BinKey(int n) { return kKey + "\\Bin" + std::to_string(n); }

class VariantBinSorterTest : public ::testing::Test {
protected:
    // Bins persist in the registry, so definitions and counters of an earlier test would otherwise
    // be loaded by the next sorter.
    void SetUp() override { kvtest::DeleteKey(kKey); }
    // No soft PLC here: the counter restore's box is told and the bins work on.
    vcl::ScriptedDialogs dialogs_;
};

TEST_F(VariantBinSorterTest, ABinKeepsTheHostsNamesAndNoBinSlipValues)
{
    {
        CBinSorter sorter(128);
        // The snapshot is compared as a whole, so an additional value in the key fails the test
        // just as a missing one does.
        const std::map<std::string, std::string> first = kvtest::Snapshot(BinKey(7));
        const std::map<std::string, std::string> expected = {
            {"BinName", "sz:"},
            {"WendixBinName", "sz:"},
            {"SAPHumanBinName", "sz:"},
            {"BinType", "dword:0"},
            {"CounterAccumulated", "dword:0"},
            {"CounterCurrent", "dword:0"},
            {"RetestAccumulatedCounter", "dword:0"}};
        EXPECT_EQ(first, expected);
        ASSERT_TRUE(sorter.GetBin(7)->SetBinDefinition(BinKind::Good, "B1", "W-1", "S-1"));
        sorter.GetBin(7)->SetCurrentCounter(12);
        sorter.GetBin(7)->AddRetestCount(2);
    }
    // The first sorter is gone by now, so everything checked below was loaded from the registry.
    CBinSorter again(128);
    const CBin& b = *again.GetBin(7);
    EXPECT_EQ(b.BinType, BinKind::Good);
    EXPECT_EQ(b.BinName, "B1");
    EXPECT_EQ(b.WendixBinName, "W-1");
    EXPECT_EQ(b.SAPHumanBinName, "S-1");
    EXPECT_EQ(b.GetTotal(), 12);
    EXPECT_EQ(b.RetestAccumulatedCounter, 2);
    // Defining the bin and counting changed values but added none: the key still has the seven
    // from above.
    EXPECT_EQ(kvtest::Snapshot(BinKey(7)).size(), 7u);
}

TEST_F(VariantBinSorterTest, ClearingABinClearsAndWritesTheHostsNames)
{
    CBinSorter sorter(128);
    CBin& b = *sorter.GetBin(3);
    // The bin first gets names, a kind and a count, so the empty values below can only come from
    // Clear.
    b.SetBinDefinition(BinKind::Reject, "R9", "W", "S");
    b.SetCurrentCounter(5);
    ASSERT_TRUE(b.Clear());
    EXPECT_EQ(b.BinType, BinKind::Undefined);
    EXPECT_EQ(b.GetTotal(), 0);
    EXPECT_EQ(kvtest::Value(BinKey(3), "WendixBinName"), "sz:");
    EXPECT_EQ(kvtest::Value(BinKey(3), "SAPHumanBinName"), "sz:");
    EXPECT_EQ(kvtest::Value(BinKey(3), "BinName"), "sz:");
    EXPECT_EQ(kvtest::Value(BinKey(3), "BinType"), "dword:0");
}

TEST_F(VariantBinSorterTest, RetestLimitSettersSaveOnlyAChangedValue)
{
    CBinSorter sorter(128);
    const std::string settings = kKey + "\\Settings";
    sorter.SetTestRejectBinRetestQtyLimit(40);
    sorter.SetTestRejectBinRetestPercentageLimit(7);
    EXPECT_EQ(kvtest::Value(settings, "TestRejectBinRetestQtyLimit"), "dword:40");
    EXPECT_EQ(kvtest::Value(settings, "TestRejectBinRetestPercentageLimit"), "dword:7");
    // Changes the registry behind the sorter, which still holds 40. The 99 would be overwritten if
    // setting 40 again wrote anything.
    kvtest::PutInteger(settings, "TestRejectBinRetestQtyLimit", 99);
    sorter.SetTestRejectBinRetestQtyLimit(40);  // equal: nothing written
    EXPECT_EQ(kvtest::Value(settings, "TestRejectBinRetestQtyLimit"), "dword:99");
}

// The four fields a table row can set, gathered so that one comparison covers them. The stream
// operator lets a failed check print them.
struct BinSeen {
    std::uint8_t kind;
    std::string name, wendix, sap;
    bool operator==(const BinSeen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const BinSeen& b)
{
    // The kind is an 8-bit integer, which a stream would print as a character without the cast.
    return o << int(b.kind) << " '" << b.name << "' '" << b.wendix << "' '" << b.sap << "'";
}
BinSeen Seen(const CBin& b) { return {b.BinType, b.BinName, b.WendixBinName, b.SAPHumanBinName}; }

// required says whether the header must contain both host name columns; result is the expected
// return value.
struct DunmirCase {
    const char* what;
    std::string table;
    bool required;
    int result;
    std::map<int, BinSeen> bins;  // the bins the case looks at afterwards
};

// Bin 5 is defined before each case as good "OLD" with host names "w0" and "s0".
const BinSeen kOld = {BinKind::Good, "OLD", "w0", "s0"};

TEST_F(VariantBinSorterTest, TheDunmirTableGivesBinsTheirKindAndNames)
{
    // The complete header of six columns. Cases that need a missing or moved column write out
    // their own.
    const std::string head =
        "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\tWENDIX-BINNAME\tSAP-HUMAN";
    // In the first case the row with product P1 and group GrpA makes bin 1 good, and the row
    // without a product and with group Fail makes bin 2 a reject. A short row such as "T, P, G, 7"
    // has four fields for six columns, so both host names take its last field, "7". A row with an
    // unusable bin number is skipped and the result is still 0. For results 1 to 4, bin 5 must
    // keep its old definition.
    const DunmirCase cases[] = {
        {"two rows, good and reject",
         head + "\r\nT\tP1\tGrpA\t1\tWa\tSa\r\nT\t\tFail\t2\tWb\tSb\r\n",
         true,
         0,
         {{1, {BinKind::Good, "GrpA", "Wa", "Sa"}},
          {2, {BinKind::Reject, "Fail", "Wb", "Sb"}},
          {5, kOld}}},
        {"header in lower case, data keep their case",
         "type\tproduct no\tbrightness "
         "group\tbinning\twendix-binname\tsap-human\nt\tp\tgRp\t5\twX\tsY",
         true,
         0,
         {{5, {BinKind::Good, "gRp", "wX", "sY"}}}},
        {"no TAB in the header",
         "TYPE PRODUCT NO BINNING\r\nT\tP\tG\t5\tW\tS",
         false,
         1,
         {{5, kOld}}},
        {"BINNING missing",
         "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBIN\r\nT\tP\tG\t5",
         false,
         2,
         {{5, kOld}}},
        {"Wendix names required and missing",
         "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\tSAP-HUMAN\r\nT\tP\tG\t5\tS",
         true,
         3,
         {{5, kOld}}},
        {"SAP Human names required and missing",
         "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\tWENDIX-BINNAME\r\nT\tP\tG\t5\tW",
         true,
         4,
         {{5, kOld}}},
        {"host names not required and missing: empty names",
         "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\r\nT\tP\tG\t5",
         false,
         0,
         {{5, {BinKind::Good, "G", "", ""}}}},
        {"columns in another order, others ignored, the last of a twice-named column",
         "X\tBINNING\tSAP-HUMAN\tTYPE\tBRIGHTNESS GROUP\tPRODUCT NO\tWENDIX-BINNAME\tBINNING\r\n"
         "x\t99\ts\tt\tg\tp\tw\t6",
         true,
         0,
         {{6, {BinKind::Good, "g", "w", "s"}}, {5, kOld}}},
        {"a row of fewer fields repeats its last field",
         head + "\r\nT\tP\tG\t7",
         true,
         0,
         {{7, {BinKind::Good, "G", "7", "7"}}}},
        {"BINNING 0, text, above the bin count, or blank rows: skipped",
         head + "\r\n\r\nT\tP\tA\t0\tW\tS\r\nT\tP\tB\tfive\tW\tS\r\nT\tP\tC\t129\tW\tS\r\n",
         true,
         0,
         {{5, kOld}}},
    };
    for (const DunmirCase& c : cases) {
        // Each case gets an empty key and a new sorter, so bins set by one table cannot satisfy
        // the checks of the next.
        kvtest::DeleteKey(kKey);
        CBinSorter sorter(128);
        sorter.GetBin(5)->SetBinDefinition(kOld.kind, kOld.name, kOld.wendix, kOld.sap);
        EXPECT_EQ(sorter.ParseDunmirBinDefinition(c.table, c.required), c.result) << c.what;
        for (const auto& [n, seen] : c.bins)
            EXPECT_EQ(Seen(*sorter.GetBin(unsigned(n))), seen) << c.what << ", bin " << n;
        // What a row set is in the registry too, and the counters stay.
        for (const auto& [n, seen] : c.bins)
            EXPECT_EQ(kvtest::Value(BinKey(n), "WendixBinName"), "sz:" + seen.wendix) << c.what;
    }
}

TEST_F(VariantBinSorterTest, TheDunmirTableLeavesCountersAlone)
{
    CBinSorter sorter(128);
    // A count is put in before the table arrives; the table then defines the same bin, 9.
    sorter.GetBin(9)->SetCurrentCounter(33);
    ASSERT_EQ(sorter.ParseDunmirBinDefinition(
                  "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\r\nT\tP\tG\t9", false),
              0);
    EXPECT_EQ(sorter.GetBin(9)->GetTotal(), 33);
    // The new name proves that the row was applied, so the count did not survive merely because
    // the row was skipped.
    EXPECT_EQ(sorter.GetBin(9)->BinName, "G");
}

}  // namespace
