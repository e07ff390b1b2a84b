// Lot management: the lot cycle and its summary file, the options, the log, the uploads and
// purges, and the copy of the recipe database from the server folder.
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotInfo.h"
#include "model/LotManagement.h"
#include "model/OtherRejectBinSorter.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/db/Pxlib.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "station/EndLotStore.h"
#include "plc/PLCManager.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Takes CLotManagement through whole lots with real folders, stored settings and the soft PLC,
// then compares the files, stored values and boxes that result. Build makes the stations and bin
// sorters and then the lot object, which works on them through plain pointers; Make replaces the
// lot object alone, which is how a restart is played. StartNewLot leaves the bins frozen, so a
// test calls Reference before it counts. The time comes from a fake clock, so file names and log
// lines can be compared literally. RecipeCopyTest uses the same fixture for copying the recipe
// tables from a server folder.
const std::string kSettings = std::string(CLotManagement::RegistryKey) + "\\Settings";
// The summary's file name carries this time down to the second, while the first line of the
// summary stops at the minute.
const TDateTime kStart = EncodeDate(2024, 7, 3) + EncodeTime(14, 5, 12, 0);

std::string Read(const fs::path& path) { return rtl::ReadWholeFile(path.string()); }

std::string Golden(const std::string& name)
{
    return Read(fs::path(kvtest::SourceDir()) / "tests/model/golden" / name);
}

// Creates the missing folders first. A bare name such as "Report" has no parent and lands in the
// working folder, which one test uses to put a file where a folder belongs. Binary mode keeps the
// line ends as given.
void WriteText(const fs::path& path, const std::string& text)
{
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The whole bin and lot model of one machine type, as the tester form builds it, beside the soft
// PLC in this process (the handler bins keep words in DB94 and DB11), under a fake clock.
class LotManagementTest : public SoftPlcFixture {
protected:
    // The PLC manager is a single shared instance, so one left by an earlier test is dropped
    // first. The two blocks are added here, before Build creates the handler bins that keep their
    // words in them.
    LotManagementTest() : clock_(kStart)
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    }
    ~LotManagementTest() override
    {
        // The lot object goes first, while the manager and the bins it points to still exist.
        lot_.reset();
        CPLCManager::DestroyInstance();
    }

    // The machine type decides how many bins there are and how they are named. Make comes last
    // because it hands out pointers to everything created above it. Before a second call, reset
    // lot_, as the duplicate drawer test does: the old lot object would otherwise hold pointers to
    // objects that are being replaced.
    void Build(int machineType)
    {
        // Stations are numbered from 1 but stored from index 0, so stations_[2] is station 3.
        for (int n = 1; n <= 12; ++n) stations_[n - 1] = std::make_unique<CTapeStation>(n);
        for (int n = 0; n < 12; ++n) stationPointers_[n] = stations_[n].get();
        bins_ = std::make_unique<CBinSorter>(CBinSorter::BinCountForMachineType(machineType));
        bins_->NameBinsForMachineType(machineType);
        otherReject_ = std::make_unique<COtherRejectBinSorter>(400);
        lotInfo_ = std::make_unique<CLotInfo>();
        highYield_ = std::make_unique<CHighYieldBinSorter>(40);
        visionReject_ = std::make_unique<CVisionRejectBinSorter>(40);
        handler_ = std::make_unique<CHandlerBinSorter>(82);
        Make(machineType);
    }
    void Make(int machineType)
    {
        // Without this reset the new object would be constructed while the old one still lived,
        // since the assignment destroys the old one last. A restart needs the old one finished
        // before the settings are read again.
        lot_.reset();
        lot_ = std::make_unique<CLotManagement>(
            machineType, stationPointers_, bins_.get(), otherReject_.get(), lotInfo_.get(),
            highYield_.get(), visionReject_.get(), handler_.get());
    }
    // The machine reference after a lot start: counters count again.
    void Reference()
    {
        bins_->SetAllFrozen(false);
        otherReject_->SetAllFrozen(false);
        highYield_->SetAllFrozen(false);
        visionReject_->SetAllFrozen(false);
        handler_->SetAllFrozen(false);
    }
    // The name is taken from the lot object at the moment of the call, so after a refused start
    // this still reads the summary of the lot before.
    std::string Summary() { return Read(fs::path("Report") / lot_->LotSummaryFileName); }
    // Before the first lot the name is empty, and Log("") reads the file whose name begins with
    // the underscore.
    std::string Log(const std::string& lot)
    {
        return Read(fs::path("LogFiles") / (lot + "_LotManagementLog.txt"));
    }

    // Declared first and so destroyed last: whatever the other members write while they are
    // destroyed still gets the fake time.
    rtl::ScopedFakeClock clock_;
    std::unique_ptr<CTapeStation> stations_[12];
    // Plain pointers for the lot object's constructor; stations_ keeps the ownership.
    CTapeStation* stationPointers_[12] = {};
    std::unique_ptr<CBinSorter> bins_;
    std::unique_ptr<COtherRejectBinSorter> otherReject_;
    std::unique_ptr<CLotInfo> lotInfo_;
    std::unique_ptr<CHighYieldBinSorter> highYield_;
    std::unique_ptr<CVisionRejectBinSorter> visionReject_;
    std::unique_ptr<CHandlerBinSorter> handler_;
    std::unique_ptr<CLotManagement> lot_;
};

