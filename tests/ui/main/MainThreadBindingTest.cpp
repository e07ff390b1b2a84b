// The machine cycle as the program binds it (app/bindings/MainThreadBinding.cpp): the main window
// and the tester form made as the start makes them, the soft PLC in this process, the QM host's
// tester link on a pty with the tester simulator at its far end. The test runs one cycle's body at
// a time on the GUI thread, so every synchronised call runs at once.
#include "platform/vcl/ScriptedDialogs.h"
#include "ui/lot/StartLot.h"
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "model/LotManagement.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/registry/Registry.h"
#include "platform/serial/ComDevice.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTape.h"
#include "plc/PLCUnitIDCounter.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "sim/tester/TesterSim.h"
#include "station/MotionHold.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "platform/rtl/Files.h"
#include "tests/support/PtyPair.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using CommDeviceRS232::fcKeep;
using namespace std::chrono_literals;

constexpr unsigned kTester1Port = 11;
constexpr unsigned kTester2Port = 12;
constexpr unsigned kReelReaderPort = 13;
const std::string ESC = "\x1b";

// A serial link's far end: a pty with the tester simulator behind it.
struct FarEnd {
    kvtest::PtyPair pty;
    testersim::TesterSim sim{pty.FarFd(), 5};
};

class MainThreadBinding : public SoftPlcFixture {
protected:
    MainThreadBinding()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        serial::SetComDeviceResolver([this](unsigned n) {
            if (n == kTester1Port) return tester1End_.pty.DevicePath();
            if (n == kTester2Port) return tester2End_.pty.DevicePath();
            if (n == kReelReaderPort) return readerPty_.DevicePath();
            return std::string();
        });
        frmMainForm = &main_;
        main_.DoCreate();
        // A dual drawer: location bins 1 to 64 of drawer A can be free.
        main_.MachineType = 2;
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        Scans(1);
    }
    ~MainThreadBinding() override
    {
        // What the test posted (the watcher's end lot, a restart's call) is taken now, while the
        // windows it names are still here and the test's lot window is gone: left posted, the
        // next test's first wait would run it against that test's windows.
        vcl::Application->ProcessMessages();
        thread_.reset();
        tester_.reset();
        frmTester = nullptr;
        main_.FormDestroy(&main_);
        frmMainForm = nullptr;
        serial::SetComDeviceResolver({});
        CPLCManager::DestroyInstance();
    }

    TThreadMain& Thread()
    {
        if (!thread_) thread_ = std::make_unique<TThreadMain>(main_.MainThreadHost(), display_);
        return *thread_;
    }
    // One scan of the soft PLC (so its activity word moves), then one cycle.
    void Cycle()
    {
        Scans(1);
        Thread().RunCycle();
    }

    TMC300B& Open(TMC300B* link, unsigned port)
    {
        link->TesterType = 5;
        EXPECT_TRUE(link->OpenConnection(port, "9600,n,8,1", fcKeep));
        return *link;
    }

    // Smart-bin mode, the QM host on: location bin 7 holds good program bin 3.
    void SmartBin(int threshold)
    {
        CFlexiBin& flexiBin = *tester_->FlexiBin;
        flexiBin.SetSmartBinActivated(true);
        flexiBin.SetBinFullReachThreshold(threshold);
        tester_->BinSorter->GetPgmBin(3)->SetKind(1, "PASS");
        flexiBin.SetLocationBinPgmBin(7, 3);
        tester_->QuelmMaster->SetActivated(true);
    }

    static std::string Frame(const std::string& body) { return ESC + body + "\r\n"; }

    FarEnd tester1End_;
    FarEnd tester2End_;
    kvtest::PtyPair readerPty_;
    TfrmMainForm main_{nullptr};
    std::unique_ptr<TfrmTester> tester_;
    TCycleDisplay display_;
    std::unique_ptr<TThreadMain> thread_;
};

}  // namespace

// ---- Lot model ----

