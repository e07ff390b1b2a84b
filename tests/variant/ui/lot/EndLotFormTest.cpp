// The variant lot start form's end of a lot through its End Lot button: the closing sequence
// against the soft PLC (DB52's lot and reel-scan bits) and the SECS/GEM converter's simulator
// (event 102), the reports from the templates, the bin scan list, and the settling of the lot
// with the QM host over its TCP link (against the QM host's simulator) or over a tester link.
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/tester/MC300B.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/serial/ComDevice.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/Threads.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "station/MotionHold.h"
#include "tests/support/PressCensus.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/MovingClock.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/TextFiles.h"
#include "ui/lot/EndLotBinScan.h"
#include "ui/lot/StartLot.h"
#include "visiontcp/VisionWaitBox.h"
#include "links/vision/Vision.h"
#include "sim/vision/VisionSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qmhostsim::Verdict;

// The files of a folder by name (none when it is missing).
std::vector<std::string> Files(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The program stopped dead (as a kill would) in the QM host's reply wait.
struct KilledInWait {};

// The fixture's boxes, but the QM host's reply wait runs its own modal loop, as in the program:
// presses queued before it come inside it, and a close it refuses leaves it open.
class ReplyWaitLoop : public vcl::DialogBackend {
public:
    ReplyWaitLoop() : previous_(vcl::Dialogs::Install(this)) {}
    ~ReplyWaitLoop() override { vcl::Dialogs::Install(previous_); }
    ReplyWaitLoop(const ReplyWaitLoop&) = delete;
    ReplyWaitLoop& operator=(const ReplyWaitLoop&) = delete;

    int ShowBox(vcl::DialogBox& box) override { return previous_->ShowBox(box); }
    bool InputQuery(vcl::DialogBox& box, AnsiString& value) override
    {
        return previous_->InputQuery(box, value);
    }
    bool ExecuteDialog(vcl::DialogBox& box) override { return previous_->ExecuteDialog(box); }
    vcl::TModalResult ShowModal(vcl::TForm& form) override
    {
        if (form.Name() != "frmVisionWait") return previous_->ShowModal(form);
        BeginModal(form);
        RunModalLoop(form);
        EndModal(form);
        return form.ModalResult();
    }

private:
    vcl::DialogBackend* previous_;
};

class VariantEndLot : public SoftPlcFixture {
protected:
    VariantEndLot() : converter_("127.0.0.1", 0), host_("127.0.0.1", 0, 0)
    {
        Scans();
        rtl::SetClock(&clock_);  // 2026-01-01 00:00
        std::string error;
        EXPECT_TRUE(converter_.Start(&error)) << error;
        EXPECT_TRUE(host_.Start(&error)) << error;
        settings_.StartLotNo = "LOT-7";
        settings_.ChipType = "CHIP-A";
        settings_.TimeStampNewLot = "20251231220000";
        barcode_.ActivateScanner = true;

        TStartLotFormLinks& l = form_.Links;
        l.Settings = &settings_;
        l.UserSettings = &db52_;
        l.BinBarcode = [this] { return &barcode_; };
        l.BinSorter = &sorter_;
        l.OtherRejectSorter = &otherReject_;
        l.FlexiBin = &flexi_;
        l.MachineType = [this] { return machineType_; };
        l.TwinBinsPerSide = [] { return 64; };
        l.QMMasterActivated = [this] { return qmMaster_; };
        l.ForceNewTapeReelScan = [] { return true; };
        l.ShowBinScanDialog = [this] { ++binScanDialogs_; };
        l.SaveDailyErrorLine = [this](const AnsiString& line) { dailyLines_.push_back(line); };
        l.SetLotActive = [this](bool on) { lotActive_.push_back(on); };
        l.ParseReportTemplate = [](const std::vector<AnsiString>& lines) {
            std::vector<AnsiString> out;
            for (AnsiString line : lines) {
                if (const auto at = line.find("<LotNo>"); at != AnsiString::npos)
                    line.replace(at, 7, "LOT-7");
                out.push_back(line);
            }
            return out;
        };
        l.PrintReport = [this](const AnsiString& title, const AnsiString& text,
                               const AnsiString& printer) {
            printed_.push_back(title + "|" + text + "|" + printer);
        };
        l.PostProgramError = [this](const AnsiString& text) { notices_.push_back(text); };

        // The SECS/GEM link, activated and connected to the converter.
        secsGem_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &settings_, TSecsGemLinks{}, std::make_unique<kvtest::FakeLinkTimer>());
        secsGem_->SetIPPort(converter_.Port());
        l.SecsGemActivated = [this] { return secsGemOn_; };
        l.SecsGemConnected = [this] { return secsGem_->Connected.load(); };
        l.OweSecsGemEvent102 = [this] { secsGem_->OweEventReport102(); };
        l.SecsGemEvent102Owed = [this] { return secsGem_->EventReport102Owed(); };
        l.SendSecsGemEvent102 = [this] { secsGem_->SendEventReport102(); };

        MakeQMLink();
        l.QMLinkActivated = [this] { return qmTcp_; };
        l.QMLinkConnected = [this] { return qm_->Connected.load(); };
        l.SendQMTypedMessage = [this](const AnsiString& type, const AnsiString& text) {
            return qm_->SendCommand(type, text);
        };
        l.SendQMEndLot = [this] { return qm_->SendEndLot(); };
        l.SendQMCombineLot = [this] { return qm_->SendCombineLot(); };
        l.SendQMAbortLot = [this] { return qm_->SendAbortLot(); };
        l.QMEndLotRefused = [this] { return qm_->EndLotRefused; };
        l.QMAbortLotRefused = [this] { return qm_->AbortLotRefused; };
        l.LotBinSummaryWithVision = [](const AnsiString& vision) { return "BIN1,5" + vision; };
        l.ShowLotCombine = [this](bool& combine) {
            combine = combineChosen_;
            return true;
        };

        // The lot's side A bit and the six reel-scan bits up, as a running lot has them.
        EXPECT_TRUE(db52_.Activate());
        db52_.SetHandshakeBit(1, 8, true);
        for (int s = 0; s < 6; ++s) db52_.SetHandshakeBit(10, std::uint8_t(1u << s), true);
        EXPECT_TRUE(db52_.WriteUserSettings());
    }
    ~VariantEndLot() override
    {
        secsGem_.reset();
        qm_.reset();
        rtl::SetClock(nullptr);
    }

    void ConnectSecsGem()
    {
        secsGemOn_ = true;
        secsGem_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return secsGem_->Connected && converter_.Peer().Accepted() > 0 &&
                   converter_.HasHandler();
        }));
    }
    // The SECS/GEM link as the program binds it to the lot start form: the host's lot abort reads
    // and raises the form's flags and runs its end lot.
    void BindHostAbort()
    {
        TSecsGemLinks l;
        l.LotOpen = [this] { return !LotEnded(); };
        l.EndLotInProgress = [this] { return form_.EndLotInProgress; };
        l.LotAbortInProgress = [this] { return form_.SecsGemAbortInProgress; };
        l.SetLotAbortInProgress = [this](bool on) { form_.SecsGemAbortInProgress = on; };
        l.SecsGemEndLot = [this](bool) { return form_.RunSecsGemEndLot(true) != 0; };
        secsGem_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &settings_, std::move(l), std::make_unique<kvtest::FakeLinkTimer>());
        secsGem_->SetIPPort(converter_.Port());
    }
    // Sends the host's lot abort and waits for its acknowledgement; its code, "" when none came.
    std::string HostAbort(const std::string& tid)
    {
        EXPECT_TRUE(converter_.SendCommand("ABORT", "EQ01", tid));
        secsgemsim::Frame ack;
        if (!kvtest::SpinUntil([&] { return converter_.FindReply("CMD_ACK", tid, ack); }))
            return "";
        return ack.Value("ECD");
    }
    bool Event102Sent() const
    {
        for (const secsgemsim::Frame& f : converter_.Frames())
            if (f.Value("EVENT_ID") == "102") return true;
        return false;
    }
    // The QM link "QM" to the QM host, as the program (again, after a restart) makes it; its
    // reply wait is answered by what the host said.
    void MakeQMLink()
    {
        TQMLinks q;
        q.LotNo = [this] { return settings_.StartLotNo; };
        q.LotStartTime = [this] { return settings_.TimeStampNewLot; };
        // The operator in front of the reply wait: it ends with the host's answer at the next
        // tick of its timer, or offers Cancel, which is taken.
        q.ShowReplyWait = [this](TQMReplyWaitBox& box) {
            if (replyWait_) return replyWait_(box);
            // Killed while the host's answer is awaited (the frame is out).
            if (killInReplyWait_) {
                killInReplyWait_ = false;
                throw KilledInWait{};
            }
            EXPECT_TRUE(kvtest::SpinUntil([&] {
                return qm_->EndLotAccepted || qm_->EndLotRefused || qm_->AbortLotAccepted ||
                       qm_->AbortLotRefused || qm_->CombineLotAccepted || qm_->CombineLotRefused;
            }));
            while (box.Result == TQMReplyWaitBox::Open && !box.CancelVisible && wait_->Enabled())
                wait_->Advance(1000ms);
            if (box.Result == TQMReplyWaitBox::Open && box.CancelVisible)
                box.Result = TQMReplyWaitBox::Cancel;
            return box.Result == TQMReplyWaitBox::OK;
        };
        auto wait = std::make_unique<kvtest::FakeLinkTimer>();
        wait_ = wait.get();
        qm_ = std::make_unique<TQMTCPIP>("QM", q, std::make_unique<kvtest::FakeLinkTimer>(),
                                         std::move(wait));
        qm_->SetPortNo(host_.LotPort());
    }
    void ConnectQM()
    {
        qmMaster_ = qmTcp_ = true;
        qm_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return qm_->Connected && host_.Lot().HasClient(); }));
    }
    long Db52(const std::string& bit)
    {
        Scans();
        return Get("DB52.DBX" + bit);
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> c;
        for (const auto& b : dialogs_.boxes()) c.push_back(b.caption);
        return c;
    }
    bool LotEnded() const { return lotActive_ == std::vector<bool>{false}; }
    // End Lot's wait for the stand on plc, and the lot steps beside it: a continue's confirmation
    // and upload counted in asked, New Lot's end of the open lot.
    void BindLotSteps(TPCPLC& plc, int& asked)
    {
        TStartLotFormLinks& l = form_.Links;
        l.HoldMachineStopped = [&plc] { return plc.HoldUntilStopped(); };
        l.IsContinueReelAllowed = [] { return true; };
        l.ConfirmSelection = [&asked](const AnsiString&) { return ++asked, true; };
        l.UploadTestProgramsForContinue = [&asked] { return ++asked, true; };
        l.LotOpen = [this] { return !LotEnded(); };
        l.RunEndLotModule = [this](bool noConfirm) {
            return form_.RunEndLotModule(noConfirm) != 0;
        };
    }

    rtl::FakeClock clock_;
    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    CPLCUserSettings db52_;
    CBinBarcode barcode_{"", ""};
    CBinSorter sorter_{128};
    COtherRejectBinSorter otherReject_{400};
    CFlexiBin flexi_{128, CFlexiBinLinks{}};
    TfrmStartLot form_{nullptr};
    secsgemsim::Converter converter_;
    qmhostsim::QmHost host_;
    std::unique_ptr<TSecsGemTHDataClientTCPIP> secsGem_;
    std::unique_ptr<TQMTCPIP> qm_;
    kvtest::FakeLinkTimer* wait_ = nullptr;
    int machineType_ = 0;
    bool qmMaster_ = false, qmTcp_ = false, secsGemOn_ = false, combineChosen_ = false;
    bool killInReplyWait_ = false;
    std::function<bool(TQMReplyWaitBox&)> replyWait_;  // none: answered as above
    int binScanDialogs_ = 0;
    std::vector<AnsiString> dailyLines_, printed_, notices_;
    std::vector<bool> lotActive_;
};

