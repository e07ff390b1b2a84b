// The variant's bin barcode: its settings with the trolley values, the previous lot's trolley
// file written at the end of a lot and read back, the scanned bins leaving it, and lot numbers
// that cannot name a file.
#include "dblink/BinBarcode.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
// Taken from the class, so the tests look where the class itself stores its values.
const std::string kKey = CBinBarcode::RegistryKey;

// Reads in binary so that the "\r\n" line ends reach the comparison unchanged. A file that cannot
// be opened gives an empty string, the same as an empty file.
std::string FileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The entry is the bin's name without the "Bin " that the file puts in front; g ends up after "G:"
// and n after "N:". Pending("B5", 40, "gB5", "nB5") becomes the line "Bin B5", N:nB5, Q:40, G:gB5,
// separated by tabs.
stBinBarcode Pending(const char* entry, int qty, const char* g, const char* n)
{
    stBinBarcode r;
    r.BinName = entry;
    r.Qty = qty;
    r.BinInfo = g;
    r.BinInfoN = n;
    return r;
}

// Each test starts without the registry key, so a CBinBarcode built in it sees a first start
// unless the test stores values before. The dialogs member exists before the test body runs and
// records the boxes shown there.
class VariantBinBarcodeTest : public ::testing::Test {
protected:
    void SetUp() override { kvtest::DeleteKey(kKey); }
    vcl::ScriptedDialogs dialogs_;
};

TEST_F(VariantBinBarcodeTest, AFirstStartWritesTheTrolleyDefaultsAndAnEmptyTrolleyFile)
{
    CBinBarcode bb("P1", "P2");
    // The whole key is compared, so a value too many fails like a missing one. The previous lot's
    // trolleys start as C and D while the current ones start empty.
    const std::map<std::string, std::string> expected = {
        {"AllowMachineToRun", "dword:0"},
        {"ActivateScanner", "dword:0"},
        {"PrintAccumulatedQty", "dword:0"},
        {"LastScannedInfoVisible", "dword:0"},
        {"PrintHeaderWithQty", "dword:1"},
        {"ActivateTrolleyExchange", "dword:0"},
        {"SuccessfulRegisterTrolleyID", "dword:0"},
        {"TrolleyA", "sz:"},
        {"TrolleyB", "sz:"},
        {"PrevLotTrolleyA", "sz:C"},
        {"PrevLotTrolleyB", "sz:D"},
        {"PrevLotNo", "sz:"},
        {"PrevChipType", "sz:"},
        {"DisplayBinCategoryInfoAtEndLotBinScan", "dword:0"},
    };
    EXPECT_EQ(kvtest::Snapshot(kKey), expected);
    EXPECT_TRUE(fs::is_directory("TrolleyInfo"));
    EXPECT_TRUE(fs::is_regular_file("TrolleyInfo/.txt"));  // no previous lot yet
    EXPECT_TRUE(bb.IsTrolleyScanListEmpty());
    EXPECT_EQ(bb.GetPrevLotTrolleyID(0), "C");
    EXPECT_EQ(bb.GetPrevLotTrolleyID(1), "D");
    EXPECT_EQ(dialogs_.count(), 0u);
    // 129 manual-scan flags: a larger bin is ignored.
    bb.SetManualScanBin(128, true);
    bb.SetManualScanBin(129, true);
    EXPECT_TRUE(bb.IsManualScanBin(128));
    // 129 flags have the indexes 0 to 128, so 129 is the first number outside: setting it does
    // nothing and asking for it gives false.
    EXPECT_FALSE(bb.IsManualScanBin(129));
}

