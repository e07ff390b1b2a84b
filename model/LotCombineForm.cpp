// The QM lot dialog's parts both builds share: its controls, the Combine Lot button's
// visibility, its close, the end-lot bit's pulse and the acknowledgement countdown.
#include "model/LotCombine.h"

#include "core/StringTable.h"
#include "model/MessageBox.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"

#include <algorithm>
#include <chrono>

TfrmLotCombine* frmLotCombine = nullptr;

namespace {

constexpr int kTapeStations = 6;
constexpr int kDetapers = 2;
// How long the soft PLC sees the end-lot bit before it falls again.
constexpr std::chrono::milliseconds kPulse{20};

// Calling an empty std::function throws std::bad_function_call, so optional links are asked
// through here. The fallback decides what an unbound link means: -1 as capability hides btnYes, 0
// as machine type leads to the whole-lot bit.
template <class Fn, class... A>
auto Call(const Fn& fn, auto fallback, A... args)
{
    return fn ? fn(args...) : fallback;
}

// Whatever is not IDYES counts as No: the cancel note is shown and the caller gets false, on which
// the button handlers return with the dialog still open.
bool Confirm(const AnsiString& question, const char* caption, const char* cancelCaption)
{
    if (vcl::Dialogs::MessageBox(question, caption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) ==
        vcl::IDYES)
        return true;
    vcl::Dialogs::MessageBox(CStringTable().GetMsgOperationCancelled(), cancelCaption, vcl::MB_OK);
    return false;
}

}  // namespace

bool TfrmLotCombine::ConfirmCombineLot()
{
    return Confirm(CStringTable().GetMsgConfirmCombineLot(), "Combine Lot Confirmation",
                   "Combine Lot - Cancel");
}

bool TfrmLotCombine::ConfirmEndLot()
{
    return Confirm(CStringTable().GetMsgConfirmEndLot(), "End Lot Confirmation",
                   "End Lot - Cancel");
}

TfrmLotCombine::TfrmLotCombine(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmLotCombine;
    // AckTimer is built disabled and runs only inside WaitForAcknowledgements. Its interval is
    // also the amount AckTimerTick takes off the remaining time, so the countdown stays in real
    // seconds if the interval is changed.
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
                  .Bounds(24, 16, 176, 20),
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

void TfrmLotCombine::CloseWith(vcl::TModalResult result)
{
    // Setting the modal result ends ShowModal and hands the answer to its caller. A window shown
    // without ShowModal has no such caller and is simply closed.
    if (Modal())
        setModalResult(result);
    else
        Close();
}

void TfrmLotCombine::PulseEndLotBit(HandshakeBit bit)
{
    CPLCUserSettings* db52 = Links.UserSettings;
    if (!db52) return;
    // The bit needs two writes with the pause between them: without the pause the soft PLC could
    // miss the pulse, and without the second write the bit would stay set in DB52. The pause
    // blocks the calling thread for its 20 ms.
    db52->SetHandshakeBit(bit, true);
    db52->WriteUserSettings();
    rtl::CurrentClock().SleepFor(kPulse);
    db52->SetHandshakeBit(bit, false);
    db52->WriteUserSettings();
}

// The result doubles as the side number AbortTapeReels passes to the datalog start; -1 makes it
// start none.
int TfrmLotCombine::PulseSideEndLotBit()
{
    // The twin machine's dual lot ends one side: DBX158.0 (A) or DBX158.1 (B), and only that
    // side's stations report; every other machine ends the whole lot with DBX153.7.
    if (Call(Links.MachineType, 0) != 1 || !Call(Links.DualLotActive, false)) {
        PulseEndLotBit(db52::EndLot);
        return 0;
    }
    const AnsiString chosen = Call(Links.ChosenSide, AnsiString());
    if (chosen == "A") {
        PulseEndLotBit(db52::EndLotSideA);
        return 1;
    }
    if (chosen == "B") {
        PulseEndLotBit(db52::EndLotSideB);
        return 2;
    }
    return -1;
}

void TfrmLotCombine::WaitForAcknowledgements()
{
    // ShowModal returns only when the box closes, and the ticks arrive through its message loop,
    // so the timer has to be running before the call.
    AckTimer->setEnabled(true);
    if (frmMessageBox) frmMessageBox->ShowModal();
    // A box closed before the wait ran out ends the wait with it.
    AckTimer->setEnabled(false);
}

void TfrmLotCombine::AckTimerTick(vcl::TObject*)
{
    if (AckWaitMode != 1 && AckWaitMode != 2) return;
    // From 11000 the first tick leaves 10000 and shows "10s"; the eleventh reaches 0. The lower
    // bound of 0 matters because the end is found by comparing with exactly 0, which an uneven
    // interval would otherwise step over.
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
        // Activation is asked first, so a station that is switched off is reported as such
        // whatever its acknowledgement flag says.
        if (!Call(Links.TapeStationActivated, false, n)) {
            label->setCaption(tape + " not activated !!");
        } else if (acknowledged(n)) {
            label->Font()->setColor(vcl::clGreen);
            label->setCaption(tape + " success receive ACK from QM !!");
        } else {
            label->setCaption(tape + " not yet receive ACK from QM !!");
        }
    }
    // Acknowledgements do not shorten the wait: even when all have come in after 3 seconds, the
    // part below runs only once the countdown is at 0.
    if (AckRemaining != 0) return;

    AckTimer->setEnabled(false);
    if (!box) return;
    box->btnOK->setVisible(true);
    box->lblTimer->setCaption("");
    // The box closes by itself only when each awaited station has acknowledged. With five of six
    // it stays open, and the operator reads the labels and uses the OK button just made visible.
    bool all = true;
    for (int n = 1; n <= stations; ++n) all = all && acknowledged(n);
    if (all) box->PressOK();
}
