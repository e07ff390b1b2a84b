// The QM host starts lots over the wire: the tester simulator as the host behind tester link 2
// sends "NP", "RR" and "PB"; the tester form hands them to the lot start form as the program
// binds it, and the host reads the codes in the replies.
#include "core/GlobalVariable.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/TestTCPIP.h"
#include "app/bindings/TesterProgramBindings.h"
#include "model/BinSorter.h"
#include "model/LotID.h"
#include "model/LotManagement.h"
#include "model/TapeStation.h"
#include "platform/db/Table.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/HandshakeBits.h"
#include "plc/PCPLC.h"
#include "tests/links/QMHostLinksFixture.h"
#include "sim/hostshare/HostShare.h"
#include "tests/ui/lot/HostWindow.h"
#include "tests/ui/lot/LotStartFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/ReadOnlyPath.h"
#include "platform/rtl/Files.h"
#include "model/DMChip.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/StartLot.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

const std::string E = "\x1b";
const std::string Z(1, '\0');
const std::string CRLF = "\r\n";

class StartLotHost : public kvtest::QMHostLinksFixture {
protected:
    // Side 1's host file link, on, its datalogs going to the share, the host window's side.
    COrvoNet& SideOnShare(hostsharesim::HostShare& share)
    {
        COrvoNet& side = *form_->OrvoNet1;
        side.ActivateOrvoNet = true;
        side.DatalogPath = share.NetworkPath(hostsharesim::Folder::Datalog);
        side.SaveSettings(true);
        host_->Window().orvoNet = &side;
        return side;
    }
    // The host's lot LOT1 started and ended on the side: its datalog's name, waiting in the lot
    // folder for the next lot start to move it.
    std::string EndedFirstLot(COrvoNet& side)
    {
        EXPECT_EQ(Exchange(E + "LNP,LOT1,CHIP1,A" + Z), "<ESC>LNP,LOT1,CHIP1,A<CR><LF>");
        EXPECT_TRUE(side.LotEnd());
        return side.FilenameDatalog;
    }
    StartLotHost()
    {
        clsDMChip = dm_.get();
        kvtest::AddProduct("CHIP1");
        OpenQMLinks();
        frmTester = form_.get();
        form_->OrvoNet1->AllowMachineToRun = false;  // no lot runs yet
        startLot_->Plc = &link_;
        startLot_->Settings = &settings_;
        startLot_->UserSettings = db52_.get();
        frmStartLot = startLot_.get();
        BindStartLotHostLinks(*form_);
        host_ = std::make_unique<kvtest::HostWindow>(&settings_, &link_);
        host_->Side = host_->Side1 = form_->OrvoNet1;
        // The soft PLC takes each mailbox command as it comes, as the running one does: a lot
        // start whose clear found the mailbox still busy would be refused.
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
        });
    }
    ~StartLotHost() override
    {
        host_.reset();
        frmStartLot = nullptr;
        frmTester = nullptr;
        clsDMChip = nullptr;
    }
    // The host's frame on link 2 and the reply it reads back.
    std::string Exchange(const std::string& frame)
    {
        sim2_->ClearReceived();
        EXPECT_TRUE(sim2_->Send(frame));
        EXPECT_TRUE(
            kvtest::SpinUntil([&] { return sim2_->Received().find(CRLF) != std::string::npos; }));
        return testersim::TesterSim::Printable(sim2_->Received());
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
    TGlobalVariable settings_;
    TPCPLC link_;
    std::unique_ptr<TfrmStartLot> startLot_ = std::make_unique<TfrmStartLot>(nullptr);
    std::unique_ptr<kvtest::HostWindow> host_;
    std::optional<plc32::test::ScopedCallHook> hook_;
};