TEST_F(VariantBinBarcodeTest, TheEndOfALotWritesItsTrolleyFileAndAStartReadsItBack)
{
    {
        CBinBarcode bb("P1", "P2");
        bb.SetTrolleyID(0, "A");
        bb.SetTrolleyID(1, "B");
        // The bins are added as B5, A5, RB5, RA7, but the file must list them as A5, B5, RA7, RB5.
        // The order of adding does not carry over.
        bb.AddPendingBinWithDetails(Pending("B5", 40, "gB5", "nB5"));
        bb.AddPendingBinWithDetails(Pending("A5", 12, "gA5", "nA5"));
        bb.AddPendingBinWithDetails(Pending("RB5", 3, "", ""));
        bb.AddPendingBinWithDetails(Pending("RA7", 9, "", ""));
        bb.AddPendingBinWithDetails(Pending("A5", 99, "again", ""));  // the same bin: refused
        ASSERT_TRUE(bb.EndLotTrolleyExchange("LOT-17", "CHIPX"));

        EXPECT_EQ(FileText("TrolleyInfo/LOT-17.txt"),
                  "Bin A5\tN:nA5\tQ:12\tG:gA5\r\n"
                  "Bin B5\tN:nB5\tQ:40\tG:gB5\r\n"
                  "Bin RA7\tN:\tQ:9\tG:\r\n"
                  "Bin RB5\tN:\tQ:3\tG:\r\n");
        // The end of the lot moves the current trolleys to the previous lot's and empties the
        // current ones. The same values go to the registry, because the next start finds the
        // trolley file through PrevLotNo.
        EXPECT_EQ(bb.PrevLotNo, "LOT-17");
        EXPECT_EQ(bb.GetPrevLotTrolleyID(0), "A");
        EXPECT_EQ(bb.GetTrolleyID(0), "");
        EXPECT_FALSE(bb.AllowMachineToRun);
        EXPECT_FALSE(bb.SuccessfulRegisterTrolleyID);
        EXPECT_EQ(bb.GetTrolleyScanList().Count(), 4);
        EXPECT_EQ(kvtest::Value(kKey, "PrevLotNo"), "sz:LOT-17");
        EXPECT_EQ(kvtest::Value(kKey, "PrevChipType"), "sz:CHIPX");
        EXPECT_EQ(kvtest::Value(kKey, "PrevLotTrolleyB"), "sz:B");
    }
    // The new object is given nothing but the registry and the file: PrevLotNo "LOT-17" leads it
    // to TrolleyInfo/LOT-17.txt.
    CBinBarcode restarted("P1", "P2");
    EXPECT_EQ(restarted.GetTrolleyScanList().Count(), 4);
    // Sort bins of both trolleys share one array: an A bin sits at its own number, a B bin 64
    // higher. Quantities come back as text, hence "12" and not 12.
    const auto& a5 = restarted.PrevBins[5];
    EXPECT_EQ(a5.BinLabel, "A5");
    EXPECT_EQ(a5.Qty, "12");
    EXPECT_EQ(a5.G, "gA5");
    EXPECT_EQ(a5.N, "nA5");
    const auto& b5 = restarted.PrevBins[69];  // 5 + 64
    EXPECT_EQ(b5.BinLabel, "B5");
    EXPECT_EQ(b5.Qty, "40");
    // Rejects have an array of their own with a wider step: RA7 is at 7, RB5 at 200 + 5.
    EXPECT_EQ(restarted.PrevRejectBins[7].BinLabel, "RA7");
    EXPECT_EQ(restarted.PrevRejectBins[205].BinLabel, "RB5");  // 5 + 200
    EXPECT_EQ(restarted.PrevRejectBins[205].Qty, "3");
}

