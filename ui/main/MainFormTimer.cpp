// The main window's one-second master timer: every periodic duty of the GUI that the worker
// thread does not drive. It ticks inside modal boxes too (the start-up's boxes, its own "PC<>PLC
// Link Error" box), so a duty that can show a box or close a window is guarded against running
// inside itself; the others are plain assignments and may run at any depth.
#include "core/GImage.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/StartLot.h"
#include "ui/main/MainForm.h"
#include "ui/main/MasterTimerSteps.h"
#include "ui/main/PlcInitialisation.h"
#include "ui/setup/SetupLinks.h"

namespace {

using mastertimer::DutyGuard;

bool g_logOffBusy = false;
bool g_lifespanBusy = false;

void Call(const std::function<void()>& f)
{
    if (f) f();
}

bool Ask(const std::function<bool()>& f) { return f && f(); }

}  // namespace

void TfrmMainForm::sysMasterTimerTimer(vcl::TObject*)
{
    if (!MasterTimerArmed || !GlobalVar || !PCPLC) return;
    // Once the program ends the windows are freed one by one, and a destructor that serves the
    // event loop lets this timer fire: it must not reach a window that is gone.
    if (vcl::Application && vcl::Application->Terminated()) return;
    TickStatusBar();
    TickPlcInit();
    TickChildWindows();
    if (!Closing && Ask(Devices.ErrorWindowVisible)) Call(Devices.BlinkCategoryPicture);
    TickRunningIndicator();
    TickErrorHistorySaves();
    ManualGUIStatus();
    mastertimer::HoldWhileReassigning(Ask(Devices.ReassignBinWindowVisible), *PCPLC);
    TickAutoLogOff();
    TickLifespan();
    TickConditionColour();
}

void TfrmMainForm::TickStatusBar()
{
    vcl::TStatusPanels& p = *barMainStatusBar->Panels();
    p.Items(0)->setText(mastertimer::TimeText());
    p.Items(2)->setText("U: " + PCPLC->UphText());
    p.Items(3)->setText("C: " + PCPLC->CycleTimeText());
    p.Items(4)->setText("T: " + PCPLC->TestTimeText());
    p.Items(5)->setText(StatusModeText1 + StatusModeText2 + StatusModeText3);
    for (int panel = 0; panel < barMainStatusBar2->Panels()->Count(); ++panel)
        barMainStatusBar2DrawPanel(barMainStatusBar2, panel);
}

// The soft PLC's first initialisation, ten ticks after the last paint of the window.
void TfrmMainForm::TickPlcInit()
{
    TickPlcInitialisation(
        PlcInitCountdown, PlcInitPending, PlcInitProgress, *PCPLC, *StringTable,
        {Devices.ApplyTestStationFlags, Devices.ApplyModuleFlags, Devices.UpdateTestStationControls,
         Devices.UpdateModuleControls, Devices.SendAllTapeSettings, Devices.SendBinLimit,
         Devices.SendTubeBinNumbers, Devices.SendHandlerBinWords, Devices.OweHandlerBinWords});
    // An End Lot the last stop cut short completes once the soft PLC has been set up again: its
    // statistics are read from the PLC and its lot-running bit cleared there.
    if (!PlcInitPending && frmStartLot) frmStartLot->CompleteInterruptedEndLot();
}

// The login picture, and the children above the user's level closed (all with a level when
// nobody is logged in). A minimised child is left alone; the lifespan window goes whatever its
// state without the advanced counters.
void TfrmMainForm::TickChildWindows()
{
    const TGlobalVariable& g = *GlobalVar;
    mastertimer::ShowLoginPicture(dynamic_cast<TgImage*>(FindComponent("imgPasswordStatus")),
                                  g.PasswordOk);
    mastertimer::CloseChildrenAboveLevel(
        *this, g.PasswordOk, g.AccessLevel, [&g](vcl::TForm& child) {
            if (child.Name() != "frmLifespanCounter" || g.ActivateAdvancedLifespanCounter)
                return false;
            child.setEnabled(false);
            child.Close();
            return true;
        });
    // A setup window shown modally for a level the user no longer has (the automatic log-off
    // while it was open) is closed the same way.
    setup::CloseWindowsNotAllowed();
}

void TfrmMainForm::TickRunningIndicator() { mastertimer::StepRunningIndicator(labelMachineStatus); }

void TfrmMainForm::TickErrorHistorySaves()
{
    mastertimer::RunErrorHistorySchedules(*GlobalVar, rtl::CurrentClock().Now(),
                                          Devices.AutoSaveErrorHistory);
}

// A user above the default operator's level falls back to the default operator after the
// time-out without a pointer move.
void TfrmMainForm::TickAutoLogOff()
{
    TGlobalVariable& g = *GlobalVar;
    if (!g.ActivateUiAutoLogOffForHigherLevel || !g.PasswordOk) return;
    if (g.AccessLevel <= g.AccountLevel) {
        lblAutoLogOffRemainingSecond->setCaption("");
        return;
    }
    DutyGuard guard(g_logOffBusy);
    if (!guard.Entered()) return;
    const vcl::TPoint pos = ReadCursorPos ? ReadCursorPos() : vcl::TPoint{};
    if (pos.X == LastCursorX && pos.Y == LastCursorY) {
        --AutoLogOffRemaining;
        if (AutoLogOffRemaining <= 0) {
            g.PasswordOk = false;
            g.AccessLevel = 0;
            SetProgramMessage("Reset to operator level !");
            LoginAs("operator");
            AutoLogOffRemaining = static_cast<std::int16_t>(g.UiAutoLogOffForHigherLevelTimeOut);
            SetProgramMessage(g.PasswordOk ? "Master password is valid ! "
                                           : "Master password is not valid ! ");
        }
    } else {
        LastCursorX = pos.X;
        LastCursorY = pos.Y;
        AutoLogOffRemaining = static_cast<std::int16_t>(g.UiAutoLogOffForHigherLevelTimeOut);
    }
    lblAutoLogOffRemainingSecond->setCaption(IntToStr(AutoLogOffRemaining));
}

void TfrmMainForm::TickLifespan()
{
    if (!Ask(Devices.LifespanActivated)) return;
    DutyGuard guard(g_lifespanBusy);
    if (!guard.Entered()) return;
    const bool advanced = GlobalVar->ActivateAdvancedLifespanCounter;
    Call(Devices.RefreshLifespanCounters);
    if (advanced) Call(Devices.CheckLifespanWarnings);
    Call(Devices.CheckLifespanLimits);
    if (advanced) Call(Devices.UpdateCriteriaLabels);
}

// With bin slips, a refusal or a printing problem stands out in red on the bin display.
void TfrmMainForm::TickConditionColour()
{
    if (!Ask(Devices.BinSlipActivated) || !frmDisplayBinsQty) return;
    vcl::TLabel* label = frmDisplayBinsQty->lblCondition;
    if (!label) return;
    const AnsiString text = label->Caption();
    bool alarm = false;
    for (const char* word :
         {"Cannot print", "Cannot scan", "Printing problem", "HYB Barcode problem"})
        alarm = alarm || text.find(word) != AnsiString::npos;
    label->setColor(alarm ? vcl::clRed : vcl::clBtnFace);
    label->Font()->setColor(alarm ? vcl::clWhite : vcl::clBlack);
}