TEST_F(VariantEndLot, AnEndedLotHasItsReportsBinScansEvent102AndItsDb52BitsCleared)
{
    ConnectSecsGem();
    settings_.AutoSaveErrorHistoryByDaily = true;
    machineType_ = 1;
    sorter_.GetBin(3)->CounterCurrent = 5;
    sorter_.GetBin(70)->CounterCurrent = 2;  // side B's bin 6 of a twin machine of 64 per side
    kvtest::WriteTextFile("Template/ReportTemplate1.txt", "Lot Report\r\nLot: <LotNo>\r\n");
    kvtest::WriteTextFile("Template/ReportTemplate3.txt", "Third <LotNo>\n");
    dialogs_.answer(vcl::IDYES);               // the question
    dialogs_.answerPrinter("file:/dev/null");  // report 1 printed
    dialogs_.answer(vcl::mrCancel);            // report 3 not

    form_.MarkLotActive(true);
    lotActive_.clear();
    form_.btnEndLotClick(nullptr);

    EXPECT_TRUE(LotEnded());
    EXPECT_FALSE(form_.LotActive()) << "the worker thread's lot-active answer too";
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Machine End Lot", "", "", "Machine End Lot"}));
    EXPECT_EQ(dialogs_.boxes()[0].text, "Are you sure want to End Lot?");
    EXPECT_EQ(dialogs_.boxes()[3].text, "End lot process completed !!");
    EXPECT_EQ(Files("Report"), (std::vector<std::string>{"202601010000_RPT1_LOT-7.txt",
                                                         "202601010000_RPT3_LOT-7.txt"}));
    EXPECT_EQ(kvtest::ReadTextFile("Report/202601010000_RPT1_LOT-7.txt"),
              "Lot Report\r\nLot: LOT-7\r\n");
    EXPECT_EQ(kvtest::ReadTextFile("Report/202601010000_RPT3_LOT-7.txt"), "Third LOT-7\r\n");
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0],
              "Report\\202601010000_RPT1_LOT-7.txt|Lot Report\r\nLot: LOT-7\r\n|file:/dev/null");
    // The bins of the lot wait for their scans; the machine may not run.
    EXPECT_EQ(barcode_.GetPendingBinList().Count(), 2);
    EXPECT_EQ(barcode_.GetPendingBinList().Strings(0), "BIN A3");
    EXPECT_EQ(barcode_.GetPendingBinList().Strings(1), "BIN B6");
    EXPECT_TRUE(barcode_.EndLotScan);
    EXPECT_FALSE(barcode_.AllowMachineToRun);
    EXPECT_EQ(binScanDialogs_, 1);
    EXPECT_EQ(dailyLines_, std::vector<AnsiString>{"Lot: LOT-7 End !"});
    EXPECT_EQ(settings_.TimeStampEndLot, "20260101000000");
    // Stored with the end, so a program stopped by a signal starts again with it.
    TGlobalVariable restarted;
    ASSERT_TRUE(restarted.LoadLastUseData());
    EXPECT_EQ(restarted.TimeStampEndLot, "20260101000000");
    // Event 102 with the lot's variables.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() >= 1; }));
    const auto frame = converter_.Frames().back();
    EXPECT_TRUE(frame.accepted) << frame.fault;
    EXPECT_EQ(frame.Value("EVENT_ID"), "102");
    EXPECT_EQ(frame.Value("VID").substr(0, 24), "101,LOT-7;105,CHIP-A;106");
    EXPECT_EQ(Db52("151.3"), 0);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(Db52("160." + std::to_string(s)), 0) << s;
}

// A progress mark the settings store does not take (its key refused) is a failure, not a mark
// kept: the close goes on, and the operator is told once that a stop would leave it unfinished.
TEST_F(VariantEndLot, AProgressMarkTheSettingsStoreRefusesIsTold)
{
    ConnectSecsGem();
    settings_.KeyLastUseData = "Software\\\\KAVRON";  // an empty key name: no key opens
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 1);
    std::vector<std::string> texts;
    for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
    const std::string told =
        "End Lot - Settings File: The end of lot LOT-7 goes on, but its progress could not be "
        "stored in the settings file: a stop before the settings file takes it would leave the "
        "lot's end unfinished.\r\nPlease check the settings file's disk.";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << ::testing::PrintToString(texts);
}

