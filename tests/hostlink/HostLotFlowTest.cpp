// A lot through a host link side with two serial testers (two tester simulators on ptys): lot
// start, the run with both testers' datalog headers, unit records and bin summaries paired, lot
// end with the summary block, and the next lot start moving the files to the host's folders;
// the refusals and failures that must leave the side's lot as it was.
#include "hostlink/HostFileLink.h"

#include "links/tester/MC300B.h"
#include "model/BinSorter.h"
#include "model/LotInfo.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/serial/ComDevice.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/RegistryWriteLock.h"
#include "platform/registry/Store.h"
#include "tests/support/TestHome.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// The simulators' bytes reach the side through the event loop; on a loaded machine they can take
// seconds, and the wait ends as soon as they are there.
bool Until(const std::function<bool()>& cond)
{
    return kvtest::SpinUntil(cond, std::chrono::seconds(30));
}

using CommDeviceRS232::fcKeep;

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\Orvonet";
// The fake clock starts at 2026-01-01 00:00: the lot files' stamp.
constexpr const char* kStamp = "202601010000";

std::string Golden(const std::string& name)
{
    return rtl::ReadWholeFile(kvtest::SourceDir() + "/tests/hostlink/golden/" + name);
}

std::string Read(const std::string& path)
{
    return FileExists(rtl::FindFileNoCase(path)) ? rtl::ReadWholeFile(rtl::FindFileNoCase(path))
                                                 : std::string();
}

