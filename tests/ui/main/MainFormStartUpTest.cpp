// The main window's creation, first showing and close, their steps in order, against the soft
// PLC image and a recorder standing in for the device windows.
#include "core/Base.h"
#include "core/Debugger.h"
#include "core/DebugManager.h"
#include "core/HandoverHold.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/PLCUserSettings.h"
#include "reports/ReportParser.h"
#include "sequence/ThreadMain.h"
#include "tests/ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace {

using kvtest::MainWindowTest;
using Calls = std::vector<std::string>;

// What every first showing does around the devices it opens: with every switch off this is the
// whole sequence.
const Calls kWindowsBefore = {
    "show ErrorMsg hidden",
    "show ErrHistory minimised",
    "show ManualMode minimised",
    "show Tester minimised",
};

// The helper is shared by the tests that check what the window tells the soft PLC. The steps need
// a fixed order: Create() gives a window with its defaults, a test then sets switches and device
// answers, and FormShow runs the start sequence that reads them.
class MainFormStartUp : public MainWindowTest {
protected:
    // DB52.DBX(150 + group) as the user settings block holds it for the soft PLC.
    static bool Db52Bit(TfrmMainForm& form, int group, unsigned mask)
    {
        // The mask is cut to its low eight bits, so it has to name a bit inside one byte. Group 8
        // with mask 0x08 is byte 150 + 8, bit 3, so DB52.DBX158.3.
        return form.PLCUserSettings->GetHandshakeBit(group, static_cast<uint8_t>(mask));
    }
};

// The parser is fed from the window's edit boxes and from GlobalVar, so the test changes those
// sources and parses again instead of handing values to the parser.
TEST_F(MainFormStartUp, TheEndOfLotSummaryParserReadsTheLotBoxes)
{
    auto form = Create();
    ASSERT_TRUE(form->ReportParser);
    form->txtLotNo->setCaption("  LOT-9 ");
    form->txtProduct->setCaption("P1");
    // One line covers four rules: the lot number comes out without its surrounding blanks, a tag
    // is found in lower case too, ":LC" turns "P1" into "p1", and an unknown tag stays in the text
    // as written.
    EXPECT_EQ(form->ReportParser->ParseLine("&&TS_LOT_ID&& &&ts_product_id:LC&& &&TS_NONE&&"),
              "LOT-9 p1 &&TS_NONE&&");
    // A lot with no stored input quantity (not started in this run) says so.
    form->GlobalVar->LotInputQuantity = "";
    EXPECT_EQ(form->ReportParser->ParseLine("Input quantity: &&TS_LOT_INPUT_QTY&&"),
              "Input quantity: not recorded");
    // The same parser object gives the new quantity, so the value is looked up at the time of
    // parsing and not kept from the window's creation.
    form->GlobalVar->LotInputQuantity = "1000";
    EXPECT_EQ(form->ReportParser->ParseLine("Input quantity: &&TS_LOT_INPUT_QTY&&"),
              "Input quantity: 1000");
}