TEST_F(VariantEndLot, AnsweredNoTheLotStaysOpenAndNothingIsSent)
{
    ConnectSecsGem();
    dialogs_.answer(vcl::IDNO);
    EXPECT_EQ(form_.RunEndLotModule(false), 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Machine End Lot", "Machine End Lot"}));
    EXPECT_EQ(dialogs_.last().text, "End lot process aborted !!");
    EXPECT_TRUE(lotActive_.empty());
    EXPECT_EQ(Db52("151.3"), 1);
    kvtest::Spin(20ms);
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// A machine that does not stop holds the lot open, whoever asks for its end (the operator or the
// host's abort): no report, no event 102, the lot's bit stays.
TEST_F(VariantEndLot, AMachineThatStillRunsKeepsTheLotOpen)
{
    ConnectSecsGem();
    int holds = 0;
    form_.Links.HoldMachineStopped = [&] { return ++holds, false; };
    form_.MarkLotActive(true);
    lotActive_.clear();
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host ? "the host's abort" : "the operator's End Lot");
        dialogs_.clear();
        if (!host) dialogs_.answer(vcl::IDYES);
        EXPECT_EQ(host ? form_.RunSecsGemEndLot(true) : form_.RunEndLotModule(false), 0);
        ASSERT_FALSE(dialogs_.boxes().empty());
        EXPECT_EQ(dialogs_.last().caption, "End Lot - Machine Running");
        EXPECT_EQ(dialogs_.last().text,
                  "The machine is still running and does not stop ! Please "
                  "STOP machine first before end lot !");
    }
    EXPECT_EQ(holds, 2);
    EXPECT_TRUE(lotActive_.empty()) << "the lot was ended";
    EXPECT_TRUE(Files("Report").empty());
    EXPECT_EQ(Db52("151.3"), 1);
    kvtest::Spin(20ms);
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// End Lot clicked again while the first waits for the machine to stand (the wait serves the
// window's events, the click among them): the second click is refused with a box naming the end
// lot under way, asks nothing, and the lot ends once, as the machine stands.
TEST_F(VariantEndLot, ClickedAgainWhileItWaitsForTheMachineToStandIsIgnored)
{
    TPCPLC plc;
    plc.MachineStopped = false;
    form_.Links.HoldMachineStopped = [&plc] { return plc.HoldUntilStopped(); };
    SleepStepper stepper(clock_);  // the wait's looks pass without real time
    form_.MarkLotActive(true);
    lotActive_.clear();
    bool waiting = false;
    ASSERT_TRUE(vcl::Queue([&] {
        waiting = plc.StopRequest && !plc.MachineStopped;
        form_.btnEndLot->Click();
        // Three whole exchanges: one under way, one carrying the request, one bringing the stop.
        for (int n = 0; n < 3; ++n) plc.NoteExchange(true, true);
    }));
    dialogs_.answer(vcl::IDYES);
    form_.btnEndLot->Click();
    EXPECT_TRUE(waiting) << "the second click came while the first waited";
    EXPECT_TRUE(LotEnded());
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Machine End Lot", "End Lot", "Machine End Lot"}));
    ASSERT_EQ(dialogs_.boxes().size(), 3u);
    EXPECT_EQ(dialogs_.boxes()[1].text,
              "Unable to perform this action as end lot is in progress !\r\nPlease wait for the "
              "completion !");
    EXPECT_EQ(dialogs_.last().text, "End lot process completed !!");
}

// The lot window's other lot steps pressed while End Lot waits for the machine to stand: Continue
// Lot (its confirmation, its upload, its "LA") and New Lot (a second end, the next lot's start)
// are refused with a box naming the end lot under way, and the lot ends once.
TEST_F(VariantEndLot, TheLotStepsPressedWhileItWaitsAreRefused)
{
    TPCPLC plc;
    plc.MachineStopped = false;
    int asked = 0;
    BindLotSteps(plc, asked);
    SleepStepper stepper(clock_);
    form_.MarkLotActive(true);
    lotActive_.clear();
    ASSERT_TRUE(vcl::Queue([&] {
        form_.btnContinueLot->Click();
        form_.btnNewLot->Click();
        for (int n = 0; n < 3; ++n) plc.NoteExchange(true, true);
    }));
    dialogs_.answer(vcl::IDYES);
    form_.btnEndLot->Click();
    EXPECT_TRUE(LotEnded());
    EXPECT_EQ(asked, 0) << "the continue ran inside the end lot";
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Machine End Lot", "Start Lot - Continue Lot",
                                                    "Start Lot - New Lot", "Machine End Lot"}));
    ASSERT_EQ(dialogs_.boxes().size(), 4u);
    for (size_t n : {1u, 2u})
        EXPECT_EQ(dialogs_.boxes()[n].text,
                  "Unable to perform this action as end lot is in progress !\r\nPlease wait for "
                  "the completion !");
}

// The press sweep of the lot window: while End Lot waits, in each of its waits (for the machine
// to stand, the report's print, the host link's end, the testers' datalogs), and inside a bag's
// label print, each control the window offers is pressed (its second End Lot and its close among
// them), every box accepted. Each press is refused with a box or does nothing: the lot ends once
// inside End Lot, with the lot states, daily lines, PLC commands and prints of an end nobody
// pressed into, and stays open inside the print.
TEST_F(VariantEndLot, EachPressWhileALotStepWaitsIsRefusedOrDoesNothing)
{
    TPCPLC plc;
    int asked = 0;
    BindLotSteps(plc, asked);
    // The end's later waits, each a hook the presses may be made in.
    std::function<void()> print = [] {}, host = [] {}, testers = [] {};
    TStartLotFormLinks& l = form_.Links;
    const auto printReport = l.PrintReport;
    l.PrintReport = [&](const AnsiString& title, const AnsiString& text,
                        const AnsiString& printer) {
        printReport(title, text, printer);
        print();
    };
    l.HostEndLot = [&](bool) { host(); };
    l.CloseTesterLotDatalog = [&](int) { testers(); };
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        std::vector<bool> lotActive;
        std::vector<AnsiString> daily, printed;
        std::vector<std::string> mailbox;
        int asked;
        bool shown;  // the lot window, which the end runs in
    };
    const auto effects = [&] {
        Effects e{lotActive_, dailyLines_, printed_, {}, asked, form_.Visible()};
        // A report is named by the minute it is written, which the waits' fake time (stepped as
        // the waits sleep, so as fast as the machine runs) may carry into the next: the printed
        // jobs are compared by what they print, the name's minute left out.
        for (AnsiString& job : e.printed)
            if (const size_t at = job.find("Report\\");
                at != AnsiString::npos && job.size() > at + 19)
                job.replace(at + 7, 12, "<minute>");
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        return e;
    };
    const auto reset = [&] {
        form_.MarkLotActive(true);
        lotActive_.clear();
        dailyLines_.clear();
        printed_.clear();
        asked = 0;
        dialogs_.clear();
        Sim("LOG CLEAR");
        fs::remove_all("Report");  // its report written and offered again
        form_.Show();
    };
    // The end lot with the presses made inside its wait for the stand (queued) and its later
    // waits (their hooks), its report printed when it has a template; no presses: the lot as it
    // ends alone.
    const auto endLot = [&](const std::vector<kvtest::Press>& queued, bool report) {
        reset();
        if (report)
            kvtest::WriteTextFile("Template/ReportTemplate1.txt", "Lot Report\r\n");
        else
            fs::remove("Template/ReportTemplate1.txt");
        plc.MachineStopped = false;
        plc.NoteExchange(true, false);  // the soft PLC last reported it running
        SleepStepper stepper(clock_);
        EXPECT_TRUE(vcl::Queue([&] {
            kvtest::PressEach(queued);
            for (int n = 0; n < 3; ++n) plc.NoteExchange(true, true);
        }));
        dialogs_.answer(vcl::IDYES);
        if (report) dialogs_.answerPrinter("file:/dev/null");
        form_.btnEndLot->Click();
        vcl::Application->ProcessMessages();
        return effects();
    };
    const struct {
        const char* wait;
        std::function<void()>* hook;  // none: the wait for the stand
        bool report;
    } waits[] = {
        {"the stand", nullptr, false},
        {"the report's print", &print, true},
        {"the host link's end", &host, false},
        {"the testers' datalogs", &testers, false},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        const Effects alone = endLot({}, w.report);
        ASSERT_EQ(alone.lotActive, std::vector<bool>{false});
        ASSERT_EQ(alone.printed.size(), w.report ? 1u : 0u);
        form_.Show();
        const std::vector<kvtest::Press> all = kvtest::PressCensus({&form_});
        ASSERT_GT(all.size(), 3u);
        std::vector<kvtest::Press> presses = kvtest::PressSample(all, seed, 8);
        presses.push_back({"End Lot again", [this] { form_.btnEndLotClick(nullptr); }});
        presses.push_back({"the window's close", [this] { form_.Close(); }});
        bool pressed = false;
        if (w.hook)
            *w.hook = [&] {
                if (!std::exchange(pressed, true)) kvtest::PressEach(presses);
            };
        const Effects swept = endLot(w.hook ? std::vector<kvtest::Press>{} : presses, w.report);
        if (w.hook) {
            *w.hook = [] {};
            EXPECT_TRUE(pressed) << "the end did not reach the wait";
        }
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", "end lot"))
            << "the presses came after the wait";
        EXPECT_EQ(swept.lotActive, alone.lotActive);
        EXPECT_EQ(swept.daily.size(), alone.daily.size());
        EXPECT_EQ(swept.printed, alone.printed);
        EXPECT_EQ(swept.mailbox, alone.mailbox);
        EXPECT_EQ(swept.asked, 0) << "a continue ran inside the end lot";
        EXPECT_EQ(swept.shown, alone.shown) << "the window was closed under the end";
    }
    fs::remove("Template/ReportTemplate1.txt");

    reset();
    plc.MachineStopped = true;
    plc.NoteExchange(true, true);
    {
        const station::MotionHold printing("the label and clear of bag S12");
        kvtest::PressEach(kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8), [&] {
            vcl::Application->ProcessMessages();
            EXPECT_TRUE(lotActive_.empty()) << "the lot ended inside the print";
        });
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(printed_.empty());
    for (const std::string& line : Log()) EXPECT_NE(line.rfind("MAILBOX", 0), 0u) << line;
}

