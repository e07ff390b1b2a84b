// The variant program's refreshes: each runs on the GUI thread inside a call the worker posted
// and takes HandedValue, as the primary's targets do
// (sequence/ScreenUpdates.cpp).
#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "model/CFTVarianceCount.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "sequence/RefreshTables.h"
#include "sequence/ThreadMain.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace variant_refresh;

AnsiString Unsigned(uint32_t v) { return std::to_string(v); }

// A count reaches a retest limit when it is at least either threshold that is not 0; the
// percentage threshold is taken of the bin's quantity limit in 32 bits, rounded down.
bool LimitReached(uint32_t count, int binQtyLimit, int percentage, int quantity)
{
    if (percentage != 0 && count >= uint32_t(binQtyLimit) * uint32_t(percentage) / 100u)
        return true;
    return quantity != 0 && count >= uint32_t(quantity);
}

AnsiString RetestMessage(const char* title, const AnsiString& name)
{
    return AnsiString(title) + ": Retest limit reached, please trigger retest for " + name + " !";
}

}  // namespace

COtherRejectBin* TThreadMain::OtherRejectBin(int bin) const
{
    return host_.OtherRejectBinSorter ? host_.OtherRejectBinSorter->GetBin(unsigned(bin)) : nullptr;
}

void TThreadMain::RaiseRetestAlarm(const AnsiString& message)
{
    TPCPLC& link = *host_.PCPLC;
    link.StopRequest = true;
    link.AlarmRequest = true;
    Post(message);
}

// ---- Sorter bins ----

void TThreadMain::RefreshSortBin(int bin)
{
    if (bin < 1 || bin > 128) return;
    const uint32_t v = HandedValue;
    const TSortBinPlace place = SortBinPlace(bin, MachineType());
    CBin* b = host_.BinSorter ? host_.BinSorter->GetBin(unsigned(bin)) : nullptr;
    if (b) b->SetCurrentCounter(v);
    display_.txtMEditSortBinQty[size_t(bin - 1)] = IntToStr(int(v));
    if (!b) return;
    const uint32_t c = b->CounterCurrent;
    if (Flag(host_.SmartBinActivated)) ReportBinFullReach(unsigned(place.ReportBin), c);
    const int total = b->GetTotal();
    const int output = host_.VarianceCount ? host_.VarianceCount->UpdateSortBinVariance(
                                                 place.Side, place.Index, total)
                                           : total;
    display_.lblBinQty[size_t(bin - 1)] = Unsigned(uint32_t(output));

    if (!host_.BinSorter->ActivateTestRejectBinRetest || host_.PCPLC->MachineStopped || v == 0 ||
        !IsSortBinRetestLimitReached(unsigned(place.ReportBin), c))
        return;
    RaiseRetestAlarm(RetestMessage(
        "Sorter Bin", "Bin " + AnsiString(1, place.Drawer) + std::to_string(place.Number)));
    VariantDisplay.SortBinEditColour[size_t(bin - 1)] = vcl::clYellow;
}

// Over the QM host's TCP link the report always counts as made (the link logs its own failure);
// over a tester link the primary's report marks the bin only once it went out.
void TThreadMain::ReportBinFullReach(unsigned binNo, unsigned count)
{
    if (!Flag(host_.QmTcpActivated)) {
        CheckBinFullReach(int(binNo), count);
        return;
    }
    if (host_.GetSendBinFullReachCommand && host_.GetSendBinFullReachCommand(int(binNo))) return;
    CBin* b = host_.BinSorter ? host_.BinSorter->GetBin(binNo) : nullptr;
    if (!b || b->BinType != 1 || !Flag(host_.HasFreeLocationBinDualDrawer)) return;
    const uint32_t threshold = host_.BinFullReachThreshold ? host_.BinFullReachThreshold() : 0;
    if (count < threshold) return;
    const int pgmBin = host_.LocationBinPgmBin ? host_.LocationBinPgmBin(int(binNo)) : 0;
    const AnsiString data = "PB" + FormatFloat("0000", pgmBin) + ",LB" + FormatFloat("0000", binNo);
    if (host_.SendQmCommandText) host_.SendQmCommandText("LFR;", data);
    if (host_.AddTesterLogLine)
        host_.AddTesterLogLine(
            "Tester1 Tcp: Bin Full Reach",
            data + ", Counter: " + Unsigned(count) + ", BinFullThreshold: " + Unsigned(threshold));
    if (host_.SetSendBinFullReachCommand) host_.SetSendBinFullReachCommand(int(binNo));
}

bool TThreadMain::IsSortBinRetestLimitReached(unsigned binNo, unsigned count)
{
    CBinSorter* sorter = host_.BinSorter;
    CBin* b = sorter ? sorter->GetBin(binNo) : nullptr;
    if (!b || b->BinType != 2 || Flag(host_.EndLotOrAbortInProgress)) return false;
    return LimitReached(count, sorter->BinQtyLimit, sorter->TestRejectBinRetestPercentageLimit,
                        sorter->TestRejectBinRetestQtyLimit);
}

// ---- Reject, retest and vision counters ----

