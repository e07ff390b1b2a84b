// Detape: the readers' replies against the detape reader simulator, the detapers' state, the
// detape window's reel scan against the soft PLC's DB38 and DB52, and its records and summary.
#include "links/scan/CommDetapeScanner.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "sim/detapescanner/DetapeScannerSim.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

namespace {

// The number has no meaning beyond this file: the resolver in DetapeReaderLine maps it to the pty,
// and any other number resolves to an empty device name.
constexpr unsigned kPort = 23;
// Six fields, each closed by a bar. G1 has to equal the fixture's default tape groups or the reel
// is refused, and 1000 and 200 are the quantities expected back in DB38.
const char* const kLabel = "L1|D1|P1|G1|1000|200|";

// "A|NoRead" holds a bar and is still a no-read. The match is case-sensitive, so "noread|x" counts
// as a label for its bar, while "noread" without one is invalid.
TEST(DetapeReply, NoReadWinsOverABar)
{
    struct Case {
        const char* reply;
        DetapeReplyKind kind;
    };
    const Case cases[] = {
        {"L|D|P|G|1|2|", DetapeReplyKind::Label}, {"A|NoRead", DetapeReplyKind::NoRead},
        {"NoRead", DetapeReplyKind::NoRead},      {"noread|x", DetapeReplyKind::Label},
        {"noread", DetapeReplyKind::Invalid},     {"", DetapeReplyKind::Invalid}};
    for (const Case& c : cases) EXPECT_EQ(ClassifyDetapeReply(c.reply), c.kind) << c.reply;
}

// Text after the sixth bar is accepted, but a seventh bar is not. Semicolon, comma and control
// characters are refused because labels go into comma-separated log lines and semicolon-separated
// records, where they would shift the fields or start a new line.
TEST(DetapeLabel, OnlySixCleanFieldsWithNumericQuantitiesAreTaken)
{
    struct Case {
        const char* label;
        bool ok;
    };
    const Case cases[] = {
        {"L1|D1|P1|G1|1000|200|", true},      {"L1|D1|P1|G1|1000|200|tail", true},
        {"L1|D1|P1|G1|1000|200||", false},    {"L1|D1|P1|G1|1000|", false},
        {"L1;X|D1|P1|G1|1000|200|", false},   {"L1|D,1|P1|G1|1000|200|", false},
        {"L1|D1|P1|G1\x1b|1000|200|", false}, {"L1|D1|P1|G1|1000\r|200|", false},
        {"L1|D1|P1|G1|10x0|200|", false},     {"L1|D1|P1|G1|1000||", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DetapeLabelAcceptable(c.label), c.ok) << c.label;
}

TEST(DetapeState, CountersLabelsAndTheRestoredTable)
{
    CDetape d(1);
    d.SetCurrentCounter(120);
    // A count below the previous one means the counter started again: the 120 moves into the
    // accumulated counter and the total is 120 + 30 = 150.
    d.SetCurrentCounter(30);
    EXPECT_EQ(d.DetapeAccumulatedCounter, 120);
    EXPECT_EQ(d.DetapeCurrentCounter, 30);
    EXPECT_EQ(d.GetTotal(), 150);
    // A field counts once its closing bar is there. "B" has none, so the second field stays empty.
    const auto f = CDetape::SplitLabel("A|B");
    EXPECT_EQ(f[0], "A");
    EXPECT_EQ(f[1], "");
    // The running ID table is restored from the log of the current lot, so the lot number must be
    // known before RestoreRunningIDTable.
    d.LotNumber = [] { return AnsiString("LOT1"); };
    ASSERT_TRUE(ForceDirectories("Detape"));
    // One good line with ID 7, one without a comma, and one whose ID 250 lies above the highest
    // running ID, 200. The last two must not keep the first from being restored.
    rtl::WriteFileAtomic(rtl::NativePath(CDetape::InputLogFile("LOT1", 1)),
                         std::string("7,") + kLabel + "\r\nno comma here\r\n250,X|Y|\r\n");
    d.RestoreRunningIDTable(1);
    EXPECT_EQ((*d.Table(1))[7].Grouping, "G1");
    EXPECT_EQ((*d.Table(1))[7].TotalPartialReelQty, "200");
    // A line with no comma has no ID to go by; its whole text ends up in slot 0.
    EXPECT_EQ((*d.Table(1))[0].Label, "no comma here");
    EXPECT_EQ(d.Table(2), nullptr) << "instance 1 fills only its own table";
    // A lot number that cannot be a file name writes nowhere.
    EXPECT_EQ(CDetape::InputRecordFile("..\\x", 1), "");
}

// Puts a detape window in front of the soft PLC with scripted links and dialogs. Detapers are
// numbered from 1 in calls such as ReceivedData, while the form's arrays start at 0, so detaper 2
// is objDetape[1] and grpDetape[1].
class DetapeWindow : public SoftPlcFixture {
protected:
    DetapeWindow()
    {
        // With DB52 switched off in the registry the block would send none of the PC's bits and
        // ReelBit would stay false, so the switch is set before the block is made.
        kvtest::ActivateHandOverBlocks();
        Scans();
        db52_ = std::make_unique<CPLCUserSettings>();
        form_ = std::make_unique<TfrmDetape>(nullptr);
        // The callbacks capture the fixture and read its members when called, so a test can change
        // ts2_ or group1_ after construction and the window sees the new value.
        TDetapeLinks& l = form_->Links;
        l.Plc = &link_;
        l.UserSettings = db52_.get();
        l.LotNumber = [] { return AnsiString("LOT1"); };
        l.TapeStationActivated = [this](int t) { return t == 1 ? ts1_ : ts2_; };
        l.TapeGroup = [this](int t) { return t == 1 ? group1_ : group2_; };
        l.TapeBauNo = [](int) { return AnsiString("B7"); };
        l.TapeQtyTaped = [](int) { return AnsiString("12"); };
        // Gives 100 for tape 1 and 200 for tape 2; their sum is the 300 in the summary's
        // TapingQuantity line.
        l.TapeStationTotal = [](int t) { return uint32_t(t * 100); };
        l.SendToTester1 = [this](const std::vector<AnsiString>& p) {
            sent_ = p;
            return true;
        };
        form_->objDetape[0]->DetapeActivated = true;
        form_->Restore();
    }

    // Takes a byte offset, not a word index, and joins the high byte first as S7 data is stored:
    // 0x03 at 104 and 0xE8 at 105 give 1000.
    uint16_t Db38Word(int byte)
    {
        const auto b = S7Bytes(38);
        return uint16_t(b[size_t(byte)] << 8 | b[size_t(byte + 1)]);
    }
    // The reel bits sit in DB52 byte 154 from bit 2 upwards: detaper 1 is DBX154.2, detaper 2 is
    // DBX154.3.
    bool ReelBit(int detaper) { return (S7Bytes(52)[154] >> (detaper + 1)) & 1; }
    // Hands out the boxes raised since the last call and clears them, so each check sees just the
    // boxes of its own step. A second call in a row returns an empty list.
    std::vector<std::string> Captions()
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption + " | " + b.text);
        dialogs_.clear();
        return out;
    }
    // A missing log reads as empty, which lets a test check that nothing was written without first
    // asking whether the file exists.
    std::string InputLog(int d)
    {
        const AnsiString f = CDetape::InputLogFile("LOT1", d);
        return FileExists(f) ? rtl::ReadWholeFile(f) : "";
    }