// The press sweep of the lot window inside Continue Lot's waits, its confirmation and its test
// programs' upload: each control the window offers is pressed (Continue Lot again and End Lot
// among them), every box accepted. Each is refused with a box or does nothing: the lot continues
// once (confirmed, uploaded and handed to the machine once), with the status and lot state of a
// continue nobody pressed into.
TEST_F(VariantEndLot, EachPressInsideContinueLotsWaitsIsRefusedOrDoesNothing)
{
    TPCPLC plc;
    plc.MachineStopped = true;  // an End Lot let through would end the lot at once
    plc.StopRequest = true;
    plc.NoteExchange(true, true);
    int asked = 0;
    BindLotSteps(plc, asked);
    TStartLotFormLinks& l = form_.Links;
    int continued = 0;  // the lot's start handshake, the continue's last step
    l.LotStartHandshake = [&] { ++continued; };
    std::function<void()> confirming = [] {}, uploading = [] {};
    l.ConfirmSelection = [&](const AnsiString&) {
        ++asked;
        confirming();
        return true;
    };
    l.UploadTestProgramsForContinue = [&] {
        ++asked;
        uploading();
        return true;
    };
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        std::vector<bool> lotActive;
        int continued, asked;
        AnsiString status;
    };
    const auto continueLot = [&] {
        form_.MarkLotActive(true);
        lotActive_.clear();
        asked = continued = 0;
        dialogs_.clear();
        form_.Show();
        form_.btnContinueLotClick(nullptr);
        vcl::Application->ProcessMessages();
        return Effects{lotActive_, continued, asked, form_.paMessage->Caption()};
    };
    const Effects alone = continueLot();
    ASSERT_EQ(alone.status, "CONTINUE Lot: Completed successfully");
    ASSERT_EQ(alone.continued, 1);
    ASSERT_EQ(alone.asked, 2);
    const struct {
        const char* wait;
        std::function<void()>* hook;
    } waits[] = {
        {"its confirmation", &confirming},
        {"its upload", &uploading},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        form_.Show();
        std::vector<kvtest::Press> presses =
            kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8);
        presses.push_back({"Continue Lot again", [this] { form_.btnContinueLotClick(nullptr); }});
        presses.push_back({"End Lot", [this] { form_.btnEndLotClick(nullptr); }});
        bool pressed = false;
        *w.hook = [&] {
            if (!std::exchange(pressed, true)) kvtest::PressEach(presses);
        };
        const Effects swept = continueLot();
        *w.hook = [] {};
        ASSERT_TRUE(pressed) << "the continue did not reach the wait";
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot - Continue Lot", "continue lot"));
        EXPECT_EQ(swept.lotActive, alone.lotActive) << "the lot ended inside the continue";
        EXPECT_EQ(swept.continued, alone.continued);
        EXPECT_EQ(swept.asked, alone.asked);
        EXPECT_EQ(swept.status, alone.status);
    }
}

// The press sweep of End Lot's wait for the serial vision's answer (vision A, Vitrox): the wait
// runs the message loop, so each control of the lot window and of the vision window is pressed
// inside it, End Lot again, Continue Lot and New Lot among them, every box accepted, while the
// vision holds its answer (it leaves the end lot unanswered until the presses are made, then
// answers it and sends its summary). Each is refused with a box or does nothing: the lot ends
// once, the vision is told once, its summary is the lot's summary file, and no other lot step runs.
TEST_F(VariantEndLot, EachPressInsideTheSerialVisionsReplyWaitIsRefusedOrDoesNothing)
{
    TPCPLC plc;
    int asked = 0;
    BindLotSteps(plc, asked);
    kvtest::PtyPair line;
    const std::string device = line.DevicePath();
    serial::SetComDeviceResolver([device](unsigned n) { return n == 1 ? device : std::string(); });
    visionsim::Knobs silent;  // on the end lot, answered by hand
    silent.drop.insert("END");
    visionsim::VisionSim sim(line.FarFd(), visionsim::Kind::Vitrox, silent);
    settings_.VisionProvider = 1;
    settings_.ActivateVision = true;
    settings_.VisionComPort = 0;
    TfrmVision vision(nullptr);
    vision.Links.Settings = [this] { return &settings_; };
    vision.Links.MachineType = [this] { return machineType_; };
    vision.Links.HostMachineID = [] { return AnsiString("KV01"); };
    ASSERT_TRUE(vision.OpenVision1Port());
    TStartLotFormLinks& l = form_.Links;
    l.VisionEndLot = [&vision](const AnsiString& lot) { vision.EndLot(lot); };
    TVitCommVision& link = *vision.VitVision1;
    std::vector<kvtest::Press> presses;
    bool pressed = false;
    // Each look at the message loop: the presses once the vision has dropped the end lot, then its
    // late answer and summary; the link's time moves on only when nothing came.
    link.PumpMessages = [&] {
        const bool summary = link.ExpectedReply() == TVitCommVision::ExpectSummary;
        if (!summary && !std::exchange(pressed, true)) {
            EXPECT_TRUE(sim.WaitForLog("DROPPED END", 1));
            kvtest::PressEach(presses);
            EXPECT_EQ(sim.Execute("SEND <ENDRP,OK>").rfind("OK", 0), 0u);
        }
        if (summary && !link.AckOk())
            EXPECT_EQ(sim.Execute("SEND \\x01Lot Summary\\r\\nInput: 5\\x02").rfind("OK", 0), 0u);
        kvtest::SpinUntil([&] { return link.AckOk() || link.AckNg(); }, 5000ms);
        vcl::Application->ProcessMessages();
        clock_.Advance(TVitCommVision::PollStep);
    };
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        std::vector<bool> lotActive;
        std::vector<std::string> frames, summaries, boxes, mailbox;
        int asked;
        bool shown;  // the lot window, which the end runs in
    };
    const auto endLot = [&] {
        form_.MarkLotActive(true);
        lotActive_.clear();
        asked = 0;
        pressed = false;
        dialogs_.clear();
        Sim("LOG CLEAR");
        EXPECT_EQ(sim.Execute("LOG CLEAR").rfind("OK", 0), 0u);
        fs::remove_all("Vision");
        fs::create_directories("Vision");
        form_.Show();
        vision.Show();
        // The machine stands at the end's first look at the soft PLC's reports.
        plc.MachineStopped = false;
        plc.NoteExchange(true, false);
        SleepStepper stepper(clock_);
        EXPECT_TRUE(vcl::Queue([&] {
            for (int n = 0; n < 3; ++n) plc.NoteExchange(true, true);
        }));
        dialogs_.answer(vcl::IDYES);
        form_.btnEndLot->Click();
        vcl::Application->ProcessMessages();
        Effects e{lotActive_, {}, {}, {}, {}, asked, form_.Visible()};
        for (const std::string& f : sim.Log())
            if (!f.empty() && f[0] == '<') e.frames.push_back(f);
        for (const std::string& name : Files("Vision"))
            e.summaries.push_back(
                name + ": " +
                rtl::ReadWholeFile(rtl::NativePath(AnsiString("Vision\\") + name.c_str())));
        // The refusals of the presses aside, the boxes the end showed.
        for (const auto& b : dialogs_.boxes())
            if (b.text.find("is in progress") == AnsiString::npos)
                e.boxes.push_back(b.caption + ": " + b.text);
        for (const std::string& m : Log())
            if (m.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(m);
        return e;
    };
    const Effects alone = endLot();
    ASSERT_TRUE(pressed) << "the end did not wait for the vision";
    ASSERT_EQ(alone.lotActive, std::vector<bool>{false});
    ASSERT_EQ(alone.frames, std::vector<std::string>{"<END,,0,>"});
    ASSERT_EQ(alone.summaries.size(), 1u);
    EXPECT_NE(alone.summaries[0].find("Lot Summary\r\nInput: 5"), std::string::npos)
        << alone.summaries[0];
    form_.Show();
    vision.Show();
    presses = kvtest::PressSample(kvtest::PressCensus({&form_, &vision}), seed, 8);
    presses.push_back({"End Lot again", [this] { form_.btnEndLotClick(nullptr); }});
    presses.push_back({"Continue Lot", [this] { form_.btnContinueLotClick(nullptr); }});
    presses.push_back({"New Lot", [this] { form_.btnNewLotClick(nullptr); }});
    presses.push_back({"the lot window's close", [this] { form_.Close(); }});
    presses.push_back({"the vision window's close", [&vision] { vision.Close(); }});
    const Effects swept = endLot();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", "end lot"))
        << "the presses came after the wait";
    EXPECT_EQ(swept.lotActive, alone.lotActive);
    EXPECT_EQ(swept.frames, alone.frames);
    EXPECT_EQ(swept.summaries, alone.summaries);
    EXPECT_EQ(swept.boxes, alone.boxes);
    EXPECT_EQ(swept.mailbox, alone.mailbox);
    EXPECT_EQ(swept.asked, 0) << "a continue ran inside the end lot";
    EXPECT_EQ(swept.shown, alone.shown) << "the lot window was closed under the end";
    link.PumpMessages = nullptr;
    serial::SetComDeviceResolver({});
}

