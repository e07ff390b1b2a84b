// The variant's QM lot dialog: its activation holds a running machine, its two choices and their
// confirmations, the end-lot bit it pulses in DB52 and the acknowledgement wait in the message
// box.
#include "model/LotCombine.h"

#include "model/MessageBox.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"

namespace {

constexpr int kAckWaitMs = 11000;

}  // namespace

// The choice is reset once per showing, not on every activation: the window is activated again
// when a confirmation box closes, and that must not undo the answer just confirmed.
void TfrmLotCombine::FormShow(vcl::TObject*)
{
    ClosedWithoutChoice = true;
    CombineLotChosen = false;
    AckWaitMode = 0;
    FormActivate(this);
}

void TfrmLotCombine::FormActivate(vcl::TObject*)
{
    ShowChoices();
    // The machine waits while the operator decides how the lot ends.
    if (TPCPLC* plc = Links.PLCLink; plc && !plc->MachineStopped) plc->StopRequest = true;
}

void TfrmLotCombine::btnYesClick(vcl::TObject*)
{
    if (!ConfirmCombineLot()) return;
    vcl::Dialogs::MessageBox("Proceed to send Combine Lot command (LM) to QM !!",
                             "KAVRON Combine Lot", vcl::MB_OK);
    CombineLotChosen = true;
    ClosedWithoutChoice = false;
    CloseWith(vcl::mrYes);
}

void TfrmLotCombine::btnNoClick(vcl::TObject*)
{
    if (!ConfirmEndLot()) return;
    const bool reelAbort =
        Links.PartialOrFullReelAbortFeature && Links.PartialOrFullReelAbortFeature();
    if (reelAbort || (Links.DetapeActivated && Links.DetapeActivated())) AbortTapeReels();
    vcl::Dialogs::MessageBox("Proceed to send End Lot command (LE) to QM !!", "KAVRON End Lot",
                             vcl::MB_OK);
    CombineLotChosen = false;
    ClosedWithoutChoice = false;
    CloseWith(vcl::mrNo);
}

// The reels' reports go to the QM host from the hand-over thread's own jobs: no datalog task
// starts here.
void TfrmLotCombine::AbortTapeReels()
{
    if (TPCPLC* plc = Links.PLCLink; plc && !plc->MachineStopped) plc->StopRequest = true;
    PulseSideEndLotBit();
    PrepareAckWait();
    const bool reelAbort =
        Links.PartialOrFullReelAbortFeature && Links.PartialOrFullReelAbortFeature();
    AckWaitMode = reelAbort ? 1 : 2;
    if (frmMessageBox)
        frmMessageBox->setCaption(reelAbort ? "QM - Partial Reel Abort Feature"
                                            : "QM - Detape Feature");
    WaitForAcknowledgements();
}

void TfrmLotCombine::PrepareAckWait()
{
    if (frmMessageBox) {
        for (vcl::TLabel* l : frmMessageBox->lblTapeMessage) {
            l->setCaption("");
            l->Font()->setColor(vcl::clBlack);
            l->setVisible(true);
        }
        frmMessageBox->lblTimer->setVisible(true);
        frmMessageBox->btnOK->setVisible(false);
        frmMessageBox->btnCancel->setVisible(false);
    }
    AckRemaining = kAckWaitMs;
    AckTimer->setEnabled(false);
}