bool Contains(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

// One tester: the handler's link on the near end of a pty, the simulator on the far end. Its
// datalog events go to the side as the tester form passes them (tester 1 or 2 of the side).
struct Tester {
    Tester(unsigned port, int number) : number(number)
    {
        sim = std::make_unique<testersim::TesterSim>(pty.FarFd(), 1);
        link.TesterType = 1;
        link.StationID = number;
        this->port = port;
    }
    ~Tester()
    {
        link.CloseConnection();
        sim.reset();
    }
    void Attach(COrvoNet& side)
    {
        link.OnRecordHeader = [&side, this](vcl::TObject*, const AnsiString& h) {
            side.LogDatalogHeader(h, number);
        };
        link.OnRecordData = [&side, this](vcl::TObject*, const AnsiString& r) {
            side.LogDatalog(r, number);
        };
        link.OnBinQtySummaryData = [&side, this](vcl::TObject*, const AnsiString& s) {
            side.LogSummary(s, number);
        };
        ASSERT_TRUE(link.OpenConnection(port, "9600,n,8,1", fcKeep));
    }
    kvtest::PtyPair pty;
    std::unique_ptr<testersim::TesterSim> sim;
    TMC300B link{nullptr};
    unsigned port = 0;
    int number = 0;
};

class HostLotFlowTest : public ::testing::Test {
protected:
    HostLotFlowTest() : sorter_(128)
    {
        for (int i = 0; i < 6; ++i) tapes_[i] = new CTapeStation(i + 1);
        serial::SetComDeviceResolver([this](unsigned n) {
            return n == 1 ? t1_.pty.DevicePath() : n == 2 ? t2_.pty.DevicePath() : std::string();
        });
        ForceDirectories("host\\datalog\\");
        ForceDirectories("host\\protocol\\");
        side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, nullptr, &lotInfo_,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        side_->VersionText = "Kavron 1.0";
        side_->SetActivated(true);
        side_->SetDatalogPath("host\\datalog\\");
        side_->SetProtocolPath("host\\protocol\\");
    }
    ~HostLotFlowTest() override
    {
        stop_ = true;
        ticker_.join();
        side_.reset();
        serial::SetComDeviceResolver({});
        for (CTapeStation* t : tapes_) delete t;
    }
    void AttachTesters()
    {
        t1_.Attach(*side_);
        t2_.Attach(*side_);
        side_->SetTester1(&t1_.link, 1);
        side_->SetTester2(&t2_.link, 2);
    }
    std::string Datalog() const { return Read("Orvonet\\" + side_->FilenameDatalog); }
    std::string Protocol() const { return Read("Orvonet\\" + side_->FilenameProtocol); }

    rtl::ScopedFakeClock clock_;
    // The flows' pauses and waits pass on the fake clock while they sleep in them, at the pace of
    // real time: a wait for the testers leaves the tester simulators the time a real tester has to
    // answer, or an answer that comes after the wait is missing from the lot files.
    std::atomic<bool> stop_{false};
    std::thread ticker_{[this] {
        auto last = std::chrono::steady_clock::now();
        while (!stop_) {
            if (!clock_.WaitForSleepers(1, std::chrono::milliseconds(2))) {
                last = std::chrono::steady_clock::now();
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
            if (passed.count() > 0) {
                clock_.Advance(passed);
                last += passed;
            } else {
                std::this_thread::yield();
            }
        }
    }};
    CTapeStation* tapes_[12] = {};
    CBinSorter sorter_;
    CLotInfo lotInfo_;
    Tester t1_{1, 1}, t2_{2, 2};
    std::unique_ptr<COrvoNet> side_;
};

// A tester-1 header line with a blank column field (characters 26 to 32) that the side cuts out.
const std::string kHeaderLine = "T01 VF     IF=10mA  V    " + std::string(7, ' ') + "|MIN 0.1";

TEST_F(HostLotFlowTest, AWholeLotWritesBothTestersPairedAndMovesItsFilesToTheHost)
{
    AttachTesters();
    ASSERT_TRUE(side_->LotStart("  LOT42 ", true));
    EXPECT_EQ(side_->LotID, "LOT42");
    EXPECT_EQ(side_->FilenameDatalog, std::string(kStamp) + "_LOT42.M");
    EXPECT_EQ(side_->FilenameProtocol, std::string(kStamp) + "_LOT42.txt");
    // Each tester was asked for its bin definitions and had its records switched to the handler,
    // its counters reset and its screen updated.
    for (Tester* t : {&t1_, &t2_}) {
        ASSERT_TRUE(t->sim->WaitForTail("\x1bM"));
        const std::string got = t->sim->Received();
        for (const char* step : {"M213", "M40", "M44", "M433", "M232", "M31\r"})
            EXPECT_TRUE(Contains(got, step)) << "tester " << t->number << " " << step;
    }

    // The run: the bins unfrozen by the machine's reference, units counted, a product change.
    sorter_.SetAllFrozen(false);
    sorter_.GetBin(1)->SetKind(1, "GOOD");
    sorter_.GetBin(1)->SetCurrentCounter(2);
    sorter_.GetBin(5)->SetKind(2, "OPEN");
    sorter_.GetBin(5)->SetCurrentCounter(1);
    EXPECT_EQ(side_->ChangeTapeStation("", 1, "P1", "G1"), 1);
    tapes_[0]->SetCounterCurrent(3);
    EXPECT_EQ(side_->ChangeTapeStation("", 1, "P2", ""), 1);
    tapes_[0]->SetCounterCurrent(4);

    // Tester 2's header comes first and waits; its first line, not a "T" line, is dropped.
    ASSERT_TRUE(t2_.sim->SendRecord("ZU300B #2\r\nT02 VR\r\n"));
    ASSERT_TRUE(Until([&] { return !side_->PendingHeader.empty(); }));
    ASSERT_TRUE(t1_.sim->SendRecord("ZU300B #1\r\n" + kHeaderLine + "\r\n"));
    ASSERT_TRUE(Until([&] { return !side_->StoreDatalogHeader; }));
    // A second header in the same lot is not written.
    ASSERT_TRUE(t1_.sim->SendRecord("LATE HEADER\r\n"));
    // Unit records interleaved: unit 2 of tester 1 waits for its partner, unit 3 never gets one.
    ASSERT_TRUE(t1_.sim->SendUnitRecord(1, "T1-U1 PASS"));
    ASSERT_TRUE(t1_.sim->SendUnitRecord(2, "T1-U2 FAIL"));
    ASSERT_TRUE(Until([&] { return side_->PendingRecords1.size() == 2; }));
    ASSERT_TRUE(t2_.sim->SendUnitRecord(2, "T2-U2 PASS"));
    ASSERT_TRUE(t2_.sim->SendUnitRecord(1, "T2-U1 PASS"));
    ASSERT_TRUE(t1_.sim->SendUnitRecord(3, "T1-U3 PASS"));
    ASSERT_TRUE(Until([&] { return side_->TestedUnitCount == 2; }));
    ASSERT_TRUE(Until([&] { return side_->PendingRecords1.size() == 1; }));

    t1_.sim->SetSummary("T1 SUMMARY\r\n");
    t2_.sim->SetSummary("T2 SUMMARY\r\n");
    ASSERT_TRUE(side_->LotEnd());
    EXPECT_FALSE(side_->AllowMachineToRun);
    ASSERT_TRUE(Until([&] { return Contains(Protocol(), "T2 SUMMARY"); }));

    EXPECT_EQ(Datalog(), Golden("lot_datalog.M"));
    EXPECT_EQ(Protocol(), Golden("lot_protocol.txt"));
    EXPECT_EQ(side_->LinesDatalog, 2);

    // The next lot start moves the ended lot's files to the host, keeps a copy in the temporary
    // folder and tells the host's history logs.
    const std::string datalog = side_->FilenameDatalog, protocol = side_->FilenameProtocol;
    clock_.Advance(std::chrono::minutes(5));
    ASSERT_TRUE(side_->LotStart("LOT43", true));
    EXPECT_EQ(Read("host\\datalog\\" + datalog), Golden("lot_datalog.M"));
    EXPECT_EQ(Read("host\\protocol\\" + protocol), Golden("lot_protocol.txt"));
    EXPECT_EQ(Read("Orvonet.Temp\\" + datalog), Golden("lot_datalog.M"));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet\\" + datalog)));
    EXPECT_TRUE(Contains(Read("host\\datalog\\HistoryDatalog.Log"),
                         " - Datalog " + datalog + " uploaded successfully.\r\n"));
    EXPECT_TRUE(Contains(Read("host\\protocol\\HistoryProtocol.Log"),
                         " - Protocol " + protocol + " uploaded successfully.\r\n"));
    TStringList lots;
    lots.LoadFromFile("LotInfo.Log");
    ASSERT_GE(lots.Count(), 3);
    EXPECT_TRUE(Contains(lots[0], " - LotID LOT43 started."));
    EXPECT_TRUE(Contains(lots[1], " - LotID LOT42 ended."));
    EXPECT_TRUE(Contains(lots[2], " - LotID LOT42 started."));
    // The new lot's files hold only their opening lines.
    EXPECT_TRUE(Contains(Datalog(), "LOT43\r\n"));
    EXPECT_TRUE(side_->PendingRecords1.empty());
}

TEST_F(HostLotFlowTest, AReadOnlyHostFolderKeepsTheLotFilesLocalAndTheNextLotStarts)
{
    ASSERT_TRUE(side_->LotStart("LOT1", false));
    const std::string datalog = side_->FilenameDatalog;
    ASSERT_TRUE(side_->LotEnd());
    {
        kvtest::ScopedReadOnly readOnly(rtl::FindFileNoCase("host\\datalog"));
        if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder here";
        clock_.Advance(std::chrono::minutes(1));
        ASSERT_TRUE(side_->LotStart("LOT2", false));
    }
    // Not moved: still in the lot folder, nothing on the host; the protocol went.
    EXPECT_TRUE(FileExists(rtl::FindFileNoCase("Orvonet\\" + datalog)));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("host\\datalog\\" + datalog)));
    EXPECT_EQ(side_->LotID, "LOT2");
}