// OK pressed while End Lot waits for the stand, the window in a station change or in a new lot's
// fields: the station change (the reels booked, its settings saved and sent) or the new lot's
// creation would run inside the end. It is refused with a box naming the end lot.
TEST_F(VariantEndLot, OkPressedWhileItWaitsIsRefused)
{
    TPCPLC plc;
    int asked = 0;
    BindLotSteps(plc, asked);
    int booked = 0;
    form_.Links.BookPreviousReels = [&](const TfrmStartLot&) { ++booked; };
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "station change" : "new lot");
        dialogs_.clear();
        form_.MarkLotActive(true);
        plc.MachineStopped = false;
        plc.NoteExchange(true, false);
        SleepStepper stepper(clock_);
        ASSERT_TRUE(vcl::Queue([&] {
            form_.StartLotMode = mode;
            form_.btnOK->setEnabled(true);
            form_.btnOK->Click();
            for (int n = 0; n < 3; ++n) plc.NoteExchange(true, true);
        }));
        dialogs_.answer(vcl::IDYES);
        form_.btnEndLot->Click();
        EXPECT_EQ(booked, 0);
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot", "end lot"));
        for (const auto& box : dialogs_.boxes())
            EXPECT_NE(box.caption, "Start Lot - Tape Station") << "the station change ran";
    }
}

// Inside the station change's box (OK in the station change's mode), OK again, End Lot and a
// seeded sample of the window's controls are pressed, every box accepted: each is refused with a
// box naming the change or does nothing; the reels are booked once and the lot stays open.
TEST_F(VariantEndLot, EachPressInsideAStationChangesBoxIsRefusedOrDoesNothing)
{
    TPCPLC plc;
    plc.MachineStopped = true;  // an End Lot let through would end the lot at once
    plc.NoteExchange(true, true);
    int asked = 0;
    BindLotSteps(plc, asked);
    int booked = 0;
    form_.Links.BookPreviousReels = [&](const TfrmStartLot&) { ++booked; };
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    form_.MarkLotActive(true);
    lotActive_.clear();
    form_.Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8);
    presses.push_back({"OK again", [this] { form_.btnOKClick(nullptr); }});
    presses.push_back({"End Lot", [this] { form_.btnEndLotClick(nullptr); }});
    form_.StartLotMode = 1;
    {
        SleepStepper stepper(clock_);  // an End Lot let through waits in fake time
        kvtest::LoginDropAtBox pressing("You have made changes to Tape Station",
                                        [&] { kvtest::PressEach(presses); });
        form_.btnOKClick(nullptr);
        EXPECT_TRUE(pressing.Dropped()) << "the change's box did not come";
    }
    vcl::Application->ProcessMessages();
    EXPECT_EQ(booked, 1);
    EXPECT_EQ(asked, 0) << "a continue ran inside the change";
    EXPECT_TRUE(lotActive_.empty()) << "the lot was ended inside the change";
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", "tape station change"));
    const auto boxes = dialogs_.boxes();
    EXPECT_EQ(std::count_if(
                  boxes.begin(), boxes.end(),
                  [](const vcl::DialogBox& b) { return b.caption == "Start Lot - Tape Station"; }),
              1);
}

// Inside a bag's label print (its hold taken as the scan takes it) no caller ends the lot or runs
// a lot step: New Lot, Continue Lot, the watcher's automated end and the host's abort are each
// refused with a box naming the bag, and the lot stays open; a host's lot start ordered meanwhile
// is refused with the reason and no box (the host waits for its answer).
TEST_F(VariantEndLot, NoLotStepRunsInsideABagsLabelPrint)
{
    ConnectSecsGem();
    TStartLotFormLinks& l = form_.Links;
    int asked = 0;
    l.IsContinueReelAllowed = [] { return true; };
    l.ConfirmSelection = [&](const AnsiString&) { return ++asked, true; };
    l.UploadTestProgramsForContinue = [&] { return ++asked, true; };
    l.LotOpen = [] { return true; };
    l.RunEndLotModule = [this](bool noConfirm) { return form_.RunEndLotModule(noConfirm) != 0; };
    form_.MarkLotActive(true);
    lotActive_.clear();
    const struct {
        const char* press;
        std::function<void()> run;
        const char* caption;
    } presses[] = {
        {"New Lot", [&] { form_.btnNewLot->Click(); }, "Start Lot - New Lot"},
        {"Continue Lot", [&] { form_.btnContinueLot->Click(); }, "Start Lot - Continue Lot"},
        {"the automated end", [&] { EXPECT_EQ(form_.RunEndLotModule(true), 0); }, "End Lot"},
        {"the host's abort", [&] { EXPECT_EQ(form_.RunSecsGemEndLot(true), 0); },
         "SECSGEM - End Lot"},
    };
    const station::MotionHold printing("the label and clear of bag S12");
    for (const auto& p : presses) {
        SCOPED_TRACE(p.press);
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        p.run();
        EXPECT_EQ(Captions(), (std::vector<std::string>{p.caption}));
        EXPECT_EQ(dialogs_.last().text,
                  "Unable to perform this action as the label and clear of bag S12 is in "
                  "progress !\r\nPlease wait for the completion !");
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(lotActive_.empty()) << "the lot was ended";
    dialogs_.clear();
    int started = 0;
    l.PostProgramError = [&](const AnsiString&) { ++started; };
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-A", "LOT-8", "A", ""), 3);
    EXPECT_EQ(form_.RemoteNewLot("CHIP-A", "LOT-8", "A", "", "", ""), 3);
    EXPECT_EQ(form_.HostLotRefusal,
              "Unable to perform this action as the label and clear of bag S12 is in progress !");
    EXPECT_EQ(started, 0);
    EXPECT_EQ(dialogs_.count(), 0u);
    kvtest::Spin(20ms);
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// The host's lot start holds the machine across its waits: End Lot pressed inside it (here as
// the start tells the error window it begins) is refused with a box naming the start, and sends
// nothing.
TEST_F(VariantEndLot, EndLotPressedInsideAHostsLotStartIsRefused)
{
    ConnectSecsGem();
    form_.MarkLotActive(true);
    lotActive_.clear();
    bool pressed = false;
    form_.Links.PostProgramError = [&](const AnsiString&) {
        if (pressed) return;
        pressed = true;
        dialogs_.answer(vcl::IDYES);
        form_.btnEndLot->Click();
    };
    form_.RemoteNewLot("CHIP-A", "LOT-8", "A", "", "", "");
    ASSERT_TRUE(pressed);
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().front().caption, "End Lot");
    EXPECT_EQ(dialogs_.boxes().front().text,
              "Unable to perform this action as the host's lot start is in progress !\r\nPlease "
              "wait for the completion !");
    EXPECT_TRUE(lotActive_.empty()) << "the lot was ended inside the start";
    kvtest::Spin(20ms);
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// The press sweep of the lot window inside a host's lot start (QM host and SECS/GEM, as the
// start traces its new lot): each control the window offers, End Lot and the
// host's abort among them, is pressed, every box accepted. Each is refused with a box or does
// nothing: between the first press and the last, no lot state, daily line, PLC command or frame
// to the converter.
TEST_F(VariantEndLot, EachPressInsideAHostsLotStartIsRefusedOrDoesNothing)
{
    ConnectSecsGem();
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    const struct {
        const char* name;
        std::function<void()> start;
    } starts[] = {
        {"QM host", [this] { form_.RemoteNewLot("CHIP-A", "LOT-8", "A", "", "", ""); }},
        {"SECS/GEM", [this] { form_.RemoteSecsGemNewLot("CHIP-A", "LOT-9", "A", ""); }},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        lotActive_.clear();
        dialogs_.clear();
        Sim("LOG CLEAR");
        form_.Show();
        bool pressed = false;
        form_.Links.Trace = [&](const AnsiString& line) {
            if (pressed || line.find("NEW LOT") == AnsiString::npos) return;
            pressed = true;
            const auto state = [&] {
                std::vector<std::string> mailbox;
                for (const std::string& line : Log())
                    if (line.rfind("MAILBOX", 0) == 0) mailbox.push_back(line);
                return std::make_tuple(lotActive_, dailyLines_, mailbox, converter_.FrameCount());
            };
            const auto before = state();
            std::vector<kvtest::Press> presses =
                kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8);
            presses.push_back({"End Lot", [this] { form_.btnEndLotClick(nullptr); }});
            presses.push_back({"the host's abort", [this] { form_.RunSecsGemEndLot(true); }});
            kvtest::PressEach(presses);
            kvtest::Spin(20ms);
            EXPECT_TRUE(state() == before) << "a press took effect inside the start";
            EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", station::kHostLotStep));
        };
        start.start();
        EXPECT_TRUE(pressed) << "the start traced no new lot";
    }
}

// Over the QM link: the bin summary goes first, then "LE"; only the host's acknowledgement ends
// the lot here.
TEST_F(VariantEndLot, OverTheQMLinkTheLotEndsOnlyOnTheHostsAcknowledgement)
{
    ConnectQM();
    host_.Script("LE", {Verdict::Nak, Verdict::Ack});
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 0);
    ASSERT_TRUE(host_.WaitForLotFrames(2));
    EXPECT_EQ(host_.LotFrames()[0].payload, "PROTOCOL;BIN1,5");
    EXPECT_EQ(host_.LotFrames()[1].payload, "LE");
    EXPECT_EQ(dialogs_.last().text, "Unable to perform End Lot operation by QM !");
    EXPECT_EQ(dialogs_.last().caption, "TH-QM End Lot Communication");
    EXPECT_TRUE(lotActive_.empty());
    EXPECT_EQ(Db52("151.3"), 1);

    dialogs_.clear();
    host_.ClearLotFrames();
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 1);
    ASSERT_TRUE(host_.WaitForLotFrames(2));
    EXPECT_EQ(host_.LotFrames()[1].payload, "LE");
    EXPECT_EQ(dialogs_.last().caption, "Machine End Lot");
    EXPECT_TRUE(LotEnded());
    EXPECT_EQ(Db52("151.3"), 0);
}

