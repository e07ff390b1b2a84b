// The primary program's machine cycle, with the hand-over of its counter blocks and the refreshes
// only it has; the variant program's is its own copy of this file.
#include "sequence/ThreadMain.h"

#include "core/BuildTraits.h"
#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "model/CFTVarianceCount.h"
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
#include "plc/PLCUserSettings.h"
#include "sequence/CounterMap.h"

#include <algorithm>
#include <string>

namespace {

using namespace counter_map;

AnsiString Unsigned(uint32_t v) { return std::to_string(v); }
AnsiString Decimal(int32_t v) { return std::to_string(v); }

}  // namespace

// What the cycle reads of the GUI thread's switches, taken in one call so that a switch an
// operator flips meanwhile is seen whole. The machine type is not among them: the calls that need
// it read it on the GUI thread.
struct TThreadMain::Switches {
    bool debug = false;
    bool cft = false;
    bool handlerBins = false;
    bool hybSpecial = false;
    bool detape = false;
    bool unitId = false;
};

std::optional<TThreadMain::Switches> TThreadMain::ReadSwitches()
{
    return switches_.Next(
        calls_, [this](std::function<void()> fn) { return Hand(std::move(fn)); },
        [this](Switches& s) {
            s.debug = Flag(host_.DebugMode);
            s.cft = host_.VarianceCount && host_.VarianceCount->ActivateCFT;
            s.handlerBins = host_.HandlerBinSorter && host_.HandlerBinSorter->Activated;
            s.hybSpecial = host_.PLCHYBDB && host_.PLCHYBDB->ActivateHYBSpecialMapping;
            s.detape = Flag(host_.DetapeActivated);
            s.unitId = Flag(host_.UnitIdActivated);
        });
}

void TThreadMain::RunCycle()
{
    TPCPLC& link = *host_.PCPLC;
    ++cycles_;
    const std::optional<Switches> answer = ReadSwitches();
    const Switches sw = answer.value_or(Switches{});
    const bool failed = link.ExchangeHandshake() != 0;
    if (sw.debug) DebugPass(sw);
    if (failed) {
        LinkLost();
        SendUpdateBinNo();
        DrainErrors();
        return;
    }
    if (!PlcAlive([this] { StepPrerunWatcher(); })) return;

    const bool stopped = link.MachineStopped;
    ShowMachineState(stopped);
    if (stopped) {
        SendUpdateBinNo();
    } else {
        HandOnce(moduleTimersCall_, [this] {
            RefreshModuleTimers();
            ColourModuleTimers();
            CheckTapeReelColours();
        });
    }
    StepUnitIdLatch(stopped, answer ? std::optional<bool>(sw.unitId) : std::nullopt, true);

    ErrorHandshake();

    if (sw.cft) {
        variance_.Read([&](void* b) { return link.ReadVarianceCounters(b); });
        visionRetest_.Read([&](void* b) { return link.ReadVisionRetestCounters(b); });
    }
    if (sw.detape) HandOnce(detapeCall_, [this] { RefreshDetapeQuantities(); });
    Hand([this] { display_.chkQtyUpdated = true; });

    if (sw.cft) DispatchVariance();
    const bool counted = DispatchSortBinGroups();
    if (sw.handlerBins && ReadHandlerBinBlock(false)) HandHandlerBins();

    // A failed read of the counters keeps the change bits for the next cycle: the soft PLC has
    // already let go of them, and dropping them would leave the bins behind until their next unit.
    if (counted)
        for (auto& events : link.PlcEvents) events = 0;
    FinishCycle();
}

void TThreadMain::DebugPass(const Switches& sw)
{
    if (sw.handlerBins) DispatchHandlerBinCounters();
    if (sw.hybSpecial)
        Hand([this] {
            if (host_.RefreshPLCCounterLabels) host_.RefreshPLCCounterLabels();
            CheckYieldAlert();
            if (host_.RefreshHighYieldBinResultMapping) host_.RefreshHighYieldBinResultMapping();
        });
    DispatchSortBinCounters();
}

// ---- The primary cycle's own hand-over of the counter blocks ----

uint32_t TThreadMain::BinCount(int machineType) const
{
    return machineType == 4 || machineType == 5 ? 256 : 128;
}

