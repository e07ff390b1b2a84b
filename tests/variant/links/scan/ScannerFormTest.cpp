// The variant's scanner window: its stations' label hooks against a Microscan reader simulator
// and the soft PLC in its variant layout, the label data in the registry, the tape-station log
// and the taped-quantity answer over DB12.
#include "links/scan/Scanner.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "plc/PLCUserSettings.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReelReaderFaultTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::SpinUntil;

// One port number serves each station under test, since a test has one reader on the line at a
// time.
constexpr int kPort = 9;
// Stored and Store use this key directly, so a test can see and change the values behind the
// window's back.
const char* const kKey = "\\Software\\Velmarke\\Kavron\\TapeStation\\";

AnsiString Stored(int station)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(kKey, false)) return "<no key>";
    const AnsiString name = "Tape" + std::to_string(station) + "BPLData";
    return reg.ValueExists(name) ? reg.ReadString(name) : AnsiString("<none>");
}

// Writes past the window, which keeps its own copy in memory and does not notice.
void Store(int station, const AnsiString& text)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString("Tape" + std::to_string(station) + "BPLData", text);
}

// Counts the log entries that begin with "MAILBOX"; rfind from position 0 is a prefix test. Tests
// compare the count before and after a step.
size_t MailboxCommands(const std::vector<std::string>& log)
{
    return size_t(std::count_if(log.begin(), log.end(),
                                [](const std::string& e) { return e.rfind("MAILBOX", 0) == 0; }));
}

class VariantScannerForm : public SoftPlcFixture {
protected:
    VariantScannerForm()
    {
        // The manager is a singleton, so DB12 is added for each test and the destructor drops the
        // instance; otherwise a test that removes the block or leaves HoldMode on would affect the
        // next one.
        CPLCManager::GetInstance()->AddDataBlock(12);
        scanner_.SetClock(clock_);
        scanner_.Links.Settings = [this] { return &settings_; };
        // Gives each station a size of its own: station 2 gets "2000", which the log line shows as
        // ReelSize.
        scanner_.Links.RequiredQuantity = [](int station) {
            return std::to_string(station * 1000);
        };
    }
    ~VariantScannerForm() override
    {
        serial::SetComDeviceResolver({});
        CPLCManager::DestroyInstance();
    }

    vcl::ScriptedDialogs dialogs_;
    // A fixed time makes whole lines comparable. It appears as "2023-06-01 14:05:09" in the
    // tape-station log and as "01/06/2023 2:05:09 PM" in the scan-limit line.
    rtl::FakeClock clock_{EncodeDate(2023, 6, 1) + EncodeTime(14, 5, 9, 0)};
    TGlobalVariable settings_;
    // Held by pointer so that a derived fixture can destroy the window before its own members go.
    std::unique_ptr<TfrmScanner> window_ = std::make_unique<TfrmScanner>(nullptr);
    // Refers to the first window. After window_ is reset it must not be used, even if window_
    // holds a new one.
    TfrmScanner& scanner_ = *window_;
};