TEST_F(StartLotHost, TheHostReadsEachCodeInItsReply)
{
    ASSERT_TRUE(CLotID().Create("USED1"));
    struct Row {
        const char* name;
        std::string frame, reply;
    } rows[] = {
        {"unknown chip type", E + "LNP,LOT1,NOCHIP,A" + Z, "<ESC>LNP4<CR><LF>"},
        {"number already used", E + "LNP,USED1,CHIP1,A" + Z, "<ESC>LNP12<CR><LF>"},
        {"number naming another folder", E + "LNP,..\\x,CHIP1,A" + Z, "<ESC>LNP14<CR><LF>"},
        {"started", E + "LNP,LOT1,CHIP1,A" + Z, "<ESC>LNP,LOT1,CHIP1,A<CR><LF>"},
        {"a lot runs", E + "LNP,LOT2,CHIP1,A" + Z, "<ESC>LNP2<CR><LF>"},
        {"new chip type", E + "LRR,LOT1,CHIP1,A" + Z, "<ESC>LRR,LOT1,CHIP1,A<CR><LF>"},
        {"re-registration of an unknown chip", E + "LRR,LOT1,NOCHIP,A" + Z, "<ESC>LRR4<CR><LF>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Exchange(r.frame), r.reply);
    }
    EXPECT_EQ(settings_.StartLotNo, "LOT1") << "the refused second lot left the first running";
    EXPECT_TRUE(FileExists("LotID.DB/LOT1.dat"));
    EXPECT_FALSE(FileExists("LotID.DB/LOT2.dat"));
}

TEST_F(StartLotHost, PreRunBeginAnswersWithTheChipType)
{
    EXPECT_EQ(Exchange(E + "LPB1CHIP1" + Z), "<ESC>LPB00,CHIP1<CR><LF>");
    EXPECT_EQ(settings_.StartLotNo, "PreRun");
    EXPECT_EQ(Exchange(E + "LPB1NOCHIP" + Z), "<ESC>LPB02<CR><LF>");
}

// With lot management on, its state says whether a lot runs: the host starts the first lot of a
// machine fresh from installation, and its later pre-run request, refused while that lot runs,
// leaves the lot's counts, tape stations and lot-running bit as they were.
TEST_F(StartLotHost, WithLotManagementTheHostStartsTheFirstLotAndARefusedPreRunKeepsIt)
{
    BindTesterProgramLinks(*form_);  // the pre-run mark and lot data on host-link side 1
    CLotManagement& lots = *form_->LotManagement;
    lots.SetActivateLotManagement(true);
    ASSERT_FALSE(lots.IsLotRunning) << "a machine fresh from installation has no lot";
    Set("DB52.DBX151.3", 0);
    ASSERT_TRUE(db52_->ReadUserSettings());

    EXPECT_EQ(Exchange(E + "LNP,LOT1,CHIP1,A" + Z), "<ESC>LNP,LOT1,CHIP1,A<CR><LF>");
    EXPECT_TRUE(lots.IsLotRunning);
    EXPECT_EQ(lots.LotID, "LOT1");
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);

    // The lot runs: the machine is referenced and units are counted.
    form_->BinSorter->SetAllFrozen(false);
    form_->BinSorter->GetBin(3)->SetCurrentCounter(500);
    form_->TapeStations[0]->SetCounterCurrent(40);
    EXPECT_EQ(Exchange(E + "LNP,LOT2,CHIP1,A" + Z), "<ESC>LNP2<CR><LF>");
    EXPECT_EQ(Exchange(E + "LPB1CHIP1" + Z), "<ESC>LPB02<CR><LF>");
    EXPECT_EQ(form_->BinSorter->GetBin(3)->GetTotal(), 500);
    EXPECT_EQ(form_->TapeStations[0]->GetTotal(), 40u);
    EXPECT_FALSE(form_->OrvoNet1->LotPrerunActive);
    Scans();
    EXPECT_EQ(Get("DB52.DBX151.3"), 1) << "the running lot's bit stays";
    EXPECT_EQ(Get("DB52.DBX150.0"), 0);
    EXPECT_EQ(settings_.StartLotNo, "LOT1");
    EXPECT_TRUE(lots.IsLotRunning);
}