void TThreadMain::DispatchSortBinCounters()
{
    if (ReadSortBinBlock()) HandSortBins();
}

void TThreadMain::DispatchHandlerBinCounters()
{
    if (ReadHandlerBinBlock(true)) HandHandlerBins();
}

// "UB" goes out in every cycle in which the machine stands or the link is lost (once the last has
// gone), refused quietly while the mailbox is busy. It is posted on the GUI thread, where every
// other mailbox command is posted: there its 50 ms pause lets the soft PLC take the command before
// the next one looks at the mailbox, and no command finds the mailbox filled behind its back.
// Posted from this thread, "UB" would land in the middle of an operator's command and get it
// refused.
void TThreadMain::SendUpdateBinNo()
{
    HandOnce(updateBinNoCall_, [this] { host_.PCPLC->SendPlcCommand("UB", 0); });
}

bool TThreadMain::ReadHandlerBinBlock(bool boxOnFailure)
{
    TPCPLC& link = *host_.PCPLC;
    if (handlerBins_.Read([&](void* b) { return link.ReadHandlerBinCounters(b); })) return true;
    if (boxOnFailure)
        ReadFailureBox("Error in extracting handler bins counters! Pls exit program.");
    return false;
}

void TThreadMain::HandSortBins()
{
    if (BatchSortBinHandOver) {
        // The words as this cycle read them: the next cycle reads the block again meanwhile.
        Hand([this, block = sortBins_] {
            const int bins = int(BinCount(MachineType()));
            for (int bin = 1; bin <= bins; ++bin) {
                const std::optional<uint16_t> word = block.Word(SortBinOffset(bin));
                if (word && HandOverValue(uint8_t(*word >> 8), uint8_t(*word & 0xFF)))
                    UpdateSortBin(bin);
            }
        });
        return;
    }
    for (int bin = 1; bin <= int(BinCount(4)); ++bin)
        HandWord(sortBins_, SortBinOffset(bin), [this, bin] {
            if (bin <= int(BinCount(MachineType()))) UpdateSortBin(bin);
        });
}

void TThreadMain::HandHandlerBins()
{
    for (int bin : kHandlerBinsHanded)
        HandWord(handlerBins_, size_t(2 * (bin - 1)), [this, bin] { UpdateHandlerBin(bin); });
}

void TThreadMain::DispatchVariance()
{
    auto at = [](int address) { return size_t(address - kVarianceFirstByte); };
    for (int place = 0; place < 10; ++place)
        HandWord(variance_, at(kRejectPlaces[place].Address),
                 [this, place] { UpdateOtherRejectCount(place); });
    HandDoubleWord(variance_, at(kInsertionAddress[0]), [this] { UpdateInsertionCount(0); });
    for (int station = 1; station <= 4; ++station)
        HandWord(variance_, at(kEmptyPocketAddress[station - 1]),
                 [this, station] { UpdateEmptyPocketCount(station); });
    for (int place = 10; place < 14; ++place)
        HandWord(variance_, at(kRejectPlaces[place].Address),
                 [this, place] { UpdateOtherRejectCount(place); });
    for (int station = 7; station <= 10; ++station)
        HandWord(variance_, at(kTapeCounterAddress[station - 7]),
                 [this, station] { UpdateTapeStationCounter(station); });
    HandDoubleWord(variance_, at(kInsertionAddress[1]), [this] { UpdateInsertionCount(1); });
    for (int station = 5; station <= 6; ++station)
        HandWord(variance_, at(kEmptyPocketAddress[station - 1]),
                 [this, station] { UpdateEmptyPocketCount(station); });
    for (int row = 0; row < 4; ++row)
        HandWord(variance_, at(kRetestRows[row].Address),
                 [this, row] { UpdateRetestCounter(row); });
    for (int bin = 1; bin <= 40; ++bin)
        HandWord(visionRetest_, size_t(2 * (bin - 1)), [this, bin] { UpdateVisionRejectBin(bin); });
}