TEST_F(LotManagementTest, FirstStartWritesEveryValueWithItsDefault)
{
    Build(0);
    const auto values = kvtest::Snapshot(kSettings);
    // The count catches a setting that is added or dropped, which the single checks below would
    // miss.
    EXPECT_EQ(values.size(), 15u);
    EXPECT_EQ(values.at("AllowMachineToRun"), "dword:1");
    EXPECT_EQ(values.at("IsLotRunning"), "dword:0");
    EXPECT_EQ(values.at("ProtocolDummyValue"), "sz:999999");
    EXPECT_EQ(values.at("AutoPurgeAfterDays"), "dword:30");
    EXPECT_EQ(values.at("TesterAutolinkTimeOut"), "dword:60");
    EXPECT_TRUE(fs::is_directory("Report"));
    EXPECT_TRUE(fs::is_directory("LogFiles"));
    // No lot yet: the log has no lot name.
    EXPECT_EQ(Read("LogFiles/_LotManagementLog.txt"),
              "20240703 14:05:12.000--CLotManagement class object constructor.\r\n");
}

// A whole lot on a single sorter: the start, counts of every kind of bin and station, a product
// change, the end; the summary and the log are compared whole.
std::vector<std::string>& Announced()
{
    // A static list can be reached by the observer without a capture, and it outlives the test
    // body. It also keeps its contents between runs, so the test clears it first.
    static std::vector<std::string> writes;
    return writes;
}

// Each append to the summary and to the lot's log is announced as a durable write, so that a kill
// sweep can stop the program right after it.
TEST_F(LotManagementTest, AFullLotWritesTheSingleLayoutSummaryAndLog)
{
    Announced().clear();
    rtl::durable::SetObserver([](const std::string& what) { Announced().push_back(what); });
    // Removes the observer on every way out, including the early return of a failed ASSERT. Left
    // in place it would go on recording the writes of later tests.
    struct Unset {
        ~Unset() { rtl::durable::SetObserver(nullptr); }
    } unset;
    Build(0);
    lot_->SetActivateLotManagement(true);
    otherReject_->SetActivated(true);
    visionReject_->SetActivated(true);
    highYield_->SetActivated(true);
    handler_->SetActivated(true);
    // Written straight into the field, so that the lot start has something to clear; the total
    // must read 0 afterwards.
    bins_->GetBin(3)->CounterCurrent = 77;  // the previous lot's units

    // The blanks around the lot number are trimmed before it is used, so they reach neither the
    // file name nor the stored value.
    ASSERT_TRUE(lot_->StartNewLot("  L2301 "));
    EXPECT_EQ(lot_->LotID, "L2301");
    EXPECT_EQ(lot_->LotSummaryFileName, "20240703140512_L2301.txt");
    EXPECT_TRUE(lot_->IsLotRunning);
    EXPECT_TRUE(lot_->AllowMachineToRun);
    // The lot is stored at its start, not at its end, so a restart in the middle of a lot can find
    // it.
    EXPECT_EQ(kvtest::Value(kSettings, "LotID"), "sz:L2301");
    EXPECT_EQ(bins_->GetBin(3)->GetTotal(), 0);
    EXPECT_TRUE(bins_->GetBin(3)->IsFrozen());
    EXPECT_EQ(bins_->GetBin(3)->BinName, "A003");
    EXPECT_EQ(Summary(), "202407031405\r\nLot id         : L2301\r\n");

    // While frozen the soft PLC's reset adds nothing; the reference lets counts in.
    bins_->GetBin(3)->SetCurrentCounter(5);
    EXPECT_EQ(bins_->GetBin(3)->GetTotal(), 0);
    Reference();
    bins_->GetBin(3)->SetCurrentCounter(1200);
    bins_->GetBin(3)->AddRetestCount(20);
    bins_->GetBin(5)->SetKind(2, "OPEN SHORT FAILURE OF THE LEAD FRAME UNIT");
    bins_->GetBin(5)->SetCurrentCounter(7);
    // Retested units are taken off the count: 20 counted less 20 retested leaves 0, and the bin
    // still has its line. Bin 3 above goes from 1200 to 1180 in the same way.
    bins_->GetBin(6)->SetCurrentCounter(20);  // all retest: a line with 0 units
    bins_->GetBin(6)->AddRetestCount(20);
    bins_->GetBin(9)->SetBinName("");  // a count but no name: no verdict
    bins_->GetBin(9)->SetCurrentCounter(5);
    otherReject_->GetBin(12)->SetCurrentCounter(4);
    visionReject_->GetBin(2)->SetCurrentCounter(3);  // listed, never counted in the total
    highYield_->GetBin(1)->SetCurrentCounter(50);
    highYield_->GetBin(1)->SetAssignedTestBinNumber(3);
    handler_->GetBin(33)->QMBinNumber = 7;  // no description: named by its bin name
    handler_->GetBin(33)->SetCurrentCounter(30);
    handler_->GetBin(34)->SetCurrentCounter(30);  // no QM number: counted, no line
    lotInfo_->SetLotInputQty(0, 2000);
    lotInfo_->SetLotInputQty(1, 25);
    stations_[0]->SetProduct("P100", "G1", "0");
    stations_[0]->SetCounterCurrent(400);
    stations_[2]->SetProduct("P300", "", "0");
    stations_[2]->SetCounterCurrent(100);

    clock_.Advance(90min);
    // On this machine type a change asked for side A is refused while side B is taken. Naming the
    // product already loaded counts as success.
    EXPECT_FALSE(lot_->ChangeTapeStationProduct("A", 3, "P301", "G2"));
    EXPECT_TRUE(lot_->ChangeTapeStationProduct("B", 3, "P300", ""));  // the same product
    EXPECT_TRUE(lot_->ChangeTapeStationProduct("B", 3, "P301", "G2"));
    // The change starts the station's count again: the 100 units belong to P300, and the 60 set
    // below belong to P301. The product serial stays as it was.
    EXPECT_EQ(stations_[2]->GetTotal(), 0u);
    EXPECT_EQ(stations_[2]->GetProductText(), "P301/G2");
    EXPECT_EQ(stations_[2]->ProductSerial, "0");
    stations_[2]->SetCounterCurrent(60);

    // The two advances make three and a half hours in all, so the end of the lot gets a time of
    // its own, distinct from the start and from the product change.
    clock_.Advance(2h);
    ASSERT_TRUE(lot_->EndLotForMachineType());
    EXPECT_FALSE(lot_->IsLotRunning);
    EXPECT_FALSE(lot_->AllowMachineToRun);
    EXPECT_EQ(kvtest::Value(kSettings, "IsLotRunning"), "dword:0");
    EXPECT_EQ(Summary(), Golden("summary-single.txt"));
    // The log is compared whole, so the lot object is destroyed first and anything it writes on
    // the way out is included.
    lot_.reset();
    EXPECT_EQ(Log("L2301"), Golden("lotlog-single.txt"));
    const auto announced = [](const std::string& what) {
        return std::count(Announced().begin(), Announced().end(), what);
    };
    // A lower bound, because the summary may be appended to more often; what matters is that the
    // start and the end each announce their write.
    EXPECT_GE(announced("file Report\\20240703140512_L2301.txt"), 2) << "the start's and the end's";
    EXPECT_GE(announced("file LogFiles\\L2301_LotManagementLog.txt"), 1);
}