// A lot the host starts goes through the operator's lot start steps, in their order, and the main
// window shows it: its close keeps that lot as the last, the end lot names its reports after it.
// A new chip type keeps the lot, its count totals and its lot files.
TEST_F(StartLotHost, TheHostsLotTakesTheOperatorsStepsAndTheMainWindowShowsIt)
{
    TfrmMainForm main(nullptr);
    main.GlobalVar = std::make_unique<TGlobalVariable>();
    frmMainForm = &main;
    main.txtLotNo->setCaption("OLD-LOT");
    main.txtProduct->setCaption("OLD-CHIP");
    startLot_->Settings = main.GlobalVar.get();
    // The host link's window reads the lot number from the same settings.
    host_.reset();
    host_ = std::make_unique<kvtest::HostWindow>(main.GlobalVar.get(), &link_);
    host_->Side = host_->Side1 = form_->OrvoNet1;
    std::vector<std::string> steps;
    const auto record = [&steps](const char* name) {
        return [&steps, name] { steps.push_back(name); };
    };
    TStartLotSteps& st = startLot_->Steps;
    st.UpdateMainFormTapeLabels = record("tape labels");
    st.ShowTapeSettings = record("tape settings");
    st.ReissueRecordOn = record("reissue records");
    st.ResetBinBarcodes = record("bin barcodes");
    st.ShowTapeStationTotals = record("tape totals");
    st.SendClearedTapeSettings = [&steps](int n) {
        steps.push_back("cleared " + std::to_string(n));
    };
    st.ClearScannerLog = record("scanner log cleared");
    st.ResetFlexiBinForNewLot = record("flexible bins");
    st.ResetHighYieldMap = record("high yield");
    st.StartDetapeLot = record("detape");
    st.StartTcpTestDatalogs = record("tcp datalogs");
    startLot_->ScannerLog = [&steps](const AnsiString& line) {
        steps.push_back(line.substr(line.find(" @# ")));
    };

    EXPECT_EQ(Exchange(E + "LNP,LOT1,CHIP1,A" + Z), "<ESC>LNP,LOT1,CHIP1,A<CR><LF>");
    EXPECT_EQ(main.txtLotNo->Caption(), "LOT1");
    EXPECT_EQ(main.txtProduct->Caption(), "CHIP1");
    EXPECT_EQ(main.txtTimeStamp->Caption(), main.GlobalVar->TimeStamp);
    // The new test program's preparation empties the tape stations and shows them; the lot's
    // start then sends every cleared station's settings before the host link holds the lot.
    EXPECT_EQ(steps,
              (std::vector<std::string>{
                  "tape labels", "tape settings", "tape labels", "tape settings", "cleared 1",
                  "cleared 2", "cleared 3", "cleared 4", "cleared 5", "cleared 6",
                  "reissue records", "bin barcodes", "tape totals", "scanner log cleared",
                  " @# : Device Type: CHIP1 ,Lot Started.", "detape", "tcp datalogs"}));

    steps.clear();
    EXPECT_EQ(Exchange(E + "LRR,LOT1,CHIP1,A" + Z), "<ESC>LRR,LOT1,CHIP1,A<CR><LF>");
    EXPECT_EQ(main.txtLotNo->Caption(), "LOT1");
    EXPECT_EQ(steps, (std::vector<std::string>{"tape labels", "tape settings", "reissue records",
                                               "bin barcodes", "scanner log cleared",
                                               " @# : Device Type: CHIP1 ,Lot Re-registered.",
                                               "detape", "tcp datalogs"}));
    frmMainForm = nullptr;
}

