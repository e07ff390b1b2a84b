// The targets of the machine cycle: each runs on the GUI thread inside a call the worker handed
// it, takes HandedValue, applies it to its model object and shows it. These are the targets
// both programs' cycles use; the primary's own are in sequence/ThreadMainCycle.cpp, the variant's
// in variant/sequence/VariantRefreshes.cpp.
#include "core/BuildTraits.h"
#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCUserSettings.h"
#include "model/CFTVarianceCount.h"
#include "sequence/CounterMap.h"
#include "sequence/ThreadMain.h"

#include <algorithm>
#include <string>

namespace {

using namespace counter_map;

// The two helpers print the same 32 bits without and with a sign: 4294967295 here is -1 in
// Decimal.
AnsiString Unsigned(uint32_t v) { return std::to_string(v); }
AnsiString Decimal(int32_t v) { return std::to_string(v); }

}  // namespace

void TThreadMain::Post(const AnsiString& text)
{
    if (host_.PostProgramError) host_.PostProgramError(text);
}

void TThreadMain::SetTapeLabel(vcl::TStaticText* label, const AnsiString& text, vcl::TColor colour)
{
    if (!label) return;
    label->setCaption(text);
    // The balances' colours are the labels' faces; their figures take the text colour that
    // reads on each face.
    if (colour != -1) vcl::SetReadableColor(*label, colour);
}

// ---- Run state ----

void TThreadMain::TakeRunButtons()
{
    // An unbound button leaves display_ as it was, so the state from the last STOP or RUN carries
    // on without a window.
    const auto take = [](const vcl::TControl* c, TCycleDisplay::TRunButton& b) {
        if (!c) return;
        b.Enabled = c->Enabled();
        b.Tag = c->Tag();
    };
    take(RunControls.btnStopRun, display_.btnStopRun);
    take(RunControls.btnAutoRun, display_.btnAutoRun);
    take(RunControls.btnCycleRun, display_.btnCycleRun);
}

// Writes display_ back to the window. TakeRunButtons must have run first in the same update, or a
// click made since the last one would be overwritten with old state. With centre false the
// alignment is left alone, so RUN does not undo the centring of an earlier STOP.
void TThreadMain::ShowRunState(bool centre)
{
    const auto give = [](vcl::TControl* c, const TCycleDisplay::TRunButton& b) {
        if (!c) return;
        c->setEnabled(b.Enabled);
        c->setTag(b.Tag);
    };
    const TCycleDisplay& d = display_;
    give(RunControls.btnStopRun, d.btnStopRun);
    give(RunControls.btnAutoRun, d.btnAutoRun);
    give(RunControls.btnCycleRun, d.btnCycleRun);
    vcl::TLabel* label = RunControls.labelMachineStatus;
    if (!label) return;
    label->setCaption(d.labelMachineStatus);
    label->Font()->setColor(d.MachineStatusColour);
    label->Font()->setStyle(d.MachineStatusItalic ? vcl::fsBold | vcl::fsItalic : vcl::fsBold);
    if (centre) label->setAlignment(vcl::taCenter);
}

void TThreadMain::ShowMachineStopped()
{
    TakeRunButtons();
    TCycleDisplay& d = display_;
    if (d.btnStopRun.Enabled) d.btnStopRun.Enabled = false;
    // A run button disabled by its click (Tag 1) comes back on the fourth STOP after it.
    for (TCycleDisplay::TRunButton* b : {&d.btnAutoRun, &d.btnCycleRun}) {
        if (b->Enabled) continue;
        // From Tag 1 the STOPs go to 2, to 3, to 0 and then to enabled. A button disabled with Tag
        // 0 comes back at once.
        if (b->Tag <= 0)
            b->Enabled = true;
        else if (b->Tag >= 3)
            b->Tag = 0;
        else
            ++b->Tag;
    }
    d.labelMachineStatus = Flag(host_.LotPrerunActive) ? "STOP (PreRun Mode)" : "STOP";
    d.MachineStatusCentred = true;
    d.MachineStatusItalic = false;
    d.MachineStatusColour = vcl::clRed;
    ShowRunState(true);
}

void TThreadMain::ShowMachineRunning()
{
    TakeRunButtons();
    TCycleDisplay& d = display_;
    if (!d.btnStopRun.Enabled) d.btnStopRun.Enabled = true;
    // Acts only when both are enabled, so a button its click has disabled is not joined by the
    // other. The Tag stays as it is; at 0, the next STOP enables the button again.
    if (d.btnAutoRun.Enabled && d.btnCycleRun.Enabled) d.btnAutoRun.Enabled = false;
    d.labelMachineStatus = Flag(host_.LotPrerunActive) ? "RUN (PreRun Mode)" : "RUN";
    d.MachineStatusItalic = true;
    d.MachineStatusColour = vcl::clLime;
    ShowRunState(false);
    // A running machine ends a waiting QM pre-run end sequence.
    QmReferenceRequested = false;
}