// The window's rows: the primary's (Clear Data, Save and Debug Check hidden), without the reel
// changer's port.
TEST_F(VariantScannerForm, TheWindowIsItsDesignRowsWithoutTheReelChanger)
{
    const std::string dump = vcl::DumpForm(scanner_);
    for (const char* row : {"frmScanner \"Scanner Diagnostic\"", "TPanel pnlTop in frmScanner",
                            "TButton btnClose in pnlTop 8,4 90x28 \"Close\"",
                            "TButton btnClear in pnlTop 104,4 90x28 \"Clear Data\" tab=1 hidden",
                            "TButton btnSave in pnlTop 200,4 90x28 \"Save\" tab=2 hidden",
                            "TCheckBox DebugCheckBox in frmScanner", "\"Debug Check\" tab=2 hidden",
                            "TRichEdit txtREScanner in frmScanner"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    // The absence is checked in the same dump whose rows were just found, so an empty dump cannot
    // pass.
    EXPECT_EQ(dump.find("CommARC1"), std::string::npos) << dump;
    EXPECT_TRUE(scanner_.txtREScanner->ReadOnly());
    EXPECT_EQ(scanner_.Tag(), 5);
}

TEST_F(VariantScannerForm, LabelDataLivesInTheRegistryAndOnlyAChangeIsWritten)
{
    EXPECT_EQ(Stored(3), "") << "the start writes every missing value empty";
    scanner_.SetTape3LabelData("X1,L7,B3");
    EXPECT_EQ(Stored(3), "X1,L7,B3");
    // The outside edit is a marker: if setting the equal text wrote anything, the marker would be
    // gone.
    Store(3, "edited elsewhere");
    scanner_.SetTape3LabelData("X1,L7,B3");
    EXPECT_EQ(Stored(3), "edited elsewhere") << "an equal text writes nothing";
    // Changing station 5 writes station 3 back from memory as well, which replaces the marker with
    // the text the window holds.
    scanner_.SetTape5LabelData("P5,L5,B5");
    EXPECT_EQ(Stored(3), "X1,L7,B3") << "a change saves all six";

    scanner_.ClearTapeLabelData();
    EXPECT_EQ(scanner_.TapeLabelData(5), "");
    EXPECT_EQ(Stored(5), "P5,L5,B5") << "cleared in memory only";
    // A second window reads the registry afresh, so it gets back the text that the first one had
    // cleared in memory.
    TfrmScanner restarted(nullptr);
    EXPECT_EQ(restarted.TapeLabelData(3), "X1,L7,B3");
    EXPECT_EQ(restarted.TapeLabelData(5), "P5,L5,B5");
}

TEST_F(VariantScannerForm, TheTapeStationLineSplitsTheLabelAtItsFirstTwoCommas)
{
    struct Case {
        const char* label;
        const char* pieces;
    };
    // Station 2's taped quantity. Station 1's is at DBW46, as the next test uses it, eight bytes
    // lower.
    Set("DB12.DBW54", 2500);
    for (const Case& c : {Case{"X1,L7,B3", "ProductNo:X1, LotID:L7, BatchNo:B3"},
                          Case{"X1", "ProductNo:X1, LotID:, BatchNo:"},
                          Case{"X1,L7", "ProductNo:X1, LotID:L7, BatchNo:"},
                          Case{"X1,L7,B3,B4", "ProductNo:X1, LotID:L7, BatchNo:B3,B4"}}) {
        // The text after the second comma is kept whole, so "X1,L7,B3,B4" gives the batch "B3,B4".
        // Missing pieces leave their names in the line with nothing behind them.
        scanner_.SetTape2LabelData(c.label);
        EXPECT_EQ(scanner_.BuildTapeStationLogLine(2),
                  std::string("2023-06-01 14:05:09: Tape:2, ") + c.pieces +
                      ", TapedQuantity:2500, ReelSize:2000")
            << c.label;
    }
    // The stations end at 6; a number past them gives an empty line.
    EXPECT_EQ(scanner_.BuildTapeStationLogLine(7), "");
}

TEST_F(VariantScannerForm, EachAbortedReelAddsOneLineToTheLotsFileAndOldFilesArePurged)
{
    settings_.StartLotNo = "LOT42";
    scanner_.SetTape1LabelData("P1,L1,B1");
    // The quantity changes between the two calls and both values turn up, so each line takes it
    // from the PLC when it is written.
    Set("DB12.DBW46", 10);
    scanner_.WriteTapeStationLog(1);
    Set("DB12.DBW46", 20);
    scanner_.WriteTapeStationLog(1);
    TStringList lines;
    // The backslash path and the forward-slash paths given to std::filesystem below reach the same
    // folder.
    lines.LoadFromFile("TapeStationLog\\LOT42.txt");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_NE(lines.Strings(0).find("TapedQuantity:10,"), std::string::npos);
    EXPECT_NE(lines.Strings(1).find("TapedQuantity:20,"), std::string::npos) << "newest last";

    // Taken as part of a path, this lot number would leave the log folder and end up as escape.txt
    // in the working directory, which is why the file is looked for there. The refusal is reported
    // in the window's first line.
    settings_.StartLotNo = "../escape";
    scanner_.WriteTapeStationLog(1);
    EXPECT_FALSE(FileExists("escape.txt"));
    EXPECT_NE(scanner_.txtREScanner->Lines()->Strings(0).find("names no file"), std::string::npos);

    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    // Makes an empty file and sets its time back by a fraction of days, 86400 seconds each. The
    // cast is needed because the file clock has its own tick type.
    auto make = [&](const char* name, double days) {
        const fs::path p = fs::path("TapeStationLog") / name;
        TStringList().SaveToFile(p.string());
        fs::last_write_time(p, now - std::chrono::duration_cast<fs::file_time_type::duration>(
                                         std::chrono::duration<double>(days * 86400)));
        return p;
    };
    // The two ages lie on either side of 30 days, the limit that applies while no
    // AutoPurgeAfterDays link is set. The 0.2 day of margin keeps the time the test itself takes
    // from mattering.
    const fs::path old = make("old.txt", 30.2), young = make("young.txt", 29.2);
    scanner_.PurgeTapeStationLog();
    EXPECT_FALSE(fs::exists(old)) << "30 whole days";
    EXPECT_TRUE(fs::exists(young));
    // A purge of no days keeps everything, the lot's own log (written moments ago) included.
    for (int days : {0, -1}) {
        scanner_.Links.AutoPurgeAfterDays = [days] { return days; };
        scanner_.PurgeTapeStationLog();
        EXPECT_TRUE(fs::exists(young)) << days;
        EXPECT_TRUE(fs::exists("TapeStationLog/LOT42.txt")) << days;
    }
    // With a limit of one day the file aged 29.2 days goes, while the lot's log shows that a fresh
    // file survives even the shortest real limit.
    scanner_.Links.AutoPurgeAfterDays = [] { return 1; };
    scanner_.PurgeTapeStationLog();
    EXPECT_FALSE(fs::exists(young));
    EXPECT_TRUE(fs::exists("TapeStationLog/LOT42.txt")) << "not a whole day old";
}

TEST_F(VariantScannerForm, TheTapedQuantityComesFromOneHeldDB12Read)
{
    Set("DB12.DBW46", 1200);
    Set("DB12.DBW352", 3000);
    // These two words fit station 6 if the quantities lie 8 bytes apart and the reel sizes 2: 46 +
    // 5 * 8 = 86 and 352 + 5 * 2 = 362.
    Set("DB12.DBW86", 6);
    Set("DB12.DBW362", 66);
    EXPECT_EQ(scanner_.GetTapedInQtyWithReelQty(1), "1200,3000");
    // Changed in the PLC after the first answer. The second answer still says 1200 because the
    // first call leaves HoldMode on.
    Set("DB12.DBW46", 1300);
    EXPECT_EQ(scanner_.GetTapedInQtyWithReelQty(1), "1200,3000") << "the held snapshot";
    EXPECT_EQ(scanner_.GetTapedInQtyWithReelQty(7), "");
    EXPECT_TRUE(CPLCManager::GetInstance()->HoldMode);

    // Without the block there is no quantity to give: the answer is empty and the window's first
    // line says why.
    CPLCManager::GetInstance()->RemoveDataBlock(12);
    EXPECT_EQ(scanner_.GetTapedInQtyWithReelQty(6), "");
    EXPECT_EQ(scanner_.txtREScanner->Lines()->Strings(0), TfrmScanner::NoDB12Line);
}

TEST_F(VariantScannerForm,
       TheCloseMinimisesUnlessTheMainWindowClosesAndTheLotCopyIsPurgedWithTheLog)
{
    // Starts as a value that neither outcome uses, so each result below must have been assigned by
    // FormClose.
    vcl::TCloseAction action = vcl::caHide;
    scanner_.FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caMinimize);
    scanner_.Links.MainWindowClosing = [] { return true; };
    scanner_.FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caFree);
    // The lot number names the copy, LOT7.RTF in the ScannerLog folder.
    settings_.StartLotNo = "LOT7";
    scanner_.txtREScanner->Lines()->Add("kept line");
    ASSERT_TRUE(scanner_.LogCopy());
    TStringList copy;
    // Read back as plain lines, since the copy holds the window's text without any formatting
    // codes in front of it.
    copy.LoadFromFile("ScannerLog/LOT7.RTF");
    EXPECT_EQ(copy.Strings(0), "kept line");
    settings_.StartLotNo = "A/B";
    EXPECT_FALSE(scanner_.LogCopy()) << "a lot number that names no file";
    // The refusal stands above "kept line", which was there before it: the window puts new
    // messages at the top.
    EXPECT_NE(scanner_.txtREScanner->Lines()->Strings(0).find("not written"), std::string::npos);

    // The scanner-log purge takes every file of the folder, whatever its extension.
    namespace fs = std::filesystem;
    // Set back 31 days, one more than the 30 used further down, while young.RTF keeps the time of
    // its creation.
    fs::last_write_time("ScannerLog/LOT7.RTF",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
    TStringList().SaveToFile("ScannerLog/young.RTF");
    scanner_.Links.AutoPurgeAfterDays = [] { return 0; };
    scanner_.PurgeScannerLog();
    EXPECT_TRUE(fs::exists("ScannerLog/LOT7.RTF")) << "0 days keeps every file";
    EXPECT_TRUE(fs::exists("ScannerLog/young.RTF"));
    scanner_.Links.AutoPurgeAfterDays = [] { return 30; };
    scanner_.PurgeScannerLog();
    EXPECT_FALSE(fs::exists("ScannerLog/LOT7.RTF"));
    EXPECT_TRUE(fs::exists("ScannerLog/young.RTF"));
}

// Tape station n of the window on a Microscan at the far end of a pty, its processor built as the
// program's start builds it.
class VariantScannerStation : public VariantScannerForm {
protected:
    // The kind is a parameter so that the sweep below can put a Honeywell on the line; the default
    // lets TEST_F build the fixture for a Microscan.
    explicit VariantScannerStation(
        reelscansim::ReelScanner::Kind kind = reelscansim::ReelScanner::Kind::Microscan)
        : sim_(pty_.FarFd(), kind)
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == unsigned(kPort) ? device : std::string(); });
        // The settings of DB52 are read here, before any station gets db52_ through its
        // UserSettings link.
        db52_.Activate();
        db52_.ReadUserSettings();
    }
    // The window and its readers go first: their last notices reach this fixture's members.
    ~VariantScannerStation() override { window_.reset(); }
    // Sets station n up through the window and then adjusts its processor, which can be fetched
    // only after the set-up. The pause between commands is zero to save time, and the fake clock
    // fixes the times in its messages. Type 0 goes with the Microscan and 2 with the Honeywell.
    CBarcodeGUI& Station(int n, const TapeStationLinks& links, int type = 0)
    {
        TapeStationSetup s;
        s.Port = "COM" + std::to_string(kPort);
        s.TapeScannerType = type;
        s.Plc = &link_;
        s.TapedQty = &taped_;
        s.Links = links;
        EXPECT_TRUE(scanner_.SetupTapeStationScanner(n, s));
        CBarcodeGUI& p = *scanner_.Processor(n);
        p.CommandPause = {};
        p.SetClock(clock_);
        p.SetEnabled(true);
        return p;
    }
    // Searches every line again on each poll, because the reader's answer arrives some time after
    // the trigger. Expecting a text to be absent therefore costs the full wait.
    bool Logged(const std::string& text)
    {
        return SpinUntil([&] {
            auto* lines = scanner_.txtREScanner->Lines();
            for (int i = 0; i < lines->Count(); ++i)
                if (lines->Strings(i).find(text) != std::string::npos) return true;
            return false;
        });
    }

    void GoodRead(bool force);
    void ScanLimit(bool table);

    TPCPLC link_;
    CPLCUserSettings db52_;
    // Comes before sim_, which is built on its far descriptor. The window belongs to the base
    // class and would outlive all these members if the destructor did not reset it.
    kvtest::PtyPair pty_;
    reelscansim::ReelScanner sim_;
    vcl::TStaticText taped_{nullptr};
    std::vector<std::string> secsGem_;
    std::vector<AnsiString> errors_;
    CStringTable messages_;
};

