/*
 * Turns the operator's choice in the QM lot dialog into two flags and a modal result, and for End
 * Lot runs the tape reel abort first when an option asks for it. Each button puts its question
 * before it changes anything, so a No leaves the dialog open with the flags as FormShow set them.
 * The abort keeps a fixed order: stop request, end-lot bit, datalog start, emptied message box,
 * then the modal wait. btnNoClick records the answer only after that wait has returned.
 */
#include "model/LotCombine.h"

#include "model/MessageBox.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kAckWaitMs = 11000;

template <class Fn, class... A>
auto Call(const Fn& fn, auto fallback, A... args)
{
    return fn ? fn(args...) : fallback;
}

}  // namespace

// The choice is reset once per showing, not on every activation: the window is activated again
// when a confirmation box closes, and that must not undo the answer just confirmed.
void TfrmLotCombine::FormShow(vcl::TObject*)
{
    ClosedWithoutChoice = true;
    CombineChosen = false;
    ShowChoices();
}

void TfrmLotCombine::FormActivate(vcl::TObject*) { ShowChoices(); }

void TfrmLotCombine::btnYesClick(vcl::TObject*)
{
    if (!ConfirmCombineLot()) return;
    // The flags are set before CombineLot runs, so bound code that reads them already finds the
    // confirmed choice.
    ClosedWithoutChoice = false;
    CombineChosen = true;
    if (Links.CombineLot) Links.CombineLot();
    CloseWith(vcl::mrYes);
}

void TfrmLotCombine::btnNoClick(vcl::TObject*)
{
    if (!ConfirmEndLot()) return;
    const bool reelAbort = Call(Links.PartialOrFullReelAbortFeature, false);
    if (reelAbort || Call(Links.DetapeActivated, false)) AbortTapeReels();
    vcl::Dialogs::MessageBox("Proceed to send End Lot command (LE) to QM !!", "KAVRON End Lot",
                             vcl::MB_OK);
    ClosedWithoutChoice = false;
    CombineChosen = false;
    CloseWith(vcl::mrNo);
}

void TfrmLotCombine::AbortTapeReels()
{
    if (Links.MarkEndLotTapeDatalogRunning) Links.MarkEndLotTapeDatalogRunning();
    if (TPCPLC* plc = Links.PLCLink; plc && !plc->MachineStopped) plc->StopRequest = true;

    const int side = PulseSideEndLotBit();
    const bool transfer = side >= 0;
    if (transfer && !Call(Links.StartEndLotTapeReelDatalog, false, side))
        vcl::Dialogs::MessageBox("Cannot start executing end lot tape reel datalog task !",
                                 "End Lot - Tape Reel Datalog Execution",
                                 vcl::MB_OK | vcl::MB_ICONERROR);

    // This must come before the caption is set below, because it blanks the caption. With both
    // options on, the reel abort wins and mode 1 is waited for.
    PrepareAckWait();
    const bool reelAbort = Call(Links.PartialOrFullReelAbortFeature, false);
    AckWaitMode = reelAbort ? 1 : 2;
    if (frmMessageBox)
        frmMessageBox->setCaption(
            reelAbort ? "End Lot - Partial Reel Abort Feature (Auto Abort Tape Reel)"
                      : "End Lot - Detape Feature (Auto Abort Tape Reel)");
    WaitForAcknowledgements();
}

void TfrmLotCombine::PrepareAckWait()
{
    // The same box serves one end of lot after another, so texts and green labels left by the last
    // wait are taken back here.
    if (frmMessageBox) {
        frmMessageBox->setCaption("");
        for (vcl::TLabel* l : frmMessageBox->lblTapeMessage) {
            l->setCaption("");
            l->Font()->setColor(vcl::clBlack);
        }
        frmMessageBox->btnOK->setVisible(false);
        frmMessageBox->btnCancel->setVisible(false);
    }
    AckRemaining = kAckWaitMs;
    AckTimer->setEnabled(false);
}