// The next lot start moves the ended lot's files while "Orvonet.Temp\" refuses writes: the
// host took them, so its history logs say so, with the missing backup on a line of its own.
TEST_F(HostLotFlowTest, ALotStartWhoseBackupCopyFailsStillMovesTheEndedLotsFiles)
{
    ASSERT_TRUE(side_->LotStart("LOT1", false));
    const std::string datalog = side_->FilenameDatalog, protocol = side_->FilenameProtocol;
    ASSERT_TRUE(side_->LotEnd());
    {
        kvtest::ScopedReadOnly readOnly(rtl::FindFileNoCase("Orvonet.Temp"));
        if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder here";
        clock_.Advance(std::chrono::minutes(1));
        ASSERT_TRUE(side_->LotStart("LOT2", false));
    }
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet\\" + datalog)));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet\\" + protocol)));
    EXPECT_TRUE(FileExists(rtl::FindFileNoCase("host\\datalog\\" + datalog)));
    const std::string history = Read("host\\datalog\\HistoryDatalog.Log");
    EXPECT_TRUE(Contains(history, " - Datalog " + datalog + " uploaded successfully.\r\n"));
    EXPECT_TRUE(Contains(history,
                         " - Datalog " + datalog + " backup copy into Orvonet.Temp\\ failed.\r\n"));
    EXPECT_FALSE(Contains(history, datalog + " uploading process failed"));
    EXPECT_TRUE(Contains(Read("host\\protocol\\HistoryProtocol.Log"),
                         " - Protocol " + protocol + " uploaded successfully.\r\n"));
}