// Killed once "LE" went out, before the host's verdict was seen (the host ended the lot, its
// answer lost with the program): the restart's End Lot asks again, and the host refuses a lot it
// has ended. Its refusal says no more than that, so the lot whose "LE" went out before is taken
// as ended by the host, with a box that says so; the lot is not left impossible to end. A host
// that had refused the first "LE" (a verdict seen here) is asked afresh: the test above.
TEST_F(VariantEndLot, AnEndKilledAwaitingTheHostsVerdictEndsAtTheRestartThoughTheHostRefuses)
{
    ConnectQM();
    host_.Script("LE", {Verdict::Silent, Verdict::Nak});
    killInReplyWait_ = true;
    dialogs_.answer(vcl::IDYES);
    EXPECT_THROW(form_.RunEndLotModule(false), KilledInWait);
    ASSERT_TRUE(host_.WaitForLotFrames(2));
    EXPECT_EQ(host_.LotFrames()[1].payload, "LE");
    EXPECT_TRUE(lotActive_.empty());

    // The restart: the link made and connected again, the operator's End Lot.
    qm_.reset();
    MakeQMLink();
    ConnectQM();
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 1);
    ASSERT_TRUE(host_.WaitForLotFrames(4));
    EXPECT_EQ(host_.LotFrames()[3].payload, "LE");
    std::vector<std::string> texts;
    for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "TH-QM End Lot Communication: QM refused to end lot LOT-7 again: its end "
                         "was asked of QM before and not answered here, so the lot is taken as "
                         "ended by QM.\r\nPlease check the lot at QM."),
              1)
        << ::testing::PrintToString(texts);
    EXPECT_EQ(dialogs_.last().text, "End lot process completed !!");
    EXPECT_TRUE(LotEnded());
    EXPECT_EQ(Db52("151.3"), 0);

    // The next lot's End Lot asks the host as any: its refusal keeps that lot open.
    settings_.StartLotNo = "LOT-8";
    lotActive_.clear();
    dialogs_.clear();
    host_.Script("LE", {Verdict::Nak});
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 0);
    EXPECT_EQ(dialogs_.last().text, "Unable to perform End Lot operation by QM !");
    EXPECT_TRUE(lotActive_.empty());
}

TEST_F(VariantEndLot, ACombinedLotStaysOpenEvenWhenTheHostAcknowledgesIt)
{
    ConnectQM();
    combineChosen_ = true;
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 0);
    ASSERT_TRUE(host_.WaitForLotFrames(2));
    EXPECT_EQ(host_.LotFrames()[1].payload, "LM");
    EXPECT_EQ(notices_,
              std::vector<AnsiString>{
                  "Combined Lot Success!! Machine ready to run!! Please register lot at QM."});
    EXPECT_TRUE(lotActive_.empty());
    EXPECT_EQ(Db52("151.3"), 1);
}

// The host's lot abort on the SECS/GEM module: no question and no dialog, "LA" to the QM host,
// and at the end both end-lot flags down.
TEST_F(VariantEndLot, TheSecsGemHostsAbortEndsTheLotThroughTheQMHostsAbort)
{
    ConnectQM();
    ConnectSecsGem();
    bool dialogShown = false;
    form_.Links.ShowLotCombine = [&](bool&) { return dialogShown = true; };
    form_.EndLotInProgress = true;
    form_.SecsGemAbortInProgress = true;
    EXPECT_EQ(form_.RunSecsGemEndLot(true), 1);
    EXPECT_FALSE(dialogShown);
    ASSERT_TRUE(host_.WaitForLotFrames(2));
    EXPECT_EQ(host_.LotFrames()[0].payload, "PROTOCOL;BIN1,5");
    EXPECT_EQ(host_.LotFrames()[1].payload, "LA");
    EXPECT_EQ(Captions(), std::vector<std::string>{"SECSGEM - TH-QM End Lot Communication"});
    EXPECT_FALSE(form_.EndLotInProgress);
    EXPECT_FALSE(form_.SecsGemAbortInProgress);
    EXPECT_TRUE(LotEnded());
}

// The press sweep inside the QM host's reply wait of the SECS/GEM host's abort, the host slow to
// answer its "LA": each control of the lot window and of the wait's own window (its close among
// them) is pressed, every box accepted, and the host's abort comes again. The wait holds until
// the host's late answer, the lot ends once on one "LA", and the second abort is refused with
// "cannot perform now" rather than acknowledged and failed.
TEST_F(VariantEndLot, EachPressInsideTheQMHostsAbortWaitIsRefusedOrDoesNothing)
{
    BindHostAbort();
    ConnectSecsGem();
    ConnectQM();
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    form_.MarkLotActive(true);
    lotActive_.clear();
    form_.Show();
    host_.Script("LA", {Verdict::Silent});  // answered below, once the presses are through
    const ReplyWaitLoop loop;
    bool pressed = false;
    replyWait_ = [&](TQMReplyWaitBox& box) {
        TVisionWaitBox window;
        window.Prepare();
        box.OnChanged = [&] {
            if (box.OKVisible) window.ShowOKButton();
            if (box.CancelVisible) window.ShowCancelButton();
            if (box.Result == TQMReplyWaitBox::OK) window.PressOK();
        };
        bool open = true;
        // The host's late answer, once the wait's loop has seen what the presses did.
        const auto answer = [&] {
            if (!open) return;
            ASSERT_TRUE(host_.SendOrder("LA;0;OK"));
            ASSERT_TRUE(kvtest::SpinUntil([&] { return qm_->AbortLotAccepted; }));
            while (open && wait_->Enabled()) wait_->Advance(1000ms);
        };
        EXPECT_TRUE(vcl::Queue([&] {
            pressed = true;
            std::vector<kvtest::Press> presses =
                kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8);
            for (const kvtest::Press& p : kvtest::PressCensus({&window})) presses.push_back(p);
            presses.push_back({"the host's abort again", [&] {
                                   EXPECT_TRUE(converter_.SendCommand("ABORT", "EQ01", "41"));
                               }});
            kvtest::PressEach(presses);
            EXPECT_TRUE(vcl::Queue(answer));
        }));
        const bool ok = window.ShowModal();
        open = false;
        box.OnChanged = nullptr;
        if (!ok && box.Result == TQMReplyWaitBox::Open) box.Result = TQMReplyWaitBox::Cancel;
        return ok;
    };
    EXPECT_EQ(HostAbort("40"), "0");
    replyWait_ = nullptr;
    ASSERT_TRUE(pressed) << "the abort did not reach the QM host's wait";
    // The second abort, taken after the first, finds no lot to abort.
    secsgemsim::Frame again;
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter_.FindReply("CMD_ACK", "41", again); }));
    EXPECT_EQ(again.Value("ECD"), "2") << again.raw;
    for (const auto& b : dialogs_.boxes())
        EXPECT_EQ(b.text.find("Unable to receive lot abort acknowledgement"), std::string::npos)
            << b.caption << ": " << b.text;
    EXPECT_TRUE(LotEnded());
    std::vector<std::string> asks;
    for (const auto& f : host_.LotFrames())
        if (f.payload == "LA" || f.payload == "LE") asks.push_back(f.payload);
    EXPECT_EQ(asks, std::vector<std::string>{"LA"});
    const auto frames = converter_.Frames();
    EXPECT_EQ(
        std::count_if(frames.begin(), frames.end(),
                      [](const secsgemsim::Frame& f) { return f.Value("EVENT_ID") == "102"; }),
        1);
    EXPECT_FALSE(form_.SecsGemAbortInProgress);
}

