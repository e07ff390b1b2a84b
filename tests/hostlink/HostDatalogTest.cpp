// The writers of a host link side's lot files: the sampling of unit records, the datalog header's
// rules, the bin summaries the side leaves out, the tape-station product changes, the summary
// block's layouts and the master host's frame, and the history logs and uploads under them.
#include "hostlink/HostFileLink.h"

#include "links/tester/MC300B.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCManager.h"
#include "sim/tester/TesterSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\Orvonet";
const std::string kNl = "\r\n";

std::string Read(const std::string& path)
{
    const std::string native = rtl::FindFileNoCase(path);
    return FileExists(native) ? rtl::ReadWholeFile(native) : std::string();
}

std::string Join(const std::vector<AnsiString>& pieces)
{
    std::string text;
    for (const AnsiString& p : pieces) text += p;
    return text;
}

// The soft PLC in process: the handler bins read their block when they are made.
class HostDatalogTest : public SoftPlcFixture {
protected:
    HostDatalogTest() : sorter_(128), rejects_(400), handlers_(82)
    {
        for (int i = 0; i < 6; ++i) tapes_[i] = new CTapeStation(i + 1);
        side_ =
            std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, &rejects_, &lotInfo_,
                                       nullptr, nullptr, &handlers_, nullptr, nullptr, &master_);
        side_->ActivateOrvoNet = true;
        side_->StoreDatalogHeader = true;
        side_->FilenameDatalog = "lot.M";
        side_->FilenameProtocol = "lot.txt";
        side_->LotID = "LOT1";
    }
    ~HostDatalogTest() override
    {
        side_.reset();
        for (CTapeStation* t : tapes_) delete t;
        CPLCManager::DestroyInstance();
    }
    std::string Datalog() const { return Read("Orvonet\\lot.M"); }
    std::string Protocol() const { return Read("Orvonet\\lot.txt"); }

    // The handler bins' counter blocks are not in this soft PLC: their boxes are answered.
    vcl::ScriptedDialogs dialogs_;
    CTapeStation* tapes_[12] = {};
    CBinSorter sorter_;
    COtherRejectBinSorter rejects_;
    CHandlerBinSorter handlers_;
    CLotInfo lotInfo_;
    CQuelmMaster master_;
    std::unique_ptr<COrvoNet> side_;
};

TEST_F(HostDatalogTest, UnitRecordsAreSampledByIntervalAndLimit)
{
    struct Case {
        const char* name;
        int interval, limit;
        bool check;
        int records;
        std::vector<int> written;
    } cases[] = {
        {"every tenth", 10, 0, true, 30, {10, 20, 30}},
        {"the first five", 1, 5, true, 8, {1, 2, 3, 4, 5}},
        {"interval 0 writes none, sampling off too", 0, 0, false, 3, {}},
        {"sampling off writes all", 3, 1, false, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFile(rtl::FindFileNoCase("Orvonet\\lot.M"));
        side_->DatalogHandle.Close();
        side_->TestedUnitCount = 0;
        side_->LinesDatalog = 0;
        side_->SampleInterval = c.interval;
        side_->SampleLimitSize = c.limit;
        side_->DoSamplingCheck = c.check;
        for (int n = 1; n <= c.records; ++n)
            EXPECT_EQ(side_->LogDatalog(" unit " + std::to_string(n) + kNl, 0), 1);
        std::string expected;
        for (int n : c.written) expected += "unit " + std::to_string(n) + kNl;
        EXPECT_EQ(Datalog(), expected);
        EXPECT_EQ(side_->TestedUnitCount, c.interval == 0 ? 0 : c.records);
        EXPECT_EQ(side_->LinesDatalog, int(c.written.size()));
    }
    // Counted in the registry with every record, so a restart goes on counting.
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(AnsiString(kKey) + "\\Settings", false));
    EXPECT_EQ(reg.ReadInteger("TestedUnitCount"), 4);
}

