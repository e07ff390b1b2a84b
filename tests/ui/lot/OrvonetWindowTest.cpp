// The host file link's windows as the program reaches them: the module window built with the
// program's links (pending uploads, the master-data choice in "Multiple DB Selection"), its
// settings page and access banding, the lot-number rules the new-lot dialog sees, its tester
// buttons on a tester simulator, the upload and update operations of the lot start and end
// against a host share (sim/hostshare) with the restart marker, and the online log's file.
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetDebugger.h"
#include "hostlink/OrvonetOnline.h"
#include "hostlink/SelectMultipleDB.h"

#include "links/tester/MC300B.h"
#include "model/CreateNewLot.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/hostshare/HostShare.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/TestHome.h"
#include "tests/ui/lot/HostStation.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using hostsharesim::Folder;

std::string Read(const fs::path& p) { return rtl::ReadWholeFile(p.string()); }

void Write(const fs::path& p, const std::string& bytes)
{
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The program's windows of the host file link with two sides, side 1 on the host's share.
class OrvonetWindow : public ::testing::Test {
protected:
    OrvonetWindow()
    {
        TfrmOrvonetOnline = log_.get();
        frmSelectMultipleDB = select_.get();
        frmOrvonetDebugger = debugger_.get();
        side1_->ActivateOrvoNet = true;
        side1_->DatalogPath = share_.NetworkPath(Folder::Datalog);
        side1_->ProtocolPath = share_.NetworkPath(Folder::Protocol);
        side1_->ProductDirectoryPath = share_.NetworkPath(Folder::Product);
        side1_->TestProgramPath = share_.NetworkPath(Folder::TestPrograms);
        side1_->SaveSettings(true);
        TfrmOrvonet::ProgramLinks = [this] {
            TOrvonetLinks l;
            l.Side = [this](int n) {
                return n == 1 ? side1_.get() : n == 2 ? side2_.get() : nullptr;
            };
            l.CurrentSide = [this] { return side1_.get(); };
            l.Tester = [this](int n) -> IHostTesterCommands* {
                return n == 1 ? tester_.get() : nullptr;
            };
            l.SetDiagnosticsMode = [this](bool on) { diagnostics_ = on; };
            return l;
        };
    }
    ~OrvonetWindow() override
    {
        TfrmOrvonet::ProgramLinks = nullptr;
        TfrmOrvonetOnline = nullptr;
        frmSelectMultipleDB = nullptr;
        frmOrvonetDebugger = nullptr;
        if (tester_) tester_->CloseConnection();
        sim_.reset();
        serial::SetComDeviceResolver({});
    }
    TfrmOrvonet& Window()
    {
        if (!window_) window_ = std::make_unique<TfrmOrvonet>(nullptr);
        return *window_;
    }
    std::vector<AnsiString> LogLines() const
    {
        std::vector<AnsiString> lines = log_->txtREOrvonet->Lines()->ToVector();
        for (AnsiString& l : lines) l = l.substr(l.find(' ', l.find(' ') + 1));  // no stamp
        return lines;
    }
    bool Logged(const std::string& message) const
    {
        for (const AnsiString& l : LogLines())
            if (l == message) return true;
        return false;
    }
    void OpenTester()
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 5 ? pty_.DevicePath() : std::string(); });
        tester_ = std::make_unique<TMC300B>(nullptr);
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), 0);
        ASSERT_TRUE(tester_->OpenConnection(5, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }

    vcl::ScriptedDialogs dialogs_;
    kvtest::HostStation station_;
    hostsharesim::HostShare share_{rtl::DriveRoot()};
    std::unique_ptr<TTfrmOrvonetOnline> log_ = std::make_unique<TTfrmOrvonetOnline>(nullptr);
    std::unique_ptr<TfrmSelectMultipleDB> select_ = std::make_unique<TfrmSelectMultipleDB>(nullptr);
    std::unique_ptr<TfrmOrvonetDebugger> debugger_ = std::make_unique<TfrmOrvonetDebugger>(nullptr);
    std::unique_ptr<COrvoNet> side1_ = std::make_unique<COrvoNet>(
        "1", "\\Software\\Velmarke\\Kavron\\Orvonet", 0, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<COrvoNet> side2_ = std::make_unique<COrvoNet>(
        "2", "\\Software\\Velmarke\\Kavron\\Orvonet2", 0, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    kvtest::PtyPair pty_;
    std::unique_ptr<TMC300B> tester_;
    std::unique_ptr<testersim::TesterSim> sim_;
    std::unique_ptr<TfrmOrvonet> window_;
    bool diagnostics_ = false;
};

// Built at start-up, the window moves the closed lot files up and offers the product
// directory's complete sub-folders; the one chosen replaces "DB\"'s set.
TEST_F(OrvonetWindow, StartUpUploadsAndOffersTheHostsMasterDataFolders)
{
    ASSERT_EQ(share_.WriteMasterDataSet("A", "CHIP-A", std::time(nullptr)), "");
    ASSERT_EQ(share_.WriteMasterDataSet("B", "CHIP-B", std::time(nullptr)), "");
    ASSERT_EQ(share_.WriteMasterDataSet("HALF", "CHIP-H", std::time(nullptr), {"CHIP_TYPE.PX"}),
              "");
    side1_->LastUsedDBFolder = "A";
    side1_->DetectDbSource();
    ASSERT_EQ(side1_->DbSource, 3);
    Write("Orvonet/202601010800_LOT1.M", "datalog");
    Write("Orvonet/202601010800_LOT1.txt", "protocol");
    std::vector<AnsiString> offered;
    AnsiString source, previous;
    dialogs_.onModal("frmSelectMultipleDB", [&](vcl::TForm& f) {
        auto& d = static_cast<TfrmSelectMultipleDB&>(f);
        offered = d.radioMultipleDB->Items()->ToVector();
        source = d.lblDBSource->Caption();
        previous = d.lblPreviousSelection->Caption();
        EXPECT_FALSE(d.btnSelectDB->Enabled());
        d.radioMultipleDB->setItemIndex(1);
        EXPECT_TRUE(d.btnSelectDB->Enabled());
        d.btnSelectDB->Click();
    });
    Window();
    EXPECT_EQ(offered, (std::vector<AnsiString>{"A", "B"}));
    EXPECT_EQ(source, "Source: Network");
    EXPECT_EQ(previous, "Prev. Selection: A");
    EXPECT_EQ(Read("DB/CHIP_TYPE.VAL"), "CHIP_TYPE.VAL of CHIP-B\n");
    EXPECT_EQ(side1_->LastUsedDBFolder, "B");
    EXPECT_TRUE(Logged(" # OrvoNet: 202601010800_LOT1.M uploaded."));
    EXPECT_TRUE(Logged(" # OrvoNet: 2 data files uploaded."));
    EXPECT_EQ(share_.Files(Folder::Protocol),
              (std::vector<std::string>{"202601010800_LOT1.txt", "HistoryProtocol.Log"}));
}

// Built at start-up, after the closed files went up the window takes up the lot that was open
// when the program stopped: its files are reopened where they stood, the lot history says so,
// and the tape stations' products follow. A side that never had a lot fails its continue,
// which the log tells, and the window is built all the same.
TEST_F(OrvonetWindow, StartUpContinuesTheLotThatWasOpen)
{
    side1_->LotID = "LOT7";
    side1_->FilenameDatalog = "202601020900_LOT7.M";
    side1_->FilenameProtocol = "202601020900_LOT7.txt";
    side1_->SaveSettings(false);
    Write("Orvonet/202601020900_LOT7.M", "open datalog\r\n");
    Write("Orvonet/202601020900_LOT7.txt", "open protocol\r\n");
    Write("Orvonet/202601010800_LOT6.M", "closed datalog");
    station_.GlobalVar->Tape1ScanLotNo = "P1";
    station_.GlobalVar->Tape1ScanGroup = "G1";
    Window();
    const std::vector<AnsiString> lines = LogLines();
    const auto at = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto tapes =
        at(" # OrvoNet: TS1 - P1, G1| TS2 -  ,  | TS3 -  ,  | TS4 -  ,  | TS5 -  ,  | TS6 -  ,  ");
    const auto updating = at(" # OrvoNet: Updating tape station information.");
    const auto continued = at(" # OrvoNet: Continue Lot Process OK.");
    const auto uploaded = at(" # OrvoNet: 202601010800_LOT6.M uploaded.");
    EXPECT_LT(tapes, updating);
    EXPECT_LT(updating, continued);
    EXPECT_LT(continued, uploaded);
    EXPECT_LT(uploaded, std::ptrdiff_t(lines.size()));
    EXPECT_TRUE(side1_->DatalogHandle.IsOpen());
    EXPECT_TRUE(side1_->ProtocolHandle.IsOpen());
    EXPECT_EQ(Read("Orvonet/202601020900_LOT7.M"), "open datalog\r\n") << "reopened, not rewritten";
    EXPECT_NE(Read("LotInfo.Log").find(" - LotID LOT7 continued."), std::string::npos);
    EXPECT_EQ(share_.Files(Folder::Datalog),
              (std::vector<std::string>{"202601010800_LOT6.M", "HistoryDatalog.Log"}));

    side2_->ActivateOrvoNet = true;
    TfrmOrvonet::ProgramLinks = [this] {
        TOrvonetLinks l;
        l.CurrentSide = [this] { return side2_.get(); };
        return l;
    };
    TfrmOrvonet second(nullptr);
    const std::vector<AnsiString> after = LogLines();
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[1], " # OrvoNet: Updating tape station information.");
    EXPECT_EQ(after[2], " # OrvoNet: Continue Lot Process Failed!!");
}

// Access banding by level, as the settings page offers its controls.
// A lot start the stop cut short once the side had stored its lot open (the side's lot is made
// durable before the lot history says it started): the start-up writes the lot's "started." line
// before it continues the lot, so the lot has its start in the history; the next start-up finds
// the line and writes no second. A side whose lot was closed gets no line (nor a continue).
TEST_F(OrvonetWindow, StartUpGivesTheOpenLotItsStartedLineOnce)
{
    const auto history = [this] {
        std::vector<std::string> told;
        std::istringstream in(Read("LotInfo.Log"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t at = line.find(" - LotID ");
            if (at != std::string::npos) told.push_back(line.substr(at));
        }
        return told;
    };
    side1_->LotID = "LOT7";
    side1_->AllowMachineToRun = true;
    side1_->FilenameDatalog = "202601020900_LOT7.M";
    side1_->FilenameProtocol = "202601020900_LOT7.txt";
    side1_->SaveSettings(false);
    Write("Orvonet/202601020900_LOT7.M", "open datalog\r\n");
    Write("Orvonet/202601020900_LOT7.txt", "open protocol\r\n");
    Window();
    // The history's newest line comes first.
    EXPECT_EQ(history(),
              (std::vector<std::string>{" - LotID LOT7 continued.", " - LotID LOT7 started."}));
    window_.reset();
    Window();
    EXPECT_EQ(history(),
              (std::vector<std::string>{" - LotID LOT7 continued.", " - LotID LOT7 continued.",
                                        " - LotID LOT7 started."}));

    window_.reset();
    side1_->LotID = "LOT8";
    side1_->AllowMachineToRun = false;
    side1_->SaveSettings(false);
    Window();
    EXPECT_EQ(history().size(), 3u) << ::testing::PrintToString(history());
}

TEST_F(OrvonetWindow, AccessLevelsBandTheSettingsPage)
{
    TfrmOrvonet& w = Window();
    struct Band {
        int level;
        bool browse, upload, machineId, numbers, diagnostics, ok, lotPage;
    };
    for (const Band& b : {Band{4, false, false, false, false, false, false, false},
                          Band{7, false, true, false, false, false, true, false},
                          Band{8, true, true, true, true, false, true, true},
                          Band{10, true, true, true, true, true, true, true}}) {
        SCOPED_TRACE(b.level);
        station_.LogIn(b.level);
        w.setWindowState(vcl::wsNormal);
        w.FormActivate(&w);
        EXPECT_EQ(w.btnBrowseDatalog->Enabled(), b.browse);
        EXPECT_EQ(w.btnClearTestprograms->Enabled(), b.browse);
        EXPECT_EQ(w.btnUploadDataFiles->Enabled(), b.upload);
        EXPECT_EQ(w.editMachineID->Enabled(), b.machineId);
        EXPECT_EQ(w.editMachineID->ReadOnly(), !b.machineId);
        EXPECT_EQ(w.editAutoPurge->ReadOnly(), !b.numbers);
        EXPECT_EQ(w.chkDiagnosticMode->Enabled(), b.diagnostics);
        EXPECT_EQ(w.btnOK->Enabled(), b.ok);
        EXPECT_EQ(w.tsLotIDSetting->TabVisible(), b.lotPage);
        EXPECT_EQ(w.WindowState() == vcl::wsMinimized, b.level < 5);
        EXPECT_EQ(w.editDatalog->Text(), "\\\\HOST\\PROD\\Datalog\\");
    }
}

// OK on the settings page: a field that holds no number takes its default; on a twin machine
// side 2 takes side 1's values. Browse stores a mapped drive's folder by its network name.
TEST_F(OrvonetWindow, TheSettingsPageStoresOnSideOneAndCopiesToSideTwo)
{
    station_.MachineType = 1;
    station_.LogIn(10);
    TfrmOrvonet& w = Window();
    w.FormActivate(&w);
    w.editMachineID->setText("  HANDLER7 ");
    w.editAutoPurge->setText("abc");
    w.editSampleSize->setText("x1");
    w.editSampleInterval->setText("4");
    w.chkFullDatalog->setChecked(true);
    w.pgctrlOrvonet->setActivePage(w.tsOrvonetSetting);
    w.btnOKClick(nullptr);
    EXPECT_EQ(side1_->MachineID, "HANDLER7");
    EXPECT_EQ(side1_->AutoPurgeAfterDays, 30);
    EXPECT_EQ(side1_->SampleLimitSize, 0);
    EXPECT_EQ(side1_->SampleInterval, 4);
    EXPECT_FALSE(side1_->DoSamplingCheck);
    EXPECT_TRUE(side2_->ActivateOrvoNet);
    EXPECT_EQ(side2_->MachineID, "HANDLER7");
    EXPECT_EQ(side2_->ProtocolPath, "\\\\HOST\\PROD\\Protocol\\");
    EXPECT_EQ(side2_->SampleInterval, 4);

    dialogs_.answerFile(share_.DrivePath(Folder::Product));
    w.btnBrowseDunmir->Click();
    EXPECT_EQ(dialogs_.last().caption, "Select a folder");
    EXPECT_EQ(w.editDunmir->Text(), "\\\\HOST\\PROD\\Product\\");
    w.btnClearDatalog->Click();
    EXPECT_EQ(side1_->DatalogPath, "");
    EXPECT_EQ(w.editDatalog->Text(), "");
    // "Side B" shows side 2 on the twin machine.
    side2_->SetMachineID("SIDE-B");
    w.rgActiveOrvoNet->setItemIndex(1);
    EXPECT_EQ(w.editMachineID->Text(), "SIDE-B");
}

// The rules are checked in their fixed order; the new-lot dialog sees what the page shows.
TEST_F(OrvonetWindow, LotNumberRulesAreCheckedSavedAndSeenByTheNewLotDialog)
{
    TfrmOrvonet& w = Window();
    w.LoadLotRules();
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\LotSetting\\", false));
    EXPECT_EQ(reg.ReadInteger("Activate"), 0);
    EXPECT_EQ(reg.ReadInteger("Length"), 10);
    EXPECT_EQ(reg.ReadString("Header"), "HT");
    EXPECT_FALSE(reg.ReadBool("Dot"));
    EXPECT_FALSE(reg.ReadBool("Dash"));

    w.pgctrlOrvonet->setActivePage(w.tsLotIDSetting);
    w.edtLotHeader->setText("");
    w.btnOKClick(nullptr);  // not activated: saved without a check
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_EQ(reg.ReadString("Header"), "");

    w.cbActivateLotSetting->setChecked(true);
    struct Case {
        const char* length;
        const char* header;
        const char* error;  // nullptr: passes
    };
    for (const Case& c :
         {Case{"", "HT", "Lot No Maximum Length cannot be blank !"},
          Case{"0", "HT", "Lot No Maximum Length must be positive integer only and > 0 !"},
          Case{"-3", "HT", "Lot No Maximum Length must be positive integer only and > 0 !"},
          Case{"ab", "HT", "Lot No Maximum Length must be positive integer only and > 0 !"},
          Case{"5", "", "Lot Header cannot be empty!"},
          Case{"5", "ABCDEF",
               "Lot Header number of character cannot be more than Lot No Maximum "
               "Length !"},
          Case{" 10 ", "ht", nullptr}}) {
        SCOPED_TRACE(c.length);
        dialogs_.clear();
        w.edtLotNoMaxLength->setText(c.length);
        w.edtLotHeader->setText(c.header);
        EXPECT_EQ(w.ValidateLotRules(), c.error == nullptr);
        if (c.error) {
            ASSERT_EQ(dialogs_.boxes().size(), 1u);
            EXPECT_EQ(dialogs_.last().text, c.error);
            EXPECT_EQ(dialogs_.last().icon, vcl::mtError);
        }
    }
    EXPECT_EQ(w.edtLotHeader->Text(), "HT");
    EXPECT_EQ(w.edtLotNoMaxLength->Text(), "10");
    w.grpAllowDash->setItemIndex(1);
    w.btnOKClick(nullptr);
    EXPECT_EQ(reg.ReadInteger("Activate"), 1);
    EXPECT_EQ(reg.ReadString("Header"), "HT");
    EXPECT_TRUE(reg.ReadBool("Dash"));
    const THostLotIdRules seen = w.LotIdRules();
    EXPECT_TRUE(seen.Activate);
    EXPECT_EQ(seen.Header, "HT");
    EXPECT_EQ(seen.MaxLength, "10");
    EXPECT_FALSE(seen.AllowDot);
    EXPECT_TRUE(seen.AllowDash);
}

// Panel 1's buttons command tester 1 with their output devices; "Update Bin Def" tells that its
// command went, with or without a tester.
TEST_F(OrvonetWindow, TheTesterButtonsSendTheirCommands)
{
    TfrmOrvonet& w = Window();
    w.btnUpdateBinDef[1]->Click();  // panel 2: no tester 2 here
    EXPECT_EQ(dialogs_.last().text, "Bin definition update command sent!!");
    OpenTester();
    w.btnViewBinQty[0]->Click();
    w.btnPrintHeader[0]->Click();
    w.btnCaptureDatalog[0]->Click();
    w.btnStopDatalog[0]->Click();
    w.btnUpdateScr[0]->Click();
    ASSERT_TRUE(sim_->WaitForTail("M433\x1bX"));
    const std::string got = sim_->Received();
    for (const char* command : {"M201", "M420", "M4112", "M40", "\x1bM"})
        EXPECT_NE(got.find(command), std::string::npos) << command;
    EXPECT_LT(got.find("M201"), got.find("M420"));
}

// The lot start's uploads: a file the host refuses stays, the operator is told at the button
// and the next upload moves it.
TEST_F(OrvonetWindow, AFailedUploadIsReportedAndRetried)
{
    TfrmOrvonet& w = Window();
    Write("Orvonet/202601010800_LOT1.txt", "protocol");
    kvtest::ScopedReadOnly readOnly(share_.Native(Folder::Protocol).string());
    if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Data files upload failed !");
    EXPECT_EQ(dialogs_.last().caption, "OrvoNet - Data Upload");
    EXPECT_TRUE(
        Logged(" # OrvoNet: 202601010800_LOT1.txt not uploaded, kept for the next upload."));
    readOnly.Undo();
    dialogs_.clear();
    w.UploadAndCheckPrograms();
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_TRUE(Logged(" # OrvoNet: 202601010800_LOT1.txt uploaded."));
    EXPECT_EQ(Read(share_.Native(Folder::Protocol) / "202601010800_LOT1.txt"), "protocol");
}

// A long run of host link lines: the online log holds its 2000 lines, nothing more.
TEST_F(OrvonetWindow, TheOnlineLogKeepsNoMoreThanTheLinesShown)
{
    QTextEdit* editor = log_->txtREOrvonet->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TTfrmOrvonetOnline::kMaxLines, [&](int i) {
            log_->AddLogLine("01/01/2026 10:00:00 # OrvoNet: " + std::to_string(i) + " uploaded.");
        });
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Count(), TTfrmOrvonetOnline::kMaxLines);
}