// The host's new chip type re-registers the running lot with the host file link: the side keeps
// its lot id and files, its bins start again with the header to be written anew, the PLC's bin
// counters are cleared; before that the closed lot files go up and a local program newer than
// the server's is told in the online log only, with no host-link box waiting for an operator.
TEST_F(StartLotHost, ANewChipTypeReRegistersTheHostLinksLotWithoutABox)
{
    // The soft PLC takes each mailbox command as it is written, as its scan would.
    plc32::test::ScopedCallHook taken([this](plc32::test::Call call, char area, int db) {
        if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
    });
    hostsharesim::HostShare share(rtl::DriveRoot());
    COrvoNet& side = SideOnShare(share);
    side.TestProgramPath = share.NetworkPath(hostsharesim::Folder::TestPrograms);
    side.SaveSettings(true);
    EXPECT_EQ(Exchange(E + "LNP,LOT1,CHIP1,A" + Z), "<ESC>LNP,LOT1,CHIP1,A<CR><LF>");
    const AnsiString datalog = side.FilenameDatalog;
    ASSERT_FALSE(datalog.empty());
    ASSERT_TRUE(host_->Logged(" ZN #1 OrvoNet: Start New Lot Process OK."));

    // The lot runs; an earlier lot's datalog waits, and a local program is newer.
    form_->BinSorter->SetAllFrozen(false);
    form_->BinSorter->GetBin(3)->SetCurrentCounter(500);
    side.StoreDatalogHeader = false;
    std::ofstream(rtl::NativePath("Orvonet\\202601010800_OLD.M")) << "old datalog";
    share.AddTestProgram(1, "A.PRG", "server", std::time(nullptr) - 7200);
    ASSERT_TRUE(ForceDirectories(rtl::NativePath("C:\\ZU300\\PROGRAM\\FIRST")));
    std::ofstream(rtl::NativePath("C:\\ZU300\\PROGRAM\\FIRST\\A.PRG")) << "local";
    const size_t cleared = LogCount("MAILBOX US 129");
    dialogs_.clear();

    EXPECT_EQ(Exchange(E + "LRR,LOT1,CHIP1,A" + Z), "<ESC>LRR,LOT1,CHIP1,A<CR><LF>");
    for (const auto& box : dialogs_.boxes()) EXPECT_NE(box.caption, "OrvoNet") << box.text;
    EXPECT_EQ(side.LotID, "LOT1");
    EXPECT_EQ(side.FilenameDatalog, datalog);
    EXPECT_TRUE(side.StoreDatalogHeader);
    EXPECT_TRUE(side.AllowMachineToRun);
    EXPECT_EQ(form_->BinSorter->GetBin(3)->GetTotal(), 0);
    EXPECT_EQ(LogCount("MAILBOX US 129"), cleared + 1);
    EXPECT_EQ(rtl::ReadWholeFile(
                  (share.Native(hostsharesim::Folder::Datalog) / "202601010800_OLD.M").string()),
              "old datalog");
    // Newest first: the uploads and the check came before the re-registration.
    const std::vector<std::string> lines = host_->Lines();
    const auto at = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto tapes =
        at(" # OrvoNet: ChipType re-registration updating tape station information.");
    const auto reset = at(" # OrvoNet: Reseting KAVRON bin counters.");
    const auto ok = at(" ZN #1 OrvoNet: Start ChipType re-registration Process OK.");
    const auto newer = at(" # OrvoNet: C:\\ZU300\\PROGRAM\\FIRST\\A.PRG is newer.");
    const auto uploaded = at(" # OrvoNet: 202601010800_OLD.M uploaded.");
    // The clear comes before the side saves the re-registered lot.
    EXPECT_LT(tapes, ok);
    EXPECT_LT(ok, reset);
    EXPECT_LT(reset, newer);
    EXPECT_LT(newer, uploaded);
    EXPECT_LT(uploaded, std::ptrdiff_t(lines.size()));
}

// The host's next lot moves the last lot's datalog up first; a local copy that cannot be deleted
// afterwards (the host has it) is told in the online log, as the upload button tells it, and in
// a box, not only in the host's history.
TEST_F(StartLotHost, ALastLotsFileTheLotStartCannotDeleteIsToldInTheOnlineLogAndABox)
{
    plc32::test::ScopedCallHook taken([this](plc32::test::Call call, char area, int db) {
        if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
    });
    hostsharesim::HostShare share(rtl::DriveRoot());
    COrvoNet& side = SideOnShare(share);
    const std::string datalog = EndedFirstLot(side);
    ASSERT_FALSE(datalog.empty());
    // Only root's immutable file refuses its delete in a folder that takes new files.
    if (geteuid() != 0) GTEST_SKIP() << "a file's delete is refused only by root's attribute";
    kvtest::ScopedReadOnly kept(rtl::NativePath("Orvonet\\" + datalog));
    if (!kept.Ok()) GTEST_SKIP() << "no immutable file on this machine";
    dialogs_.clear();
    EXPECT_EQ(Exchange(E + "LNP,LOT2,CHIP1,A" + Z), "<ESC>LNP,LOT2,CHIP1,A<CR><LF>");
    EXPECT_EQ(side.LotID, "LOT2");
    EXPECT_TRUE(std::filesystem::exists(share.Native(hostsharesim::Folder::Datalog) / datalog));
    EXPECT_TRUE(
        host_->Logged(" # OrvoNet: " + datalog + " uploaded, but not deleted from Orvonet\\."));
    std::vector<std::string> boxes;
    for (const auto& box : dialogs_.boxes())
        if (box.caption.rfind("OrvoNet", 0) == 0) boxes.push_back(box.caption + ": " + box.text);
    EXPECT_EQ(boxes, std::vector<std::string>{"OrvoNet - Data Upload: " + datalog +
                                              " was uploaded, but could not be deleted from "
                                              "Orvonet\\: the next upload deletes it."});
}