TEST_F(HostDatalogTest, TheHeaderLosesItsBlankColumnAndIsWrittenOncePerLot)
{
    const std::string t24 = "T" + std::string("0123456789ABCDEFGHIJKLMN");
    // Tester 2's first line stays when it is a "T" line; a short "T" line is left alone.
    ASSERT_TRUE(side_->LogDatalogHeader("T02 FIRST\r\nT\r\n", 2));
    EXPECT_EQ(Datalog(), "");  // waits for tester 1
    ASSERT_TRUE(
        side_->LogDatalogHeader("HEAD\r\n" + t24 + "       X|rest\r\n" + t24 + "  ab   Y", 1));
    EXPECT_EQ(Datalog(), "HEAD\r\n" + t24 + "|rest\r\n" + t24 + "  ab   Y\r\nT02 FIRST\r\nT\r\n");
    EXPECT_FALSE(side_->StoreDatalogHeader);
    const std::string before = Datalog();
    EXPECT_TRUE(side_->LogDatalogHeader("AGAIN\r\n", 0));
    EXPECT_EQ(Datalog(), before);
    // A line that ends within the column loses what is there of it.
    side_->StoreDatalogHeader = true;
    EXPECT_TRUE(side_->LogDatalogHeader(t24 + "   ", 0));
    EXPECT_EQ(Datalog(), before + t24 + kNl);
    side_->ActivateOrvoNet = false;
    side_->StoreDatalogHeader = true;
    EXPECT_FALSE(side_->LogDatalogHeader("OFF", 0));
}

TEST_F(HostDatalogTest, SummariesHoldingAllThreeRetestBinsAreLeftOut)
{
    EXPECT_EQ(side_->LogSummary("R001 R002 R003\r\n", 0), 1);
    EXPECT_EQ(side_->LogSummary("R001 R002\r\n", 0), 1);
    EXPECT_EQ(side_->LogSummary("B\r\n", 2), 1);
    EXPECT_EQ(side_->LogSummary("A\r\n", 1), 1);
    EXPECT_EQ(Protocol(), "R001 R002\r\nA\r\nB\r\n");
    // A protocol file that cannot be had is told in the lot history.
    side_->ProtocolHandle.Close();
    side_->FilenameProtocol = "";
    EXPECT_EQ(side_->LogSummary("X", 0), 0);
    EXPECT_NE(Read("LotInfo.Log").find(" - LogSummary getfile failed!!"), std::string::npos);
}

TEST_F(HostDatalogTest, ATapeStationProductChangeKeepsItsUnitsInTheSummary)
{
    tapes_[0]->SetProduct("P0", "", "1");
    tapes_[0]->SetCounterCurrent(12);
    tapes_[2]->SetProduct("Q", "G", "1");
    EXPECT_EQ(side_->ChangeTapeStation("A", 3, "N", "G"), 0);
    EXPECT_EQ(tapes_[2]->ProductNumber, "Q");
    EXPECT_EQ(side_->ChangeTapeStation("B", 1, "N", "G"), 0);
    EXPECT_EQ(side_->ChangeTapeStation("", 7, "N", "G"), 0);
    EXPECT_EQ(side_->ChangeTapeStation("", 3, "Q", "G"), 1);  // same product: nothing changes
    // No units on it: no "Sort:" line, but the new product is stored.
    EXPECT_EQ(side_->ChangeTapeStation("", 3, "N", "H"), 1);
    EXPECT_EQ(tapes_[2]->GetProductText(), "N/H");
    EXPECT_EQ(tapes_[2]->ProductSerial, "0");
    EXPECT_TRUE(side_->TapeChangeLines.empty());
    EXPECT_EQ(side_->ChangeTapeStation("A", 1, "P1", ""), 1);
    ASSERT_EQ(side_->TapeChangeLines.size(), 1u);
    EXPECT_EQ(side_->TapeChangeLines[0], "      12 Units         Sort: P0\r\n");
    EXPECT_EQ(side_->TapeChangeUnits, 12);
    EXPECT_EQ(tapes_[0]->GetTotal(), 0u);
}

// The blank lines of every block: one after the totals, three after the bins, four at the end.
std::string Block(const std::string& counts, const std::string& bins, const std::string& tapes)
{
    return counts + kNl + bins + kNl + kNl + kNl + tapes + kNl + kNl + kNl + kNl;
}