// Lot management off, a sort-bin count goes to the tester form's bin. On, a new lot clears the
// bin model and holds it until the machine is referenced: the bin keeps its cleared count while
// the display still shows the soft PLC's.
TEST_F(MainThreadBinding, SortBinCountReachesTheTesterFormsBinByLotManagement)
{
    CBin& bin = *tester_->BinSorter->GetBin(5);
    Sim("BIN 5 10");
    Cycle();
    EXPECT_EQ(bin.CounterCurrent, 10u);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "10");

    CLotManagement& lots = *tester_->LotManagement;
    lots.SetActivateLotManagement(true);
    ASSERT_TRUE(lots.StartNewLot("LOT42"));
    EXPECT_EQ(bin.GetTotal(), 0);
    Sim("BIN 5 4");
    Cycle();
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "14");
    EXPECT_EQ(bin.GetTotal(), 0);
}

// The pre-run watcher's lot gate reads lot management when it is on, else the host file-link
// sides (side 2 only on the twin machine).
TEST_F(MainThreadBinding, PrerunGateFollowsTheLotModel)
{
    struct Row {
        const char* name;
        bool lotManagement;
        bool lotAllows;
        bool side1;
        bool side2;
        int machineType;
        bool ends;
    } rows[] = {
        {"lot management allows", true, true, false, false, 0, true},
        {"lot management holds", true, false, true, true, 1, false},
        {"side 1 allows", false, false, true, false, 0, true},
        {"neither side", false, true, false, false, 0, false},
        {"side 2 on a twin machine", false, false, false, true, 1, true},
        {"side 2 elsewhere", false, false, false, true, 0, false},
    };
    TPCPLC& link = *main_.PCPLC;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tester_->LotManagement->ActivateLotManagement = row.lotManagement;
        tester_->LotManagement->AllowMachineToRun = row.lotAllows;
        tester_->OrvoNet1->AllowMachineToRun = row.side1;
        tester_->OrvoNet2->AllowMachineToRun = row.side2;
        main_.MachineType = row.machineType;
        link.StopRequest = false;
        Thread().RequestPrerun();
        link.MachineStopped = false;
        Thread().StepPrerunWatcher();
        link.MachineStopped = true;
        Thread().StepPrerunWatcher();
        EXPECT_EQ(Thread().IsPrerunRequested(), !row.ends);
        EXPECT_EQ(bool(link.StopRequest), row.ends);
        Thread().CancelPrerun();
    }
}

// The deferred "PE" reply of the QM pre-run end goes out on the link that received the lot
// function.
TEST_F(MainThreadBinding, PrerunEndIsAcknowledgedOnTheLotFunctionTester)
{
    tester_->LotFunctionTester = &Open(tester_->Tester2, kTester2Port);
    Thread().RequestQmReference();
    main_.PCPLC->MachineStopped = true;
    Thread().StepQmReference();
    EXPECT_EQ(Thread().GetQmReferenceStep(), 3);  // no reset push-button: it waits there
    EXPECT_TRUE(tester2End_.sim.WaitForTail(Frame("LPE00")));
    tester_->Tester2->CloseConnection();
}

// At its step 3 the QM pre-run end runs the main window's stepper reference: the operator is
// asked, and OK sends the stepper reference request (DB9.DBX2.6) before the sequence waits for
// it; Cancel disarms the sequence.
TEST_F(MainThreadBinding, QmPrerunEndAsksForTheStepperReferenceThroughTheMainWindow)
{
    CPLCSeqResetButton reset;  // the reset push-button sequence exists, the machine not locked
    TMainThreadHost host = main_.MainThreadHost();
    host.ResetButton = &reset;
    main_.ThreadMain = std::make_unique<TThreadMain>(host, display_);
    TThreadMain& thread = *main_.ThreadMain;
    main_.PCPLC->MachineStopped = true;

    for (const int answer : {vcl::IDOK, vcl::IDCANCEL}) {
        SCOPED_TRACE(answer);
        vcl::ScriptedDialogs dialogs;
        dialogs.answer(answer);
        Scans(2);  // the soft PLC takes any request bit still pending
        thread.RequestQmReference();
        thread.StepQmReference();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().caption, "Stepper Motor");
        EXPECT_EQ(dialogs.last().text, "Are you sure want to do stepper motor reference ?");
        EXPECT_EQ(Get("DB9.DBX2.6"), answer == vcl::IDOK ? 1 : 0);
        EXPECT_EQ(thread.IsQmReferenceRequested(), answer == vcl::IDOK);
        EXPECT_EQ(thread.GetQmReferenceStep(), 4);
    }
    main_.ThreadMain.reset();
}