// Takes station 4 through one matching label. With force set, forced rescan and SECS/GEM are both
// on and the PLC bit and the SECS/GEM notice are expected; without it neither is.
void VariantScannerStation::GoodRead(bool force)
{
    {
        // Cleared first, so a 1 at the end can only come from this read.
        Set("DB52.DBX160.3", 0);
        bool secsGemOn = force;
        TapeStationLinks l;
        l.SecsGemActivated = [&] { return secsGemOn; };
        l.SecsGemTapeLabel = [&](int n, const AnsiString& label) {
            secsGem_.push_back(std::to_string(n) + " " + label);
        };
        l.ForceNewTapeReelScan = [force] { return force; };
        l.PostProgramError = [this](const AnsiString& text) { errors_.push_back(text); };
        // The caption is the quantity that the message repeats, which is where "Good Read @ 0)"
        // gets its 0.
        taped_.setCaption("0");
        l.UserSettings = [this] { return &db52_; };
        CBarcodeGUI& p = Station(4, l);
        // The letters separate the fields: X40711 is the product, Q2500 the quantity, G07B the
        // group and S860 the security code, followed by the lot and the batch after commas. The
        // two runs differ in code, lot and batch, so one cannot pass on the other's text.
        const std::string label =
            force ? "X40711Q2500G07BS860,LOT5,B6" : "X40711Q2500G07BS861,LOT6,B7";
        ASSERT_EQ(sim_.Execute("LABEL " + label), "OK");
        // Must agree with the label field by field, or the read would not be a good one. It is set
        // before the new reel is announced and the scan triggered.
        p.SetMatchCode("40711", "2500", "07B", force ? "LOT5" : "LOT6", force ? "B6" : "B7", "");
        p.SetNewReel(true);
        ASSERT_TRUE(p.TriggerScan());
        ASSERT_TRUE(Logged("Good Read")) << scanner_.txtREScanner->Lines()->Text();
        EXPECT_TRUE(Logged(std::string("Good Read @ 0) : ProductNo: 40711, Quantity: 2500, ") +
                           "Group: 07B, Security Code: " + (force ? "860" : "861")));
        EXPECT_EQ(scanner_.TapeLabelData(4), label) << "the window's store, always";
        EXPECT_EQ(Stored(4), label);
        EXPECT_EQ(Get("DB52.DBX160.3"), force ? 1 : 0);
        // The neighbouring bit is checked too: station 4's write may touch bit 3 of the byte and
        // nothing beside it.
        EXPECT_EQ(Get("DB52.DBX160.2"), 0);
        EXPECT_EQ(secsGem_.size(), force ? 1u : 0u) << "the SECS/GEM link only while activated";
        EXPECT_FALSE(Logged("Label Scanned")) << "the variant's label hook writes nothing";
        EXPECT_TRUE(errors_.empty());
    }
    // The notice carries the station number and the label unchanged, commas included.
    if (force) EXPECT_EQ(secsGem_.at(0), "4 X40711Q2500G07BS860,LOT5,B6");
}