// Killed once the SECS/GEM host's abort had asked the QM host "LA" (or the operator's End Lot
// "LE"), before the verdict was seen: the QM host acknowledged it and holds the lot no more, so it
// refuses any further end or abort of it. The restart knows nothing of the abort that was under
// way; whoever ends the lot next (the operator's End Lot, the SECS/GEM host's next abort) asks
// the host again, an abort of a lot whose abort went out, and the refusal is taken as what the
// host already did, with a box that says so: the lot ends once, with one event 102.
TEST_F(VariantEndLot, AnAbortOrEndKilledAwaitingTheQMHostEndsOnceAtTheRestartWhoeverEndsIt)
{
    BindHostAbort();
    ConnectSecsGem();
    ConnectQM();
    const auto events102 = [&] {
        const auto frames = converter_.Frames();
        return std::count_if(frames.begin(), frames.end(), [](const secsgemsim::Frame& f) {
            return f.Value("EVENT_ID") == "102";
        });
    };
    const struct {
        const char* lot;
        bool abortCutShort;  // else the operator's End Lot
        bool hostEndsNext;   // the SECS/GEM host's next abort, else the operator's End Lot
        const char* askedAgain;
        const char* caption;
        const char* refused;  // what QM refused, and the ask before it as the box names it
        const char* before;
        const char* taken;
    } rows[] = {
        {"LOT-A1", true, false, "LA", "SECSGEM - TH-QM Abort Lot Communication", "abort lot",
         "abort", "aborted"},
        {"LOT-A2", true, true, "LA", "SECSGEM - TH-QM Abort Lot Communication", "abort lot",
         "abort", "aborted"},
        {"LOT-E1", false, true, "LA", "SECSGEM - TH-QM Abort Lot Communication", "abort lot", "end",
         "ended"},
        {"LOT-E2", false, false, "LE", "SECSGEM - TH-QM End Lot Communication", "end lot", "end",
         "ended"},
    };
    int tid = 20;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.lot);
        settings_.StartLotNo = r.lot;
        lotActive_.clear();
        dialogs_.clear();
        host_.ClearLotFrames();
        // The lot as the host holds it: started by the handler's notice.
        ASSERT_TRUE(qm_->SendLotNewProcess(r.lot, "CHIP-A", "OP1", "P1", "G1"));
        ASSERT_TRUE(host_.WaitForLotFrames(1));
        ASSERT_FALSE(host_.LotClosed());
        const auto events = events102();

        killInReplyWait_ = true;
        if (r.abortCutShort) {
            form_.SecsGemAbortInProgress = true;
            EXPECT_THROW(form_.RunSecsGemEndLot(true), KilledInWait);
        } else {
            dialogs_.answer(vcl::IDYES);
            EXPECT_THROW(form_.btnEndLotClick(nullptr), KilledInWait);
        }
        ASSERT_TRUE(host_.WaitForLotFrames(3));
        EXPECT_EQ(host_.LotFrames()[2].payload, r.abortCutShort ? "LA" : "LE");
        ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotClosed(); }));
        EXPECT_TRUE(lotActive_.empty());

        // The restart: nothing of the last run's flags, the QM link made and connected again.
        form_.SecsGemAbortInProgress = false;
        form_.EndLotInProgress = false;
        qm_.reset();
        MakeQMLink();
        ConnectQM();
        dialogs_.clear();
        host_.ClearLotFrames();
        if (r.hostEndsNext) {
            EXPECT_EQ(HostAbort(std::to_string(tid++)), "0");
        } else {
            dialogs_.answer(vcl::IDYES);
            form_.btnEndLotClick(nullptr);
        }
        EXPECT_TRUE(kvtest::SpinUntil([&] { return events102() > events; }));
        ASSERT_TRUE(host_.WaitForLotFrames(2));
        EXPECT_EQ(host_.LotFrames()[0].payload, "PROTOCOL;BIN1,5");
        EXPECT_EQ(host_.LotFrames()[1].payload, r.askedAgain);
        std::vector<std::string> texts;
        for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
        const std::string box = std::string(r.caption) + ": QM refused to " + r.refused + " " +
                                r.lot + (r.askedAgain == std::string("LE") ? " again" : "") +
                                ": its " + r.before +
                                " was asked of QM before and not answered here, so the lot is "
                                "taken as " +
                                r.taken + " by QM.\r\nPlease check the lot at QM.";
        EXPECT_EQ(std::count(texts.begin(), texts.end(), box), 1)
            << ::testing::PrintToString(texts);
        EXPECT_EQ(dialogs_.last().text, "End lot process completed !!");
        EXPECT_TRUE(LotEnded());
        EXPECT_EQ(events102(), events + 1);
        EXPECT_FALSE(form_.SecsGemAbortInProgress);
        EXPECT_FALSE(form_.EndLotInProgress);
    }
}

// The settings file takes nothing once the bin summary is out: the lot's "LA" cannot be kept
// across a stop, so it does not go out; the lot stays open, the SECS/GEM host is told the abort
// failed, and once the file takes writes again the host's next abort ends the lot.
TEST_F(VariantEndLot, AnAbortWhoseAskTheSettingsFileCannotKeepAsksTheQMHostNothing)
{
    BindHostAbort();
    ConnectSecsGem();
    ConnectQM();
    std::optional<kvtest::HeldSettingsStore> held;
    form_.Links.SendQMTypedMessage = [&](const AnsiString& type, const AnsiString& text) {
        const bool sent = qm_->SendCommand(type, text);
        if (!held) held.emplace();
        return sent;
    };
    EXPECT_EQ(HostAbort("30"), "0");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !dialogs_.boxes().empty(); }));
    ASSERT_TRUE(held && held->Holding());
    EXPECT_EQ(dialogs_.last().caption, "End Lot - Settings File");
    EXPECT_EQ(dialogs_.last().text,
              "The settings file takes nothing now, so the end of the lot could not be kept "
              "across a stop: the lot is not ended.\r\nPlease check the settings file's disk, "
              "then end the lot again.");
    kvtest::Spin(20ms);
    ASSERT_EQ(host_.LotFrameCount(), 1u);
    EXPECT_EQ(host_.LotFrames()[0].payload, "PROTOCOL;BIN1,5");
    EXPECT_TRUE(lotActive_.empty());
    EXPECT_FALSE(form_.SecsGemAbortInProgress);
    EXPECT_FALSE(Event102Sent());

    held->Release();
    dialogs_.clear();
    host_.ClearLotFrames();
    EXPECT_EQ(HostAbort("31"), "0");
    EXPECT_TRUE(kvtest::SpinUntil([&] { return Event102Sent(); }));
    ASSERT_TRUE(host_.WaitForLotFrames(2));
    EXPECT_EQ(host_.LotFrames()[1].payload, "LA");
    EXPECT_TRUE(LotEnded());
    EXPECT_FALSE(form_.SecsGemAbortInProgress);
}

// An end lot that does not end the lot leaves both flags as they were before it: the operator's
// End Lot answered No or refused by a machine that still runs, and the host's abort the QM host
// does not acknowledge. The host's next abort is then taken and ends the lot.
TEST_F(VariantEndLot, AnEndLotThatLeavesTheLotOpenLetsTheHostsNextAbortEndIt)
{
    ConnectQM();
    BindHostAbort();
    ConnectSecsGem();
    form_.MarkLotActive(true);
    lotActive_.clear();
    bool stillRuns = false;
    form_.Links.HoldMachineStopped = [&] { return !stillRuns; };
    const struct {
        const char* name;
        bool stillRuns;
        int answer;
        const char* lastCaption;
    } refusals[] = {
        {"answered No", false, vcl::IDNO, "SECSGEM - Machine End Lot"},
        {"the machine still runs", true, vcl::IDYES, "End Lot - Machine Running"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        dialogs_.clear();
        stillRuns = r.stillRuns;
        dialogs_.answer(r.answer);
        form_.btnEndLotClick(nullptr);
        EXPECT_EQ(dialogs_.last().caption, r.lastCaption);
        EXPECT_FALSE(form_.EndLotInProgress);
        EXPECT_FALSE(form_.SecsGemAbortInProgress);
    }
    stillRuns = false;

    // The QM host refuses the lot's abort: the lot stays open and the operator may end it.
    host_.Script("LA", {Verdict::Nak, Verdict::Ack});
    dialogs_.clear();
    EXPECT_EQ(HostAbort("7"), "0");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !dialogs_.boxes().empty(); }));
    EXPECT_EQ(dialogs_.last().caption, "SECSGEM - TH-QM Abort Lot Communication");
    EXPECT_FALSE(form_.SecsGemAbortInProgress);
    EXPECT_FALSE(form_.EndLotInProgress);
    EXPECT_TRUE(lotActive_.empty());

    EXPECT_EQ(HostAbort("8"), "0");
    EXPECT_TRUE(kvtest::SpinUntil([&] { return Event102Sent(); }));
    EXPECT_TRUE(LotEnded());
    EXPECT_EQ(Db52("151.3"), 0);
    EXPECT_FALSE(form_.EndLotInProgress);
    EXPECT_FALSE(form_.SecsGemAbortInProgress);
}

// Over a tester link, an end-lot command that does not go out stops the end lot with its box:
// the QM host still holds the lot open.
TEST_F(VariantEndLot, OverATesterLinkAnEndCommandNotSentStopsTheEndLot)
{
    qmMaster_ = true;
    CQuelmMaster master;
    master.Activated = true;
    master.CombinedLot = false;
    TMC300B tester(nullptr);  // chosen, but its port closed since
    form_.Links.QuelmMaster = &master;
    form_.Links.ChooseQMTesterLink = [&](bool sideB) -> IQMHostLink* {
        EXPECT_FALSE(sideB);
        return &tester;
    };
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 0);
    EXPECT_EQ(dialogs_.last().text, "Failed to communicate with QM !");
    EXPECT_EQ(dialogs_.last().caption, "TH-QM End Lot Communication");
    EXPECT_TRUE(lotActive_.empty());
    EXPECT_EQ(Db52("151.3"), 1);

    // No tester link qualifies: refused before any command.
    form_.Links.ChooseQMTesterLink = [](bool) -> IQMHostLink* { return nullptr; };
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 0);
    EXPECT_EQ(dialogs_.last().caption, "TH-QM Combine Lot Communication - No Active Link");
}