namespace {

void SetCount(CCFTVarianceCount* engine, const TCounterRow& row, int v)
{
    if (!engine) return;
    const unsigned side = unsigned(row.Side);
    switch (row.Engine) {
        case TEngine::ClearBinTurret:
            engine->SetClearBinTurretQty(side, v);
            break;
        case TEngine::ClearBinClamper:
            engine->SetClearBinClamperQty(side, v);
            break;
        case TEngine::OSReject:
            engine->SetOSRejectQty(side, v);
            break;
        case TEngine::QABin:
            engine->SetQABinQty(side, v);
            break;
        case TEngine::VisionReject:
            engine->SetVisionRejectQty(side, uint8_t(row.Kind), v);
            break;
        case TEngine::TurretRetest:
            engine->SetTurretRetestQty(side, uint8_t(row.Kind), v);
            break;
        case TEngine::VisionClass:
            break;  // the variant's count engine, through the host
    }
}

// A plain counter's bin that a per-class counter feeds as well.
bool FedTwice(int bin)
{
    return std::any_of(std::begin(kClassCounters), std::end(kClassCounters),
                       [bin](const TCounterRow& r) { return r.Bin == bin; });
}

// A per-class counter's bin that a plain counter feeds as well.
bool FedByPlainWord(int bin)
{
    return std::any_of(std::begin(kPlainCounters), std::end(kPlainCounters),
                       [bin](const TCounterRow& r) { return r.Bin == bin; });
}

}  // namespace

void TThreadMain::RefreshPlainCounter(int row)
{
    const COtherRejectBinSorter* sorter = host_.OtherRejectBinSorter;
    if (sorter && sorter->Activated) return;
    const TCounterRow& r = kPlainCounters[row];
    const uint32_t v = HandedValue;
    VariantDisplay.PlainCounterEdit[size_t(row)] = IntToStr(int(v));
    SetCount(host_.VarianceCount, r, int(v));
    // Its bin takes the larger of the two words once, after the per-class word: setting both
    // in turn would move the larger into the accumulated count at every cycle.
    if (FedTwice(r.Bin)) {
        sharedBinWord_[size_t(r.Bin)] = v;
        return;
    }
    if (COtherRejectBin* b = OtherRejectBin(r.Bin)) b->SetCurrentCounter(v);
}

void TThreadMain::RefreshClassCounter(int row)
{
    const TCounterRow& r = kClassCounters[row];
    const uint32_t v = HandedValue;
    COtherRejectBin* b = OtherRejectBin(r.Bin);
    if (b) {
        std::optional<uint32_t>& plain = sharedBinWord_[size_t(r.Bin)];
        const COtherRejectBinSorter* sorter = host_.OtherRejectBinSorter;
        const bool plainUsed = !(sorter && sorter->Activated) && FedByPlainWord(r.Bin);
        if (plain)
            b->SetCurrentCounter(std::max(v, *plain));
        else if (plainWordsRead_ || !plainUsed)
            b->SetCurrentCounter(v);  // else the plain word could not be read: wait for both
        plain.reset();
    }
    VariantDisplay.ClassCounterEdit[size_t(row)] = IntToStr(int(v));
    if (r.Engine == TEngine::VisionClass) {
        if (host_.SetClassRejectQty) host_.SetClassRejectQty(r.Kind, r.Class, int(v));
    } else {
        SetCount(host_.VarianceCount, r, int(v));
    }

    const COtherRejectBinSorter* sorter = host_.OtherRejectBinSorter;
    if (!sorter || !b) return;
    const bool activated =
        r.Purge ? sorter->ActivatePurgeBinRetest : sorter->ActivateVisionRejectBinRetest;
    if (!activated || host_.PCPLC->MachineStopped || v == 0) return;
    const uint32_t c = b->CounterCurrent;
    const bool reached = r.Purge ? IsPurgeBinRetestLimitReached(unsigned(r.Bin), c)
                                 : IsVisionRejectRetestLimitReached(unsigned(r.Bin), c);
    if (!reached) return;
    RaiseRetestAlarm(RetestMessage(r.Title, AnsiString(r.Name) + " A"));
    VariantDisplay.ClassCounterColour[size_t(row)] = vcl::clYellow;
}

bool TThreadMain::IsVisionRejectRetestLimitReached(unsigned /*binNo*/, unsigned count)
{
    const COtherRejectBinSorter* s = host_.OtherRejectBinSorter;
    if (!s || Flag(host_.EndLotOrAbortInProgress)) return false;
    return LimitReached(count, s->BinQtyLimit, s->VisionRejectBinRetestPercentageLimit,
                        s->VisionRejectBinRetestQtyLimit);
}

bool TThreadMain::IsPurgeBinRetestLimitReached(unsigned /*binNo*/, unsigned count)
{
    const COtherRejectBinSorter* s = host_.OtherRejectBinSorter;
    if (!s || Flag(host_.EndLotOrAbortInProgress)) return false;
    return LimitReached(count, s->BinQtyLimit, s->PurgeBinRetestPercentageLimit,
                        s->PurgeBinRetestQtyLimit);
}