TEST_F(VariantScannerStation, AGoodReadWithForcedRescanSetsItsDB52BitAndTellsSecsGem)
{
    GoodRead(true);
}

TEST_F(VariantScannerStation, AGoodReadWithoutForcedRescanLeavesDB52) { GoodRead(false); }

// Lets station 1 fail three scans in a row and checks the reel abort that follows. The table flag
// chooses whether the message comes from the string table or from the built-in text used without
// one.
void VariantScannerStation::ScanLimit(bool table)
{
    {
        std::vector<AnsiString>& errors = errors_;
        TapeStationLinks l;
        l.PostProgramError = [this](const AnsiString& text) { errors_.push_back(text); };
        if (table) l.Messages = &messages_;
        l.AbortMode = 1;
        // A quantity other than zero, so the "0" at the end shows that the abort reset the
        // caption.
        taped_.setCaption("77");
        CBarcodeGUI& p = Station(1, l);
        // Taken after the set-up, so commands sent while starting the station are not counted as
        // aborts.
        const size_t before = MailboxCommands(Log());
        ASSERT_EQ(sim_.Execute("NOREAD 3"), "OK");
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(p.TriggerScan());
            // Each failure must be posted before the next trigger, or two scans could overlap and
            // the count of three would not be certain.
            ASSERT_TRUE(SpinUntil([&] { return errors.size() >= size_t(i); })) << i;
        }
        const std::string line =
            table
                ? "01/06/2023 2:05:09 PM @# : Tape Scanner1 : Auto abort reel due to 3 times "
                  "scan label error!"
                : "01/06/2023 2:05:09 PM @# : Tape 1 : Auto abort due to scanner invalid scan > 3 "
                  "times !! ";
        // Three failures post one error each and the abort adds its own line as the fourth.
        ASSERT_TRUE(SpinUntil([&] { return errors.size() == 4; }));
        EXPECT_EQ(errors.back(), line);
        // The window shows the same text as the posted error, with " !!" added.
        EXPECT_TRUE(Logged(line + " !!"));
        EXPECT_EQ(dialogs_.count(), 0u) << "no box of its own";
        // The soft PLC runs its scans before its log is counted, as in AbortsSent below.
        Scans(3);
        EXPECT_EQ(MailboxCommands(Log()), before + 1) << "one reel abort for tape 1";
        EXPECT_EQ(taped_.Caption(), "0");
        // The abort also asks for the machine to stop, besides the command sent to the PLC.
        EXPECT_TRUE(link_.StopRequest);
    }
}