// Only the station's own backup folder refuses the copy: the host holds the datalog, so it has
// moved. No failure box, its history line says it was taken and a line of its own tells of the
// missing backup; the next upload has nothing of it left to send.
TEST_F(OrvonetWindow, AFileTheHostTookIsMovedWhenOnlyItsBackupFails)
{
    TfrmOrvonet& w = Window();
    Write("Orvonet/202601010800_LOT1.M", "datalog of LOT1\r\n");
    kvtest::ScopedReadOnly readOnly(rtl::FindFileNoCase("Orvonet.Temp"));
    if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_TRUE(Logged(" # OrvoNet: 202601010800_LOT1.M uploaded."));
    EXPECT_TRUE(Logged(
        " # OrvoNet: 202601010800_LOT1.M uploaded, its backup copy in Orvonet.Temp\\ not made."));
    EXPECT_FALSE(Logged(" # OrvoNet: 202601010800_LOT1.M not uploaded, kept for the next upload."));
    EXPECT_EQ(Read(share_.Native(Folder::Datalog) / "202601010800_LOT1.M"), "datalog of LOT1\r\n");
    EXPECT_FALSE(fs::exists("Orvonet/202601010800_LOT1.M"));
    const std::string history = Read(share_.Native(Folder::Datalog) / "HistoryDatalog.Log");
    EXPECT_NE(history.find(" - Datalog 202601010800_LOT1.M uploaded successfully.\r\n"),
              std::string::npos);
    EXPECT_NE(history.find(" - Datalog 202601010800_LOT1.M backup copy into Orvonet.Temp\\ "
                           "failed.\r\n"),
              std::string::npos);
    EXPECT_EQ(history.find("LOT1.M uploading process failed"), std::string::npos);

    readOnly.Undo();
    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_EQ(Read(share_.Native(Folder::Datalog) / "HistoryDatalog.Log"), history)
        << "nothing sent again";
}