bool TThreadMain::DispatchSortBinGroups()
{
    if (!ReadSortBinBlock()) return false;
    const ChangeBits changed = LatchedChanges();
    for (int station = 1; station <= 6; ++station) {
        if (!changed.tape[size_t(station - 1)]) {
            if (changed.countsUnseen)
                HandWord(sortBins_, size_t(kTapeCountAddress[station - 1]),
                         [this, station] { TakeTapeStationCount(station); });
            continue;
        }
        HandWord(sortBins_, size_t(kTapeCountAddress[station - 1]),
                 [this, station] { UpdateTapeStation(station); });
        HandWord(sortBins_, size_t(kEmptyPocketLabelAddress[station - 1]),
                 [this, station] { ShowTapeStationCount(station - 1); });
        if (station == 1)
            HandWord(sortBins_, size_t(kBottomOrientationAddress),
                     [this] { ShowTapeStationCount(6); });
    }
    if (changed.orientation)
        HandWord(sortBins_, size_t(kOSTestAddress), [this] { UpdateOSTestResult(); });
    if (changed.sorter) {
        HandOnce(highYieldCall_, [this] { RefreshHighYieldBinPage(); });
        HandSortBins();
    }
    return true;
}

// ---- The primary cycle's own refreshes (the shared ones are in ScreenUpdates.cpp) ----

void TThreadMain::MachineData(const char* which, int sideOrBin, int total)
{
    if (host_.MachineDataCount) host_.MachineDataCount(which, sideOrBin, total);
}

void TThreadMain::StepPrerunWatcher()
{
    if (!PrerunWatcherFires()) return;
    const int type = MachineType();
    const std::function<void()>& action =
        type == 1                                                            ? host_.StartLot
        : (host_.GlobalVar && host_.GlobalVar->AutomatedEndLotWithClearFeed) ? host_.RunEndLotModule
                                                                             : host_.EndLotButton;
    if (action) action();
}

void TThreadMain::UpdateSortBin(int bin)
{
    const uint32_t v = HandedValue;
    const int type = MachineType();
    // After a change of machine type the sorter keeps its size: a bin it lacks is only shown.
    CBin* b = host_.BinSorter ? host_.BinSorter->GetBin(unsigned(bin)) : nullptr;
    if (b) b->SetCurrentCounter(v);
    if (bin >= 1 && bin <= 256) display_.txtMEditSortBinQty[size_t(bin - 1)] = Decimal(int32_t(v));
    if (!b) return;

    const bool secondDrawer = bin >= 65 && bin <= 128;
    if (Flag(host_.SmartBinActivated))
        CheckBinFullReach(secondDrawer && (type == 1 || type == 2) ? bin - 64 : bin,
                          b->CounterCurrent);
    const unsigned side = secondDrawer && type == 1 ? 1 : 0;
    const unsigned index = secondDrawer && type == 1 ? unsigned(bin - 65) : unsigned(bin - 1);
    const int output = host_.VarianceCount
                           ? host_.VarianceCount->UpdateSortBinVariance(side, index, b->GetTotal())
                           : b->GetTotal();
    display_.lblBinQty[size_t(bin - 1)] = Unsigned(uint32_t(output));
}

void TThreadMain::RefreshHighYieldBinPage()
{
    CPLCHYBDB* hyb = host_.PLCHYBDB;
    if (!hyb || !hyb->Activated) return;
    if (hyb->ActivateHYBManualAssignTestBinNo) {
        if (host_.RefreshHighYieldBinPages) host_.RefreshHighYieldBinPages();
    } else if (!(host_.PLCUserSettings &&
                 host_.PLCUserSettings->GetHandshakeBit(db52::HighYieldMappingBusy))) {
        if (host_.RefreshHighYieldBinResultMapping) host_.RefreshHighYieldBinResultMapping();
    }
}

void TThreadMain::UpdateOtherRejectCount(int place)
{
    const TRejectPlace& p = kRejectPlaces[place];
    const int v = int(HandedValue);
    display_.RejectPlaceEdit[size_t(place)] = Decimal(v);
    if (CCFTVarianceCount* c = host_.VarianceCount) {
        const unsigned side = unsigned(p.Side);
        switch (p.Kind) {
            case 0:
                c->SetClearBinTurretQty(side, v);
                break;
            case 1:
                c->SetClearBinClamperQty(side, v);
                break;
            case 2:
                c->SetOSRejectQty(side, v);
                break;
            case 3:
                c->SetQABinQty(side, v);
                break;
            default:
                c->SetVisionRejectQty(side, uint8_t(p.VisionKind), v);
                break;
        }
    }
    COtherRejectBin* bin = host_.OtherRejectBinSorter
                               ? host_.OtherRejectBinSorter->GetBin(unsigned(p.OtherRejectBin))
                               : nullptr;
    if (!bin) return;
    bin->SetCurrentCounter(HandedValue);
    MachineData(p.MachineData, p.Side, bin->GetTotal());
}

