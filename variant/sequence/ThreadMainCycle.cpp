// The variant program's machine cycle. Its frame (the pauses, the calls to the GUI thread, the
// hand-over, the link-lost display, the error handshake and queue, the reset button) is the
// primary's (sequence/ThreadMain.cpp); what differs is the order of its steps and its tables:
// every count and reject word is handed over in every cycle, the sorter pass covers bins 1 to
// 128 only, the machine state goes to the SECS/GEM host, the lifespan limits are checked at each
// run start and the module timers come from DB98.
#include "sequence/ThreadMain.h"

#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "sequence/CounterMap.h"
#include "sequence/RefreshTables.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace counter_map;
using namespace variant_refresh;

constexpr size_t CountByte(int address) { return size_t(address - kVarianceFirstByte); }
constexpr size_t RejectByte(int address) { return size_t(address - 900); }

}  // namespace

// What the cycle reads of the GUI thread's switches. Whether a lot is open is not among them: the
// state report reads it on the GUI thread, so a report never goes by an answer not yet given.
struct TThreadMain::Switches {
    bool detape = false;
    bool unitId = false;
    bool lifespan = false;
};

std::optional<TThreadMain::Switches> TThreadMain::ReadSwitches()
{
    return switches_.Next(
        calls_, [this](std::function<void()> fn) { return Hand(std::move(fn)); },
        [this](Switches& s) {
            s.detape = Flag(host_.DetapeActivated);
            s.unitId = Flag(host_.UnitIdActivated);
            s.lifespan = Flag(host_.LifespanActivated);
        });
}

void TThreadMain::RunCycle()
{
    TPCPLC& link = *host_.PCPLC;
    ++cycles_;
    const std::optional<Switches> answer = ReadSwitches();
    const Switches sw = answer.value_or(Switches{});
    if (link.ExchangeHandshake() != 0) {
        LinkLost();
        DrainErrors();
        return;
    }
    if (!PlcAlive([this] { PrerunWatcherStep(); })) return;

    const bool stopped = link.MachineStopped;
    ShowMachineState(stopped);
    if (stopped) {
        Hand([this] { ReportMachineState(Flag(host_.LotActive) ? 1 : 0); });
        if (lifespanRunChecked_) {
            lifespanRunChecked_ = false;
            Hand([this] { RefreshLifespanCounters(); });
        }
    } else {
        HandOnce(moduleTimersCall_, [this] {
            RefreshModuleTimerWindow();
            HighlightModuleTimers();
            CheckTapeReelColours();
        });
        Hand([this] { ReportMachineState(2); });
        if (!lifespanRunChecked_ && sw.lifespan) {
            Hand([this] { CheckLifespanLimits(); });
            lifespanRunChecked_ = true;
        }
    }
    // The unit-ID counters are saved at the first stop after a run, activated or not by then.
    StepUnitIdLatch(stopped, answer ? std::optional<bool>(sw.unitId) : std::nullopt, false);

    ErrorHandshake();

    variance_.Read([&](void* b) { return link.ReadVarianceCounters(b); });
    if (sw.detape) HandOnce(detapeCall_, [this] { RefreshDetapeQuantities(); });
    rejects_.Read([&](void* b) { return link.ReadRejectCounters(b); });
    Hand([this] { display_.chkQtyUpdated = true; });
    HandCountWords();

    // A failed sorter read hands nothing on and keeps the change bits for the next cycle: zeroes
    // would look like the soft PLC restarting every bin, and the counter rule would count each
    // bin's units twice once the real counts came back.
    if (HandSorterWords())
        for (auto& events : link.PlcEvents) events = 0;

    FinishCycle();
}