// A kill after the host took the ended lot's datalog and before the station deleted it: the
// next lot start finds the host holding the same bytes, sends nothing again, says so in the
// history and deletes the local file.
TEST_F(HostLotFlowTest, ALotStartDoesNotSendAgainADatalogTheHostHoldsAlready)
{
    ASSERT_TRUE(side_->LotStart("LOT1", false));
    const std::string datalog = side_->FilenameDatalog;
    ASSERT_TRUE(side_->LotEnd());
    // The side still has the file open (the lot start closes it): copied past its hold.
    std::error_code copied;
    std::filesystem::copy_file(rtl::FindFileNoCase("Orvonet\\" + datalog),
                               rtl::FindFileNoCase("host\\datalog\\" + datalog), copied);
    ASSERT_FALSE(copied) << copied.message();
    struct stat before {};
    ASSERT_EQ(::stat(rtl::FindFileNoCase("host\\datalog\\" + datalog).c_str(), &before), 0);
    clock_.Advance(std::chrono::minutes(1));
    ASSERT_TRUE(side_->LotStart("LOT2", false));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Orvonet\\" + datalog)));
    struct stat after {};
    ASSERT_EQ(::stat(rtl::FindFileNoCase("host\\datalog\\" + datalog).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "copied to the host a second time";
    const std::string history = Read("host\\datalog\\HistoryDatalog.Log");
    EXPECT_TRUE(Contains(
        history, " - Datalog " + datalog + " already held by the host, not uploaded again.\r\n"))
        << history;
    EXPECT_FALSE(Contains(history, datalog + " uploaded successfully."));
}

// A kill after the lot start moved the ended lot's datalog (the host and the backup folder have
// it, the lot folder not) and before the new lot was stored: the lot start run again finds
// nothing of it left to send, and does not tell the host it failed to upload a file it has.
TEST_F(HostLotFlowTest, ALotStartRunAgainAfterAKillDoesNotTellTheMovedDatalogAsFailed)
{
    ASSERT_TRUE(side_->LotStart("LOT1", false));
    const std::string datalog = side_->FilenameDatalog;
    ASSERT_TRUE(side_->LotEnd());
    const std::string local = rtl::FindFileNoCase("Orvonet\\" + datalog);
    const std::string onHost = rtl::FindFileNoCase("host\\datalog\\" + datalog);
    ASSERT_TRUE(ForceDirectories("Orvonet.Temp"));
    for (const std::string& to : {onHost, rtl::FindFileNoCase("Orvonet.Temp\\" + datalog)}) {
        std::error_code copied;
        std::filesystem::copy_file(local, to, copied);
        ASSERT_FALSE(copied) << copied.message();
    }
    std::filesystem::remove(local);
    struct stat before {};
    ASSERT_EQ(::stat(onHost.c_str(), &before), 0);
    clock_.Advance(std::chrono::minutes(1));
    ASSERT_TRUE(side_->LotStart("LOT2", false));
    struct stat after {};
    ASSERT_EQ(::stat(onHost.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    const std::string history = Read("host\\datalog\\HistoryDatalog.Log");
    EXPECT_FALSE(Contains(history, datalog + " uploading process failed")) << history;
}

TEST_F(HostLotFlowTest, ARefusedOrFailedLotStartLeavesTheSideAsItWas)
{
    ASSERT_TRUE(side_->LotStart("LOT1", false));
    ASSERT_TRUE(side_->LotEnd());
    sorter_.SetAllFrozen(false);
    sorter_.GetBin(3)->SetCurrentCounter(9);
    const AnsiString datalog = side_->FilenameDatalog;

    struct Case {
        const char* name;
        const char* lotId;
        bool lotFolderReadOnly;
        const char* error;
        bool settingsLocked = false;
    } cases[] = {
        {"a lot id that climbs out of the lot folder", "../x", false,
         "Please ensure that Lot No does not contain illegal characters"},
        {"a lot id with a separator", "a\\b", false,
         "Please ensure that Lot No does not contain illegal characters"},
        {"a lot folder that takes no file", "LOT2", true, "cannot be created"},
        // Another process holds the settings file: a lot it cannot keep across a kill (last: its
        // bins are cleared with the PLC's counts).
        {"a settings file that takes nothing now", "LOT2", false,
         "The lot's record could not be stored in the settings file, so lot LOT2 is not "
         "started.\r\nPlease check the settings file's disk, then start the lot again.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kvtest::ScopedReadOnly> readOnly;
        if (c.lotFolderReadOnly) {
            readOnly = std::make_unique<kvtest::ScopedReadOnly>(rtl::FindFileNoCase("Orvonet"));
            if (!readOnly->Ok()) continue;
        }
        std::unique_ptr<kvtest::WriteLockHolder> lock;
        if (c.settingsLocked) {
            ASSERT_TRUE(registry::Store::Flush());
            lock = std::make_unique<kvtest::WriteLockHolder>(registry::Store::FileName());
            ASSERT_TRUE(lock->Holding());
        }
        EXPECT_FALSE(side_->LotStart(c.lotId, true));
        EXPECT_TRUE(Contains(side_->LastFlowError, c.error)) << side_->LastFlowError;
        EXPECT_EQ(side_->LotID, "LOT1");
        EXPECT_FALSE(side_->AllowMachineToRun);
        EXPECT_EQ(sorter_.GetBin(3)->GetTotal(), c.settingsLocked ? 0 : 9);
        EXPECT_EQ(side_->FilenameDatalog, datalog);
        side_->LoadSettings(true);
        EXPECT_EQ(side_->LotID, "LOT1");
        EXPECT_EQ(side_->FilenameDatalog, datalog);
        if (c.settingsLocked) {
            // No file of the refused lot is left, and the file, once it takes writes, still holds
            // the ended lot.
            EXPECT_FALSE(
                FileExists(rtl::FindFileNoCase(std::string("Orvonet\\") + kStamp + "_LOT2.M")));
            lock.reset();
            ASSERT_TRUE(registry::Store::Flush());
            registry::Store::ResetForTests();
            side_->LoadSettings(true);
            EXPECT_EQ(side_->LotID, "LOT1");
            EXPECT_FALSE(side_->AllowMachineToRun);
        }
    }
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("x.M")));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase(std::string(kStamp) + "_../x.M")));
}

// A dual lot's side clears its own sorter in the PLC alone: the other side's bins keep counting
// its running lot, whose counts a soft PLC started afresh gets back from them.
TEST_F(HostLotFlowTest, ADualLotSidesStartFreezesAndClearsItsOwnSorterAlone)
{
    struct Case {
        const char* name;
        char sorter;
        bool clearsA, clearsB;
    } cases[] = {
        {"a single lot", 0, true, true},
        {"side A of a dual lot", 'A', true, false},
        {"side B of a dual lot", 'B', false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sorter_.SetAllFrozen(false);
        // Sorter A's bin 3 and sorter B's third bin, 67.
        sorter_.GetBin(3)->SetCurrentCounter(4);
        sorter_.GetBin(67)->SetCurrentCounter(5);
        ASSERT_TRUE(side_->LotStart("LOTB", false, {}, c.sorter)) << side_->LastFlowError;
        EXPECT_EQ(sorter_.GetBin(3)->GetTotal(), c.clearsA ? 0 : 4);
        EXPECT_EQ(sorter_.GetBin(67)->GetTotal(), c.clearsB ? 0 : 5);
        // A cleared bin stays at 0 until the reference; the other sorter's takes its next count.
        sorter_.GetBin(3)->SetCurrentCounter(6);
        sorter_.GetBin(67)->SetCurrentCounter(7);
        EXPECT_EQ(sorter_.GetBin(3)->GetTotal(), c.clearsA ? 0 : 6);
        EXPECT_EQ(sorter_.GetBin(67)->GetTotal(), c.clearsB ? 0 : 7);
        ASSERT_TRUE(side_->LotEnd());
    }
}

TEST_F(HostLotFlowTest, ALotCommandWhileAFlowWaitsForTheTestersIsRefused)
{
    AttachTesters();
    bool inner = true;
    AnsiString innerError;
    COrvoNet::KeepResponsive = [&] {
        if (!inner) return;
        inner = side_->LotEnd();
        innerError = side_->LastFlowError;
    };
    ASSERT_TRUE(side_->LotStart("LOT9", true));
    COrvoNet::KeepResponsive = nullptr;
    EXPECT_FALSE(inner);
    EXPECT_EQ(innerError, COrvoNet::kFlowBusyText);
    // The refused end left the started lot alone; the next command runs.
    EXPECT_TRUE(side_->AllowMachineToRun);
    EXPECT_TRUE(side_->LotEnd());
    EXPECT_TRUE(side_->LastFlowError.empty());
}

TEST_F(HostLotFlowTest, ContinuingALotWhoseDatalogWasDeletedWritesItsOpeningLinesAgain)
{
    ASSERT_TRUE(side_->LotStart("LOT5", false));
    const std::string protocol = Protocol();
    // A restart: a new side object over the stored lot state.
    side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, nullptr, &lotInfo_, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
    side_->VersionText = "Kavron 1.0";
    ASSERT_TRUE(DeleteFile(rtl::FindFileNoCase("Orvonet\\" + side_->FilenameDatalog)));
    ASSERT_TRUE(side_->LotContinue());
    EXPECT_TRUE(side_->StoreDatalogHeader);
    EXPECT_EQ(Datalog(), "KAVRON\r\n" + std::string(kStamp) +
                             "\r\nKavron 1.0\r\n\r\n\r\n\r\n\r\nLOT5\r\n"
                             "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    // The protocol file, still there, got its opening lines a second time.
    EXPECT_EQ(Protocol(), protocol + protocol);
    TStringList lots;
    lots.LoadFromFile("LotInfo.Log");
    EXPECT_TRUE(Contains(lots[0], " - LotID LOT5 continued."));
}

// A restart (a new side object over the stored lot state) right after a lot start continues and
// ends that lot by its own id and counts, whether the side writes lot files or not.
TEST_F(HostLotFlowTest, ARestartAfterALotStartContinuesAndEndsThatLot)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active side" : "inactive side");
        side_->SetActivated(active);
        side_->TestedUnitCount = 7;
        side_->LinesDatalog = 7;
        side_->SaveSettings(false);
        const AnsiString lot = active ? "LOTA1" : "LOTD1";
        ASSERT_TRUE(side_->LotStart(lot, false));
        side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, nullptr, &lotInfo_,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(side_->LotID, lot);
        EXPECT_EQ(side_->TestedUnitCount, 0);
        EXPECT_EQ(side_->LinesDatalog, 0);
        ASSERT_TRUE(side_->LotContinue());
        ASSERT_TRUE(side_->LotEnd());
        TStringList lots;
        lots.LoadFromFile("LotInfo.Log");
        EXPECT_TRUE(Contains(lots.Text(), " - LotID " + lot + " continued.")) << lots.Text();
        EXPECT_TRUE(Contains(lots.Text(), " - LotID " + lot + " ended.")) << lots.Text();
        EXPECT_FALSE(Contains(lots.Text(), "LotID  ")) << lots.Text();
    }
}

TEST_F(HostLotFlowTest, ContinuingWithoutAnyLotFails)
{
    ASSERT_FALSE(side_->LotContinue());
    TStringList lots;
    lots.LoadFromFile("LotInfo.Log");
    EXPECT_TRUE(Contains(lots.Text(), " - WriteFileDatalog getfile failed!!"));
    EXPECT_TRUE(Contains(lots.Text(), " - WriteFileSummary getfile failed!!"));
    EXPECT_FALSE(Contains(lots.Text(), "continued."));
}

TEST_F(HostLotFlowTest, AnInactiveSideStartsTheLotWithoutFilesOrWaits)
{
    side_->SetActivated(false);
    AttachTesters();
    ASSERT_TRUE(side_->LotStart("LOT7", false));
    EXPECT_EQ(side_->LotID, "LOT7");
    EXPECT_TRUE(side_->FilenameDatalog.empty());
    // Bin definitions only: no record switching, no counter reset, no program selection.
    ASSERT_TRUE(t1_.sim->WaitForTail("\x1bM"));
    EXPECT_TRUE(Contains(t1_.sim->Received(), "M213"));
    EXPECT_FALSE(Contains(t1_.sim->Received(), "M44"));
    EXPECT_FALSE(Contains(t1_.sim->Received(), "M232"));
    EXPECT_FALSE(Contains(t1_.sim->Received(), "M31\r"));
    EXPECT_TRUE(Contains(rtl::ReadWholeFile("LotInfo.Log"), " - LotID LOT7 started."));
}

// A summary block the protocol file does not take (its name taken by a folder) is told and stays
// owed; the end told again at the next start writes it once the file can be written.
TEST_F(HostLotFlowTest, ASummaryBlockThatCannotBeWrittenIsToldAndWrittenAtTheNextStart)
{
    vcl::ScriptedDialogs dialogs;
    ASSERT_TRUE(side_->LotStart("LOT5", false));
    const std::string protocol = rtl::FindFileNoCase("Orvonet\\" + side_->FilenameProtocol);
    const std::string opening = Read(protocol);
    side_->ProtocolHandle.Close();
    std::filesystem::remove(protocol);
    std::filesystem::create_directory(protocol);
    ASSERT_TRUE(side_->LotEnd());
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "OrvoNet - End Lot");
    EXPECT_EQ(dialogs.boxes()[0].text,
              "The summary block of lot LOT5 could not be written to the protocol file " +
                  side_->FilenameProtocol +
                  ".\r\nIt is written at the next start once the file can be written.");
    EXPECT_TRUE(Contains(Read("LotInfo.Log"), " - LotID LOT5 summary block not written!!"));

    std::filesystem::remove(protocol);
    std::ofstream(protocol, std::ios::binary) << opening;
    side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, nullptr, &lotInfo_, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
    side_->TellLotEndedOnce("");
    EXPECT_EQ(Read(protocol).rfind(opening + "Total units    : 0\r\n", 0), 0u) << Read(protocol);
    EXPECT_TRUE(side_->LotEndSummaryOwed.empty());
    // Told once more, it is not written again.
    side_->TellLotEndedOnce("");
    const std::string text = Read(protocol);
    EXPECT_EQ(text.find("Total units"), text.rfind("Total units")) << text;
    EXPECT_EQ(dialogs.boxes().size(), 1u);
}