TEST_F(LotManagementTest, DuplicateDrawersAddTheTwinBinsInOneLine)
{
    for (const int machineType : {2, 5}) {
        SCOPED_TRACE(machineType);
        // The distance from a bin in drawer A to its twin in drawer B. Bin 5 is paired with 69 on
        // machine type 2 and with 133 on type 5.
        const unsigned twin = machineType == 2 ? 64 : 128;
        Build(machineType);
        otherReject_->SetActivated(true);
        visionReject_->SetActivated(true);
        handler_->SetActivated(true);  // no handler bins in this layout
        ASSERT_TRUE(lot_->StartNewLot(machineType == 2 ? "R61" : "RP85"));
        Reference();
        bins_->GetBin(5)->SetCurrentCounter(100);
        bins_->GetBin(5 + twin)->SetCurrentCounter(60);
        // The twin's retests are taken off before the two are added: 100 + (60 - 10) gives 150 for
        // bin 5.
        bins_->GetBin(5 + twin)->AddRetestCount(10);
        bins_->GetBin(7 + twin)->SetCurrentCounter(9);  // drawer B alone: under bin 7
        // The two reject bins are 200 apart, half of the 400 the fixture creates.
        otherReject_->GetBin(3)->SetCurrentCounter(2);
        otherReject_->GetBin(203)->SetCurrentCounter(5);
        visionReject_->GetBin(21)->SetCurrentCounter(4);
        // This bin has a QM number and a count, which would earn it a line on the single sorter.
        // Here it must leave no trace in the summary.
        handler_->GetBin(33)->QMBinNumber = 7;
        handler_->GetBin(33)->SetCurrentCounter(30);
        stations_[1]->SetProduct("P2", "G", "0");
        stations_[1]->SetCounterCurrent(12);
        clock_.Advance(1h);
        ASSERT_TRUE(lot_->EndLotForMachineType());
        EXPECT_EQ(Summary(),
                  Golden(machineType == 2 ? "summary-dual64.txt" : "summary-dual128.txt"));
        const std::string log = Log(lot_->LotID);
        EXPECT_NE(log.find(machineType == 2 ? "--End lot begin for duplicate drawer R61 A to B."
                                            : "--End lot begin for duplicate drawer RP85 A to B."),
                  std::string::npos);
        EXPECT_NE(log.find(" end (Duplicate Drawer A To B)."), std::string::npos);
        // The next pass calls Build, which replaces the bins, so the lot object that points to
        // them has to go first. The report folder is removed so that the pass starts without the
        // summary of the one before.
        lot_.reset();
        fs::remove_all("Report");
    }
}