void TThreadMain::UpdateVarianceCounterA(int which)
{
    VariantDisplay.VarianceCounterEdit[size_t(which)] = IntToStr(int(HandedValue));
    if (COtherRejectBin* b = OtherRejectBin(kVarianceCounterBin[which]))
        b->SetCurrentCounter(HandedValue);
}

// ---- Machine state, lifespan, module timers, prerun watcher ----

// The host gets one event per change of state while its link is up; a change while it is down
// is neither sent nor stored, so the first cycle after it comes up sends the state against the
// last one stored.
void TThreadMain::ReportMachineState(short state)
{
    if (!Flag(host_.SecsGemActivated) || !Flag(host_.SecsGemConnected)) return;
    const short previous = host_.StoredMachineStatus ? host_.StoredMachineStatus() : 0;
    if (previous == state) return;
    if (host_.SendMachineStatusEvent) host_.SendMachineStatusEvent(state, previous);
    if (host_.SetMachineStatus) host_.SetMachineStatus(state);
}

// Every counter over its limit is reported at every run start; the edit stays red until the
// operator resets the counter.
void TThreadMain::CheckLifespanLimits()
{
    if (!host_.LifespanLimitReached) return;
    for (int i = 0; i < kLifespanCounters; ++i) {
        const TLifespanRow& r = kLifespanRows[size_t(i)];
        if (!host_.LifespanLimitReached(r.Kind, r.Number)) continue;
        const AnsiString label = host_.LifespanLabel ? host_.LifespanLabel(i + 1) : AnsiString();
        Post(label + " reach lifespan limit!! Please CHANGE material!!");
        if (host_.ShowLifespanLimitReached) host_.ShowLifespanLimitReached(i + 1);
    }
}

// The pages are the form's: the run's counts are shown and saved by the form's own refresh, so
// an operator's refresh and this one cannot disagree.
void TThreadMain::RefreshLifespanCounters()
{
    if (host_.RefreshLifespanPages) host_.RefreshLifespanPages();
}

AnsiString TThreadMain::FormatMilliseconds(uint32_t ms)
{
    const uint32_t seconds = ms / 1000;
    return (seconds ? std::to_string(seconds) + "S" : std::string()) + " " +
           std::to_string(ms % 1000) + "MS";
}

// A block that cannot be read shows its box once and stays on the status line until a read
// succeeds again, as in the primary's window; the refresh goes on with the last good image.
void TThreadMain::RefreshModuleTimerWindow()
{
    if (db98_.Read([](void* b) {
            return ReadVals('D', 0, kModuleTimerBlock, kModuleTimerWords, b) != 0;
        })) {
        for (size_t w = 0; w < db98Image_.size(); ++w) db98Image_[w] = *db98_.Word(2 * w);
        moduleTimerBoxShown_ = false;
        display_.ModuleTimerStatus.clear();
    } else {
        display_.ModuleTimerStatus = "Unable to read DB98 !";
        if (!moduleTimerBoxShown_) {
            moduleTimerBoxShown_ = true;
            vcl::Dialogs::MessageBox("Unable to read DB98 !", "Module Timer - ReadDB", vcl::MB_OK);
        }
    }
    auto dword = [this](int byte) {
        return uint32_t(db98Image_[size_t(byte / 2)]) << 16 | db98Image_[size_t(byte / 2 + 1)];
    };
    TPCPLC& link = *host_.PCPLC;
    if (Flag(host_.ReadCycleTimesFromDB98)) {
        const uint32_t cycle = dword(kMachineCycleTimeByte);
        link.SetCycleValues(FormatMilliseconds(cycle), cycle, TPCPLC::UnitsPerHourText(cycle),
                            FormatMilliseconds(dword(kMachineTestTimeByte)));
    }
    display_.txtOverallModuleTimer = Unsigned(dword(0) + link.MachineCycleTimeMs.load());
    for (int n = 1; n <= kModuleTimers; ++n)
        display_.txtCurrentTimer[size_t(n - 1)] = Unsigned(dword(4 * n));
}

// A text that is no signed 32-bit number counts as 0, on either side of the comparison.
void TThreadMain::HighlightModuleTimers()
{
    auto value = [](const AnsiString& text) {
        const int64_t v = StrToInt64Def(text, 0);
        return v > INT32_MAX || v < INT32_MIN ? 0 : v;
    };
    const int64_t overall = value(display_.txtOverallModuleTimer);
    for (size_t n = 0; n < size_t(kModuleTimers); ++n)
        display_.CurrentTimerColour[n] =
            value(display_.txtCurrentTimer[n]) > overall ? vcl::clYellow : vcl::clWindow;
}

void TThreadMain::PrerunWatcherStep()
{
    if (!PrerunWatcherFires()) return;
    const bool automated = host_.GlobalVar && host_.GlobalVar->AutomatedEndLotWithClearFeed;
    const std::function<void()>& action = MachineType() == 1 ? host_.StartLot
                                          : automated && Flag(host_.SecsGemActivated)
                                              ? host_.RunSecsGemEndLotModule
                                          : automated ? host_.RunEndLotModule
                                                      : host_.EndLotButton;
    if (action) action();
}