// ---- Pre-run watcher and QM pre-run end ----

bool TThreadMain::PrerunWatcherFires()
{
    // Step 0 waits for the machine to run, step 1 for it to stop and step 2 for permission. A
    // machine already stopped at step 0 therefore does not fire the watcher until it has run. The
    // PLC link must exist before this is called.
    TPCPLC& link = *host_.PCPLC;
    if (PrerunStep == 0 && !link.MachineStopped) PrerunStep = 1;
    if (PrerunStep == 1 && link.MachineStopped) PrerunStep = 2;
    if (PrerunStep != 2) return false;

    const int type = MachineType();
    // Active lot management decides alone and the side flags are ignored. Otherwise side 1 is
    // enough, and side 2 counts only on machine type 1.
    const bool open = Flag(host_.LotManagementActive)
                          ? Flag(host_.LotManagementAllowsRun)
                          : Flag(host_.Side1AllowsRun) || (Flag(host_.Side2AllowsRun) && type == 1);
    // Returning here keeps step 2, so later calls ask again without waiting for another run and
    // stop.
    if (!open) return false;
    if (host_.PLCReadDB53) {
        // The block is refreshed first so that the bit is not judged from an older read. While the
        // bit is set the watcher holds at step 2.
        host_.PLCReadDB53->RefreshDB53();
        if (host_.PLCReadDB53->GetHandshakeBit(5, 1)) return false;
    }
    PrerunRequested = false;
    PrerunStep = 0;
    link.StopRequest = true;
    return true;
}

void TThreadMain::StepQmReference()
{
    TPCPLC& link = *host_.PCPLC;
    // Without a ResetButton the machine counts as locked, and the sequence waits at steps 3 and 6.
    auto unlocked = [this] { return host_.ResetButton && !host_.ResetButton->IsMachineLocked(); };
    // The tests are separate ifs in step order, so one call can pass several steps: with the
    // machine stopped and unlocked, the first call goes from 0 to 4 and then waits for
    // ManualExecute.
    if (QmReferenceStep == 0 && link.MachineStopped) QmReferenceStep = 1;
    if (QmReferenceStep == 1) {
        if (host_.AckLotFunction) host_.AckLotFunction("PE", "00");
        QmReferenceStep = 2;
    }
    if (QmReferenceStep == 2) {
        Post("QM: Prerun Completed!! Performing Step then Servo-motor Reference!!");
        QmReferenceStep = 3;
    }
    if (QmReferenceStep == 3 && unlocked()) {
        // The stepper reference asks the operator; a Cancel disarms the sequence through
        // CancelQmReference, and the next PLC-alive cycle resets the step.
        if (host_.StepperReference) host_.StepperReference();
        QmReferenceStep = 4;
        Post("QM: Waiting for stepper ref to complete!");
    }
    // ManualExecute must be seen to rise and then fall. Waiting only for false would take the
    // moment before the reference starts for its end. Steps 7 and 8 do the same for the servo
    // reference.
    if (QmReferenceStep == 4 && link.ManualExecute) QmReferenceStep = 5;
    if (QmReferenceStep == 5 && !link.ManualExecute) QmReferenceStep = 6;
    if (QmReferenceStep == 6 && unlocked()) {
        link.SendManualRequest(TManualRequestId::RequestServoReference);
        QmReferenceStep = 7;
        Post("QM: Waiting for servo ref to complete!");
    }
    if (QmReferenceStep == 7 && link.ManualExecute) QmReferenceStep = 8;
    if (QmReferenceStep == 8 && !link.ManualExecute) QmReferenceStep = 9;
    if (QmReferenceStep == 9) {
        QmReferenceRequested = false;
        QmReferenceStep = 0;
        Post("QM: Prerun Completed!! Please CLEAR Bin Containers!!");
    }
}

// ---- Sort bins ----