// The pre-run watcher's start of lot on a type-1 machine is the Start Lot menu, posted like its
// end of lot.
TEST_F(MainThreadBinding, TheWatchersStartLotOpensTheStartLotWindowWhenTheGuiTakesIt)
{
    vcl::Application->ProcessMessages();  // what earlier cycles posted runs with no lot window
    vcl::ScriptedDialogs dialogs;
    TfrmStartLot startLot(nullptr);
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &startLot);
    main_.GlobalVar->PasswordOk = true;
    main_.GlobalVar->AccessLevel = 9;
    auto shown = [&dialogs] {
        size_t n = 0;
        for (const vcl::DialogBox& b : dialogs.boxes())
            n += b.kind == vcl::DialogBox::kModalForm && b.text == "frmStartLot";
        return n;
    };
    TMainThreadHost host = main_.MainThreadHost();
    ASSERT_TRUE(host.StartLot);
    host.StartLot();
    EXPECT_EQ(shown(), 0u) << "nothing ran inside the cycle's call";
    vcl::Application->ProcessMessages();
    EXPECT_EQ(shown(), 1u);
}

// The machine status names host file-link side 1's pre-run.
TEST_F(MainThreadBinding, MachineStatusNamesSide1sPrerun)
{
    tester_->OrvoNet1->SetLotPrerunActive();
    Thread().ShowMachineRunning();
    EXPECT_EQ(display_.labelMachineStatus, "RUN (PreRun Mode)");
    tester_->OrvoNet1->ResetTesterCounters();
    Thread().ShowMachineStopped();
    EXPECT_EQ(display_.labelMachineStatus, "STOP");
}

// ---- Bin-full threshold alarm ----

TEST_F(MainThreadBinding, BinFullThresholdSendsFROnceOnTheQMHostsLink)
{
    SmartBin(250);
    tester_->DiagnosticsMode = true;
    Open(tester_->Tester2, kTester2Port);
    Sim("BIN 7 249");
    Cycle();
    EXPECT_FALSE(tester_->FlexiBin->GetSendBinFullReachCommand(7));

    Sim("BIN 7 1");
    Cycle();
    const std::string frame = Frame("LFR,PB0003,LB0007");
    ASSERT_TRUE(tester2End_.sim.WaitForTail(frame));
    EXPECT_TRUE(tester_->FlexiBin->GetSendBinFullReachCommand(7));
    EXPECT_NE(tester_->txtRETester->Lines()->Strings(0).find(
                  "Tester2: LFR | ,PB0003,LB0007, Counter: 250, BinFullThreshold: 250"),
              std::string::npos)
        << tester_->txtRETester->Lines()->Strings(0);

    Sim("BIN 7 1");
    Cycle();
    EXPECT_EQ(tester2End_.sim.Received(), frame);  // once only
    tester_->Tester2->CloseConnection();
}

// A send that failed (the held link's port closed) leaves the bin unmarked: its next counter
// update sends again, once the link is back.
TEST_F(MainThreadBinding, FailedBinFullSendIsSentAgainAtTheNextUpdate)
{
    SmartBin(5);
    tester_->QuelmMaster->SetLink(tester_->Tester2);  // chosen earlier, its port now closed
    Sim("BIN 7 5");
    Cycle();
    EXPECT_FALSE(tester_->FlexiBin->GetSendBinFullReachCommand(7));
    EXPECT_EQ(tester2End_.sim.ReceivedSize(), 0u);

    Open(tester_->Tester2, kTester2Port);
    Sim("BIN 7 1");
    Cycle();
    EXPECT_TRUE(tester2End_.sim.WaitForTail(Frame("LFR,PB0003,LB0007")));
    EXPECT_TRUE(tester_->FlexiBin->GetSendBinFullReachCommand(7));
    tester_->Tester2->CloseConnection();
}