// Testers asked for their summaries before a kill, whose protocol file is missing or cut at the
// restart: it took no answer of theirs, so the end told again asks them again.
TEST_F(HostLotFlowTest, TestersAskedBeforeAKillAreAskedAgainWhenTheProtocolFileIsCutOrMissing)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "cut");
        const AnsiString lot = missing ? "LOTM" : "LOTC";
        ASSERT_TRUE(side_->LotStart(lot, false));
        const std::string protocol = rtl::FindFileNoCase("Orvonet\\" + side_->FilenameProtocol);
        const std::string opening = Read(protocol);
        ASSERT_GT(opening.size(), 2u);
        // What a kill while the testers were awaited leaves: the lot closed, both owed.
        side_->LotEndTester1Owed = 1;
        side_->LotEndTester2Owed = 2;
        side_->LotEndTestersAsked = true;
        side_->LotEndProtocolSize = std::int32_t(opening.size());
        side_->SaveSettings(false);
        side_->ProtocolHandle.Close();
        if (missing) {
            std::filesystem::remove(protocol);
        } else {
            std::filesystem::resize_file(protocol, opening.size() / 2);
        }
        side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, nullptr, &lotInfo_,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(side_->LotEndTestersAsked);
        AttachTesters();
        for (Tester* t : {&t1_, &t2_}) {
            t->sim->ClearReceived();
            t->sim->SetSummary(t == &t1_ ? "T1 SUMMARY\r\n" : "T2 SUMMARY\r\n");
        }
        side_->TellLotEndedOnce("");
        for (Tester* t : {&t1_, &t2_})
            EXPECT_TRUE(Contains(t->sim->Received(), "M20")) << "tester " << t->number;
        EXPECT_TRUE(Until([&] { return Contains(Read(protocol), "T2 SUMMARY"); }))
            << Read(protocol);
        EXPECT_FALSE(side_->LotEndTestersAsked);
        for (Tester* t : {&t1_, &t2_}) t->link.CloseConnection();
        side_->SetTester1(nullptr, 0);
        side_->SetTester2(nullptr, 0);
    }
}

// With the master host the lot end still writes the summary block, but no tester is asked for
// its bin summary and nothing is waited for: the master host takes the lot's counts.
TEST_F(HostLotFlowTest, WithTheMasterHostTheLotEndAsksNoTester)
{
    AttachTesters();
    ASSERT_TRUE(side_->LotStart("LOT3", false));
    CQuelmMaster master;
    master.SetActivated(true);
    side_->SetMasterLink(&master);
    ASSERT_TRUE(t1_.sim->WaitForTail("\x1bM"));
    t1_.sim->ClearReceived();
    ASSERT_TRUE(side_->LotEnd());
    EXPECT_NE(Protocol().find("Total units    : 0\r\n"), std::string::npos);
    // A marker sent after the lot end is all the tester heard since.
    ASSERT_TRUE(t1_.link.ScreenUpdate());
    ASSERT_TRUE(t1_.sim->WaitForTail("\x1bM"));
    EXPECT_EQ(t1_.sim->Received(), "\x1bM");
    side_->SetMasterLink(nullptr);
}

}  // namespace