// The alarm goes out once per location bin, and only once it has gone out: a send that failed
// (no link, a refused write) leaves the bin unmarked, so its next counter update tries again.
void TThreadMain::CheckBinFullReach(int bin, uint32_t counter)
{
    if (host_.GetSendBinFullReachCommand && host_.GetSendBinFullReachCommand(bin)) return;
    CBin* b = host_.BinSorter ? host_.BinSorter->GetBin(unsigned(bin)) : nullptr;
    if (!b || b->BinType != 1) return;
    if (!Flag(host_.HasFreeLocationBinDualDrawer)) return;
    const uint32_t threshold = host_.BinFullReachThreshold ? host_.BinFullReachThreshold() : 0;
    // Equal is enough: with threshold 500 a counter of 499 returns and 500 goes on. With no
    // threshold hook the limit is 0 and any counter passes.
    if (threshold > counter) return;
    const int pgmBin = host_.LocationBinPgmBin ? host_.LocationBinPgmBin(bin) : 0;
    // Four digits, padded with zeros: program bin 7 and location bin 12 give ",PB0007,LB0012".
    const AnsiString data = ",PB" + FormatFloat("0000", pgmBin) + ",LB" + FormatFloat("0000", bin);
    const bool sent = host_.SendBinFullReach && host_.SendBinFullReach(data);
    if (host_.AddTesterLogLine)
        host_.AddTesterLogLine("Tester2: LFR", data + ", Counter: " + Unsigned(counter) +
                                                   ", BinFullThreshold: " + Unsigned(threshold) +
                                                   (sent ? "" : ", not sent"));
    if (sent && host_.SetSendBinFullReachCommand) host_.SetSendBinFullReachCommand(bin);
}

AnsiString TThreadMain::OSTestResultText(uint32_t value)
{
    switch (value) {
        case 1:
            return "Right";
        case 2:
            return "Left";
        case 3:
            return "Open";
        case 4:
            return "Short";
        default:
            return "  ";
    }
}

void TThreadMain::UpdateOSTestResult() { display_.txtOSTestResult = OSTestResultText(HandedValue); }

void TThreadMain::CheckYieldAlert()
{
    AnsiString alert;
    if (!host_.RefreshYieldPages || !host_.RefreshYieldPages(alert)) return;
    // The check has already baselined the alerting entry again, so its text is posted even
    // while an earlier stop request is still raised: an alert is never consumed unseen.
    TPCPLC& link = *host_.PCPLC;
    // The alarm goes only with a stop raised here; a stop already pending gets no second alarm.
    if (!link.StopRequest) {
        link.StopRequest = true;
        link.AlarmRequest = true;
    }
    Post(alert);
}

// ---- Tape stations ----

void TThreadMain::TakeTapeStationCount(int station)
{
    const uint32_t v = HandedValue;
    const size_t i = size_t(station - 1);
    display_.lblTapeQtyTaped[i] = Decimal(int32_t(v));
    SetTapeLabel(TapeLabels.QtyTaped[i], display_.lblTapeQtyTaped[i]);

    // The tape label shows the count as handed over, while the count engine gets the figure
    // TapeStationCounter returns, or the handed count when there is no such hook.
    const int total = host_.TapeStationCounter ? host_.TapeStationCounter(station, v) : int(v);
    const int type = MachineType();
    // On machine type 1, stations 3 and 4 are side B's first and second: station 4 becomes side 1,
    // index 1, edit slot 7. On other types station 4 stays on side 0 with index and slot 3.
    const bool sideB = type == 1 && (station == 3 || station == 4);
    const unsigned side = sideB ? 1 : 0;
    const unsigned index = sideB ? unsigned(station - 3) : unsigned(station - 1);
    const size_t edit = sideB ? size_t(station + 3) : i;  // edtTS7, edtTS8 for side B
    if (host_.VarianceCount) {
        host_.VarianceCount->SetTapeStationQty(side, index, total);
        // Read back from the engine after the set, so the edit shows the engine's total and not
        // the value passed in.
        display_.edtTS[edit] =
            Unsigned(uint32_t(host_.VarianceCount->GetTapeStationTotal(side, index)));
    }
}