TEST_F(HostDatalogTest, TheSideAndDrawerLayoutsCountTheirOwnBins)
{
    sorter_.GetBin(1)->SetKind(1, "GOOD A");
    sorter_.GetBin(65)->SetKind(2, "REJ B");
    sorter_.GetBin(65)->SetCurrentCounter(12);
    sorter_.GetBin(5)->SetKind(2, "OPEN");
    sorter_.GetBin(5)->SetCurrentCounter(10);
    sorter_.GetBin(69)->SetCurrentCounter(7);
    tapes_[2]->SetProduct("PB", "", "0");
    tapes_[2]->SetCounterCurrent(3);
    tapes_[0]->SetProduct("PA", "G", "0");
    tapes_[0]->SetCounterCurrent(4);
    side_->TapeChangeUnits = 2;
    using L = COrvoNet::SummaryLayout;
    // Side B: bin 65 shown as its side's bin 1, by bin 1's kind and name.
    EXPECT_EQ(Join(side_->SummaryBlock(L::SideB, false, false)),
              Block("Total units    : 24\r\n",
                    "Bin   1 Pass       12 units         GOOD A\r\n"
                    "Bin   5 Fail        7 units         OPEN\r\n",
                    "       3 Units         Sort: PB\r\n"));
    EXPECT_EQ(Join(side_->SummaryBlock(L::SideA, false, false)),
              Block("Total units    : 16\r\n", "Bin   5 Fail       10 units         OPEN\r\n",
                    "       4 Units         Sort: PA/G\r\n"));
    // Two drawers: bin 5 counts bin 69 too.
    EXPECT_EQ(Join(side_->SummaryBlock(L::DuplicateDrawer, true, false)),
              "Lot id         : LOT1\r\n" + Block("Total units    : 38\r\n",
                                                  "Bin   1 Pass       12 units         GOOD A\r\n"
                                                  "Bin   5 Fail       17 units         OPEN\r\n",
                                                  "       4 Units         Sort: PA/G\r\n"
                                                  "       3 Units         Sort: PB\r\n"));
    // Any other side: the counts and the products taken off, no bins or stations.
    side_->TapeChangeLines = {"       2 Units         Sort: OLD\r\n"};
    EXPECT_EQ(Join(side_->SummaryBlock(L::NoSide, false, false)),
              Block("Total units    : 2\r\n", "", "       2 Units         Sort: OLD\r\n"));
}

TEST_F(HostDatalogTest, TheBinSummaryReportLeavesRetestsOutAndAddsTheRejectGroups)
{
    master_.SetActivated(true);
    master_.SetActivateQMBinSummaryReport(true);
    handlers_.SetActivated(true);
    sorter_.GetBin(2)->SetKind(1, "GOOD");
    sorter_.GetBin(2)->SetCurrentCounter(40);
    sorter_.GetBin(2)->AddRetestCount(5);
    sorter_.GetBin(3)->SetKind(2, "ALL RETESTED");
    sorter_.GetBin(3)->SetCurrentCounter(6);
    sorter_.GetBin(3)->AddRetestCount(6);
    rejects_.GetBin(1)->SetCurrentCounter(9);  // no QM bin number: counted, not listed
    rejects_.GetBin(2)->SetQMBinNumber(17);
    rejects_.GetBin(2)->SetBinName("R2");
    rejects_.GetBin(2)->SetCurrentCounter(4);
    handlers_.GetBin(1)->QMBinNumber = 30;
    handlers_.GetBin(1)->SetBinName("HANDLER REJECT WITH A NAME LONGER THAN THIRTY");
    handlers_.GetBin(1)->SetCurrentCounter(3);
    lotInfo_.SetLotInputQty(0, 50);
    lotInfo_.SetLotInputQty(1, 20);
    const std::string counts = "Input units    : 70\r\nTotal units    : 51\r\n";
    const std::string bins =
        "Bin   2 Pass       35 units         GOOD\r\n"
        "Bin   3 Fail        0 units         ALL RETESTED\r\n"
        "Bin  17 Fail        4 units         R2\r\n";
    const std::string handler =
        "Bin  30 Fail        3 Units         HANDLER REJECT WITH A NAME LONGER THAN THIRTY\r\n";
    using L = COrvoNet::SummaryLayout;
    EXPECT_EQ(Join(side_->SummaryBlock(L::Single, false, true)), Block(counts, bins + handler, ""));
    // The blocks without the handler group leave its units out of the total too.
    EXPECT_EQ(Join(side_->SummaryBlock(L::Single, false, false)),
              Block("Input units    : 70\r\nTotal units    : 48\r\n", bins, ""));
}

TEST_F(HostDatalogTest, TheMasterHostGetsTheSideBlockBetweenD1AndD2)
{
    kvtest::PtyPair pty;
    serial::SetComDeviceResolver(
        [&](unsigned n) { return n == 7 ? pty.DevicePath() : std::string(); });
    TMC300B link(nullptr);
    link.TesterType = 5;
    testersim::TesterSim sim(pty.FarFd(), 5);
    ASSERT_TRUE(link.OpenConnection(7, "9600,n,8,1", CommDeviceRS232::fcKeep));
    EXPECT_FALSE(side_->SendMasterHostSummaryForSide("A"));  // options off
    master_.SetActivated(true);
    EXPECT_FALSE(side_->SendMasterHostSummaryForSide("A"));  // no tester link held
    master_.SetLink(&link);
    sorter_.GetBin(1)->SetKind(2, "X");
    sorter_.GetBin(1)->SetCurrentCounter(2);
    ASSERT_TRUE(side_->SendMasterHostSummaryForSide("A"));
    const std::string block =
        "Lot id         : LOT1\r\n" +
        Block("Total units    : 2\r\n", "Bin   1 Fail        2 units         X\r\n", "");
    ASSERT_TRUE(
        sim.WaitForTail("\x1b"
                        "D2"));
    EXPECT_EQ(sim.Received(),
              "\x1b"
              "D1" +
                  block + "\x1b" + "D2");
    link.CloseConnection();
    serial::SetComDeviceResolver({});
}