    // Members are destroyed in reverse order, so the form goes before the block and the link it
    // points to, and the scripted dialogs outlast them all. Keep form_ declared after these.
    vcl::ScriptedDialogs dialogs_;
    TPCPLC link_;
    std::unique_ptr<CPLCUserSettings> db52_;
    std::unique_ptr<TfrmDetape> form_;
    // Tape station 2 is off by default; a test that wants its bin grouping compared has to switch
    // it on.
    bool ts1_ = true, ts2_ = false;
    AnsiString group1_ = "G1", group2_ = "G1";
    std::vector<AnsiString> sent_;
};

TEST_F(DetapeWindow, AnAcceptedReelGoesToDB38AndRaisesItsBit)
{
    form_->ReceivedData(2, kLabel);
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(form_->objDetape[1]->DetapeRunningID, 1);
    // Each detaper has its own area in DB38. Detaper 2's starts 100 bytes after detaper 1's, whose
    // running ID is in word 2, so here the ID is in word 102 with the two label quantities behind
    // it.
    EXPECT_EQ(Db38Word(102), 1);
    EXPECT_EQ(Db38Word(104), 1000);
    EXPECT_EQ(Db38Word(106), 200);
    EXPECT_EQ(Db38Word(300), 10);
    EXPECT_EQ(Db38Word(302), 300);
    // The bit tells the soft PLC that a reel is loaded. Checking detaper 1's as well shows that
    // the neighbouring bits of the shared byte are left alone.
    EXPECT_TRUE(ReelBit(2));
    EXPECT_FALSE(ReelBit(1));
    EXPECT_EQ(form_->grpDetape[1]->Color(), vcl::clLime);
    // The log line is the running ID, a comma and the label unchanged, the same form
    // RestoreRunningIDTable reads back.
    EXPECT_EQ(InputLog(2), std::string("1,") + kLabel + "\r\n");
    EXPECT_EQ(form_->txtDetapeLotID[1]->Text(), "L1");
    // A second reel on the loaded detaper changes nothing.
    form_->ReceivedData(2, kLabel);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Detape Scanner 2 | Previous reel not finish "
                                                   "yet !!"});
    EXPECT_EQ(form_->objDetape[1]->DetapeRunningID, 1);
}