TEST_F(LotManagementTest, ContinueRecreatesAMissingHeaderAndKeepsAnExistingFile)
{
    Build(0);
    ASSERT_TRUE(lot_->StartNewLot("L7"));
    lot_->EndLot();
    // Kept to prove that continuing a lot whose summary exists adds nothing to the file.
    const std::string ended = Summary();
    // A restart carries on with the stored lot.
    Make(0);
    // The new object knows the lot from the settings alone, and it knows that the lot had ended.
    // ContinueLot then sets both flags again.
    EXPECT_EQ(lot_->LotID, "L7");
    EXPECT_FALSE(lot_->IsLotRunning);
    EXPECT_TRUE(lot_->ContinueLot());
    EXPECT_TRUE(lot_->IsLotRunning);
    EXPECT_TRUE(lot_->AllowMachineToRun);
    EXPECT_EQ(Summary(), ended);

    fs::remove(fs::path("Report") / lot_->LotSummaryFileName);
    // The three minutes tell the two headers apart: the new one reads 1408, the time of the
    // continue, where the start had written 1405.
    clock_.Advance(3min);
    EXPECT_TRUE(lot_->ContinueLot());
    EXPECT_EQ(Summary(), "202407031408-Continue Lot\r\nLot id         : L7\r\n");
    const std::string log = Log("L7");
    EXPECT_NE(log.find("20240703 14:08:12.000--MC to continue lot on: L7.\r\n"
                       "20240703 14:08:12.000--Unable to found original lot summary file.\r\n"
                       "20240703 14:08:12.000--Lot: L7 continue.\r\n"),
              std::string::npos);
}