// The host took the datalog but the lot folder refuses its delete: not moved, so the operator
// is told at the button and in the log; the next upload finds the host holding it, sends nothing
// and only deletes it.
TEST_F(OrvonetWindow, AFileTheHostTookButTheStationCannotDeleteIsToldAndNotSentAgain)
{
    TfrmOrvonet& w = Window();
    Write("Orvonet/202601010800_LOT1.M", "datalog of LOT1\r\n");
    kvtest::ScopedReadOnly readOnly(rtl::FindFileNoCase("Orvonet"));
    if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Data files upload failed !");
    EXPECT_TRUE(
        Logged(" # OrvoNet: 202601010800_LOT1.M uploaded, but not deleted from Orvonet\\."));
    EXPECT_FALSE(Logged(" # OrvoNet: 202601010800_LOT1.M uploaded."));
    EXPECT_FALSE(Logged(" # OrvoNet: 1 data files uploaded."));

    readOnly.Undo();
    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_TRUE(Logged(" # OrvoNet: 202601010800_LOT1.M uploaded."));
    EXPECT_FALSE(fs::exists("Orvonet/202601010800_LOT1.M"));
    const std::string history = Read(share_.Native(Folder::Datalog) / "HistoryDatalog.Log");
    EXPECT_NE(history.find(" - Datalog 202601010800_LOT1.M already held by the host, not uploaded "
                           "again.\r\n"),
              std::string::npos)
        << history;
}