void TThreadMain::UpdateTapeStation(int station)
{
    const uint32_t v = HandedValue;
    const size_t i = size_t(station - 1);
    TGlobalVariable* g = host_.GlobalVar;
    TakeTapeStationCount(station);

    if (Flag(host_.DetapeActivated) || Flag(host_.PartialOrFullReelAbortFeature)) {
        bool& latch = reelScanLatch_[i];
        // One scan per reel: count 1 triggers and latches, 2 is then ignored, and a count above 5
        // releases the latch for the next reel. Accepting 1 or 2 still catches a reel whose first
        // count was not seen.
        if (latch && v > 5) latch = false;
        if (!latch && (v == 1 || v == 2)) {
            if (host_.TriggerTapeStationScan) host_.TriggerTapeStationScan(station, v);
            latch = true;
        }
    }

    if (!g) return;
    const AnsiString scannerText =
        g->TapeScannerType == 0 || g->TapeScannerType == 1
            ? "Scanner " + IntToStr(station) + " is not activated"
            : "HoneyWell Scanner " + IntToStr(station) + " is not activated";
    // A scanner that is not ready skips only the sampling part. The tape balances further down are
    // still counted.
    if (!(host_.TapeScannerReady && host_.TapeScannerReady(station))) {
        display_.StatusBarPanel1 = scannerText;
    } else {
        bool& flag = qaSampleRequest_[i];
        if (!flag && host_.TapeSampleRequested && host_.TapeSampleRequested(station)) flag = true;
        const bool autoCut = Flag(host_.TapeAbortQASampleAutoCut);
        const uint32_t qa = uint32_t(g->QASampleValue);
        // With a sample value of 100 and sampling on every reel, a count of 111 arms the flag, and
        // a later count from 100 to 109 stops the machine and clears it. The gap keeps one reel
        // from sampling twice: right after clearing, counts up to 110 cannot arm the flag again.
        if (g->QASampleEveryReel && v > qa + 10) {
            if (!flag && autoCut && host_.SetTapeFlag)
                host_.SetTapeFlag(kQASampleByte[i], kQASampleMask[i], true);
            flag = true;
        } else if (flag && v >= qa && v < qa + 10) {
            if (autoCut && host_.SetTapeFlag)
                host_.SetTapeFlag(kQASampleByte[i], kQASampleMask[i], false);
            flag = false;
            if (host_.EnableSamplingButton) host_.EnableSamplingButton(station);
            host_.PCPLC->StopRequest = true;
            host_.PCPLC->AlarmRequest = true;
            if (host_.ShowSamplingReached) host_.ShowSamplingReached(station);
        }
        if (host_.UpdateScanByIndex) host_.UpdateScanByIndex(station, v);
    }

    // The settings object keeps the tape balances by station number.
    int* const tapeLength[6] = {&g->TapeLengthTS1, &g->TapeLengthTS2, &g->TapeLengthTS3,
                                &g->TapeLengthTS4, &g->TapeLengthTS5, &g->TapeLengthTS6};
    int* const coverLength[6] = {&g->CTapeLengthTS1, &g->CTapeLengthTS2, &g->CTapeLengthTS3,
                                 &g->CTapeLengthTS4, &g->CTapeLengthTS5, &g->CTapeLengthTS6};
    const int limits[6] = {g->TapeLengthLimitTS1, g->TapeLengthLimitTS2, g->TapeLengthLimitTS3,
                           g->TapeLengthLimitTS4, g->TapeLengthLimitTS5, g->TapeLengthLimitTS6};
    const int coverLimits[6] = {g->CTapeLengthLimitTS1, g->CTapeLengthLimitTS2,
                                g->CTapeLengthLimitTS3, g->CTapeLengthLimitTS4,
                                g->CTapeLengthLimitTS5, g->CTapeLengthLimitTS6};
    const int sizes[6] = {int(g->Tape1SizeSet), int(g->Tape2SizeSet), int(g->Tape3SizeSet),
                          int(g->Tape4SizeSet), int(g->Tape5SizeSet), int(g->Tape6SizeSet)};
    const int leaders[6] = {int(g->Tape1LeaderSet), int(g->Tape2LeaderSet), int(g->Tape3LeaderSet),
                            int(g->Tape4LeaderSet), int(g->Tape5LeaderSet), int(g->Tape6LeaderSet)};
    const int trailers[6] = {int(g->Tape1TrailerSet), int(g->Tape2TrailerSet),
                             int(g->Tape3TrailerSet), int(g->Tape4TrailerSet),
                             int(g->Tape5TrailerSet), int(g->Tape6TrailerSet)};
    int& tb = *tapeLength[i];
    int& cb = *coverLength[i];
    const int conversion = g->CTConversion;
    // At the full reel size the leader and trailer are taken off too. With leader 40, trailer 20
    // and conversion 4, the tape balance drops by 60 and the cover balance by 240, besides the 1
    // and the 4 that each call takes.
    if (v == uint32_t(sizes[i])) {
        tb -= leaders[i];
        tb -= trailers[i];
        cb -= leaders[i] * conversion;
        cb -= trailers[i] * conversion;
    }
    // One per call, not the change in v, so the balance relies on a call for each unit counted.
    --tb;
    display_.lblTapeLengthTS[i] = Decimal(tb);
    vcl::TColor& lengthColour = display_.TapeLengthColour[i];
    // The colour is also the memory that the warning was given. With limit 50, a balance of 49
    // turns it red and posts, 48 posts nothing, and a return to 50 turns it blue and allows a new
    // warning.
    if (tb < limits[i] && lengthColour != vcl::clRed) {
        lengthColour = vcl::clRed;
        Post("Tape Station No" + IntToStr(station) + "'s Tape Reel is at minimum level");
    } else if (tb >= limits[i] && lengthColour == vcl::clRed) {
        lengthColour = vcl::clBlue;
    }
    SetTapeLabel(TapeLabels.TapeLength[i], display_.lblTapeLengthTS[i], lengthColour);

    cb -= conversion;
    display_.lblCTBalQtyTS[i] = Decimal(cb);
    vcl::TColor& coverColour = display_.CTBalColour[i];
    if (cb < coverLimits[i] && coverColour != vcl::clFuchsia) {
        coverColour = vcl::clFuchsia;
        Post("Tape Station No" + IntToStr(station) + "'s Cover Tape is at minimum level");
    } else if (cb >= coverLimits[i] && coverColour == vcl::clFuchsia) {
        coverColour = vcl::clAqua;
    }
    SetTapeLabel(TapeLabels.CTBal[i], display_.lblCTBalQtyTS[i], coverColour);
}