// A lot that cannot be opened changes nothing of the lot before it: not its counts, not its
// stored identity, not its flags.
TEST_F(LotManagementTest, AFailedStartKeepsTheBinModelAndTheStoredLot)
{
    Build(0);
    ASSERT_TRUE(lot_->StartNewLot("L1"));
    // The bins are released and counted so that there is something to lose: a start that went
    // through would clear the 40 and freeze the bins again.
    Reference();
    bins_->GetBin(2)->SetCurrentCounter(40);
    stations_[0]->SetCounterCurrent(8);
    lot_->EndLot();
    const AnsiString file = lot_->LotSummaryFileName;
    // A path upwards, a folder separator, a drive prefix, a line break and an empty name: none of
    // them can be part of a summary's file name.
    for (const char* bad : {"../L2", "L2\\x", "C:L2", "L2\r\nforged", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(lot_->StartNewLot(bad));
        EXPECT_EQ(bins_->GetBin(2)->GetTotal(), 40);
        // Still unfrozen means that the refusal came before the bins were touched, not that they
        // were put back to zero and refilled.
        EXPECT_FALSE(bins_->GetBin(2)->IsFrozen());
        EXPECT_EQ(stations_[0]->GetTotal(), 8u);
        EXPECT_EQ(lot_->LotID, "L1");
        EXPECT_EQ(lot_->LotSummaryFileName, file);
        EXPECT_FALSE(lot_->IsLotRunning);
        EXPECT_EQ(kvtest::Value(kSettings, "LotID"), "sz:L1");
    }
    EXPECT_FALSE(fs::exists("L2"));
    // Every refusal is one line of the lot's log.
    const std::string log = Log("L1");
    EXPECT_NE(log.find("--Unable to create lot summary file (20240703140512_../L2.txt).\r\n"),
              std::string::npos);
    // The line break in the lot number is logged as two blanks, so a name cannot begin a log line
    // of its own.
    EXPECT_NE(log.find("--Unable to create lot summary file (20240703140512_L2  forged.txt).\r\n"),
              std::string::npos);

    // A summary folder that takes no file is refused the same way.
    fs::remove_all("Report");
    // A plain file now holds the folder's name, so neither the folder nor a file in it can be
    // created.
    WriteText("Report", "not a folder");
    EXPECT_FALSE(lot_->StartNewLot("L3"));
    EXPECT_EQ(bins_->GetBin(2)->GetTotal(), 40);
    EXPECT_EQ(lot_->LotID, "L1");
}

// A lot's end whose record the settings file does not take (another process holds it): the end
// cannot be undone (the testers or the QM host were told), so it goes on with its summary and a
// box says so; inside an End Lot of the same lot under way it is that end's one box. Inside the
// end of a dual lot's other side (L2) under way, it is told under its own lot, and the other
// side's end tells its own.
TEST_F(LotManagementTest, AnEndWhoseRecordTheSettingsFileDoesNotTakeIsToldBeforeItsSummary)
{
    Build(0);
    // Builds the caption and text expected for one lot. The same wording serves both warnings;
    // only the lot and the part that was not stored differ.
    const auto told = [](const std::string& lot, const std::string& what) {
        return "End Lot - Settings File: The end of lot " + lot + " goes on, but " + what +
               " could not be stored in the settings file: a stop before the settings file "
               "takes it would leave the lot's end unfinished.\r\nPlease check the settings "
               "file's disk.";
    };
    const std::string close = told("L1", "its close in lot management");
    // With no end under way, or with one for the same lot, a single box appears. With the end of
    // L2 under way there are two, first the one for L1 and then the one for L2.
    const struct {
        const char* underWay;  // the lot whose End Lot is under way; "" none
        std::vector<std::string> boxes;
    } cases[] = {
        {"", {close}},
        {"L1", {close}},
        {"L2", {close, told("L2", "its progress")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("inside the end of lot ") + c.underWay);
        vcl::ScriptedDialogs dialogs;
        // The start must come before the settings file is held, since a start that cannot be
        // stored is refused. The hold ends with each pass, so the next start goes through.
        ASSERT_TRUE(lot_->StartNewLot("L1"));
        const std::string summary = "Report/" + lot_->LotSummaryFileName;
        kvtest::HeldSettingsStore held;
        ASSERT_TRUE(held.Holding());
        // Optional, so that an outer end exists only when the row names a lot. It has to be there
        // before EndLot runs, because EndLot's own warning depends on it.
        std::optional<station::EndLotStoreWarning> end;
        if (*c.underWay) end.emplace(c.underWay);
        EXPECT_TRUE(lot_->EndLot());
        EXPECT_NE(rtl::ReadWholeFile(summary).find("Total units"), std::string::npos);
        // Reports a failed store for the outer end. For L1 this adds no box, since that lot's box
        // has been shown already; for L2 it is the first.
        if (end) end->Check(false, "its progress");
        std::vector<std::string> shown;
        for (const auto& b : dialogs.boxes()) shown.push_back(b.caption + ": " + b.text);
        EXPECT_EQ(shown, c.boxes);
        EXPECT_FALSE(lot_->IsLotRunning);
    }
}

// A settings file that takes nothing now (another process holds it): the lot is refused before
// anything announces it (no summary, no log line), the stored lot stays the ended one, and the
// start is taken once the file is free.
TEST_F(LotManagementTest, AStartWhoseRecordTheSettingsFileDoesNotTakeIsRefused)
{
    Build(0);
    ASSERT_TRUE(lot_->StartNewLot("L1"));
    lot_->EndLot();
    const AnsiString file = lot_->LotSummaryFileName;
    // Looks for the end of the name alone, so a summary of L2 is found whatever time stands in
    // front of it.
    const auto summaries = [] {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator("Report"))
            n += e.path().filename().string().find("_L2.txt") != std::string::npos;
        return n;
    };
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    EXPECT_FALSE(lot_->StartNewLot("L2"));
    // Tells the caller why the start failed: the settings file did not take the record, as opposed
    // to a lot number that cannot be used. The next successful start clears it.
    EXPECT_TRUE(lot_->StartNotStored);
    EXPECT_EQ(lot_->LotID, "L1");
    EXPECT_EQ(lot_->LotSummaryFileName, file);
    EXPECT_FALSE(lot_->IsLotRunning);
    EXPECT_FALSE(lot_->AllowMachineToRun);
    EXPECT_EQ(kvtest::Value(kSettings, "LotID"), "sz:L1");
    EXPECT_EQ(summaries(), 0u);
    EXPECT_FALSE(fs::exists(fs::path("LogFiles") / "L2_LotManagementLog.txt"));

    // Nothing else is changed between the two attempts, so the hold alone was the cause of the
    // refusal.
    held.Release();
    EXPECT_TRUE(lot_->StartNewLot("L2"));
    EXPECT_FALSE(lot_->StartNotStored);
    EXPECT_EQ(summaries(), 1u);
    EXPECT_NE(Log("L2").find("--Lot: L2 started."), std::string::npos);
}

// A stored summary name that would leave the summary folder writes nowhere.
TEST_F(LotManagementTest, AStoredNameOutsideTheSummaryFolderIsNotWritten)
{
    // Both values must be stored before Build, because the lot object reads them when it is
    // constructed.
    kvtest::PutString(kSettings, "LotID", "L5");
    kvtest::PutString(kSettings, "LotSummaryFileName", "..\\escaped.txt");
    Build(0);
    // Continuing succeeds although the summary cannot be reached. It is the end that returns
    // false, and even then the lot is closed.
    EXPECT_TRUE(lot_->ContinueLot());
    EXPECT_FALSE(lot_->EndLot()) << "the block reached no summary";
    EXPECT_FALSE(lot_->IsLotRunning);
    EXPECT_FALSE(fs::exists("escaped.txt"));
    EXPECT_NE(Log("L5").find("--Unable to retrieve Lot Summary File: ..\\escaped.txt"),
              std::string::npos);
}

TEST_F(LotManagementTest, UploadCopiesEveryFinishedSummaryButThePresentLots)
{
    Build(0);
    lot_->SetActivateLotManagement(true);
    ASSERT_TRUE(lot_->StartNewLot("L1"));
    const AnsiString first = lot_->LotSummaryFileName;
    // Gives the second summary a later time in its name than the first.
    clock_.Advance(1h);
    // No server folder: nothing copied, nothing logged.
    lot_->LotSummaryUploadPath = "\\\\server\\lots\\";
    ASSERT_TRUE(lot_->StartNewLot("L2"));
    const std::string before = Log("L2");
    EXPECT_EQ(lot_->UploadLotSummaries().Count(), 0);
    EXPECT_EQ(Log("L2"), before);

    // Turns the share name into the path it stands for on this platform, so the test can create
    // the server folder itself.
    const fs::path server = fs::path(rtl::NativePath("\\\\server\\lots\\"));
    fs::create_directories(server);
    WriteText("Report/notes.doc", "not a summary");
    const TStringList& uploaded = lot_->UploadLotSummaries();
    // Two summaries and a foreign file lie in the folder at this point, and one file goes: the
    // present lot's summary is still being written, and the document is not a summary.
    ASSERT_EQ(uploaded.Count(), 1);
    EXPECT_EQ(uploaded[0], first);
    EXPECT_EQ(Read(server / first), Read(fs::path("Report") / first));
    EXPECT_FALSE(fs::exists(server / lot_->LotSummaryFileName));
    EXPECT_FALSE(fs::exists(server / "notes.doc"));
    const std::string log = Log("L2");
    EXPECT_NE(log.find("--Success to upload lot summary to server."), std::string::npos);
    // The first and the last match are the same place, so the line occurs at most once. The check
    // after the next statement makes it exactly once.
    EXPECT_EQ(log.find("--Lot summary file not found."),
              log.rfind("--Lot summary file not found."));
    EXPECT_NE(log.find("--Lot summary file not found."), std::string::npos);
    // The summaries stay where they are.
    EXPECT_TRUE(fs::exists(fs::path("Report") / first));

    // The next lot start sends the lot that just ended.
    const AnsiString second = lot_->LotSummaryFileName;
    // The start uploads before the new lot takes over, so the message stands in the log of L2, the
    // lot that ended, and not in that of L3.
    ASSERT_TRUE(lot_->StartNewLot("L3"));
    EXPECT_TRUE(fs::exists(server / second));
    EXPECT_NE(Log("L2").find("--Lot Summary:" + second + " successfully upload."),
              std::string::npos);
}

TEST_F(LotManagementTest, PurgeDeletesOnlyItsOwnOldFiles)
{
    Build(0);
    lot_->SetActivateLotManagement(true);
    const TDateTime now = Now();
    // Ages are in days and the limit is the default of 30. An hour over it (30 + 1/24) is deleted,
    // and a minute under it (30 - 1/24/60) is kept. The last three are far older but do not carry
    // the names this class gives its files.
    const struct {
        const char* path;
        double age;
        bool kept;
    } cases[] = {
        {"Report/20240601120000_OLD.txt", 30 + 1.0 / 24, false},
        {"Report/20240601120000_NEW.txt", 30 - 1.0 / 24 / 60, true},
        {"LogFiles/OLD_LotManagementLog.txt", 31, false},
        {"LogFiles/NEW_LotManagementLog.txt", 29, true},
        {"Report/DailyReport.txt", 90, true},   // another feature's report
        {"Report/2024060112_X.txt", 90, true},  // not a summary's name
        {"LogFiles/Scanner.log", 90, true},     // another feature's log
    };
    for (const auto& c : cases) {
        WriteText(c.path, "x");
        // A TDateTime counts in days, so subtracting the age gives the file's date directly.
        ASSERT_TRUE(FileSetDate(c.path, now - c.age));
    }
    lot_->PurgeOldFiles();
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), c.kept) << c.path;
    EXPECT_NE(Log("").find("--Empty Lot Summary, Log Folder."), std::string::npos);

    // Switched off, nothing is purged.
    lot_->SetActivateLotManagement(false);
    // At 40 days the file would go if the feature were on, so its survival is due to the switch.
    ASSERT_TRUE(FileSetDate("Report/20240601120000_NEW.txt", now - 40));
    lot_->PurgeOldFiles();
    EXPECT_TRUE(fs::exists("Report/20240601120000_NEW.txt"));
}