// Tester1 carries the message when it is an open QM-host link not kept for test results only.
TEST_F(MainThreadBinding, BinFullMessageChoosesTester1UnlessItIsForResultsOnly)
{
    SmartBin(0);
    Open(tester_->Tester1, kTester1Port);
    Open(tester_->Tester2, kTester2Port);
    const std::string frame = Frame("LFR,PB0003,LB0007");
    Sim("BIN 7 1");
    Cycle();
    ASSERT_TRUE(tester1End_.sim.WaitForTail(frame));

    tester_->FlexiBin->ClearSendBinFullReachCommands();
    tester_->FlexiBin->SetActivateTester1ForTestResultOnly(true);
    Sim("BIN 7 1");
    Cycle();
    ASSERT_TRUE(tester2End_.sim.WaitForTail(frame));
    EXPECT_EQ(tester1End_.sim.Received(), frame);
    tester_->Tester1->CloseConnection();
    tester_->Tester2->CloseConnection();
}

// With the QM host off the options hold no link: nothing goes out and the bin stays unmarked.
TEST_F(MainThreadBinding, NoQMHostSendsNothing)
{
    SmartBin(0);
    tester_->QuelmMaster->SetActivated(false);
    Open(tester_->Tester2, kTester2Port);
    Sim("BIN 7 3");
    Cycle();
    EXPECT_FALSE(tester_->FlexiBin->GetSendBinFullReachCommand(7));
    tester_->Tester2->CloseConnection();
    EXPECT_EQ(tester2End_.sim.ReceivedSize(), 0u);
}

// ---- Tape stations and unit-ID counters ----

TEST_F(MainThreadBinding, TapeStationCountsReachTheTapeStations)
{
    CTapeStation& station2 = *tester_->TapeStations[1];
    Sim("TAPE 2 7");
    Cycle();
    EXPECT_EQ(station2.CounterCurrent, 7u);
    EXPECT_EQ(display_.lblTapeQtyTaped[1], "7");

    // A new reel restarts the soft PLC's count; the station keeps the old reel's units.
    Set("DB12.DBW54", 0);
    Sim("TAPE 2 3");
    Cycle();
    EXPECT_EQ(station2.CounterCurrent, 3u);
    EXPECT_EQ(station2.CounterAccumulated, 7u);
    EXPECT_EQ(station2.GetTotal(), 10u);

    // Stations 7 to 10 come with the count engine's words; their target takes the value alike.
    Thread().HandedValue = 12;
    Thread().UpdateTapeStationCounter(9);
    EXPECT_EQ(tester_->TapeStations[8]->CounterCurrent, 12u);
}

// The QM host's reel-abort switch and the tape block's auto-cut switch arm the QA sampling.
TEST_F(MainThreadBinding, TapeSwitchesComeFromTheirOwners)
{
    TMainThreadHost host = main_.MainThreadHost();
    EXPECT_FALSE(host.PartialOrFullReelAbortFeature());
    tester_->QuelmMaster->SetPartialOrFullReelAbortFeature(true);
    EXPECT_TRUE(host.PartialOrFullReelAbortFeature());
    EXPECT_FALSE(host.TapeAbortQASampleAutoCut());
    main_.PLCTape->TapeAbortQASampleAutoCut = true;
    EXPECT_TRUE(host.TapeAbortQASampleAutoCut());
    EXPECT_EQ(host.TapeStationCounter(13, 4), 4);  // no such station: the value itself
}