// Over a tester link (the QM host on tester 1's line, which answers no lot command), killed the
// moment "LE" has left, as a stop right after that write would: the host's end is stored by
// then, so the restart's End Lot closes the lot without asking the host again.
std::atomic<bool> killAtLotEnd{false};
std::atomic<int> lotEndsTold{0};

TEST_F(VariantEndLot, OverATesterLinkAnEndKilledOnceItsCommandLeftIsNotAskedOfTheHostAgain)
{
    qmMaster_ = true;
    CQuelmMaster master;
    master.Activated = true;
    master.CombinedLot = false;
    kvtest::PtyPair line;
    const std::string device = line.DevicePath();
    serial::SetComDeviceResolver([device](unsigned n) { return n == 2 ? device : std::string(); });
    TMC300B tester(nullptr);
    tester.StationID = 1;
    tester.TesterType = 5;
    ASSERT_TRUE(tester.OpenConnection(2, "9600,n,8,1", CommDeviceRS232::fcKeep));
    form_.Links.QuelmMaster = &master;
    form_.Links.ChooseQMTesterLink = [&](bool) -> IQMHostLink* { return &tester; };
    killAtLotEnd = true;
    lotEndsTold = 0;
    rtl::durable::SetObserver([](const std::string& what) {
        if (what.rfind("frame tester1 <ESC>LE", 0) != 0) return;
        ++lotEndsTold;
        if (killAtLotEnd.exchange(false)) throw KilledInWait{};
    });
    dialogs_.answer(vcl::IDYES);
    EXPECT_THROW(form_.RunEndLotModule(false), KilledInWait);
    EXPECT_EQ(line.Receive(5), "\x1bLE\r\n");
    EXPECT_TRUE(lotActive_.empty());

    // The restart's End Lot. A command that goes out again waits its line's delay after it: the
    // delay passes without real time.
    SleepStepper stepper(clock_);
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(form_.RunEndLotModule(false), 1);
    rtl::durable::SetObserver(nullptr);
    EXPECT_EQ(lotEndsTold, 1) << "the host's ends of the lot";
    EXPECT_TRUE(LotEnded());
    serial::SetComDeviceResolver({});
}

// With dual lot, side B's close killed once begun while side A runs a lot of its own: the
// restart, whose current side is A as at every start-up, completes the close on side B (its
// host-link end, its lot bit) once, and leaves side A's lot open with its bit.
TEST_F(VariantEndLot, ACloseKilledOnSideBIsCompletedOnSideBAtTheRestart)
{
    std::map<std::string, bool> open{{"A", true}, {"B", true}};
    std::string current = "B";
    std::vector<std::string> ends;
    TStartLotFormLinks& l = form_.Links;
    l.DualLotActive = [] { return true; };
    l.DualLotSide = [&] { return AnsiString(current); };
    l.SelectDualLotSide = [&](const AnsiString& side, bool) { current = side == "B" ? "B" : "A"; };
    l.LotOpen = [&] { return open[current]; };
    l.HostEndLot = [&](bool) {
        ends.push_back(current);
        open[current] = false;
    };
    l.TellHostLotEndedOnce = [&] { ends.push_back("told on " + current); };
    db52_.SetHandshakeBit(1, 16, true);  // side B's lot bit, beside side A's
    ASSERT_TRUE(db52_.WriteUserSettings());
    rtl::durable::SetObserver([](const std::string& what) {
        if (what == "store flush lot close begun") throw KilledInWait{};
    });
    dialogs_.answer(vcl::IDYES);
    EXPECT_THROW(form_.RunEndLotModule(false), KilledInWait);
    rtl::durable::SetObserver(nullptr);
    ASSERT_TRUE(ends.empty()) << "killed after the host-link end";

    current = "A";
    TfrmStartLot restarted{nullptr};
    restarted.Links = form_.Links;
    dialogs_.clear();
    EXPECT_TRUE(restarted.CompleteInterruptedEndLot());
    EXPECT_EQ(ends, std::vector<std::string>{"B"});
    EXPECT_TRUE(open["A"]) << "side A's lot ended";
    EXPECT_EQ(Db52("151.4"), 0) << "side B's lot bit";
    EXPECT_EQ(Db52("151.3"), 1) << "side A's lot bit";
}

// Which lists carry the program bin: the normal form's accumulated one and the trolley forms'
// current one, only under the flexible sort; and the category lines of the normal form.
TEST_F(VariantEndLot, TheProgramBinGoesWithTheAccumulatedNormalListAndTheCurrentTrolleyList)
{
    flexi_.SetLocationBinPgmBinDrawerB(6, 42);
    sorter_.GetBin(70)->CounterCurrent = 2;  // side B's bin 6 (64 per side)
    sorter_.GetBin(70)->CounterAccumulated = 5;
    sorter_.GetBin(70)->BinType = 2;
    const struct {
        bool trolley, accumulated, sorterActivated, category;
        const char* line;
        const char* pgmBin;
        int qty;
    } cases[] = {
        {false, true, true, false, "BIN B6", "BP42", 7},
        {false, false, true, false, "BIN B6", "", 2},
        {false, true, false, false, "BIN B6", "", 7},
        {true, false, true, false, "Bin B6\tN:BP42\tQ:2\tG:", "BP42", 2},
        {true, true, true, false, "Bin B6\tN:\tQ:7\tG:", "", 7},
        {false, false, false, true, "[R] BIN B6", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CBinBarcode b("", "");
        b.ActivateScanner = true;
        b.PrintAccumulatedQty = c.accumulated;
        b.DisplayBinCategoryInfoAtEndLotBinScan = c.category;
        // The trolley switch as each case has it (the object loads the last saved one).
        b.ActivateTrolleyExchange = c.trolley;
        b.TrolleyA = "A";
        flexi_.SorterActivated = c.sorterActivated;
        endlotscan::Inputs in;
        in.barcode = &b;
        in.sorter = &sorter_;
        in.flexiBin = &flexi_;
        in.machineType = 1;
        in.lotNo = "LOT-7";
        endlotscan::ListBinScans(in);
        ASSERT_EQ(b.GetPendingBinList().Count(), 1);
        EXPECT_EQ(b.GetPendingBinList().Strings(0), c.line);
        if (!c.trolley) {
            ASSERT_EQ(b.ScanList.size(), 1u);
            EXPECT_EQ(b.ScanList[0].BinName, "B6");
            EXPECT_EQ(b.ScanList[0].BinInfoN, c.pgmBin);
            EXPECT_EQ(b.ScanList[0].Qty, c.qty);
        }
    }
}

// The bin labels of the scan list by machine layout and form.
TEST_F(VariantEndLot, TheBinScanListLabelsEachBinByLayoutAndForm)
{
    struct Case {
        int machineType;
        const char* trolley;  // nullptr: normal form
        unsigned sorterBin, rejectBin;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1, nullptr, 70, 0, {"BIN B6"}},
        {2, nullptr, 65, 201, {"BIN B1", "BIN RB1"}},
        {0, nullptr, 130 - 2, 5, {"BIN 128", "BIN RA5"}},
        {2, "C", 0, 205, {"Bin RD5\tN:\tQ:3\tG:"}},
        {0, "A", 0, 5, {"Bin R5\tN:\tQ:3\tG:"}},
        {1, "", 3, 0, {}},  // trolley ID of side A empty: nothing listed
    };
    otherReject_.Activated = otherReject_.ActivateBinScan = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.machineType) + (c.trolley ? c.trolley : "-"));
        CBinBarcode b("", "");
        b.ActivateScanner = true;
        b.ActivateTrolleyExchange = c.trolley != nullptr;
        b.TrolleyA = c.trolley ? c.trolley : "";
        CBinSorter sorter(128);
        COtherRejectBinSorter reject(400);
        reject.Activated = reject.ActivateBinScan = true;
        if (c.sorterBin) sorter.GetBin(c.sorterBin)->CounterCurrent = 3;
        if (c.rejectBin) reject.GetBin(c.rejectBin)->CounterCurrent = 3;
        endlotscan::Inputs in;
        in.barcode = &b;
        in.sorter = &sorter;
        in.otherReject = &reject;
        in.machineType = c.machineType;
        in.lotNo = "LOT-7";
        endlotscan::ListBinScans(in);
        std::vector<std::string> lines;
        for (int i = 0; i < b.GetPendingBinList().Count(); ++i)
            lines.push_back(b.GetPendingBinList().Strings(i));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(b.EndLotScan, !c.lines.empty());
    }
}

}  // namespace