// A file the last upload had marked as under way when the program was killed, that the host
// does not hold (a host that takes its files away): told once, in the online log and a box, and
// kept; the button's next press sends it.
TEST_F(OrvonetWindow, AFileMaybeSentBeforeAKillIsToldOnceThenSent)
{
    TfrmOrvonet& w = Window();
    Write("Orvonet/202601010800_LOT1.M", "datalog of LOT1\r\n");
    Write("Orvonet.Temp/202601010800_LOT1.M.sending", "datalog of LOT1\r\n");
    const std::string told =
        "202601010800_LOT1.M may have reached the host before the program "
        "stopped, and the host does not hold it: not uploaded again now, "
        "the next upload sends it.";
    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.last().text, told);
    EXPECT_EQ(dialogs_.last().caption, "OrvoNet - Data Upload");
    EXPECT_TRUE(Logged(" # OrvoNet: " + told));
    EXPECT_FALSE(fs::exists(share_.Native(Folder::Datalog) / "202601010800_LOT1.M"));
    EXPECT_TRUE(fs::exists("Orvonet/202601010800_LOT1.M"));

    dialogs_.clear();
    w.btnUploadDataFilesClick(nullptr);
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_TRUE(Logged(" # OrvoNet: 202601010800_LOT1.M uploaded."));
    EXPECT_EQ(Read(share_.Native(Folder::Datalog) / "202601010800_LOT1.M"), "datalog of LOT1\r\n");
}