void TThreadMain::HandCountWords()
{
    // A failed read hands none of its words on, so every bin keeps its last good count; the
    // operator hears of it once, until both reads succeed again.
    if (variance_.IsValid() && rejects_.IsValid()) {
        countReadBoxShown_ = false;
    } else if (!countReadBoxShown_) {
        countReadBoxShown_ = true;
        // The box names the read that failed: the count words, else the reject words.
        ReadFailureBox(variance_.IsValid()
                           ? "Error in extracting reject counters! Pls exit program."
                           : "Error in extracting bins counters! Pls exit program.");
    }
    // The whole table goes in one call, each word with its value as this cycle read it: a call a
    // word would be some seventy a cycle, more than a busy GUI thread takes, and it would fall
    // further behind every cycle.
    std::vector<std::pair<uint32_t, std::function<void()>>> words;
    words.reserve(80);
    const auto word = [&words](const CCounterBlock& block, size_t offset,
                               std::function<void()> target) {
        if (const std::optional<uint16_t> w = block.Word(offset))
            words.push_back({*w, std::move(target)});
    };
    const auto doubleWord = [&words](const CCounterBlock& block, size_t offset,
                                     std::function<void()> target) {
        const std::optional<uint16_t> high = block.Word(offset);
        const std::optional<uint16_t> low = block.Word(offset + 2);
        if (high && low) words.push_back({uint32_t(*high) << 16 | *low, std::move(target)});
    };
    auto plain = [this, &word](int first, int last) {
        for (int row = first; row <= last; ++row)
            word(variance_, CountByte(kPlainCounters[row].Address),
                 [this, row] { RefreshPlainCounter(row); });
    };
    plain(0, 9);
    doubleWord(variance_, CountByte(kInsertionAddress[0]), [this] { UpdateInsertionCount(0); });
    for (int station = 1; station <= 4; ++station)
        word(variance_, CountByte(kEmptyPocketAddress[station - 1]),
             [this, station] { UpdateEmptyPocketCount(station); });
    plain(10, 13);
    for (int station = 7; station <= 10; ++station)
        word(variance_, CountByte(kTapeCounterAddress[station - 7]),
             [this, station] { UpdateTapeStationCounter(station); });
    doubleWord(variance_, CountByte(kInsertionAddress[1]), [this] { UpdateInsertionCount(1); });
    for (int station = 5; station <= 6; ++station)
        word(variance_, CountByte(kEmptyPocketAddress[station - 1]),
             [this, station] { UpdateEmptyPocketCount(station); });
    plain(14, 17);
    for (int row = 0; row < 35; ++row)
        word(rejects_, RejectByte(kClassCounters[row].Address),
             [this, row] { RefreshClassCounter(row); });
    for (int which = 0; which < 3; ++which)
        word(rejects_, RejectByte(kVarianceCounterAddress[which]),
             [this, which] { UpdateVarianceCounterA(which); });

    const bool plainRead = variance_.IsValid();
    Hand([this, plainRead, words = std::move(words)] {
        sharedBinWord_.fill(std::nullopt);
        plainWordsRead_ = plainRead;
        for (const auto& [value, target] : words) {
            if (!Handing()) return;
            HandedValue = value;
            target();
        }
    });
}

bool TThreadMain::HandSorterWords()
{
    if (!ReadSortBinBlock()) return false;
    const ChangeBits changed = LatchedChanges();
    for (int station = 1; station <= 6; ++station)
        if (changed.tape[size_t(station - 1)])
            HandWord(sortBins_, size_t(kTapeCountAddress[station - 1]),
                     [this, station] { UpdateTapeStation(station); });
        else if (changed.countsUnseen)
            HandWord(sortBins_, size_t(kTapeCountAddress[station - 1]),
                     [this, station] { TakeTapeStationCount(station); });
    if (changed.orientation)
        HandWord(sortBins_, size_t(kOSTestAddress), [this] { UpdateOSTestResult(); });
    if (!changed.sorter) return true;

    HandOnce(highYieldCall_, [this] {
        if (host_.RefreshHighYieldBinPages) host_.RefreshHighYieldBinPages();
    });
    // The sorter table: bins 1 to 64, the empty pockets of tape stations 1 to 4, bins 65 to 128,
    // then those of stations 5 and 6.
    std::vector<std::pair<size_t, std::function<void()>>> table;
    table.reserve(134);
    auto bins = [&](int first, int last) {
        for (int b = first; b <= last; ++b)
            table.push_back({SortBinOffset(b), [this, b] { RefreshSortBin(b); }});
    };
    auto pockets = [&](int first, int last) {
        for (int s = first; s <= last; ++s)
            table.push_back({size_t(kEmptyPocketLabelAddress[s - 1]),
                             [this, s] { ShowTapeStationCount(s - 1); }});
    };
    bins(1, 64);
    pockets(1, 4);
    bins(65, 128);
    pockets(5, 6);
    if (BatchSortBinHandOver) {
        // The words as this cycle read them: the next cycle reads the block again meanwhile.
        Hand([this, block = sortBins_, table = std::move(table)] {
            for (const auto& [offset, target] : table) {
                const std::optional<uint16_t> word = block.Word(offset);
                if (word && HandOverValue(uint8_t(*word >> 8), uint8_t(*word & 0xFF))) target();
            }
        });
    } else {
        for (const auto& [offset, target] : table) HandWord(sortBins_, offset, target);
    }
    return true;
}