// Tape station 1's taped counts reach the scanner window's reel-label process through the cycle:
// a new reel (with the QM host's reel abort on) starts its label scan and its new-reel state, and
// the QA sampling runs only while the station's scanner is activated with its port open.
TEST_F(MainThreadBinding, TapeCountsDriveTheReelLabelScansAndTheQASampling)
{
    reelscansim::ReelScanner reader(readerPty_.FarFd(), reelscansim::ReelScanner::Kind::Microscan);
    TfrmScanner scanner(nullptr);
    TapeStationSetup setup;
    setup.Port = "COM13";
    ASSERT_TRUE(scanner.SetupTapeStationScanner(1, setup));
    CBarcodeGUI& process = *scanner.Processor(1);
    process.SetEnabled(true);  // as the tape reel setup leaves it
    main_.TapeStationScanners = &scanner;
    TGlobalVariable& g = *main_.GlobalVar;
    g.TapeScannerType = 0;
    g.QASampleEveryReel = true;
    g.QASampleValue = 70;
    tester_->QuelmMaster->SetPartialOrFullReelAbortFeature(true);
    TPCPLC& link = *main_.PCPLC;

    // Not activated: no QA sampling, the status bar says so; the new-reel scan still starts.
    g.ActivateScanner1 = false;
    const size_t before = reader.Log().size();
    Sim("TAPE 1 1");
    Cycle();
    EXPECT_EQ(display_.StatusBarPanel1, "Scanner 1 is not activated");
    EXPECT_TRUE(process.Scanning()) << "the new reel's label scan";
    EXPECT_TRUE(reader.WaitForLog(before + 1));
    EXPECT_FALSE(process.NewReel()) << "the process sees no count while not activated";

    g.ActivateScanner1 = true;
    display_.StatusBarPanel1 = "";
    Set("DB12.DBW46", 0);
    Sim("TAPE 1 2");
    Cycle();
    EXPECT_EQ(display_.StatusBarPanel1, "");
    EXPECT_TRUE(process.NewReel());
    link.StopRequest = false;
    link.AlarmRequest = false;
    Sim("TAPE 1 79");  // 81: above the sample point and its ten, the sample is armed
    Cycle();
    EXPECT_FALSE(link.StopRequest);
    Set("DB12.DBW46", 0);
    Sim("TAPE 1 75");  // the next reel reaches the sample point
    Cycle();
    EXPECT_TRUE(link.StopRequest);
    EXPECT_TRUE(link.AlarmRequest);
    main_.TapeStationScanners = nullptr;
}

// Activated, the unit-ID counters are read and saved once the machine stops after a run.
TEST_F(MainThreadBinding, UnitIdCountersAreSavedAfterARun)
{
    CPLCUnitIDCounter& counters = *main_.PLCUnitIDCounter;
    counters.SetActivated(true);
    TPCPLC& link = *main_.PCPLC;
    link.StopRequest = false;
    link.AutoRunRequest = true;
    Cycle();  // the request goes out with this exchange
    Cycle();
    ASSERT_FALSE(link.MachineStopped);
    Set("DB201.DBD164", 77);
    EXPECT_EQ(counters.GetSideACounterDB201(), 0);

    link.AutoRunRequest = false;
    link.StopRequest = true;
    Cycle();
    Cycle();
    ASSERT_TRUE(link.MachineStopped);
    EXPECT_EQ(counters.GetSideACounterDB201(), 77);
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(CPLCUnitIDCounter::RegistryKey));
    EXPECT_EQ(reg.ReadInteger("UnitIDSideACounterDB201"), 77);
}

// The watcher's end of lot is posted, not waited for: the cycle's synchronised call returns at
// once and the end lot (with its boxes) runs when the GUI thread takes its posted calls.
TEST_F(MainThreadBinding, TheWatchersEndLotIsQueuedNotWaitedFor)
{
    vcl::ScriptedDialogs dialogs;
    TfrmStartLot startLot(nullptr);
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &startLot);
    TMainThreadHost host = main_.MainThreadHost();
    ASSERT_TRUE(host.RunEndLotModule);
    host.RunEndLotModule();
    EXPECT_EQ(dialogs.count(), 0u) << "nothing ran inside the cycle's call";
    vcl::Application->ProcessMessages();
    ASSERT_GE(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "End lot process completed !!");
}