TEST_F(HostDatalogTest, HistoryLogsKeepTheNewestLinesFirst)
{
    side_->HistoryLogMaxLines = 3;
    TStringList old;
    old.setText("one\r\ntwo\r\nthree\r\n");
    old.SaveToFile("h.log");
    side_->AppendHistoryLog("h.log", {"new"});
    EXPECT_EQ(Read("h.log"), "new\r\none\r\ntwo\r\n");
    side_->AppendHistoryLog("h.log", {"a", "b"});
    EXPECT_EQ(Read("h.log"), "b\r\na\r\nnew\r\n");
    side_->AppendHistoryLog("h.log", {});
    EXPECT_EQ(Read("h.log"), "b\r\na\r\nnew\r\n");
}

// The host holds the file once its copy is made: the upload has moved it, whether or not the
// station's own backup copy could be made, and the local file goes either way. A host copy that
// fails leaves the local file.
TEST_F(HostDatalogTest, AnUploadTheHostTookHasMovedTheFileEvenWhenItsBackupFails)
{
    ForceDirectories("host\\");
    TStringList f;
    f.setText("data");
    f.SaveToFile("Orvonet\\old.M");
    f.SaveToFile("Orvonet\\next.M");
    {
        kvtest::ScopedReadOnly readOnly(rtl::FindFileNoCase("Orvonet.Temp"));
        if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder here";
        COrvoNet::UploadResult r;
        r.backedUp = true;
        EXPECT_TRUE(side_->UploadFile("Orvonet\\old.M", "host\\old.M", &r));
        EXPECT_FALSE(r.backedUp);
    }
    EXPECT_EQ(Read("host\\old.M"), "data\r\n");
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet\\old.M")));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet.Temp\\old.M")));
    COrvoNet::UploadResult r;
    EXPECT_TRUE(side_->UploadFile("Orvonet\\next.M", "host\\next.M", &r));
    EXPECT_TRUE(r.backedUp);
    EXPECT_EQ(Read("Orvonet.Temp\\next.M"), "data\r\n");
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet\\next.M")));
    f.SaveToFile("Orvonet\\late.M");
    EXPECT_FALSE(side_->UploadFile("Orvonet\\late.M", "nohost\\late.M"));
    EXPECT_EQ(Read("Orvonet\\late.M"), "data\r\n");
}

TEST_F(HostDatalogTest, HostFoldersAreStoredNormalisedAndTheMachineIdNeverEmpty)
{
    ForceDirectories("up\\sub\\");
    side_->SetDatalogPath("up\\sub\\");
    EXPECT_EQ(side_->DatalogPath, rtl::NormaliseFolder("up\\sub"));
    EXPECT_EQ(side_->DatalogPath.back(), '\\');
    // Without its final "\" a text names its parent folder.
    side_->SetProtocolPath("up\\sub");
    EXPECT_EQ(side_->ProtocolPath, rtl::NormaliseFolder("up"));
    side_->SetProtocolPath("");
    EXPECT_EQ(side_->ProtocolPath, "");
    side_->SetMachineID("   ");
    EXPECT_EQ(side_->MachineID, "KAVRON");
    side_->SetMachineID(" M2 ");
    EXPECT_EQ(side_->MachineID, "M2");
}

TEST_F(HostDatalogTest, TheOpeningLinesSayWhenTheLotUsesLocalMasterData)
{
    side_->MachineID = "KAV";
    side_->VersionText = "V1";
    side_->ProductDirectoryPath = "P:\\";
    side_->DbSource = 1;
    side_->WriteDataFileHeaders("202601020304");
    EXPECT_EQ(Datalog(),
              "KAV\r\n202601020304\r\nV1\r\n\r\n\r\n\r\n\r\nLOT1\r\n"
              "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(Protocol(),
              "KAV\r\n202601020304\r\nV1\r\n*This lot is using local DB files!!"
              "\r\n\r\nLot id         : LOT1\r\n");
}

}  // namespace