// Creation alone is tested here, without FormShow: the sink, the folders and the captions have to
// be ready before the first showing.
TEST_F(MainFormStartUp, CreationRegistersTheReportSinkAndMakesTheLogFolders)
{
    auto form = Create();
    EXPECT_EQ(ShownBoxes(), Calls{});
    IDebugger* sink = CDebugManager::GetInstance()->GetDebugger("machinereport");
    // The sink is dereferenced further down, so a missing registration has to end the test here.
    ASSERT_NE(sink, nullptr);
    // The machine data was handed its three report templates through the sink.
    ASSERT_EQ(form->ReportLogLines->Count(), 3);
    EXPECT_NE(form->ReportLogLines->Text().find("Set daily production report template filename "
                                                "to Template\\DailyProductionReportTemplate.txt"),
              AnsiString::npos)
        << form->ReportLogLines->Text();
    // A line written straight to the sink has to arrive in the window's own list. Three lines are
    // there from creation, so this one becomes the fourth, at index 3.
    sink->Log("MachineData -> Set report template filename to x");
    ASSERT_EQ(form->ReportLogLines->Count(), 4);
    EXPECT_NE(form->ReportLogLines->Strings(3).find("Set report template"), AnsiString::npos);

    // The stored names keep their trailing backslash because file names are appended to them
    // directly; the directory checks below name the same folders with forward slashes, relative to
    // the working directory.
    EXPECT_EQ(form->MachineLogFolder, "MachineLog\\");
    EXPECT_EQ(form->LifespanLogFolder, "MachineLog\\LifespanCounter\\");
    for (const char* dir : {"MachineLog", "MachineLog/SPCFeature", "MachineLog/HYBMapping",
                            "MachineLog/PusherDownDeg", "MachineLog/LifespanCounter"})
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    ASSERT_NE(form->Base, nullptr);
    EXPECT_FALSE(form->lblAutoLogOffRemainingSecond->Visible());
    EXPECT_FALSE(form->lblLifespanCriteria[0]->Visible());
    EXPECT_EQ(form->barMainStatusBar->Panels()->Items(1)->Text(), "Program Message");
    EXPECT_EQ(form->barMainStatusBar2->Panels()->Items(4)->Text(), "Server Status");

    // Change audits of every form reach the audit-trail window's writer.
    form->Base->LogTextChange("now", "1234", "Ann", "Setup", "Item", "a", "b");
    const Calls calls = devices_.Take();
    // The count is asserted before the first element is read, since indexing an empty list would
    // be undefined.
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 can match at the start only, which makes this a prefix test; the item
    // and its old and new values after "Setup" are not compared.
    EXPECT_EQ(calls[0].rfind("audit now, 1234, Ann, Setup", 0), 0u) << calls[0];

    // Destruction releases the sink's registry; a new window registers the name again.
    form->BeforeDestruction();
    vcl::Application->ClearTerminated();
    // The first window has to be gone before the second is created, otherwise the lookup below
    // could find the old registration. The upper-case name there also shows that the lookup
    // ignores case.
    form.reset();
    auto again = Create();
    EXPECT_NE(CDebugManager::GetInstance()->GetDebugger("MACHINEREPORT"), nullptr);
}

// The hint of the control under the pointer is the program message; leaving it empties it.
TEST_F(MainFormStartUp, HintsGoToTheProgramMessagePanel)
{
    auto form = Create();
    // The button is owned by the form, which deletes it on destruction, so the test must not
    // delete it.
    auto* button = new vcl::TButton(form.get());
    button->setParent(form->pnlUser);
    // The text before the bar is the short hint and the text after it the long one; the panel is
    // expected to show the long one.
    button->setHint("Start|Start a new lot");
    QEvent enter(QEvent::Enter);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the panel can be checked at once.
    QCoreApplication::sendEvent(button->Widget(), &enter);
    EXPECT_EQ(form->barMainStatusBar->Panels()->Items(1)->Text(), "Start a new lot");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button->Widget(), &leave);
    EXPECT_EQ(form->barMainStatusBar->Panels()->Items(1)->Text(), "");
    form.reset();
    // The application object outlives the window. A handler left in OnHint would be called on a
    // destroyed form at the next hint.
    EXPECT_FALSE(vcl::Application->OnHint) << "a destroyed window takes no more hints";
}

// This is the baseline sequence: the single pause belongs to the tester step and comes even when
// no tester is opened.
TEST_F(MainFormStartUp, WithEverySwitchOffOnlyTheWindowsAndOnePauseCome)
{
    auto form = Create();
    form->FormShow(form.get());
    Calls expected = kWindowsBefore;
    for (const char* c : {"pause 500", "show Scanner minimised", "show Vision minimised",
                          "show MachineDataSetup minimised", "show SystemLog minimised",
                          "show TestBinSummaryLog minimised", "show VisionBinSummaryLog minimised",
                          "detape button hidden", "show DisplayBinsQty maximised",
                          "machine identity Velmarke001 5.4.1.01N10.25 ZN", "start stats timer"})
        expected.push_back(c);
    // The whole list is compared, so an extra, missing or swapped step fails. Take also empties
    // the record, which the check after the second showing relies on.
    EXPECT_EQ(devices_.Take(), expected);
    EXPECT_EQ(ShownBoxes(), Calls{});

    const TGlobalVariable& g = *form->GlobalVar;
    EXPECT_FALSE(g.PasswordOk);
    EXPECT_EQ(g.AccessLevel, 0);
    EXPECT_EQ(g.SoftwareVersion, "5.4.1.01N10.25 ZN");
    EXPECT_FALSE(form->PCPLC->IXEReferencePending);
    // The PC reports itself ready while the stop request is still set, so finishing the start does
    // not set the machine running.
    EXPECT_TRUE(form->PCPLC->PcReady);
    EXPECT_TRUE(form->PCPLC->StopRequest);
    EXPECT_FALSE(HandoverHold);
    EXPECT_NE(form->ThreadMain, nullptr);
    EXPECT_EQ(form->PlcInitCountdown, 10);

    // A second showing (restored from minimised) runs nothing again.
    form->FormShow(form.get());
    EXPECT_EQ(devices_.Take(), Calls{});
}