// Newer server programs are announced and taken down; a local one newer than the server's is a
// warning.
TEST_F(OrvonetWindow, UpdatesTakeNewerProgramsDownAndWarnOfNewerLocalOnes)
{
    TfrmOrvonet& w = Window();
    const std::time_t now = std::time(nullptr);
    share_.AddTestProgram(2, "B.PRG", "new", now);
    share_.AddTestProgram(1, "A.PRG", "server", now - 7200);
    Write(rtl::NativePath("C:\\ZU300\\PROGRAM\\FIRST\\A.PRG"), "local");
    dialogs_.clear();
    w.CheckForUpdates();
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes()[0].text, "New test programs found!!\nDownload will proceed.");
    EXPECT_TRUE(Logged(" # OrvoNet: C:\\ZU300\\PROGRAM\\SECOND\\B.PRG updated."));
    EXPECT_TRUE(Logged(" # OrvoNet: 1 test program files updated."));
    dialogs_.clear();
    w.UploadAndCheckPrograms();
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.last().text,
              "Local test programs is newer than server copy.\nPlease consult supervisor before "
              "proceed!!");
    EXPECT_TRUE(Logged(" # OrvoNet: C:\\ZU300\\PROGRAM\\FIRST\\A.PRG is newer."));
}

// The host's restart marker closes the program only while no lot runs and the machine stands;
// during a lot it waits for the lot's end. Nothing is downloaded meanwhile.
TEST_F(OrvonetWindow, TheRestartMarkerWaitsForTheEndOfTheLot)
{
    TfrmOrvonet& w = Window();
    share_.AddTestProgram(1, "A.PRG", "new", std::time(nullptr));
    share_.PlaceRestartMarker();
    side1_->LotID = "LOT7";
    side1_->AllowMachineToRun = true;
    w.CheckForUpdates();
    w.CheckForUpdates();
    EXPECT_EQ(station_.Closes, 0);
    EXPECT_FALSE(FileExists("C:\\ZU300\\PROGRAM\\FIRST\\A.PRG"));
    int said = 0;
    for (const AnsiString& l : LogLines())
        said +=
            l == " # OrvoNet: Restart requested by server; KAVRON restarts when the lot has ended.";
    EXPECT_EQ(said, 1);
    // The lot ends while the machine still clears its track: the restart waits for the stop.
    side1_->AllowMachineToRun = false;
    station_.PCPLC->MachineStopped = false;
    w.LotEnded();
    EXPECT_EQ(station_.Closes, 0);
    station_.PCPLC->MachineStopped = true;
    dialogs_.clear();
    w.LotEnded();
    EXPECT_EQ(station_.Closes, 1);
    EXPECT_EQ(dialogs_.last().text,
              "Newer update detected!!\nRestart KAVRON to download update from server.");
    EXPECT_TRUE(Logged(" # OrvoNet: Force Shutdown to download update from server"));
}