TEST_F(DetapeWindow, RunningIDsRunFrom1To200)
{
    // Starting at 199 reaches the limit with one reel: 200 is still handed out, and the reel after
    // it wraps.
    form_->objDetape[0]->DetapeRunningID = 199;
    form_->ReceivedData(1, kLabel);
    EXPECT_EQ(form_->objDetape[0]->DetapeRunningID, 200);
    // Index 4 is byte 154 and mask 4 is bit 2, so this is detaper 1's reel bit. Left set, the next
    // label would be refused as a reel not yet finished.
    db52_->SetHandshakeBit(4, 4, false);  // the soft PLC has detaped the reel
    form_->ReceivedData(1, kLabel);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Detape Scanner 1 | Detape1 RunningID > 200 "
                                                   "and counter will reset to 0 !!"});
    // The box speaks of a reset to 0, but the reel that triggers it already takes the next ID, so
    // the first ID after the wrap is 1.
    EXPECT_EQ(form_->objDetape[0]->DetapeRunningID, 1);
    EXPECT_EQ(Db38Word(2), 1);
}

TEST_F(DetapeWindow, ARefusedReelTakesNothing)
{
    // Tape 2 must be active for its grouping to count. With G2 there and G1 on the label, the
    // third case fails on the grouping, while the first two show that the label format is checked
    // earlier.
    ts2_ = true;
    struct Case {
        const char* label;
        const char* box;
    };
    group2_ = "G2";
    const Case cases[] = {
        {"L1|D1|P1|G1|1000|200||",
         "Detape1 - Invalid Info | Incorrect barcode label format !!\n"
         "Please check !!"},
        {"L1|D1|P1|G1|10;0|200|",
         "Detape1 - Invalid Info | Incorrect barcode label format !!\n"
         "Please check !!"},
        {kLabel,
         "Detape1-Invalid Bin Grouping | Detape BinGrouping is not match with Tape2 BPL "
         "BinGrouping !!\nPlease scan a valid Detape barcode !!"},
    };
    // A start value other than 0 lets the check below tell an untouched ID from a reset one.
    form_->objDetape[0]->DetapeRunningID = 5;
    for (const Case& c : cases) {
        form_->ReceivedData(1, c.label);
        EXPECT_EQ(Captions(), std::vector<std::string>{c.box}) << c.label;
    }
    // An empty group stands for a tape whose label was not scanned. Tape 2 still mismatches here,
    // yet the one box is about tape 1, so that check comes first.
    group1_ = "";
    form_->ReceivedData(1, kLabel);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Detape1-Tape1 Label Scan | Please scan "
                                                   "Tape1 BPL first before continue !!"});
    EXPECT_EQ(form_->objDetape[0]->DetapeRunningID, 5) << "no running ID taken";
    EXPECT_EQ(InputLog(1), "");
    EXPECT_EQ(Db38Word(2), 0);
    EXPECT_FALSE(ReelBit(1));
    // The next good reel gets the next ID.
    group1_ = "G1";
    group2_ = "G1";
    form_->ReceivedData(1, kLabel);
    EXPECT_EQ(form_->objDetape[0]->DetapeRunningID, 6);
}