void TThreadMain::UpdateRetestCounter(int row)
{
    const TRetestRow& r = kRetestRows[row];
    const int v = int(HandedValue);
    display_.TurretRetestEdit[size_t(row)] = Decimal(v);
    if (host_.VarianceCount)
        host_.VarianceCount->SetTurretRetestQty(unsigned(r.Side), uint8_t(r.Kind), v);
    COtherRejectBin* bin = host_.OtherRejectBinSorter
                               ? host_.OtherRejectBinSorter->GetBin(unsigned(r.OtherRejectBin))
                               : nullptr;
    if (!bin) return;
    bin->SetCurrentCounter(HandedValue);
    MachineData(r.MachineData, r.Side, bin->GetTotal());
}

void TThreadMain::UpdateVisionRejectBin(int bin)
{
    const int v = int(HandedValue);
    display_.edtVisionRejectBin[size_t(bin - 1)] = Decimal(v);
    const unsigned side = bin > 20 ? 1 : 0;
    if (host_.VarianceCount)
        host_.VarianceCount->SetVisionRejectBinQty(side, unsigned(bin > 20 ? bin - 20 : bin), v);
    CVisionRejectBin* b =
        host_.VisionRejectBinSorter ? host_.VisionRejectBinSorter->GetBin(unsigned(bin)) : nullptr;
    if (!b) return;
    b->SetCurrentCounter(HandedValue);
    MachineData("VisionRejectBin", bin, b->GetTotal());
}

void TThreadMain::UpdateHandlerBin(int bin)
{
    CHandlerBin* b =
        host_.HandlerBinSorter ? host_.HandlerBinSorter->GetBin(unsigned(bin)) : nullptr;
    if (!b) return;
    b->SetCurrentCounter(HandedValue);
    display_.HandlerBinEdit[size_t(bin - 1)] = Unsigned(HandedValue);
    if (host_.VarianceCount) host_.VarianceCount->SetHandlerBinQty(0, unsigned(bin), b->GetTotal());
    MachineData("HandlerBin", bin, b->GetTotal());
}

// A block that cannot be read shows its box once; until a read succeeds again the failure stays
// on the status line, since a box in every running cycle would stop the cycle for the operator.
void TThreadMain::RefreshModuleTimers()
{
    const bool ok = moduleTimers_.Read(
        [](void* b) { return ReadVals('D', 0, kModuleTimerBlock, kModuleTimerWords, b) != 0; });
    if (!ok) {
        display_.ModuleTimerStatus = "Unable to read DB98 !";
        if (!moduleTimerBoxShown_) {
            moduleTimerBoxShown_ = true;
            vcl::Dialogs::MessageBox("Unable to read DB98 !", "Module Timer - ReadDB", vcl::MB_OK);
        }
        return;
    }
    moduleTimerBoxShown_ = false;
    display_.ModuleTimerStatus.clear();
    int32_t overall = 0;
    for (int n = 1; n <= kModuleTimers; ++n) {
        const uint32_t value = uint32_t(*moduleTimers_.Word(size_t(4 * n))) << 16 |
                               *moduleTimers_.Word(size_t(4 * n + 2));
        display_.txtCurrentTimer[size_t(n - 1)] = Unsigned(value);
        overall = std::max(overall, int32_t(value));
    }
    display_.txtOverallModuleTimer = Unsigned(uint32_t(overall));
}

// A timer whose unsigned text does not read back as a signed 32-bit number (a negative double
// word) is left in the window colour: it counts as 0 for the overall value too.
void TThreadMain::ColourModuleTimers()
{
    const int overall = StrToIntDef(display_.txtOverallModuleTimer, 0);
    for (size_t n = 0; n < display_.txtCurrentTimer.size(); ++n) {
        const int64_t value = StrToInt64Def(display_.txtCurrentTimer[n], 0);
        const bool fits = value <= INT32_MAX;
        display_.CurrentTimerColour[n] = fits && overall < value ? vcl::clYellow : vcl::clWindow;
    }
}