// With the switches on, the pauses are not evenly spread: the six testers and the unit ID reader
// share one, whereas each scanner has its own.
TEST_F(MainFormStartUp, WithEverySwitchOnEachDeviceOpensInTurnWithItsPauses)
{
    auto form = Create();
    TGlobalVariable& g = *form->GlobalVar;
    g.ActivateTesterNo1 = g.ActivateTesterNo2 = g.ActivateTesterNo3 = g.ActivateTesterNo4 =
        g.ActivateTesterNo5 = g.ActivateTesterNo6 = true;
    g.ActivateScanner1 = g.ActivateScanner2 = g.ActivateScanner3 = g.ActivateScanner4 =
        g.ActivateScanner5 = g.ActivateScanner6 = true;
    g.ActivateIXE = g.ActivateARC = g.ActivateVision = g.ActivateVision2 = true;
    g.ActivateAdvancedLifespanCounter = true;
    // These are answers the recorder gives when the window asks a device whether it is in use; the
    // switches above are fields of GlobalVar. Both kinds have to be set before FormShow.
    devices_.on = {"unitid",   "detape",          "detape 1",         "detape 2",
                   "detape 3", "test bin logger", "vision bin logger"};
    form->FormShow(form.get());

    // The list is written out instead of starting from kWindowsBefore because the lifespan window
    // comes between ManualMode and Tester.
    Calls expected = {"show ErrorMsg hidden", "show ErrHistory minimised",
                      "show ManualMode minimised", "show LifespanCounter minimised",
                      "show Tester minimised"};
    for (int n = 1; n <= 6; ++n) expected.push_back("open tester " + std::to_string(n));
    expected.push_back("open unitid");
    expected.push_back("pause 500");
    expected.push_back("show Scanner minimised");
    for (int n = 1; n <= 6; ++n) {
        expected.push_back("open scanner " + std::to_string(n));
        expected.push_back("pause 500");
    }
    // The IXE and ARC steps end in a pause, the vision steps do not. Vision 1 is also handed the
    // machine log folder, and the detape window is shown maximised after its button appears.
    for (const char* c : {"open ixe",
                          "ixe connection",
                          "pause 500",
                          "open arc",
                          "pause 500",
                          "show Vision minimised",
                          "open vision 1",
                          "vision 1 log MachineLog\\",
                          "open vision 2",
                          "show MachineDataSetup minimised",
                          "show SystemLog minimised",
                          "open detape 1",
                          "open detape 2",
                          "open detape 3",
                          "show TestBinSummaryLog minimised",
                          "show VisionBinSummaryLog minimised",
                          "detape button shown",
                          "show Detape maximised",
                          "ixe reference button shown",
                          "apply test station flags",
                          "apply module flags",
                          "machine identity Velmarke001 5.4.1.01N10.25 ZN",
                          "start stats timer"})
        expected.push_back(c);
    EXPECT_EQ(devices_.Take(), expected);
    EXPECT_EQ(ShownBoxes(), Calls{});
    // The reference is pending because the IXE is switched on; with it off the flag stays false
    // after the same showing.
    EXPECT_TRUE(form->PCPLC->IXEReferencePending);
    // Test-bin logging is told to the soft PLC.
    EXPECT_TRUE(Db52Bit(*form, 8, 0x08));
}

// Each failure has its box and no pause; the start goes on with the next device.
TEST_F(MainFormStartUp, ADeviceThatFailsShowsItsBoxAndGetsNoPause)
{
    auto form = Create();
    TGlobalVariable& g = *form->GlobalVar;
    g.ActivateTesterNo2 = g.ActivateTesterNo4 = true;
    g.ActivateScanner2 = g.ActivateScanner3 = g.ActivateScanner5 = true;
    g.ActivateIXE = g.ActivateVision = true;
    // A name in fails makes the open report failure, a name in raises makes it throw. Both ways
    // are tried for testers and scanners, since the two are not reported alike for testers.
    devices_.fails = {"tester 2", "scanner 2", "ixe", "vision 1"};
    devices_.raises = {"tester 4", "scanner 3"};
    form->FormShow(form.get());

    Calls expected = kWindowsBefore;
    // Scanners 2 and 3 fail and are followed directly by the next open; scanner 5 succeeds and
    // gets its pause. The pause after tester 4 is the one that closes the tester step in any case.
    // The failed IXE has neither its connection step nor a pause.
    for (const char* c :
         {"open tester 2", "open tester 4", "pause 500", "show Scanner minimised", "open scanner 2",
          "open scanner 3", "open scanner 5", "pause 500", "open ixe", "show Vision minimised",
          "open vision 1", "vision 1 log MachineLog\\"})
        expected.push_back(c);
    Calls calls = devices_.Take();
    // Only the part up to the vision step matters here, so later calls are cut off. If too few
    // were recorded, resize fills up with empty strings and the comparison still fails.
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);
    // Tester 2's refusal was shown by the tester window; only the raised open has a box here.
    EXPECT_EQ(ShownBoxes(), (Calls{
                                "Tester - Com Port | Cannot open serial port for ZU300 No 4",
                                "TapeScanner - Com Port | Cannot open serial port for Scanner 2",
                                "TapeScanner - Com Port | Cannot open serial port for Scanner 3",
                                "KAVRON | Cannot open serial port for IXE ",
                                "Vision No.1 - Com Port | Cannot open serial port for Vision",
                            }));
    // The tape motors still wait for their reference.
    EXPECT_TRUE(form->PCPLC->IXEReferencePending);
}