// The reel bit may follow only a successful write of the reel's data; otherwise the soft PLC would
// start on words that were not updated.
TEST_F(DetapeWindow, AFailedDB38WriteRaisesNoBit)
{
    Sim("FAULT DB38 UNWRITABLE");
    form_->ReceivedData(1, kLabel);
    EXPECT_FALSE(ReelBit(1));
    EXPECT_NE(form_->grpDetape[0]->Color(), vcl::clLime);
    const auto boxes = Captions();
    ASSERT_FALSE(boxes.empty());
    // The write fault may raise boxes of its own, so just the last one is compared, and by its
    // beginning.
    EXPECT_EQ(boxes.back().rfind("Detape Scanner 1 | Fail to write Detape1 reel", 0), 0u);
}

TEST_F(DetapeWindow, ReportsBecomeOutputRecordsAndTheSummary)
{
    // Reports carry a detaper and a running ID but no lot. This stored record is what lets them
    // resolve ID 5 of detaper 2 to lot L1.
    form_->objDetape[1]->StoreRunningIDRecord(2, 5, kLabel);
    form_->ProcessDetapeInfo(2, 5, 3, 400, 1, 0);
    form_->ProcessDetapeInfo(2, 5, 4, 50, 1, 1);
    EXPECT_EQ(form_->DetapeTapedRecord[0], "L1;400|L1;50|");
    // The reel name is put together from the links: B7 from TapeBauNo, 12 after the Q from
    // TapeQtyTaped and G1 after the G from TapeGroup.
    EXPECT_EQ(rtl::ReadWholeFile("Detape/LOT1_Tape1.txt"),
              "Output;1;LOT1;XB7Q12GG1S000;L1;400\r\nOutput;1;LOT1;XB7Q12GG1S000;L1;50\r\n");
    EXPECT_EQ(rtl::ReadWholeFile(TfrmDetape::DetapeTapedFile(1)), "L1;400|L1;50|\r\n");
    // Detapers run from 1 to 3 and running IDs up to 200, so 0, 4 and 201 each lie just outside.
    // The log puts its newest line on top, which is why the 201 report is log[0] and detaper 0 is
    // log[2].
    for (int id : {0, 4}) form_->ProcessDetapeInfo(id, 5, 1, 1, 1, 0);
    form_->ProcessDetapeInfo(2, 201, 1, 1, 1, 0);
    const auto log = form_->txtREDetapeScanner->Lines()->ToVector();
    EXPECT_NE(log[0].find("Invalid RunningID > 200 !!"), std::string::npos);
    EXPECT_NE(log[1].find("Invalid DetapeID > 3 !!"), std::string::npos);
    EXPECT_NE(log[2].find("Invalid DetapeID = 0 !!"), std::string::npos);

    form_->objDetape[0]->WriteDetapeInputRecord(1, "L9", "G1", "990", "1000");
    // The lot start time becomes the first part of the summary's file name, so a fixed value gives
    // the test a known path.
    form_->objDetape[0]->LotStartTime = "20260101070000";
    ASSERT_EQ(form_->WriteEndLotDetapeSummary(), 1);
    const std::string golden =
        rtl::ReadWholeFile(kvtest::SourceDir() + "/tests/links/golden/detape_summary.txt");
    // The file in Detape ends with one more CR LF than the summary kept in memory; the Orvonet
    // copy is the text without it.
    const std::string summary = golden.substr(0, golden.size() - 2);  // the file's closing CR LF
    EXPECT_EQ(form_->DetapeLotSummary, summary);
    EXPECT_EQ(rtl::ReadWholeFile("Detape/20260101070000_Detaper_LOT1.txt"), golden);
    ASSERT_EQ(form_->CopyDetapeSummaryToOrvonet(), 1);
    EXPECT_EQ(rtl::ReadWholeFile("Orvonet/20260101070000_Detaper_LOT1.txt"), summary);

    // The lot start empties the records: a later report of that reel is refused.
    db52_->SetHandshakeBit(4, 4, true);
    form_->StartNewLot();
    EXPECT_FALSE(ReelBit(1));
    EXPECT_EQ(form_->DetapeTapedRecord[0], "");
    // The same report that was booked above now finds no stored label for its ID.
    form_->ProcessDetapeInfo(2, 5, 3, 400, 1, 0);
    EXPECT_NE(form_->txtREDetapeScanner->Lines()->Strings(0).find("Lot ID is NULL value !!"),
              std::string::npos);
    // Fourteen digits, the same layout as 20260101070000.
    EXPECT_EQ(form_->objDetape[0]->LotStartTime.size(), 14u);
}