// A marker the station could not remove at start-up is the restart this run already is.
TEST_F(OrvonetWindow, AnUndeletableMarkerIsReportedAndNeverClosesTheProgram)
{
    share_.PlaceRestartMarker();
    {
        kvtest::ScopedReadOnly readOnly(share_.Native(Folder::Product).string());
        if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
        side1_ = std::make_unique<COrvoNet>("1", "\\Software\\Velmarke\\Kavron\\Orvonet", 0,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
    ASSERT_TRUE(side1_->RestartMarkerStuck);
    TfrmOrvonet& w = Window();
    EXPECT_TRUE(
        Logged(" # OrvoNet: \\\\HOST\\PROD\\Product\\restart.cmd cannot be deleted; "
               "KAVRON runs on without the restart it asks for."));
    w.CheckForUpdates();
    EXPECT_EQ(station_.Closes, 0);
}

// ---- the online log ----

std::string Lines(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(OrvonetWindow, TheOnlineLogLoadsTheNewestTwoThousandLines)
{
    Write("Orvonet.RTF", Lines(2001));
    log_->FormShow(nullptr);
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Count(), 2001);
    EXPECT_EQ(Read("Orvonet.RTF"), Lines(2001));  // untouched
    Write("Orvonet.RTF", Lines(2002));
    log_->FormShow(nullptr);
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Count(), 2000);
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Strings(0), "line 1");
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Strings(1999), "line 2000");
    EXPECT_EQ(Read("Orvonet.RTF"), Lines(2000));
    EXPECT_FALSE(log_->logChanged);
    // A missing log is made empty; the pane keeps its lines.
    fs::remove("Orvonet.RTF");
    log_->FormShow(nullptr);
    EXPECT_TRUE(FileExists("Orvonet.RTF"));
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Count(), 2000);
}