// Two rules are checked: the three start bits need the master host activated and its prerun on,
// while the reel bit needs either the reel abort feature or the end-reel time log, the latter even
// without the host.
TEST_F(MainFormStartUp, TheStartUpBitsOfDb52FollowTheMasterHostAndItsPrerun)
{
    struct Case {
        bool activated, prerun, reelAbort, logEndReel;
        bool startBits, reelBit;
    };
    for (const Case c :
         {Case{false, true, false, false, false, false},
          Case{true, false, false, false, false, false},
          Case{true, true, false, false, true, false}, Case{true, false, true, false, false, true},
          Case{false, false, false, true, false, true}}) {
        // The trace is four digits in the order of the inputs: "1100" is host activated and prerun
        // on, the one case that sets the start bits.
        SCOPED_TRACE(std::to_string(c.activated) + std::to_string(c.prerun) +
                     std::to_string(c.reelAbort) + std::to_string(c.logEndReel));
        // The form keeps a plain pointer to this local object, so the master is declared first and
        // the form is destroyed before it.
        CQuelmMaster master;
        master.Activated = c.activated;
        master.PartialOrFullReelAbortFeature = c.reelAbort;
        auto form = Create();
        form->QuelmMaster = &master;
        form->GlobalVar->ActivateLogEndReelTime = c.logEndReel;
        devices_.on = c.prerun ? std::set<std::string>{"prerun"} : std::set<std::string>{};
        form->FormShow(form.get());
        // The three start bits are DBX150.0, DBX151.3 and DBX151.4; the reel bit is DBX153.0.
        EXPECT_EQ(Db52Bit(*form, 0, 0x01), c.startBits);
        EXPECT_EQ(Db52Bit(*form, 1, 0x08), c.startBits);
        EXPECT_EQ(Db52Bit(*form, 1, 0x10), c.startBits);
        EXPECT_EQ(Db52Bit(*form, 3, 0x01), c.reelBit);
        form.reset();
        // The hold is a global that FormShow releases, so it is set again for the next window. The
        // recorded calls are dropped as well, to keep them out of the next case.
        HandoverHold = true;
        devices_.Take();
    }
}

// The hand-over thread's hold is released only once its switches and DB52 are set, and the
// data-logger monitors are armed after it.
TEST_F(MainFormStartUp, TheHandOverIsReleasedAfterItsSwitchesAndTheStartUpBits)
{
    auto form = Create();
    devices_.on = {"test bin logger"};
    bool heldWhileAsked = false;
    bool releasedWhenArmed = false;
    bool bitsWhenReleased = false;
    // The two replaced hooks take samples while FormShow is running, because the order of its
    // steps can no longer be seen from the state it leaves behind.
    form->Devices.TestBinLoggerActivated = [&] {
        heldWhileAsked = HandoverHold;
        return true;
    };
    // This hook comes late in the sequence, so it can see both that the hold is gone and that
    // DBX158.3 is already set.
    form->Devices.ApplyTestStationFlags = [&] {
        releasedWhenArmed = !HandoverHold;
        bitsWhenReleased = Db52Bit(*form, 8, 0x08);
    };
    // The hold has to be on before the showing, otherwise the release seen later would prove
    // nothing.
    EXPECT_TRUE(HandoverHold);
    form->FormShow(form.get());
    EXPECT_TRUE(heldWhileAsked);
    EXPECT_TRUE(releasedWhenArmed);
    EXPECT_TRUE(bitsWhenReleased);
}