// TapingQuantity is 100 + 200 although tape station 2 is switched off, so the totals of both
// stations are added whether active or not.
TEST_F(DetapeWindow, ASummaryWithoutRecordsHoldsItsHeaderAndFiveEmptyLines)
{
    form_->objDetape[0]->LotStartTime = "20260101070000";
    ASSERT_EQ(form_->WriteEndLotDetapeSummary(), 1);
    EXPECT_EQ(rtl::ReadWholeFile("Detape/20260101070000_Detaper_LOT1.txt"),
              "LotStartTime;20260101070000\r\nLotID;LOT1\r\nTotalQuantity;0\r\n"
              "TapingQuantity;300\r\n\r\n\r\n\r\n\r\n\r\n");
}

// A piece holds at most 4096 characters: 4095 stay whole, and 4097 become 4096 and 1.
TEST_F(DetapeWindow, TheQMSummaryGoesInPiecesThroughTester1sSender)
{
    EXPECT_EQ(TfrmDetape::QMPieces(std::string(4095, 'x')).size(), 1u);
    const auto pieces = TfrmDetape::QMPieces(std::string(4097, 'x'));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 4096u);
    EXPECT_EQ(pieces[1].size(), 1u);
    EXPECT_TRUE(form_->SendToQMHost(std::string(4097, 'y')));
    EXPECT_EQ(sent_.size(), 2u);
    form_->Links.SendToTester1 = nullptr;
    EXPECT_FALSE(form_->SendToQMHost("x")) << "no tester 1, no send";
}

TEST_F(DetapeWindow, TheAbortNeedsAStoppedMachineAndALoadedReel)
{
    std::vector<int> reports;
    // Stands in for the report to the host: it notes the detaper and says the report was started.
    // The lambda refers to the local vector, so it must not be called after this test returns.
    form_->Links.StartDetapeAbortReport = [&](int d) {
        reports.push_back(d);
        return true;
    };
    // The machine's state is asked before the reel: no reel is loaded yet, but the first box is
    // about STOP mode.
    link_.MachineStopped = false;
    form_->btnAbortDetape[0]->Click();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Detape1 Abort | Machine not in STOP mode !"});
    link_.MachineStopped = true;
    form_->btnAbortDetape[0]->Click();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Detape1 Abort | Unable to abort due to no "
                                                   "detape to abort !!"});
    form_->ReceivedData(1, kLabel);
    // The quantity in the abort's input record comes from this caption, so 640 must turn up in the
    // record beside the label's 1000.
    form_->lblDetapeDetapedQty[0]->setCaption("640");
    // Answers the confirmation of the next click with Cancel; the click after it has no scripted
    // answer and goes through.
    dialogs_.answer(vcl::IDCANCEL);
    form_->btnAbortDetape[0]->Click();
    EXPECT_TRUE(reports.empty()) << "Cancel ends it";
    dialogs_.clear();
    form_->btnAbortDetape[0]->Click();
    EXPECT_EQ(reports, std::vector<int>{1});
    EXPECT_EQ(rtl::ReadWholeFile(CDetape::InputRecordFile("LOT1", 1)),
              "Input;1;L1;G1;640;1000\r\n");
    // The window shows the detaper as free at once, while the PLC's reel bit stays up until the
    // report is dealt with.
    EXPECT_EQ(form_->grpDetape[0]->Color(), vcl::clBtnFace);
    EXPECT_TRUE(ReelBit(1)) << "the abort report clears the bit";
}