TEST_F(VariantScannerStation, ThreeFailedScansAbortTheReelInThePlcWithoutABox) { ScanLimit(false); }

TEST_F(VariantScannerStation, TheScanLimitLineTakesTheMessageTablesTexts) { ScanLimit(true); }

// Tape station 2 as the program's start sets it up, on a reader of the kind given, under the
// reel-label reader fault table. The variant writes no label-taken line: its good read says all.
template <reelscansim::ReelScanner::Kind kKind>
class VariantStationSweep : public VariantScannerStation, public kvtest::ReelReaderSweep {
protected:
    static constexpr bool kHoneywell = kKind == reelscansim::ReelScanner::Kind::Honeywell;

    using kvtest::ReelReaderSweep::GoodRead;

    VariantStationSweep() : VariantScannerStation(kKind)
    {
        // Has no message table and no user settings; the sweep needs only the posted errors and
        // the reel abort.
        TapeStationLinks l;
        l.PostProgramError = [this](const AnsiString& text) { errors_.push_back(text); };
        l.AbortMode = 1;
        taped_.setCaption("450");
        gui_ = &Station(2, l, kHoneywell ? 2 : 0);
        // The base line for AbortsSent, taken once the station is set up and not moved afterwards.
        abortsBefore_ = MailboxCommands(Log());
    }