// A kill while the lot start sent the last lot's datalog, before its backup copy was made, to a
// host that takes its files away: the next lot start finds the file marked as under way and the
// host without it. Not sent blindly a second time: told in the online log and in a box, kept, and
// the lot starts.
TEST_F(StartLotHost, ALastLotsFileTheLotStartMayHaveSentBeforeAKillIsToldNotSentAgain)
{
    hostsharesim::HostShare share(rtl::DriveRoot());
    COrvoNet& side = SideOnShare(share);
    const std::string datalog = EndedFirstLot(side);
    ASSERT_FALSE(datalog.empty());
    // What the kill right after the host's copy left, once the host took its copy away.
    const std::string local = rtl::FindFileNoCase("Orvonet\\" + datalog);
    ASSERT_TRUE(ForceDirectories("Orvonet.Temp"));
    rtl::WriteFileAtomic("Orvonet.Temp\\" + datalog + ".sending", rtl::ReadWholeFile(local));
    const auto onHost = share.Native(hostsharesim::Folder::Datalog) / datalog;
    dialogs_.clear();
    EXPECT_EQ(Exchange(E + "LNP,LOT2,CHIP1,A" + Z), "<ESC>LNP,LOT2,CHIP1,A<CR><LF>");
    EXPECT_EQ(side.LotID, "LOT2");
    EXPECT_FALSE(std::filesystem::exists(onHost)) << "sent again blindly";
    EXPECT_TRUE(std::filesystem::exists(local));
    const std::string told =
        " may have reached the host before the program stopped, and the "
        "host does not hold it: not uploaded again now, the next upload "
        "sends it.";
    EXPECT_TRUE(host_->Logged(" # OrvoNet: " + datalog + told));
    std::vector<std::string> boxes;
    for (const auto& box : dialogs_.boxes())
        if (box.caption.rfind("OrvoNet", 0) == 0) boxes.push_back(box.caption + ": " + box.text);
    EXPECT_EQ(boxes, std::vector<std::string>{"OrvoNet - Data Upload: " + datalog + told});
}

// The host's new lot and new chip type purge the detape folder after the host link's own
// temporary copies: a file at least the "Temp Folder Purging" days old goes, a younger one stays;
// an empty box means 30 days.
TEST_F(StartLotHost, TheHostsLotsPurgeTheOldDetapeFiles)
{
    TfrmDetape detape(nullptr);
    kvtest::ScopedGlobal<TfrmDetape> made(frmDetape, &detape);
    detape.Links.PurgeDaysText = [this] { return host_->Window().editAutoPurge->Text(); };
    ASSERT_TRUE(ForceDirectories("Detape"));
    const auto age = [](const char* name, double days) {
        const AnsiString path = AnsiString("Detape\\") + name;
        rtl::WriteFileAtomic(path, "x");
        return FileSetDate(path, Now() - days);
    };
    struct Row {
        const char* name;
        std::string frame, reply, box;
        const char* old;  // the file that goes
        double oldDays;
        const char* young;  // the file that stays
        double youngDays;
    } rows[] = {
        {"new lot, 10 days", E + "LNP,LOT1,CHIP1,A" + Z, "<ESC>LNP,LOT1,CHIP1,A<CR><LF>", "10",
         "np_old.txt", 10 + 1.0 / 24, "np_young.txt", 10 - 1.0 / 24},
        {"new chip type, empty box", E + "LRR,LOT1,CHIP1,A" + Z, "<ESC>LRR,LOT1,CHIP1,A<CR><LF>",
         "", "rr_old.txt", 30 + 1.0 / 24, "rr_young.txt", 30 - 1.0 / 24},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        host_->Window().editAutoPurge->setText(r.box);
        ASSERT_TRUE(age(r.old, r.oldDays));
        ASSERT_TRUE(age(r.young, r.youngDays));
        EXPECT_EQ(Exchange(r.frame), r.reply);
        EXPECT_FALSE(FileExists(AnsiString("Detape\\") + r.old));
        EXPECT_TRUE(FileExists(AnsiString("Detape\\") + r.young));
    }
}