TEST_F(DetapeWindow, TheLogKeepsItsNewestLinesAndIsSavedOnClose)
{
    // Fills the log to its limit of kLogLines + 1 lines; the next line must push the oldest one
    // out.
    for (int i = 0; i < TfrmDetape::kLogLines + 1; ++i) form_->AddLogLine("T", IntToStr(i));
    // CR and LF each become a space, hence the two spaces expected below. Left in, they would let
    // received text pass for a log line of its own.
    form_->AddLogLine("T", "last\r\nforged");
    auto& lines = *form_->txtREDetapeScanner->Lines();
    EXPECT_EQ(lines.Count(), TfrmDetape::kLogLines + 1);
    EXPECT_NE(lines.Strings(0).find("@# T : last  forged"), std::string::npos);
    vcl::TCloseAction action = vcl::caHide;
    // Closing saves the log and turns the requested hide into a minimise, so the window lives on.
    form_->FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caMinimize);
    EXPECT_NE(rtl::ReadWholeFile("Detape/DetapeLog.txt").find("last  forged"), std::string::npos);
    AnsiString status;
    form_->Links.SetStatusText = [&](const AnsiString& t) { status = t; };
    // With no access level link set the clear is refused and the lines stay; with level 5 the same
    // click empties the log.
    form_->btnClear->Click();
    EXPECT_EQ(status, "Master password is not valid ! ");
    EXPECT_EQ(lines.Count(), TfrmDetape::kLogLines + 1);
    form_->Links.UserAccessLevel = [] { return 5; };
    form_->btnClear->Click();
    EXPECT_EQ(lines.Count(), 0);
}

// A long run of scanner replies: the log holds the lines it shows, nothing more.
TEST_F(DetapeWindow, ALongRunKeepsNoMoreThanTheLinesShown)
{
    // Looks at the editor's document itself, since a line count within the limit would not show
    // text kept behind it.
    QTextEdit* editor = form_->txtREDetapeScanner->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TfrmDetape::kLogLines + 1,
        [&](int i) { form_->AddLogLine("Detaper 1", "Received Data | " + std::to_string(i)); });
    EXPECT_EQ(form_->txtREDetapeScanner->Lines()->Count(), TfrmDetape::kLogLines + 1);
}

TEST_F(DetapeWindow, OldFilesArePurged)
{
    ASSERT_TRUE(ForceDirectories("Detape"));
    rtl::WriteFileAtomic("Detape/old.txt", "x");
    rtl::WriteFileAtomic("Detape/young.txt", "x");
    const TDateTime now = Now();
    // TDateTime counts in days, so 1.0 / 24 is an hour. The files are 30 days and 1 hour old and
    // 29 days and 23 hours old, one on each side of the 30-day limit, with room for the time the
    // test takes.
    ASSERT_TRUE(FileSetDate("Detape\\old.txt", now - 30 - 1.0 / 24));
    ASSERT_TRUE(FileSetDate("Detape\\young.txt", now - 29 - 23.0 / 24));
    form_->PurgeDetapeFiles();
    EXPECT_FALSE(FileExists("Detape\\old.txt"));
    EXPECT_TRUE(FileExists("Detape\\young.txt"));
}