// The watcher asks for its end of lot once. Inside another step's wait (a bag's label before its
// clear) the end is owed, with no box, and runs once that step is done; the watcher arming twice
// meanwhile ends the lot once, and an end that ran before the owed one's turn, or was under way
// when the watcher asked, was the watcher's end.
TEST_F(MainThreadBinding, TheWatchersEndLotInsideAnotherStepsWaitRunsOnceItIsDone)
{
    vcl::ScriptedDialogs dialogs;
    TfrmStartLot startLot(nullptr);
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &startLot);
    main_.GlobalVar->AutomatedEndLotWithClearFeed = true;
    tester_->OrvoNet1->AllowMachineToRun = true;
    TPCPLC& link = *main_.PCPLC;
    const auto watcherFires = [&] {
        Thread().RequestPrerun();
        link.MachineStopped = false;
        Thread().StepPrerunWatcher();
        link.MachineStopped = true;
        Thread().StepPrerunWatcher();
        vcl::Application->ProcessMessages();  // the posted end is taken inside the wait
    };
    const auto ends = [&] {
        size_t n = 0;
        for (const auto& box : dialogs.boxes()) n += box.text == "End lot process completed !!";
        return n;
    };
    const struct {
        const char* name;
        const char* step;  // the step whose wait the watcher fires in
        int firings;
        bool operatorEndsFirst;  // End Lot pressed as soon as the step is done
        size_t ends;
        bool endsInside = false;  // the step ends the open lot before the watcher fires
    } rows[] = {
        {"inside a bag's label", "the label and clear of bag S12", 1, false, 1},
        {"armed twice inside it", "the label and clear of bag S12", 2, false, 1},
        {"the operator's end first", "the label and clear of bag S12", 1, true, 1},
        {"inside an end lot", "end lot", 1, false, 0},
        // The new lot's dialog, the open lot ended: owed, the end would end the new lot.
        {"in a new lot's dialog", station::kNewLotStep, 1, false, 0, true},
        {"in a new lot, before its end", station::kNewLotStep, 1, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.clear();
        {
            const station::MotionHold step(row.step);
            if (row.endsInside) {
                const station::MotionHold end("end lot");
            }
            for (int n = 0; n < row.firings; ++n) watcherFires();
            EXPECT_TRUE(dialogs.boxes().empty()) << "a box inside the step's wait";
            EXPECT_EQ(ends(), 0u) << "the lot ended inside the step";
        }
        if (row.operatorEndsFirst) startLot.RunEndLotModule(true);
        vcl::Application->ProcessMessages();
        EXPECT_EQ(ends(), row.ends);
        for (const auto& box : dialogs.boxes())
            EXPECT_EQ(box.text.find("Unable to perform"), std::string::npos) << box.text;
        EXPECT_FALSE(station::MotionOwes("end lot"));
    }
}

namespace {

// A sweep's lot window beside the main window, its boxes scripted, and the sweep's seed.
struct SweptLotWindow {
    vcl::ScriptedDialogs dialogs;
    TfrmStartLot startLot{nullptr};
    kvtest::ScopedGlobal<TfrmStartLot> made{frmStartLot, &startLot};
    unsigned seed = kvtest::RecordPressSweepSeed();
};

}  // namespace

// The press sweep of the main window and the lot window while End Lot waits in its boxes (its
// "End Lot?", its last box): each run button, reference, tool button and menu item the logged-out
// operator is offered (log-out among them; Exit wants a login of its level), the windows' close
// and End Lot again is pressed, every box accepted.
// Each press is refused with a box or does nothing: the lot ends once, with the PLC commands,
// history and boxes of an end nobody pressed into.
TEST_F(MainThreadBinding, EachPressWhileEndLotWaitsInItsBoxesIsRefusedOrDoesNothing)
{
    SweptLotWindow swept;
    // Plain references: lambdas below use them, and clang 14 refuses a captured binding.
    vcl::ScriptedDialogs& dialogs = swept.dialogs;
    TfrmStartLot& startLot = swept.startLot;
    const unsigned seed = swept.seed;
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    main_.PCPLC->MachineStopped = true;
    struct Effects {
        std::vector<std::string> mailbox, endBoxes;
        std::string history;
        bool autoRun, cycleRun;
        std::vector<uint8_t> requests;  // DB9: the manual and reference request bits
    };
    const auto endLot = [&](const std::string& at, const std::vector<kvtest::Press>& presses) {
        dialogs.clear();
        std::remove("LotInfo.Log");
        Sim("LOG CLEAR");
        // The lot open and its program verified: the machine is free to run.
        tester_->OrvoNet1->AllowMachineToRun = true;
        main_.GlobalVar->TestProgramVerified = true;
        main_.Show();
        startLot.Show();
        {
            kvtest::LoginDropAtBox pressing(at, [&] { kvtest::PressEach(presses); });
            dialogs.answer(vcl::mrYes);
            startLot.RunEndLotModule(false);
            EXPECT_TRUE(pressing.Dropped()) << "no box \"" << at << "\"";
        }
        vcl::Application->ProcessMessages();
        Effects e{{},        {}, {}, main_.PCPLC->AutoRunRequest, main_.PCPLC->CycleRunRequest,
                  S7Bytes(9)};
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        for (const auto& box : dialogs.boxes())
            if (box.text == "End Lot?" || box.text == "End lot process completed !!")
                e.endBoxes.push_back(box.text);
        if (FileExists("LotInfo.Log"))
            e.history = kvtest::Untimed(rtl::ReadWholeFile("LotInfo.Log"));
        return e;
    };
    for (const char* at : {"End Lot?", "End lot process completed !!"}) {
        SCOPED_TRACE(at);
        const Effects alone = endLot(at, {});
        ASSERT_EQ(alone.endBoxes.size(), 2u);
        const std::vector<kvtest::Press> all = kvtest::PressCensus({&main_, &startLot});
        std::vector<kvtest::Press> presses = kvtest::PressSample(all, seed, 12);
        presses.push_back({"End Lot again", [&] { startLot.btnEndLotClick(nullptr); }});
        presses.push_back({"the main End Lot", [&] { main_.btnEndLotClick(nullptr); }});
        const Effects swept = endLot(at, presses);
        EXPECT_EQ(swept.endBoxes, alone.endBoxes);
        EXPECT_EQ(swept.mailbox, alone.mailbox);
        EXPECT_EQ(swept.history, alone.history);
        EXPECT_EQ(swept.autoRun, alone.autoRun);
        EXPECT_EQ(swept.cycleRun, alone.cycleRun);
        EXPECT_EQ(swept.requests, alone.requests);
    }
}