// The host's pre-run begins its lot as a new lot does: the datalogging TCP tester opens its datalog
// under the lot, and the detapers start afresh (their lot start time new, detaper 1's reel-loaded
// bit cleared in the soft PLC).
TEST_F(StartLotHost, APreRunOpensTheTcpDatalogsAndStartsTheDetapersAsANewLot)
{
    TTestTCPIP& tcp = *form_->TCPTester1;
    tcp.PollTimer->setEnabled(false);
    tcp.ReconnectTimer->setEnabled(false);
    tcp.ConnectTester = true;
    tcp.ActivateTestDatalogLogOption = true;
    TfrmDetape detape(nullptr);
    detape.Links.UserSettings = db52_.get();
    detape.objDetape[0]->DetapeActivated = true;
    kvtest::ScopedGlobal<TfrmDetape> made(frmDetape, &detape);
    struct Row {
        const char* name;
        std::string frame, reply, lot;
    } rows[] = {
        {"new lot", E + "LNP,LOT1,CHIP1,A" + Z, "<ESC>LNP,LOT1,CHIP1,A<CR><LF>", "LOT1"},
        {"pre-run", E + "LPB1CHIP1" + Z, "<ESC>LPB00,CHIP1<CR><LF>", "PreRun"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        form_->OrvoNet1->AllowMachineToRun = false;  // each row's lot is the first
        tcp.TestDatalogFileName.clear();
        detape.objDetape[0]->LotStartTime = "20260101070000";
        db52_->SetHandshakeBit(db52::DetaperReelLoaded(1), true);
        ASSERT_TRUE(db52_->WriteUserSettings());
        ASSERT_EQ(Get("DB52.DBX154.2"), 1);

        EXPECT_EQ(Exchange(r.frame), r.reply);
        EXPECT_NE(tcp.TestDatalogFileName.find("_" + r.lot + ".txt"), std::string::npos)
            << tcp.TestDatalogFileName;
        EXPECT_TRUE(FileExists(tcp.DatalogFolder + tcp.TestDatalogFileName));
        EXPECT_NE(detape.objDetape[0]->LotStartTime, "20260101070000");
        Scans();
        EXPECT_EQ(Get("DB52.DBX154.2"), 0);
    }
}

// On the twin machine in dual lot the host's side is the lot-side dialog's choice, as the
// operator's would be: side B's lot is named with its suffix and only side B's sorter counters
// are cleared.
TEST_F(StartLotHost, TheHostsSideBLotTakesSideBsNameAndCounters)
{
    plc32::test::ScopedCallHook taken([this](plc32::test::Call call, char area, int db) {
        if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
    });
    CLotManager dual(form_->OrvoNet1, form_->OrvoNet2, true);
    dual.Activated = true;
    CLotManager* own = form_->LotManager;
    form_->LotManager = &dual;
    TfrmDualLotSelection dialog(nullptr);
    dialog.LotManager = &dual;
    frmDualLotSelection = &dialog;
    form_->OrvoNet2->AllowMachineToRun = false;
    host_->Side = form_->OrvoNet2;
    EXPECT_EQ(Exchange(E + "LNP,LOT1,CHIP1,B" + Z), "<ESC>LNP,LOT1,CHIP1,B<CR><LF>");
    EXPECT_EQ(dialog.SelectedSide, "B");
    EXPECT_EQ(form_->OrvoNet2->LotID, "LOT1_SideB");
    EXPECT_EQ(LogCount("MAILBOX US 16945"), 1u);  // 'B' '1'
    EXPECT_EQ(LogCount("MAILBOX US 129"), 0u);
    frmDualLotSelection = nullptr;
    form_->LotManager = own;
}

// A product entered with one program (no second tester, no calibration files) begins its pre-run
// without a box waiting for an operator.
TEST_F(StartLotHost, APreRunOfAOneProgramProductWaitsOnNoBox)
{
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Chip_Type.DB");
        t.Open();
        t.Append();
        t.FieldByName("ChipType")->setAsString("ONEPROG");
        t.FieldByName("ControlFile")->setAsString("#AL");
        t.FieldByName("ZU300No1TestFile")->setAsString("P1");
        t.Post();
    }
    EXPECT_EQ(Exchange(E + "LPB1ONEPROG" + Z), "<ESC>LPB00,ONEPROG<CR><LF>");
    // (The manual-mode check may tell its boxes; its answer is not used.)
    for (const auto& b : dialogs_.boxes())
        EXPECT_NE(b.caption.rfind("Start Lot - Test", 0), 0u) << b.text;
    EXPECT_EQ(startLot_->txtEditLotStTesterNo1TestFile->Text(), "P1");
    EXPECT_EQ(startLot_->txtEditLotStTesterNo2TestFile->Text(), "");
}

}  // namespace