TEST_F(LotManagementTest, SettersLogStoreAndSave)
{
    Build(0);
    lot_->SetActivateLotManagement(true);
    // Called twice on purpose: this setter does not compare with the present value, and the log
    // below has the line twice.
    lot_->SetActivateLotManagement(true);
    lot_->SetRetapeOption(false);
    // The line break is stored as it is, but the log shows two blanks in its place, so that one
    // setting stays one log line.
    lot_->SetProtocolDummyValue("123\r\n456");
    EXPECT_TRUE(lot_->SetTesterAutolinkTimeOut(90));
    lot_->SetActivateTestNTapeUsingSorterLotTraveler(true);
    lot_->SetActivateMultiTesterIpcAutolink(false);
    lot_->SetActivateTHServerRecipeManagement(true);
    EXPECT_EQ(kvtest::Value(kSettings, "ActivateLotManagement"), "dword:1");
    EXPECT_EQ(kvtest::Value(kSettings, "TesterAutolinkTimeOut"), "dword:90");
    EXPECT_EQ(kvtest::Value(kSettings, "ActivateTHServerRecipeManagement"), "dword:1");
    EXPECT_EQ(kvtest::Value(kSettings, "ActivateTestNTapeUsingSorterLotTraveler"), "dword:1");
    const std::string t = "20240703 14:05:12.000";
    // The whole log is compared, so it also shows that the server recipe setting, the last one set
    // above, is stored without a line of its own.
    EXPECT_EQ(Log(""), t + "--CLotManagement class object constructor.\r\n" + t +
                           "--Lot Management feature is : Activate.\r\n" + t +
                           "--Lot Management feature is : Activate.\r\n" + t +
                           "--Retape Option is : Deactivate.\r\n" + t +
                           "--Protocol Dummy Value is : 123  456.\r\n" + t +
                           "--Lot Management Autolink Timeout: 90.\r\n" + t +
                           "--Activation of Test N Tape Using Sorter Lot Traver (Activate).\r\n" +
                           t +
                           "--Lot Management Autolink With Multi Tester IPC Setup: "
                           "Deactivate.\r\n");
    // A restart reads them back.
    Make(0);
    EXPECT_TRUE(lot_->ActivateLotManagement);
    EXPECT_EQ(lot_->TesterAutolinkTimeOut, 90);
    EXPECT_EQ(lot_->ProtocolDummyValue, "123\r\n456");
}