// The same sweep inside a bag's label print (its hold as the scan takes it), the lot open and its
// machine free to run, by the logged-out operator and by one of level 10 (Exit and the tool
// buttons gated above logged out among the presses): no press ends the lot, starts a lot step or
// a run, ends the program, or sends the PLC a command or a request bit.
TEST_F(MainThreadBinding, EachPressInsideABagsLabelIsRefusedOrDoesNothing)
{
    SweptLotWindow swept;
    // Plain references: lambdas below use them, and clang 14 refuses a captured binding.
    vcl::ScriptedDialogs& dialogs = swept.dialogs;
    TfrmStartLot& startLot = swept.startLot;
    const unsigned seed = swept.seed;
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    main_.PCPLC->MachineStopped = true;
    for (const int level : {0, 10}) {
        SCOPED_TRACE(level ? "level 10" : "logged out");
        main_.GlobalVar->PasswordOk = level > 0;
        main_.GlobalVar->AccessLevel = std::int16_t(level);
        dialogs.clear();
        tester_->OrvoNet1->AllowMachineToRun = true;
        main_.GlobalVar->TestProgramVerified = true;
        std::remove("LotInfo.Log");
        main_.Show();
        startLot.Show();
        Sim("LOG CLEAR");
        const std::vector<uint8_t> requests = S7Bytes(9);
        {
            const station::MotionHold printing("the label and clear of bag S12");
            std::vector<kvtest::Press> presses =
                kvtest::PressSample(kvtest::PressCensus({&main_, &startLot}), seed, 12);
            presses.push_back({"the main End Lot", [&] { main_.btnEndLotClick(nullptr); }});
            presses.push_back({"Exit", [&] { main_.mnuExitClick(nullptr); }});
            kvtest::PressEach(presses, [] { vcl::Application->ProcessMessages(); });
            EXPECT_TRUE(kvtest::RefusedInside(dialogs, "Machine End Lot",
                                              "the label and clear of bag S12"));
            EXPECT_TRUE(kvtest::RefusedInside(dialogs, "MainForm - Exit KAVRON",
                                              "the label and clear of bag S12"));
        }
        vcl::Application->ProcessMessages();
        EXPECT_TRUE(tester_->OrvoNet1->AllowMachineToRun) << "the lot was ended inside the label";
        EXPECT_FALSE(FileExists("LotInfo.Log"));
        EXPECT_FALSE(main_.PCPLC->AutoRunRequest);
        EXPECT_FALSE(main_.PCPLC->CycleRunRequest);
        EXPECT_EQ(S7Bytes(9), requests);
        for (const std::string& line : Log()) EXPECT_NE(line.rfind("MAILBOX", 0), 0u) << line;
        for (const auto& box : dialogs.boxes())
            EXPECT_NE(box.text, "End lot process completed !!")
                << "a lot step ran inside the label";
    }
}