    // This and the overrides below are how the shared sweep reaches the station: its processor,
    // simulator, window lines, posted errors and PLC aborts.
    CBarcodeGUI& SweptGui() override { return *gui_; }
    reelscansim::ReelScanner& SweptSim() override { return sim_; }
    // Copies the lines, so the sweep can go through them while the window gets new ones.
    std::vector<AnsiString> StationLines() override
    {
        std::vector<AnsiString> lines;
        auto* window = scanner_.txtREScanner->Lines();
        for (int i = 0; i < window->Count(); ++i) lines.push_back(window->Strings(i));
        return lines;
    }
    void ClearLines() override { scanner_.txtREScanner->Lines()->Clear(); }
    int Told() override { return int(errors_.size()); }
    void ClearTold() override { errors_.clear(); }
    // Gives the total since the fixture was built, not since the last call, so a caller interested
    // in one step has to compare two results.
    std::size_t AbortsSent() override
    {
        Scans();
        return MailboxCommands(Log()) - abortsBefore_;
    }
    // Goes through the window's own check box, although that box is hidden from the operator.
    void TraceLabels(bool on) override { scanner_.DebugCheckBox->setChecked(on); }
    const char* TakenLine() const override { return "Good Read"; }

    // Points to a processor that the window owns, so it is valid only as long as window_ is.
    CBarcodeGUI* gui_ = nullptr;
    std::size_t abortsBefore_ = 0;
};