// Labels 0 to 5 are the empty-pocket figures of stations 1 to 6, and 6 is the bottom orientation;
// other numbers are ignored.
void TThreadMain::ShowTapeStationCount(int label)
{
    const AnsiString text = Decimal(int32_t(HandedValue));
    if (label == 6) {
        display_.lblTapingBottomOrientation1 = text;
        SetTapeLabel(TapeLabels.BottomOrientation1, text);
    } else if (label >= 0 && label < 6) {
        display_.lblEmptyPocketTP[size_t(label)] = text;
        SetTapeLabel(TapeLabels.EmptyPocket[size_t(label)], text);
    }
}

void TThreadMain::UpdateTapeStationCounter(int station)
{
    // Called for its effect behind the hook only: the returned total is dropped and nothing is
    // shown.
    if (host_.TapeStationCounter) host_.TapeStationCounter(station, HandedValue);
}

// ---- Reject places, insertion, empty pockets, retests, vision-reject and handler bins ----

void TThreadMain::UpdateInsertionCount(int side)
{
    const uint32_t v = HandedValue;
    display_.edtInsertion[size_t(side)] = Decimal(int32_t(v));
    if (host_.VarianceCount) host_.VarianceCount->SetInsertionQty(unsigned(side), int(v));
    if (host_.LotInfo) host_.LotInfo->SetLotInputQty(side, int(v));
}

void TThreadMain::UpdateEmptyPocketCount(int station)
{
    const uint32_t v = HandedValue;
    // This is the same side B mapping as in TakeTapeStationCount and must change with it: station
    // 3 is side 1, index 0, edtEmptyPocket7.
    const bool sideB = MachineType() == 1 && (station == 3 || station == 4);
    const unsigned side = sideB ? 1 : 0;
    const unsigned index = sideB ? unsigned(station - 3) : unsigned(station - 1);
    const size_t edit = sideB ? size_t(station + 3) : size_t(station - 1);  // edtEmptyPocket7, 8
    display_.edtEmptyPocket[edit] = Unsigned(v);
    if (host_.VarianceCount) host_.VarianceCount->SetEmptyPocketQty(side, index, int(v));
}

// ---- Module timers, tape reels, detape ----

void TThreadMain::CheckTapeReelColours()
{
    if (!host_.TapePanelRed) return;
    TPCPLC& link = *host_.PCPLC;
    for (int station = 1; station <= 6; ++station) {
        // The warning below raises StopRequest, so the stations after it are passed over: at most
        // one warning per pass, and none while a stop is pending.
        if (!host_.TapePanelRed(station) || link.StopRequest) continue;
        Post(build::kTapeReelWarning + IntToStr(station) + " is not in RED color !!");
        link.StopRequest = true;
    }
}

void TThreadMain::RefreshDetapeQuantities()
{
    // A failed read returns here and the old quantities stay on display. The 25 words cover bytes
    // 0 to 49, so DBW48, the third detaper's, is the last one read.
    if (!detape_.Read([](void* b) { return ReadVals('D', 0, kDetapeBlock, kDetapeWords, b) != 0; }))
        return;
    for (int d = 1; d <= 3; ++d) {
        const uint32_t v = *detape_.Word(size_t(kDetapeAddress[d - 1]));
        const uint32_t shown = host_.DetapeCounter ? host_.DetapeCounter(d, v) : v;
        display_.lblDetapeDetapedQty[size_t(d - 1)] = Unsigned(shown);
    }
}