// "Bin A1" is also the beginning of "Bin A10" and "Bin A100", so a match on the beginning of the
// line alone would remove three bins instead of one.
TEST_F(VariantBinBarcodeTest, AScannedBinLeavesOnlyItsOwnLine)
{
    fs::create_directory("TrolleyInfo");
    std::ofstream("TrolleyInfo/L1.txt", std::ios::binary)
        << "Bin A1\tN:\tQ:1\tG:\r\nBin A10\tN:\tQ:2\tG:\r\nBin A100\tN:\tQ:3\tG:\r\n"
           "Bin A2\tN:\tQ:4\tG:\r\n";
    // Has to be stored before the object is built, since the constructor reads the file of this
    // lot.
    kvtest::PutString(kKey, "PrevLotNo", "L1");
    CBinBarcode bb("P1", "P2");
    ASSERT_EQ(bb.GetTrolleyScanList().Count(), 4);
    // The memo has no owner component, so the unique_ptr alone deletes it.
    auto memo = std::make_unique<vcl::TMemo>(nullptr);
    memo->Lines()->Add("Bin A1\tN:\tQ:1\tG:");
    memo->Lines()->Add("Bin A10\tN:\tQ:2\tG:");

    bb.RemoveBinEntry("Bin A1", memo.get());
    // The memo held only two of the four bins, yet A100 and A2 stay in the file: it is rewritten
    // from the bins the object holds, not from the memo.
    EXPECT_EQ(FileText("TrolleyInfo/L1.txt"),
              "Bin A10\tN:\tQ:2\tG:\r\nBin A100\tN:\tQ:3\tG:\r\nBin A2\tN:\tQ:4\tG:\r\n");
    ASSERT_EQ(memo->Lines()->Count(), 1);
    EXPECT_EQ(memo->Lines()->Strings(0), "Bin A10\tN:\tQ:2\tG:");
    // The memo is optional: with a null pointer the list and the file are still updated.
    for (const char* key : {"Bin A10", "Bin A100", "Bin A2"}) bb.RemoveBinEntry(key, nullptr);
    EXPECT_TRUE(bb.IsTrolleyScanListEmpty());
    EXPECT_EQ(FileText("TrolleyInfo/L1.txt"), "");
}

TEST_F(VariantBinBarcodeTest, ALotNumberThatCannotNameAFileNamesNone)
{
    // The folder must exist, or a lot number leading out of TrolleyInfo would fail for want of a
    // folder and the emptiness checks below would prove nothing.
    fs::create_directory("outside");
    CBinBarcode bb("P1", "P2");
    bb.AddPendingBinWithDetails(Pending("A1", 1, "", ""));
    for (const char* lot : {"../outside/x", "a\\b", "C:x"}) {
        // Cleared for each lot number, so the count of one below belongs to this attempt alone.
        dialogs_.clear();
        EXPECT_FALSE(bb.EndLotTrolleyExchange(lot, "C")) << lot;
        ASSERT_EQ(dialogs_.count(), 1u) << lot;
        EXPECT_EQ(dialogs_.boxes()[0].caption, "Trolley Information");
        EXPECT_EQ(bb.PrevLotNo, "") << lot;  // nothing of the lot end happened
    }
    EXPECT_TRUE(fs::is_empty("outside"));
    // A stored one from elsewhere reads no file and makes none.
    kvtest::PutString(kKey, "PrevLotNo", "../outside/y");
    CBinBarcode again("P1", "P2");
    EXPECT_TRUE(again.IsTrolleyScanListEmpty());
    EXPECT_TRUE(fs::is_empty("outside"));
}

TEST_F(VariantBinBarcodeTest, TrolleySwitchesSaveOnlyAChangedValue)
{
    CBinBarcode bb("P1", "P2");
    bb.SetActivateTrolleyExchange(true);
    EXPECT_EQ(kvtest::Value(kKey, "ActivateTrolleyExchange"), "dword:1");
    // The 7 is written behind the object's back. Setting true again must leave it there, which
    // shows that the setter compares with its own member and writes only when that changes.
    kvtest::PutInteger(kKey, "ActivateTrolleyExchange", 7);
    bb.SetActivateTrolleyExchange(true);
    EXPECT_EQ(kvtest::Value(kKey, "ActivateTrolleyExchange"), "dword:7");
    bb.SetSuccessfulRegisterTrolleyID(true);
    bb.SetDisplayBinCategoryInfoAtEndLotBinScan(true);
    EXPECT_EQ(kvtest::Value(kKey, "SuccessfulRegisterTrolleyID"), "dword:1");
    EXPECT_EQ(kvtest::Value(kKey, "DisplayBinCategoryInfoAtEndLotBinScan"), "dword:1");
}

}  // namespace