using VariantHoneywellSweep = VariantStationSweep<reelscansim::ReelScanner::Kind::Honeywell>;
using VariantMicroscanSweep = VariantStationSweep<reelscansim::ReelScanner::Kind::Microscan>;

// The variant's Honeywell starts no countdown of its own: it reports its no-read itself, and a
// read it never ends is stopped at the scan's expiry point, as on a Microscan.
TEST_F(VariantHoneywellSweep, EachReaderFaultCostsAtMostItsOwnReel)
{
    gui_->SetMatchCode("PRODUCT123", "00500", "GROUP1234567", "LOT45678901", "", "0326");
    // Captures by reference, so the text is built from the value reel_ has at each call and every
    // reel can get its own label.
    label_ = [&] { return kvtest::DOReelLabel(reel_); };
    Sweep(SharedRows("SPLIT 7"), ExpiryRows());
}

TEST_F(VariantMicroscanSweep, EachReaderFaultCostsAtMostItsOwnReel)
{
    // The same product, quantity, group, lot and batch as in the forced run of GoodRead.
    gui_->SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "");
    label_ = [&] { return kvtest::QXReelLabel(reel_); };
    Sweep(SharedRows("SPLIT 3"), ExpiryRows());
}

// The QM set of a Microscan station (the variant's QM reel reader).
TEST_F(VariantMicroscanSweep, EachQMReaderFaultCostsAtMostItsOwnReel)
{
    gui_->SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "");
    // A failed assertion inside SwitchToQM returns from that function alone. The wrapper ends the
    // test as well, so the sweep cannot run on a station that was not switched.
    ASSERT_NO_FATAL_FAILURE(SwitchToQM());
    Sweep(SharedRows("SPLIT 3"), QMRows());
}

// A Honeywell station scans by quantity only while the timer scan interval is off, and takes no
// read time-out from the settings: its reader hears no command at the set-up.
class VariantHoneywellStation : public VariantScannerForm {
protected:
    VariantHoneywellStation() : sim_(pty_.FarFd(), reelscansim::ReelScanner::Kind::Honeywell)
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == unsigned(kPort) ? device : std::string(); });
    }
    // The window and its reader let go of the port before the simulator and the pty, which are
    // destroyed after this body.
    ~VariantHoneywellStation() override { window_.reset(); }

    kvtest::PtyPair pty_;
    reelscansim::ReelScanner sim_;
};

TEST_F(VariantHoneywellStation, TheTimerScanIntervalLeavesTheQuantityTimingUnset)
{
    TapeStationSetup s;
    s.Port = "COM" + std::to_string(kPort);
    s.TapeScannerType = 2;
    // Differs from the processor's own 200, so the value read back tells whether the setting was
    // taken.
    s.ScanRate = 300;
    s.ReadTimeout = 4;
    s.EnableTimerScanInterval = true;
    ASSERT_TRUE(scanner_.SetupTapeStationScanner(2, s));
    EXPECT_EQ(scanner_.Processor(2)->ScannerMode, 2);
    EXPECT_EQ(scanner_.Processor(2)->ScanIntervalQty(), 200u) << "the processor's own timing";
    scanner_.Processor(2)->StopScan();
    // Destroying the window ends the reader's traffic before the log is judged, and frees the port
    // for the second window.
    window_.reset();
    // ReadTimeout was given as 4, yet no entry may contain the time-out command.
    for (const std::string& entry : sim_.Log())
        EXPECT_EQ(entry.find("TRGSTO"), std::string::npos) << entry;

    window_ = std::make_unique<TfrmScanner>(nullptr);
    // scanner_ still refers to the destroyed window, so the rest of the test goes through this
    // reference.
    TfrmScanner& again = *window_;
    s.EnableTimerScanInterval = false;
    // Station 3: station 2's scan settings are stored now, and a set-up loads them.
    ASSERT_TRUE(again.SetupTapeStationScanner(3, s));
    EXPECT_EQ(again.Processor(3)->ScanIntervalQty(), 300u) << "\"ScanRate\", expiry 15";
    EXPECT_EQ(again.Processor(3)->ScanExpireQty(), 15u);
}

}  // namespace