// Save proposes the date without its "/" and writes only beside the log.
TEST_F(OrvonetWindow, TheOnlineLogSavesOnlyIntoItsFolder)
{
    rtl::ScopedFakeClock clock(EncodeDate(2024, 3, 5) + EncodeTime(9, 0, 0, 0));
    log_->AddLogLine("a line");
    dialogs_.answerInput("../escaped.RTF");
    log_->btnSaveClick(nullptr);
    EXPECT_EQ(dialogs_.boxes()[0].value, "Orvonet05032024.RTF");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Save File");
    EXPECT_EQ(dialogs_.boxes()[0].text, "Filename");
    EXPECT_FALSE(fs::exists("../escaped.RTF"));
    EXPECT_EQ(dialogs_.last().caption, "Orvonet Online");
    dialogs_.clear();
    dialogs_.answerInput("copy.RTF");
    log_->btnSaveClick(nullptr);
    EXPECT_EQ(Read("copy.RTF"), "a line\r\n");
    EXPECT_EQ(dialogs_.last().text, "Saved into file copy.RTF");
    EXPECT_TRUE(log_->logChanged);
}

TEST_F(OrvonetWindow, ClearingTheOnlineLogNeedsLevelFiveAndKeepsTheLinesInItsFile)
{
    log_->AddLogLine("kept");
    station_.LogIn(4);
    log_->btnClearClick(nullptr);
    EXPECT_EQ(station_.CommandStatus, "Master password is not valid ! ");
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Count(), 1);
    station_.LogIn(5);
    log_->btnClearClick(nullptr);
    EXPECT_EQ(log_->txtREOrvonet->Lines()->Count(), 0);
    EXPECT_EQ(Read("Orvonet.RTF"), "kept\r\n");
    EXPECT_FALSE(log_->logChanged);
    // Nothing new since: the program's end leaves the file alone.
    Write("Orvonet.RTF", "other");
    log_->FormDestroy(nullptr);
    EXPECT_EQ(Read("Orvonet.RTF"), "other");
    log_->AddLogLine("new");
    log_->FormDestroy(nullptr);
    EXPECT_EQ(Read("Orvonet.RTF"), "new\r\n");
}

TEST_F(OrvonetWindow, TheDebuggerOnlyCloses)
{
    dialogs_.onModal("frmOrvonetDebugger", [](vcl::TForm& f) {
        auto& d = static_cast<TfrmOrvonetDebugger&>(f);
        for (vcl::TButton* b : {d.btnSync, d.btnUnsync, d.btnFlush, d.btnSetMaxLines}) b->Click();
        EXPECT_EQ(d.Memo->Lines()->Count(), 0);
        EXPECT_EQ(d.txtMaxLines->Text(), "150");
        d.btnClose->Click();
    });
    log_->btnDebugOrvonet->Click();
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.last().kind, vcl::DialogBox::kModalForm);
}

}  // namespace