// Runs the real reader on a pty whose far end the simulator holds. pty_ must be declared first,
// because sim_ is built from its descriptor.
class DetapeReaderLine : public ::testing::Test {
protected:
    DetapeReaderLine() : sim_(pty_.FarFd()), reader_(nullptr)
    {
        const std::string device = pty_.DevicePath();
        // The resolver is shared by the whole process, so the destructor resets it; otherwise
        // later tests would be sent to a pty that is gone.
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == kPort ? device : std::string(); });
        // The three handlers write to one list with a letter for their kind, so a single
        // comparison checks kind, text and order of the replies.
        reader_.OnReceivedData = [this](vcl::TObject*, AnsiString t) {
            events_.push_back("L:" + t);
        };
        reader_.OnReceivedNoReadData = [this](vcl::TObject*, AnsiString t) {
            events_.push_back("N:" + t);
        };
        reader_.OnInvalidMsg = [this](vcl::TObject*, AnsiString t) { events_.push_back("I:" + t); };
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed open
        // is reported and the test body still runs.
        EXPECT_TRUE(reader_.OpenConnection(kPort, "19200,N,8,1", CommDeviceRS232::fcKeep));
    }
    ~DetapeReaderLine() override
    {
        reader_.CloseConnection();
        serial::SetComDeviceResolver({});
    }

    kvtest::PtyPair pty_;
    detapesim::DetapeScanner sim_;
    TCommDetapeScanner reader_;
    std::vector<std::string> events_;
};

TEST_F(DetapeReaderLine, RepliesSplitAtEveryChunkSizeFireOnceEach)
{
    ASSERT_EQ(sim_.Execute("LABELS L1|D1|P1|G1|1000|200|;A|NoRead; \\r;noread"), "OK");
    const std::vector<std::string> expected = {"L:L1|D1|P1|G1|1000|200|", "N:A|NoRead",
                                               "I:", "I:noread"};
    // Runs unsplit first, then in chunks of 3 to 24 bytes. The label list is set once but expected
    // in full each time, so the simulator has to start it over after four triggers.
    for (int split = 0; split <= 24; split += 3) {
        ASSERT_EQ(sim_.Execute(split ? "SPLIT " + std::to_string(split) : "SPLIT OFF"), "OK");
        events_.clear();
        // The four triggers go out without waiting for replies, so the reader also has to separate
        // answers that arrive together.
        for (int i = 0; i < 4; ++i) reader_.TriggerToScan();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return events_.size() >= 4; })) << split;
        EXPECT_EQ(events_, expected) << "split " << split;
    }
    // Switching the aimer brings no event from the reader, so the simulator's status is polled to
    // see the command arrive.
    reader_.TriggerAimerOn();
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return sim_.Execute("STATUS").find("aimer=on") != std::string::npos; }));
    const auto log = sim_.Log();
    EXPECT_EQ(log[0], "CMD ||>TRIGGER ON");
    reader_.CloseConnection();
    reader_.TriggerToScan();  // a closed port sends nothing and raises nothing
}

// Twenty reel lines in one burst, the machine stopped: every one is taken as it came, none held
// back until the reader's next reply, so the next reel's label is the next reel's.
TEST_F(DetapeReaderLine, EveryLineOfABurstIsTakenBeforeTheNextReel)
{
    const std::string reelA = "REELA|DEV1|PROD1|G1|1000|0|";
    std::string burst;
    for (int i = 0; i < 20; ++i) burst += reelA + "\\n";
    // The simulator counts the bytes it sent: 27 characters and a line end are 28, times 20 lines
    // is 560.
    ASSERT_EQ(sim_.Execute("SEND " + burst), "OK 560");
    // Twenty notices, each a round of the event loop: a loaded machine may take seconds.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return events_.size() >= 20; }, std::chrono::seconds(30)))
        << events_.size();
    EXPECT_EQ(events_, std::vector<std::string>(20, "L:" + reelA));

    ASSERT_EQ(sim_.Execute("LABEL REELB|DEV1|PROD1|G1|2000|0|"), "OK");
    reader_.TriggerToScan();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return events_.size() >= 21; }, std::chrono::seconds(30)));
    EXPECT_EQ(events_.back(), "L:REELB|DEV1|PROD1|G1|2000|0|");
    // Exactly one event more than the burst: no line of the first reel was left over to arrive
    // with the second.
    EXPECT_EQ(events_.size(), 21u);
}

}  // namespace
