#include "model/LotCombine.h"

#include "core/StringTable.h"
#include "model/MessageBox.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"

#include <algorithm>
#include <chrono>

TfrmLotCombine* frmLotCombine = nullptr;

namespace {

constexpr int kAckWaitMs = 11000;
constexpr int kTapeStations = 6;
constexpr int kDetapers = 2;
// How long the soft PLC sees the end-lot bit before it falls again.
constexpr std::chrono::milliseconds kPulse{20};

const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

bool Ask(const AnsiString& text, const AnsiString& caption)
{
    return vcl::Dialogs::MessageBox(text, caption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) ==
           vcl::IDYES;
}

template <class Fn, class... A>
auto Call(const Fn& fn, auto fallback, A... args)
{
    return fn ? fn(args...) : fallback;
}

}  // namespace

TfrmLotCombine::TfrmLotCombine(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmLotCombine;
    Build(*this,
          FormRow("frmLotCombine")
              .Caption("QM Lot Handling")
              .ClientSize(361, 153)
              .BorderStyle(bsDialog)
              .BorderIcons(biSystemMenu)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(lblCombineLot)
                  .Caption("End Lot Selection:")
                  .FontHeight(-16)
                  .FontStyle(fsBold)
                  .Bounds(24, 16, 160, 20),
              VCL_ROW(btnYes)
                  .Caption("Combine Lot")
                  .FontHeight(-16)
                  .Bounds(24, 56, 145, 65)
                  .TabOrder(0)
                  .OnClick(&T::btnYesClick),
              VCL_ROW(btnNo)
                  .Caption("End Lot")
                  .FontHeight(-16)
                  .Bounds(192, 56, 145, 65)
                  .TabOrder(1)
                  .OnClick(&T::btnNoClick),
              VCL_ROW(AckTimer)
                  .Enabled(false)
                  .Init([](TTimer& t) { t.setInterval(1000); })
                  .On(&TTimer::OnTimer, &T::AckTimerTick),
          });
}

void TfrmLotCombine::ShowChoices()
{
    // Combining needs the sorter: not on a taper-only machine, nor before a capability is chosen.
    const int capability = Call(Links.MachineCapability, -1);
    btnYes->setVisible(capability == 0 || capability == 2);
}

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
    if (!Ask(Messages().GetMsgConfirmCombineLot(), "Combine Lot Confirmation")) {
        vcl::Dialogs::MessageBox(Messages().GetMsgOperationCancelled(), "Combine Lot - Cancel",
                                 vcl::MB_OK);
        return;
    }
    ClosedWithoutChoice = false;
    CombineChosen = true;
    if (Links.CombineLot) Links.CombineLot();
    CloseWith(vcl::mrYes);
}

void TfrmLotCombine::btnNoClick(vcl::TObject*)
{
    if (!Ask(Messages().GetMsgConfirmEndLot(), "End Lot Confirmation")) {
        vcl::Dialogs::MessageBox(Messages().GetMsgOperationCancelled(), "End Lot - Cancel",
                                 vcl::MB_OK);
        return;
    }
    const bool reelAbort = Call(Links.PartialOrFullReelAbortFeature, false);
    if (reelAbort || Call(Links.DetapeActivated, false)) AbortTapeReels();
    vcl::Dialogs::MessageBox("Proceed to send End Lot command (LE) to QM !!", "KAVRON End Lot",
                             vcl::MB_OK);
    ClosedWithoutChoice = false;
    CombineChosen = false;
    CloseWith(vcl::mrNo);
}

void TfrmLotCombine::CloseWith(vcl::TModalResult result)
{
    if (Modal())
        setModalResult(result);
    else
        Close();
}

void TfrmLotCombine::PulseEndLotBit(HandshakeBit bit)
{
    CPLCUserSettings* db52 = Links.UserSettings;
    if (!db52) return;
    db52->SetHandshakeBit(bit, true);
    db52->WriteUserSettings();
    rtl::CurrentClock().SleepFor(kPulse);
    db52->SetHandshakeBit(bit, false);
    db52->WriteUserSettings();
}

void TfrmLotCombine::AbortTapeReels()
{
    if (Links.MarkEndLotTapeDatalogRunning) Links.MarkEndLotTapeDatalogRunning();
    if (TPCPLC* plc = Links.PLCLink; plc && !plc->MachineStopped) plc->StopRequest = true;

    // The twin machine's dual lot ends one side: DBX158.0 (A) or DBX158.1 (B), and only that
    // side's stations report; every other machine ends the whole lot with DBX153.7.
    int side = 0;
    bool transfer = true;
    if (Call(Links.MachineType, 0) == 1 && Call(Links.DualLotActive, false)) {
        const AnsiString chosen = Call(Links.ChosenSide, AnsiString());
        if (chosen == "A") {
            PulseEndLotBit(db52::EndLotSideA);
            side = 1;
        } else if (chosen == "B") {
            PulseEndLotBit(db52::EndLotSideB);
            side = 2;
        } else {
            transfer = false;
        }
    } else {
        PulseEndLotBit(db52::EndLot);
    }
    if (transfer && !Call(Links.StartEndLotTapeReelDatalog, false, side))
        vcl::Dialogs::MessageBox("Cannot start executing end lot tape reel datalog task !",
                                 "End Lot - Tape Reel Datalog Execution",
                                 vcl::MB_OK | vcl::MB_ICONERROR);

    PrepareAckWait();
    const bool reelAbort = Call(Links.PartialOrFullReelAbortFeature, false);
    AckWaitMode = reelAbort ? 1 : 2;
    if (frmMessageBox)
        frmMessageBox->setCaption(
            reelAbort ? "End Lot - Partial Reel Abort Feature (Auto Abort Tape Reel)"
                      : "End Lot - Detape Feature (Auto Abort Tape Reel)");
    AckTimer->setEnabled(true);
    if (frmMessageBox) frmMessageBox->ShowModal();
    // A box closed before the wait ran out ends the wait with it.
    AckTimer->setEnabled(false);
}

void TfrmLotCombine::PrepareAckWait()
{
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

void TfrmLotCombine::AckTimerTick(vcl::TObject*)
{
    if (AckWaitMode != 1 && AckWaitMode != 2) return;
    AckRemaining = std::max(0, AckRemaining - int(AckTimer->Interval()));
    TfrmMessageBox* box = frmMessageBox;
    if (box) box->lblTimer->setCaption(IntToStr(AckRemaining / 1000) + "s");

    const int stations = AckWaitMode == 1 ? kTapeStations : kDetapers;
    const auto acknowledged = [&](int n) {
        return AckWaitMode == 1 ? Call(Links.TapeReelAcknowledged, false, n)
                                : Call(Links.DetapeAcknowledged, false, n);
    };
    for (int n = 1; n <= stations && box; ++n) {
        vcl::TLabel* label = box->lblTapeMessage[size_t(n - 1)];
        const AnsiString tape = "Tape" + IntToStr(n);
        if (!Call(Links.TapeStationActivated, false, n)) {
            label->setCaption(tape + " not activated !!");
        } else if (acknowledged(n)) {
            label->Font()->setColor(vcl::clGreen);
            label->setCaption(tape + " success receive ACK from QM !!");
        } else {
            label->setCaption(tape + " not yet receive ACK from QM !!");
        }
    }
    if (AckRemaining != 0) return;

    AckTimer->setEnabled(false);
    if (!box) return;
    box->btnOK->setVisible(true);
    box->lblTimer->setCaption("");
    bool all = true;
    for (int n = 1; n <= stations; ++n) all = all && acknowledged(n);
    if (all) box->PressOK();
}