TEST_F(LotManagementTest, TheDownloadPathIsStoredAsAFolder)
{
    Build(0);
    // The blanks around the path are trimmed and a closing backslash is added where it is missing.
    // An empty path stays empty; a lone backslash would name the root of the drive.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"\\\\srv\\recipes\\", "\\\\srv\\recipes\\"},
        {"  C:\\Products ", "C:\\Products\\"},
        {"C:", "C:\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        lot_->SetProductDirectoryDownloadPath(c.given);
        EXPECT_EQ(lot_->ProductDirectoryDownloadPath, c.stored) << c.given;
        EXPECT_EQ(kvtest::Value(kSettings, "ProductDirectoryDownloadPath"),
                  std::string("sz:") + c.stored);
    }
    // The text already stored saves nothing.
    lot_->SetProductDirectoryDownloadPath("D:\\X\\");
    // The stored value is changed behind the object's back. If the same path were saved again, it
    // would overwrite this marker.
    kvtest::PutString(kSettings, "ProductDirectoryDownloadPath", "elsewhere");
    lot_->SetProductDirectoryDownloadPath("D:\\X\\");
    EXPECT_EQ(kvtest::Value(kSettings, "ProductDirectoryDownloadPath"), "sz:elsewhere");
}

// ---- Recipe database copy ----

const std::vector<kvtest::PxField> kChipFields = {{"ChipType", pxfAlpha, 30},
                                                  {"ControlFile", pxfAlpha, 20}};
const std::vector<kvtest::PxField> kSubFields = {
    {"ChipType", pxfAlpha, 30}, {"SubType", pxfAlpha, 30}, {"ReelType", pxfAlpha, 15}};
const std::vector<kvtest::PxField> kReelFields = {{"ReelType", pxfAlpha, 15},
                                                  {"ReelQty", pxfLong, 4}};

// The nine files of one recipe database in `folder`, its rows marked by `tag`.
void WriteRecipeSet(const fs::path& folder, const std::string& tag)
{
    using kvtest::PxValue;
    // The tag ties the rows of the three tables together: CHIP-NEW stands in the first two, R-NEW
    // in the last two. Rows of an old and a new set therefore cannot be mistaken for each other.
    kvtest::WriteParadox(folder / "CHIP_TYPE.DB", kChipFields, 1,
                         {{PxValue("CHIP-" + tag), PxValue("#" + tag)}});
    kvtest::WriteParadox(folder / "SUB_TYPE.DB", kSubFields, 2,
                         {{PxValue("CHIP-" + tag), PxValue("S1"), PxValue("R-" + tag)},
                          {PxValue("CHIP-" + tag), PxValue("S2"), PxValue("R-" + tag)}});
    kvtest::WriteParadox(folder / "REELINFO.DB", kReelFields, 1,
                         {{PxValue("R-" + tag), PxValue(3000L)}});
    // These six are plain text, not real index files. With the three tables they make the nine,
    // and their text names both set and file, so a missed or swapped copy shows up in a
    // comparison.
    for (const char* table : {"CHIP_TYPE", "SUB_TYPE", "REELINFO"}) {
        for (const char* ext : {".PX", ".VAL"}) {
            WriteText(folder / (std::string(table) + ext), tag + " " + table + ext);
        }
    }
}