// A close needs a login and a sufficient level: 7 is refused and 8 accepted, and level 10 without
// a login is refused too. A restart asked for by the host passes with neither.
TEST_F(MainFormStartUp, CloseNeedsTheExitLevelUnlessTheHostAsksForARestart)
{
    auto form = Create();
    TGlobalVariable& g = *form->GlobalVar;
    form->lblTapeBauNo[2]->setCaption("BAU-3");
    form->txtLotNo->setCaption("LOT-9");
    struct Case {
        bool loggedIn;
        int level;
        bool restart;
        bool closes;
    };
    for (const Case c : {Case{true, 7, false, false}, Case{false, 10, false, false},
                         Case{true, 8, false, true}, Case{false, 0, true, true}}) {
        SCOPED_TRACE(std::to_string(c.level) + (c.restart ? " restart" : ""));
        g.PasswordOk = c.loggedIn;
        g.AccessLevel = static_cast<std::int16_t>(c.level);
        // A blank serves as a marker: after an accepted close it has been replaced by the lot
        // number, after a refused one it is still there. The message panel is marked the same way
        // below.
        g.StartLotNo = " ";
        devices_.on = c.restart ? std::set<std::string>{"restart"} : std::set<std::string>{};
        form->barMainStatusBar->Panels()->Items(1)->setText(" ");
        // The action goes in as caHide and is changed to caNone on refusal, so an accepted close
        // leaves it untouched.
        vcl::TCloseAction action = vcl::caHide;
        form->FormClose(form.get(), action);
        EXPECT_EQ(action, c.closes ? vcl::caHide : vcl::caNone);
        EXPECT_EQ(form->barMainStatusBar->Panels()->Items(1)->Text(),
                  c.closes ? " " : "Master password is not valid ! ");
        EXPECT_EQ(g.StartLotNo, c.closes ? "LOT-9" : " ");
    }
    // What the close took back is in the store for the next start.
    TGlobalVariable next;
    // A fresh object holds nothing from this window, so what it loads must come from the store.
    // Label index 2 counts from zero and is therefore tape 3.
    ASSERT_TRUE(next.LoadLastUseData());
    EXPECT_EQ(next.StartLotNo, "LOT-9");
    EXPECT_EQ(next.Tape3ScanLotNo, "BAU-3");
}

// The close waits for the worker to leave its loop: up to 9 waits of 150 ms.
TEST_F(MainFormStartUp, CloseWaitsAtMostNineTimesForTheWorker)
{
    auto form = Create();
    // The showing creates the worker thread, which the steps below need; its recorded calls are
    // then dropped so that the close's pauses stand alone.
    form->FormShow(form.get());
    devices_.Take();
    form->GlobalVar->PasswordOk = true;
    form->GlobalVar->AccessLevel = 8;
    // A worker that never leaves its loop (as the running flag says).
    form->ThreadMain->Terminate();
    // The real thread has to be finished before the flag is set by hand, so that it cannot change
    // the flag during the close.
    form->ThreadMain->WaitFor();
    form->PCPLC->ThreadRunning = true;
    vcl::TCloseAction action = vcl::caHide;
    form->FormClose(form.get(), action);
    EXPECT_EQ(action, vcl::caHide);
    // The list is nine copies of the same pause, 9 x 150 = 1350 ms in all. The action above is
    // still caHide, so the close goes ahead even though the flag never dropped.
    EXPECT_EQ(devices_.Take(), Calls(9, "pause 150"));
    form->PCPLC->ThreadRunning = false;
}

// Only with the feature on are the soft PLC and this program placed on their processors.
TEST_F(MainFormStartUp, CoresAreAssignedOnlyWhenTheFeatureIsOn)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        std::vector<int> placed;
        auto form = Create();
        form->GlobalVar->ActivateProcessorCoreAssignmentForSoftPLC = on;
        form->ReadProcessorCount = [] { return 8; };
        // The replacement records the process number and places nothing, so the test leaves the
        // processors of running programs as they are.
        form->PlaceProcess = [&](int pid, bool, std::uint32_t) { placed.push_back(pid); };
        form->FormShow(form.get());
        EXPECT_EQ(ShownBoxes(), Calls{});
        if (on) {
            // This program's own process is the one that is sure to exist; the test starts no soft
            // PLC, so it does not ask for one in the list.
            EXPECT_NE(std::find(placed.begin(), placed.end(), getpid()), placed.end());
        } else {
            EXPECT_TRUE(placed.empty());
        }
        form.reset();
        // The showing released the global hold, so it is put back for the next window.
        HandoverHold = true;
    }
}

}  // namespace