// Opens a new table object on each call, so the rows come from the table as it is now and not from
// one opened before the copy.
std::vector<std::string> Column(const std::string& table, const std::string& field)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(table);
    t.Open();
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field)->AsString());
    return out;
}

// A picture of the folder by name and content. Comparing two of them finds changed files as well
// as missing ones and leftovers of a copy; subfolders are passed over.
std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file()) out[e.path().filename().string()] = Read(e.path());
    }
    return out;
}

// Adds two complete recipe sets to the lot fixture: one tagged NEW in the server folder and one
// tagged OLD in the local DB folder.
class RecipeCopyTest : public LotManagementTest {
protected:
    void SetUp() override
    {
        Build(0);
        server_ = rtl::NativePath("\\\\server\\recipes\\");
        WriteRecipeSet(server_, "NEW");
        WriteRecipeSet("DB", "OLD");
    }
    fs::path server_;
};

TEST_F(RecipeCopyTest, TheTablesShowTheServerRowsAfterTheCopy)
{
    // Reading the old rows first matters: the table has then been opened once, so the copy must
    // also replace whatever was kept from that reading.
    EXPECT_EQ(Column("Chip_Type.DB", "ChipType"), std::vector<std::string>{"CHIP-OLD"});
    EXPECT_TRUE(lot_->ServerDBFilesExist("\\\\server\\recipes\\"));
    EXPECT_TRUE(lot_->LocalDBFilesExist("DB\\"));
    ASSERT_TRUE(lot_->CopyServerDBToLocal("\\\\server\\recipes\\", "DB\\"));
    EXPECT_EQ(Column("Chip_Type.DB", "ChipType"), std::vector<std::string>{"CHIP-NEW"});
    EXPECT_EQ(Column("Sub_Type.DB", "SubType"), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(Column("ReelInfo.DB", "ReelType"), std::vector<std::string>{"R-NEW"});
    // Compares the complete contents of each file the class itself lists, including those that no
    // table read would touch.
    for (const AnsiString& name : CLotManagement::DBFileNames()) {
        EXPECT_EQ(Read(fs::path("DB") / name), Read(server_ / name)) << name;
    }
    const std::string log = Log("");
    EXPECT_NE(log.find("--Server DB files exists.\r\n"), std::string::npos);
    EXPECT_NE(log.find("--Local DB files exists.\r\n"), std::string::npos);
    EXPECT_NE(log.find("--Success to copy server DB to local DB.\r\n"), std::string::npos);
}

TEST_F(RecipeCopyTest, ACopyFailingAtTheFifthFileLeavesTheOldSetWhole)
{
    Column("Chip_Type.DB", "ChipType");  // the old set imported
    const auto before = Files("DB");
    // The read-only target makes the copy fail part way, after other files have had their turn, so
    // those must end up with their old contents again.
    kvtest::ScopedReadOnly readOnly("DB/SUB_TYPE.PX");
    // Where the file cannot be made read-only the copy would succeed, so the test is skipped
    // instead of failing.
    if (!readOnly.Ok()) GTEST_SKIP() << "no read-only file here";
    EXPECT_FALSE(lot_->CopyServerDBToLocal("\\\\server\\recipes\\", "DB\\"));
    readOnly.Undo();
    // The server set is complete here, so the failure lies in the writing alone, and the folder
    // must hold exactly the files it held before.
    EXPECT_EQ(Files("DB"), before);  // nothing new, nothing left over
    EXPECT_EQ(Column("Chip_Type.DB", "ChipType"), std::vector<std::string>{"CHIP-OLD"});
    EXPECT_NE(Log("").find("--Fail to copy server DB to local DB.\r\n"), std::string::npos);
}

TEST_F(RecipeCopyTest, AMissingServerFileIsFoundBeforeTheCopy)
{
    // One file of the nine is enough to make the set incomplete, even one that holds no rows.
    fs::remove(server_ / "REELINFO.VAL");
    EXPECT_FALSE(lot_->ServerDBFilesExist("\\\\server\\recipes\\"));
    EXPECT_NE(Log("").find("--Server DB files not exists.\r\n"), std::string::npos);
    const auto before = Files("DB");
    // The copy refuses by itself, whether or not the caller asked ServerDBFilesExist first, and it
    // does so without changing the local set.
    EXPECT_FALSE(lot_->CopyServerDBToLocal("\\\\server\\recipes\\", "DB\\"));
    EXPECT_EQ(Files("DB"), before);
}

}  // namespace
