#include "plc/PCPLC.h"

#include "plc/CarryRule.h"
#include "plc/HeldCounters.h"

#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCWords.h"
#include "core/BuildTraits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr int kYieldDB = 3;
constexpr int kParameterDB = 11;
constexpr int kCounterDB = 12;
constexpr int kActivationDB = 14;
constexpr int kHandlerBinDB = 94;

constexpr int kRetestRangeStart = 164;  // DB12 words 164 to 197
// The lot's counters the count engine reads of the range from kRetestRangeStart, by S7 byte
// address of DB12: first the insertions of sides A and B (double words), then the words of the
// reject places, the empty pockets and the turret and turntable retests. The taped counts of
// stations 7 to 10 are not among them: their stations keep their own totals over a restart.
constexpr int kLotCounterAddress[] = {348, 408, 328, 330, 332, 334, 336, 338, 340,
                                      342, 344, 346, 368, 370, 372, 374, 352, 354,
                                      356, 358, 472, 474, 812, 814, 816, 818};
constexpr size_t kLotDoubleWords = 2;

// The primary's other-reject bins the soft PLC counts, each at its reject place's word.
constexpr std::pair<int, int> kRejectPlaces[] = {
    {99, 328}, {299, 330}, {100, 332}, {300, 334}, {103, 336}, {303, 338}, {104, 340},
    {20, 342}, {40, 344},  {10, 346},  {304, 368}, {220, 370}, {240, 372}, {210, 374},
};

// S7 byte of sort bin n's counter in DB12.
constexpr int SortBinAddress(int n)
{
    if (n <= 20) return 2 * (n - 1);
    if (n <= 64) return 96 + 2 * (n - 21);
    if (n <= 128) return 200 + 2 * (n - 65);
    return 490 + 2 * (n - 129);
}
// The taped counts of tape stations 1 to 6 in DB12.
constexpr int kTapeCountAddress[6] = {46, 54, 62, 70, 78, 86};
// The multi-bin modules' counted bins in DB94 (word n - 1 of bin n): the first four of each.
constexpr int kMultiBins[] = {33, 34, 35, 36, 43, 44, 45, 46, 53, 54,
                              55, 56, 63, 64, 65, 66, 73, 74, 75, 76};
// The vision reject bins' words: DB12 words 850 to 889.
constexpr int kVisionRejectFirstWord = 850;
// The variant's reject-class words: DB12 words 450 to 899.
constexpr int kRejectClassFirstWord = 450;
// The high-yield containers' counts: DB84 word n of container n, 1 to 32.
constexpr int kHighYieldCountDB = 84;
constexpr int kHighYieldContainers = 32;

constexpr int kYieldWords = 278;     // DINTs 0 to 138
constexpr int kYield256Words = 534;  // DINTs 0 to 266

constexpr int kTapeRangeStart = 23;  // DB11 words 23 to 62
constexpr int kTapeRangeWords = 40;
constexpr int kTubeRangeStart = 53;  // DB11 words 53 to 102 (to 93 for 16 tubes)
constexpr int kTubeRangeWords = build::kTubeRangeWords;
constexpr int kQASamplingWord = 63;  // DB11.DBW126
constexpr int kAllTubes = 99;
constexpr int kTubes = build::kTubes;

// DB11 word of tube 1 to 24; a program with fewer tubes uses the first of them.
constexpr std::array<int, 24> kTubeWords = {53, 54, 56, 57, 58, 59, 60, 61, 76, 77,  78,  79,
                                            90, 91, 92, 93, 94, 96, 97, 98, 99, 100, 101, 102};

// The DB12 word of a retest counter, by kind and side; -1 where the table has none.
int CounterWord(const int (*table)[2], int kinds, uint8_t kind, unsigned side)
{
    if (kind >= kinds || side > 1) return -1;
    return table[kind][side];
}

// O/S reject, clear-bin turret, clear-bin clamper, QA bin (DBW340 and DBW368, the words the
// count screen's QA counters show).
constexpr int kRetestWords[4][2] = {{168, 169}, {164, 165}, {166, 167}, {170, 184}};
constexpr int kVisionRetestWords[3][2] = {{171, 185}, {172, 186}, {173, 187}};
constexpr int kTurretRetestWords[2][2] = {{406, 407}, {408, 409}};

// A counter of `clearing` waits for a posted clear (plccarry::Forget).
bool Marked(const std::vector<std::uint64_t>& clearing)
{
    return std::any_of(clearing.begin(), clearing.end(), [](std::uint64_t c) { return c != 0; });
}

// Writes back only the words of a range that the caller changed, one run of neighbours at a
// time, so every other word the soft PLC or another writer holds stays as it is now rather than
// as it was read.
template <size_t N>
bool WriteChangedWords(int db, int start, const uint16_t* words, const std::array<bool, N>& changed)
{
    bool ok = true;
    size_t i = 0;
    while (i < N) {
        if (!changed[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < N && changed[end]) ++end;
        if (!WriteVals('D', start + int(i), db, int(end - i), words + i)) ok = false;
        i = end;
    }
    return ok;
}

char AreaOf(int areaCode)
{
    switch (areaCode) {
        case 1:
            return 'E';
        case 2:
            return 'A';
        case 3:
            return 'M';
        default:
            return 0;
    }
}

}  // namespace

void TPCPLC::PrepareSortBinCarry()
{
    const int type = Host().MachineType();
    const int bins = type == 4 || type == 5 ? 256 : 128;
    if (sortBinCarryBins_ == bins) return;
    // Another machine type counts other words: nothing seen of the old ones is carried.
    sortBinCarryBins_ = bins;
    TCarriedWords& c = sortBinCarry_;
    c = TCarriedWords{};
    c.Db = kCounterDB, c.FirstWord = 0, c.Words = BinCounterWords;
    for (int bin = 1; bin <= bins; ++bin) c.Addresses.push_back(SortBinAddress(bin));
    c.Reel.assign(c.Addresses.size(), false);
    for (int address : kTapeCountAddress) {
        c.Addresses.push_back(address);
        c.Reel.push_back(true);
    }
}

bool TPCPLC::CarryWordsOver(TCarriedWords& c, unsigned long long generation)
{
    const size_t n = c.Addresses.size();
    if (c.Seen.size() != n) c.Seen.assign(n, 0), c.Owed.assign(n, 0);
    if (c.Clearing.size() != n) c.Clearing.assign(n, 0);
    if (c.Kept.size() != n) c.Kept.assign(n, 0);
    if (c.KeptMark.size() != n) c.KeptMark.assign(n, 0);
    if (c.Labelled.size() != n) c.Labelled.assign(n, 0);
    // Not read by this process yet: as the process before last read it.
    if (!c.Generation) TakeUpCopied(c);
    if (!generation) return true;
    // A bag whose label the process before had out, its clear not taken: a soft PLC started
    // since holds none of the bag, as its clear would have left it, and is given back only what
    // came in after the label. Beside the same soft PLC the bag's clear is still owed, and the
    // label's count stays marked until it is taken.
    const bool labelsTakenUp = c.LabelsTakenUp;
    if (c.Generation && generation != c.Generation) {
        // Restarted: what was last seen is owed to the new soft PLC (a count still owed to the
        // one before is in what was seen), where it holds less: a soft PLC whose blocks were
        // kept holds it already. Not yet known, the restart is looked at again at the next read.
        std::vector<uint16_t> live(size_t(c.Words), 0);
        if (c.Words > 0 && (!ReadVals('D', c.FirstWord, c.Db, c.Words, live.data()) ||
                            ::ImageGeneration() != generation))
            return false;
        for (size_t i = 0; i < n; ++i) {
            const uint16_t holds = live[size_t(c.Addresses[i] / 2 - c.FirstWord)];
            // Whether the blocks were kept is told by the whole count the word held.
            const std::uint32_t labelled = labelsTakenUp ? std::min(c.Seen[i], c.Labelled[i]) : 0;
            const std::uint32_t owed = plccarry::Owed(holds, c.Seen[i]);
            c.Owed[i] = owed ? owed - labelled : 0;
            if (labelsTakenUp) c.Labelled[i] = 0;
            // A kept count beside the bag's count the process before last saw: its clear's
            // forgetting never reached the copy, and what came after the label is in what is
            // owed already.
            if (c.KeepsTakenUp && c.Seen[i]) c.Kept[i] = 0;
        }
        std::fill(c.Seen.begin(), c.Seen.end(), 0u);
        if (carried_.For != generation) carried_ = TCarrySummary{generation, 0, 0};
        for (size_t i = 0; i < n; ++i)
            if (c.Owed[i]) ++(c.Reel[i] ? carried_.Reels : carried_.Bags);
    }
    c.Generation = generation;
    c.LabelsTakenUp = false;
    for (size_t i = 0; i < n; ++i)
        if (c.Owed[i] && AddToWord(c, i, c.Owed[i])) c.Owed[i] = 0;
    return true;
}

bool TPCPLC::AddToWord(const TCarriedWords& c, size_t i, std::uint32_t count)
{
    // A word is the high half of the double word at its address, so an add of the count shifted
    // up reaches that word alone; the range's last word is the low half of the one before it (a
    // bag's count never carries into the next word).
    const int end = 2 * (c.FirstWord + c.Words);
    const int at = c.Addresses[i];
    const bool high = at + 4 <= end;
    return AddDword(c.Db, high ? at : at - 2, high ? count << 16 : count, nullptr) != 0;
}

void TPCPLC::CarryAllWordsOver()
{
    const unsigned long long generation = ::ImageGeneration();
    for (TCarriedWords* c : CarriedBlocks())
        if (c->Generation) CarryWordsOver(*c, generation);
}

bool TPCPLC::ReadCarried(TCarriedWords& c, void* buffer, unsigned long long* from)
{
    bool read = false;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        read = ReadCarriedLocked(c, buffer, from);
    }
    WriteCountsCopy();
    return read;
}

bool TPCPLC::ReadCarriedLocked(TCarriedWords& c, void* buffer, unsigned long long* from)
{
    std::vector<uint16_t> words(size_t(c.Words), 0);
    // A restart between the look and the read is looked at again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const unsigned long long generation = ::ImageGeneration();
        if (!CarryWordsOver(c, generation)) return false;
        const plccarry::TClears::TRead clears = ClearsAsReadBegins(Marked(c.Clearing));
        if (!ReadVals('D', c.FirstWord, c.Db, c.Words, words.data())) return false;
        if (::ImageGeneration() != generation) continue;
        for (size_t i = 0; i < c.Addresses.size(); ++i) {
            uint16_t& word = words[size_t(c.Addresses[i] / 2 - c.FirstWord)];
            word = uint16_t(word + c.Owed[i]);
            if (c.KeepsTakenUp && c.Kept[i] && !c.Clearing[i] && word >= c.KeptMark[i]) {
                // The process before kept it for a clear this word never went below: that clear
                // was not sent (a new process comes up long after the soft PLC takes a command).
                c.Kept[i] = 0;
            }
            // The clear seen done: what came into the bag after its label is the next bag's. An
            // add the soft PLC does not take now is owed, like a restart's, and tried at each read.
            if (const std::uint32_t back =
                    plccarry::NoteKept(word, c.Seen[i], c.Clearing[i], c.Kept[i], clears.Clean)) {
                if (!AddToWord(c, i, back)) c.Owed[i] += back;
                word = uint16_t(word + back);
            }
        }
        c.KeepsTakenUp = false;
        NoteCopied(c);
        std::memcpy(buffer, words.data(), words.size() * sizeof(uint16_t));
        if (from) *from = generation;
        return true;
    }
    return false;
}

void TPCPLC::ForgetCarried(int db, std::span<const int> addresses, bool posted)
{
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        ForgetCopied(db, addresses);
        ForgetCarriedLocked(db, addresses, posted);
    }
    // On disk before the clear is told as taken: a power cut after it gives the bag nothing back.
    WriteCountsCopy();
}

void TPCPLC::ForgetCarriedLocked(int db, std::span<const int> addresses, bool posted)
{
    auto forgotten = [&](int address) {
        return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
    };
    // The lot's counters are carried by the same rule as the bags' words: a retest counter's
    // take, a reject bin's clear or a new lot empties them, so a soft PLC restarted before the
    // next read must not be given them again. A posted clear is counted under carryLock_, so no
    // read of the counters it marks runs while it begins.
    const std::uint64_t clear = posted ? mailboxClears_.Begin() : 0;
    constexpr size_t lotCounters = std::size(kLotCounterAddress);
    if (db == kCounterDB) {
        if (seenLotCounts_.size() != lotCounters) seenLotCounts_.assign(lotCounters, 0);
        if (lotClearing_.size() != lotCounters) lotClearing_.assign(lotCounters, 0);
        if (lotKept_.size() != lotCounters) lotKept_.assign(lotCounters, 0);
        if (lotLabelled_.size() != lotCounters) lotLabelled_.assign(lotCounters, 0);
        if (lotKeptMark_.size() != lotCounters) lotKeptMark_.assign(lotCounters, 0);
        for (size_t i = 0; i < lotCounters; ++i)
            if (forgotten(kLotCounterAddress[i])) {
                plccarry::Forget(seenLotCounts_[i], lotClearing_[i], clear);
                lotKept_[i] = 0, lotLabelled_[i] = 0;
            }
    }
    for (TCarriedWords* c : CarriedBlocks()) {
        if (c->Db != db) continue;
        if (c->Clearing.size() != c->Seen.size()) c->Clearing.assign(c->Seen.size(), 0);
        if (c->Kept.size() != c->Seen.size()) c->Kept.assign(c->Seen.size(), 0);
        if (c->KeptMark.size() != c->Seen.size()) c->KeptMark.assign(c->Seen.size(), 0);
        for (size_t i = 0; i < c->Addresses.size() && i < c->Seen.size(); ++i)
            if (forgotten(c->Addresses[i])) {
                plccarry::Forget(c->Seen[i], c->Clearing[i], clear);
                c->Owed[i] = 0, c->Kept[i] = 0;
                if (i < c->Labelled.size()) c->Labelled[i] = 0;
            }
    }
}

int TPCPLC::BagWord(char second, int value, int& db)
{
    db = kCounterDB;
    switch (second) {
        case 'S':
            return value >= 1 && value <= 256 ? SortBinAddress(value) : -1;
        case 'H':
            db = kHighYieldCountDB;
            return value >= 1 && value <= kHighYieldContainers ? 2 * value : -1;
        case 'M': {
            // Module m's bin k (m x 100 + k) is handler bin 10m + k + 22.
            db = kHandlerBinDB;
            const int m = value / 100, k = value % 100;
            return m >= 1 && m <= 9 && k >= 1 && k <= 9 ? 2 * (10 * m + k + 21) : -1;
        }
        case 'V':
            return value >= 1 && value <= 40 ? 1700 + 2 * (value - 1) : -1;  // vision reject
        case 'R':
            if (!build::kRejectClearNamesClass) {
                // The primary's other-reject bins the soft PLC counts, each at its reject place.
                for (const auto& [place, address] : kRejectPlaces)
                    if (place == value) return address;
                return -1;
            }
            // The variant's reject classes: 10 to 60 from DBW900, 90 to 94 (the other-reject
            // bins 99 to 103) from DBW1078.
            if (value >= 10 && value <= 60) return 900 + 2 * (value - 10);
            if (value >= 90 && value <= 94) return 1078 + 2 * (value - 90);
            return -1;
        default:
            return -1;
    }
}

bool TPCPLC::BagCounterLocked(char second, int value, TBagCounter& counter)
{
    if (second == 'S') PrepareSortBinCarry();
    int db = 0;
    const int address = BagWord(second, value, db);
    if (address < 0 || (second == 'S' && value > sortBinCarryBins_)) return false;
    counter = TBagCounter{};
    counter.Db = db, counter.Address = address;
    for (TCarriedWords* c : CarriedBlocks()) {
        if (c->Db != db) continue;
        const auto at = std::find(c->Addresses.begin(), c->Addresses.end(), address);
        // Not read yet: nothing of it is carried, and the clear is the soft PLC's alone.
        if (at == c->Addresses.end() || c->Seen.size() != c->Addresses.size()) continue;
        const size_t i = size_t(at - c->Addresses.begin());
        counter.Owed = c->Owed[i];
        counter.Block = c;
        counter.Clearing = &c->Clearing[i];
        counter.Kept = &c->Kept[i];
        counter.KeptMark = &c->KeptMark[i];
        return true;
    }
    // A reject place: a lot counter, the word the high half of its double word.
    const auto* lot =
        std::find(std::begin(kLotCounterAddress), std::end(kLotCounterAddress), address);
    const size_t i = size_t(lot - std::begin(kLotCounterAddress));
    if (db != kCounterDB || lot == std::end(kLotCounterAddress) || i < kLotDoubleWords ||
        lotKept_.size() != std::size(kLotCounterAddress) ||
        lotKeptMark_.size() != std::size(kLotCounterAddress))
        return false;
    counter.Unit = 1u << 16;
    counter.Clearing = &lotClearing_[i];
    counter.Kept = &lotKept_[i];
    counter.KeptMark = &lotKeptMark_[i];
    return true;
}

void TPCPLC::MarkBagLabelled(char second, int value, std::uint32_t labelled)
{
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        TBagCounter b;
        if (!BagCounterLocked(second, value, b)) return;
        if (!b.Block) {
            // A reject place, one of the lot's counters.
            if (lotLabelled_.size() != lotKept_.size()) lotLabelled_.assign(lotKept_.size(), 0);
            lotLabelled_[size_t(b.Kept - lotKept_.data())] = labelled;
            NoteCopiedLotCounts();
        } else {
            TCarriedWords& c = *b.Block;
            const size_t i = size_t(b.Clearing - c.Clearing.data());
            if (c.Labelled.size() != c.Addresses.size()) c.Labelled.assign(c.Addresses.size(), 0);
            c.Labelled[i] = labelled;
            NoteCopied(c);
        }
    }
    WriteCountsCopy();
}

bool TPCPLC::TakeBag(int db, int address, std::uint32_t counted, std::uint32_t& left)
{
    bool taken = false;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        taken = TakeBagLocked(db, address, counted, left);
    }
    // On disk before the reset is told as held.
    if (taken) WriteCountsCopy();
    return taken;
}

bool TPCPLC::TakeBagLocked(int db, int address, std::uint32_t counted, std::uint32_t& left)
{
    for (TCarriedWords* c : CarriedBlocks()) {
        if (c->Db != db) continue;
        const auto at = std::find(c->Addresses.begin(), c->Addresses.end(), address);
        if (at == c->Addresses.end() || c->Seen.size() != c->Addresses.size()) continue;
        const size_t i = size_t(at - c->Addresses.begin());
        // What a restart still owes the word is in the bag too: taken from there first.
        const std::uint32_t fromOwed = std::min(c->Owed[i], counted);
        uint16_t word = 0;
        if (!ReadVals('D', address / 2, db, 1, &word)) return false;
        const std::uint32_t fromWord = std::min<std::uint32_t>(counted - fromOwed, word);
        // Lowered under the soft PLC's own lock, so a unit it counts meanwhile stays; the word
        // only grows between the read and the add (the program alone empties it).
        if (fromWord && !AddToWord(*c, i, 0u - fromWord)) return false;
        c->Owed[i] -= fromOwed;
        if (!ReadVals('D', address / 2, db, 1, &word)) word = uint16_t(0);
        left = word + c->Owed[i];
        // Taken, not posted: the next read is the word as it stands.
        plccarry::Forget(c->Seen[i], c->Clearing[i], 0);
        c->Kept[i] = 0;
        if (i < c->Labelled.size()) c->Labelled[i] = 0;
        ForgetCopied(db, std::span<const int>(&address, 1));
        return true;
    }
    return false;
}

void TPCPLC::ForgetLotCounts()
{
    // The soft PLC's new lot empties the insertions and the reject places; the empty pockets and
    // the turret retests it keeps, but what was seen of them is the ended lot's.
    std::vector<int> emptied, kept;
    for (size_t i = 0; i < std::size(kLotCounterAddress); ++i) {
        const int at = kLotCounterAddress[i];
        const bool pocketOrRetest = (at >= 352 && at <= 358) || at >= 472;
        (pocketOrRetest ? kept : emptied).push_back(at);
    }
    ForgetCarried(kCounterDB, emptied);
    ForgetCarried(kCounterDB, kept, false);
}

void TPCPLC::ForgetRejectPlaceCleared(int bin)
{
    for (const auto& [place, address] : kRejectPlaces)
        if (place == bin) ForgetCarried(kCounterDB, std::span<const int>(&address, 1));
}

bool TPCPLC::ReadBinCounters(void* buffer)
{
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        PrepareSortBinCarry();
    }
    unsigned long long from = 0;
    if (!ReadCarried(sortBinCarry_, buffer, &from)) return false;
    binCountersFrom_ = from;
    return true;
}

void TPCPLC::NoteCopiedLotCounts()
{
    // A word counter's count as the word holds it, not as the high half of its double word.
    constexpr size_t n = std::size(kLotCounterAddress);
    if (seenLotCounts_.size() != n) return;
    std::array<std::uint32_t, n> counts{}, labelled{};
    for (size_t i = 0; i < n; ++i) {
        counts[i] = i < kLotDoubleWords ? seenLotCounts_[i] : seenLotCounts_[i] >> 16;
        if (i < lotLabelled_.size()) labelled[i] = lotLabelled_[i];
    }
    NoteCopied(kCounterDB, kRetestRangeStart, varianceGeneration_, kLotCounterAddress, counts,
               labelled, true);
}

void TPCPLC::TakeUpCopiedLotCounts()
{
    const auto left = countsCopyLeft_.find({kCounterDB, kRetestRangeStart});
    if (left == countsCopyLeft_.end()) return;
    const plccopy::TBlock block = left->second;
    countsCopyLeft_.erase(left);
    if (!block.LotCounters) return;
    constexpr size_t n = std::size(kLotCounterAddress);
    seenLotCounts_.assign(n, 0), lotLabelled_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const auto count = block.Counts.find(kLotCounterAddress[i]);
        if (count != block.Counts.end())
            seenLotCounts_[i] = i < kLotDoubleWords ? count->second : count->second << 16;
        const auto label = block.Labelled.find(kLotCounterAddress[i]);
        if (i >= kLotDoubleWords && label != block.Labelled.end()) lotLabelled_[i] = label->second;
    }
    varianceGeneration_ = block.Generation;
    lotLabelsTakenUp_ = true;
}

bool TPCPLC::ReadVarianceCounters(void* buffer)
{
    bool read = false;
    {
        // A take of a retest counter forgets what was seen of it, between this read and the next.
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        read = ReadVarianceCountersLocked(buffer);
    }
    WriteCountsCopy();
    return read;
}

void TPCPLC::NoteLotKeepsCopied()
{
    constexpr size_t n = std::size(kLotCounterAddress);
    if (lotKeptMark_.size() != n || lotKept_.size() != n) return;
    NoteKeepsCopied(kCounterDB, std::span<const int>(kLotCounterAddress).subspan(kLotDoubleWords),
                    std::span<const std::uint32_t>(lotKeptMark_).subspan(kLotDoubleWords),
                    std::span<const std::uint32_t>(lotKept_).subspan(kLotDoubleWords));
}

bool TPCPLC::ReadVarianceCountersLocked(void* buffer)
{
    uint16_t words[VarianceCounterWords] = {};
    // Not read by this process yet: as the process before last read it.
    if (!varianceGeneration_) TakeUpCopiedLotCounts();
    const unsigned long long generation = ::ImageGeneration();
    const plccarry::TClears::TRead clears = ClearsAsReadBegins(Marked(lotClearing_));
    if (!ReadVals('D', kRetestRangeStart, kCounterDB, VarianceCounterWords, words)) return false;
    // Restarted between the look and the read: not known to be the soft PLC last seen.
    if (::ImageGeneration() != generation) return false;
    // Each counter as the double word at its address; a word counter is the high half, so an add
    // of its count shifted up reaches that word alone.
    constexpr size_t n = std::size(kLotCounterAddress);
    std::array<std::uint32_t, n> counts{};
    for (size_t i = 0; i < n; ++i) {
        const int at = kLotCounterAddress[i] - 2 * kRetestRangeStart;
        counts[i] = i < kLotDoubleWords ? uint32_t(plcwords::GetDint(words, at / 4))
                                        : uint32_t(words[at / 2]) << 16;
    }
    // A soft PLC restarted under the lot starts its counters from nothing: what the one before
    // was last seen holding of the lot goes on top of what the new one counted since, or the
    // count report would divide the new soft PLC's counts by its insertions alone.
    // A lot started since the last read: the ended lot's counts go back to no soft PLC.
    if (seenLotCounts_.size() != n) seenLotCounts_.assign(n, 0);
    if (lotClearing_.size() != n) lotClearing_.assign(n, 0);
    if (lotKept_.size() != n) lotKept_.assign(n, 0);
    if (lotLabelled_.size() != n) lotLabelled_.assign(n, 0);
    if (lotKeptMark_.size() != n) lotKeptMark_.assign(n, 0);
    if (countsCopyKept_ && !lotKeepsLooked_) {
        // A reject place's clear the process before posted and did not see done: decided below.
        lotKeepsLooked_ = true;
        for (size_t i = kLotDoubleWords; i < n; ++i) {
            const auto keep = countsKeptLeft_.find({kCounterDB, kLotCounterAddress[i]});
            if (keep == countsKeptLeft_.end()) continue;
            lotKeptMark_[i] = keep->second.Mark, lotKept_[i] = keep->second.Kept;
            lotKeepsTakenUp_ = true;
            countsKeptLeft_.erase(keep);
        }
    }
    if (generation && varianceGeneration_ && generation != varianceGeneration_) {
        // A soft PLC whose blocks were kept holds what was seen of it, or more: only a counter
        // it holds less of started again from nothing. Of a reject place whose bag the process
        // before labelled, its clear not taken, the fresh soft PLC holds none of the bag, as its
        // clear would have left it: only what came in after the label goes back.
        for (size_t i = 0; i < n; ++i) {
            if (counts[i] >= seenLotCounts_[i]) {
                seenLotCounts_[i] = 0;
                continue;
            }
            if (!lotLabelsTakenUp_ || !lotLabelled_[i]) continue;
            const std::uint32_t back =
                seenLotCounts_[i] - std::min(seenLotCounts_[i], lotLabelled_[i] << 16);
            unsigned reseeded = 0;
            if (back && !AddDword(kCounterDB, kLotCounterAddress[i], back, &reseeded)) return false;
            if (back) counts[i] = reseeded;
            seenLotCounts_[i] = 0, lotLabelled_[i] = 0;
        }
        const std::array<std::uint32_t, n> before = counts, none{};
        plcheld::CarryOver(kCounterDB, kLotCounterAddress, true, none, seenLotCounts_, counts,
                           nullptr);
        for (size_t i = 0; i < n; ++i)
            if (counts[i] != before[i]) seenLotCounts_[i] = 0;
        // A count not yet given back is tried again at the next read, still as a restart.
        if (plcheld::AnyHeld(seenLotCounts_)) return false;
        if (lotLabelsTakenUp_) std::fill(lotLabelled_.begin(), lotLabelled_.end(), 0u);
        for (size_t i = 0; i < n; ++i) {
            const int at = (kLotCounterAddress[i] - 2 * kRetestRangeStart) / 2;
            words[at] = uint16_t(counts[i] >> 16);
            if (i < kLotDoubleWords) words[at + 1] = uint16_t(counts[i] & 0xFFFF);
        }
    }
    varianceGeneration_ = generation;
    // Beside the soft PLC the labels were made on, their clears are still owed: the marks stay
    // until those are taken.
    lotLabelsTakenUp_ = false;
    for (size_t i = 0; i < n; ++i) {
        if (i < kLotDoubleWords) {
            plccarry::Note(counts[i], seenLotCounts_[i], lotClearing_[i], clears.Clean);
            continue;
        }
        // A reject place's bag cleared: the units counted after its label go back to the word
        // (in the word's half of the double word); an add the soft PLC refuses is tried again at
        // the next read.
        const std::uint32_t value = counts[i] & 0xFFFF0000u;
        if (lotKeepsTakenUp_ && lotKept_[i] && !lotClearing_[i] && value >= lotKeptMark_[i]) {
            // Kept for a clear this word never went below: that clear was not sent.
            lotKept_[i] = 0;
        }
        const std::uint32_t back = plccarry::NoteKept(value, seenLotCounts_[i], lotClearing_[i],
                                                      lotKept_[i], clears.Clean);
        if (!back) continue;
        if (!AddDword(kCounterDB, kLotCounterAddress[i], back, nullptr)) {
            lotKept_[i] = back, seenLotCounts_[i] = value;
            continue;
        }
        uint16_t& word = words[(kLotCounterAddress[i] - 2 * kRetestRangeStart) / 2];
        word = uint16_t(word + (back >> 16));
    }
    NoteCopiedLotCounts();
    lotKeepsTakenUp_ = false;
    NoteLotKeepsCopied();
    std::memcpy(buffer, words, sizeof words);
    return true;
}

bool TPCPLC::ReadVisionRetestCounters(void* buffer)
{
    // The vision reject bins' bags, 1 to 40.
    TCarriedWords& c = visionRejectCarry_;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (c.Addresses.empty()) {
            c.Db = kCounterDB, c.FirstWord = kVisionRejectFirstWord;
            c.Words = VisionRetestCounterWords;
            for (int word = 0; word < VisionRetestCounterWords; ++word)
                c.Addresses.push_back(2 * (kVisionRejectFirstWord + word));
            c.Reel.assign(c.Addresses.size(), false);
        }
    }
    return ReadCarried(c, buffer);
}

bool TPCPLC::ReadHandlerBinCounters(void* buffer)
{
    TCarriedWords& c = handlerBinCarry_;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (c.Addresses.empty()) {
            c.Db = kHandlerBinDB, c.FirstWord = 0, c.Words = HandlerBinCounterWords;
            for (int bin : kMultiBins) c.Addresses.push_back(2 * (bin - 1));
            c.Reel.assign(c.Addresses.size(), false);
        }
    }
    return ReadCarried(c, buffer);
}

bool TPCPLC::ReadRejectCounters(void* buffer)
{
    TCarriedWords& c = rejectClassCarry_;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (c.Addresses.empty()) {
            c.Db = kCounterDB, c.FirstWord = kRejectClassFirstWord, c.Words = RejectCounterWords;
            for (int word = 0; word < RejectCounterWords; ++word)
                c.Addresses.push_back(2 * (kRejectClassFirstWord + word));
            c.Reel.assign(c.Addresses.size(), false);
        }
    }
    return ReadCarried(c, buffer);
}

bool TPCPLC::ReadHighYieldCounts(void* buffer, int words)
{
    TCarriedWords& c = highYieldCarry_;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (c.Words != words) {
            // Another length of the block: its containers' words are set up again.
            c = TCarriedWords{};
            c.Db = kHighYieldCountDB, c.FirstWord = 0, c.Words = std::max(words, 0);
            for (int n = 1; n <= kHighYieldContainers && n < words; ++n)
                c.Addresses.push_back(2 * n);
            c.Reel.assign(c.Addresses.size(), false);
        }
    }
    return ReadCarried(c, buffer);
}

void TPCPLC::ForgetHighYieldCount(int container)
{
    if (container < 1 || container > kHighYieldContainers) return;
    const int address = 2 * container;
    ForgetCarried(kHighYieldCountDB, std::span<const int>(&address, 1));
}

bool TPCPLC::TakeCounterWord(int db, int word, uint16_t& taken)
{
    if (word < 0) return false;
    uint16_t value = 0;
    if (!ReadAndClear('D', word, db, 1, &value)) return false;
    taken = value;
    // What was taken is counted by the taker now, no longer in the word: the clear is done.
    const int address = 2 * word;
    ForgetCarried(db, std::span<const int>(&address, 1), false);
    return true;
}

bool TPCPLC::TakeRetestCounter(uint8_t kind, unsigned side, uint16_t& taken)
{
    return TakeCounterWord(kCounterDB, CounterWord(kRetestWords, 4, kind, side), taken);
}

bool TPCPLC::TakeVisionStationRetestCounter(uint8_t kind, unsigned side, uint16_t& taken)
{
    return TakeCounterWord(kCounterDB, CounterWord(kVisionRetestWords, 3, kind, side), taken);
}

bool TPCPLC::TakeTurretRetestCounter(uint8_t kind, unsigned side, uint16_t& taken)
{
    return TakeCounterWord(kCounterDB, CounterWord(kTurretRetestWords, 2, kind, side), taken);
}

bool TPCPLC::SendStationActivation()
{
    constexpr int kWords = 12;
    uint16_t db14[kWords] = {};
    if (!ReadVals('D', 0, kActivationDB, kWords, db14)) return false;
    std::array<bool, kWords> changed{};
    const IPLCLinkHost& host = Host();
    for (int station = 1; station <= 6; ++station) {
        const int byte = 7 + 2 * station;  // DBB9, DBB11 ... DBB19
        plcwords::SetByte(db14, byte, host.ActivatedTS(station) ? 1 : 0);
        changed[byte / 2] = true;
    }
    plcwords::SetByte(db14, 21, host.ActivateIXE() ? 1 : 0);
    changed[21 / 2] = true;
    return WriteChangedWords(kActivationDB, 0, db14, changed);
}

bool TPCPLC::SendTapeSettings(int station)
{
    uint16_t range[kTapeRangeWords] = {};
    if (!ReadVals('D', kTapeRangeStart, kParameterDB, kTapeRangeWords, range)) return false;
    std::array<bool, kTapeRangeWords> changed{};
    if (station >= 1 && station <= 6) {
        const IPLCLinkHost& host = Host();
        const int first = 23 + 4 * (station - 1);  // DBW(46 + 8(n-1))
        const std::pair<int, int> words[] = {{first, host.TapeSizeSet(station)},
                                             {first + 1, host.TapeLeaderSet(station)},
                                             {first + 2, host.TapeTrailerSet(station)},
                                             {46 + station, host.MCBinForTapeMCResult1(station)}};
        for (const auto& [word, value] : words) {
            range[word - kTapeRangeStart] = uint16_t(value);  // the low 16 bits
            changed[word - kTapeRangeStart] = true;
        }
    }
    return WriteChangedWords(kParameterDB, kTapeRangeStart, range, changed);
}

bool TPCPLC::SendTubeBinNo(int tube, const int32_t* values)
{
    uint16_t range[kTubeRangeWords] = {};
    if (!ReadVals('D', kTubeRangeStart, kParameterDB, kTubeRangeWords, range)) return false;
    std::array<bool, kTubeRangeWords> changed{};
    auto put = [&](int n, int32_t value) {
        const int index = kTubeWords[n - 1] - kTubeRangeStart;
        range[index] = uint16_t(value);
        changed[index] = true;
    };
    if (values && tube >= 1 && tube <= kTubes) {
        put(tube, values[0]);
    } else if (values && tube == kAllTubes) {
        for (int n = 1; n <= kTubes; ++n) put(n, values[n - 1]);
    }
    return WriteChangedWords(kParameterDB, kTubeRangeStart, range, changed);
}

int TPCPLC::SetQASamplingQty(const AnsiString& quantity)
{
    uint16_t word = 0;
    if (!ReadVals('D', kQASamplingWord, kParameterDB, 1, &word)) {
        ShowFailure("PCPLC - Read QA Sampling", Messages().GetMsgReadQASamplingQtyFailed());
        return 0;
    }
    word = uint16_t(StrToInt(quantity));
    if (!WriteVals('D', kQASamplingWord, kParameterDB, 1, &word)) {
        ShowFailure("PCPLC - Set QA Sampling", Messages().GetMsgSetQASamplingQtyFailed());
        return 0;
    }
    return 1;
}

void TPCPLC::ForgetYieldCounts(std::span<const int> addresses)
{
    if (addresses.empty()) return;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        const unsigned long long generation = ::ImageGeneration();
        if (yieldForgotten_.empty() || generation != yieldForgottenOn_)
            yieldForgottenOn_ = generation;
        yieldForgotten_.insert(yieldForgotten_.end(), addresses.begin(), addresses.end());
        mailboxClears_.Begin();
        // A carry not yet taken by the new soft PLC gives it none of them either.
        for (plcraise::TStoredCounter& c : yieldCarry_)
            if (std::find(addresses.begin(), addresses.end(), c.Address) != addresses.end())
                c.Value = 0;
        ForgetCopied(kYieldDB, addresses);
    }
    WriteCountsCopy();
    YieldCountersCleared(addresses);
}

bool TPCPLC::ReadYield(int words, bool allBins)
{
    if (YieldMirrorOwed) return false;
    uint16_t db3[kYield256Words] = {};
    // A clear posted and not yet seen taken: the mailbox is looked at first, so a read after
    // the soft PLC's scan that took it can drop its marks.
    plccarry::TClears::TRead clears = ClearsAsReadBegins(true);
    {
        // Not read by this process yet: as the process before last read it.
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        TakeUpCopiedYield();
    }
    // A soft PLC restarted under the program starts with empty blocks: the counts read from the
    // one before go back first, or the lot's report would lose the units it already made.
    const unsigned long long generation = ::ImageGeneration();
    const bool restarted = generation && YieldGeneration && generation != YieldGeneration;
    if (restarted && !CarryYieldOver(generation))
        return false;  // the counts kept, and tried again at the next read
    if (!ReadVals('D', 0, kYieldDB, words, db3)) return false;
    // Restarted between the check and the read: these are the new soft PLC's counts.
    if (::ImageGeneration() != generation) return false;
    {
        // The counts now read are after every clear posted before the read to this soft PLC (it
        // was seen taking them before the read), or a restart's carry has already left those
        // clears' counts out.
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (mailboxClears_.OfTheRunningLot(clears) &&
            (restarted || yieldForgottenOn_ == generation))
            yieldForgotten_.clear();
    }
    YieldGeneration = generation;
    using plcwords::GetDint;
    for (int b = 1; b <= 20; ++b) YieldCounts[b] = GetDint(db3, b - 1);
    OthersCount = GetDint(db3, 20);
    GrossTotalCount = OthersCount;
    TotalCount = GetDint(db3, 21);
    for (int i = 0; i < 6; ++i) TapeCounts[i] = GetDint(db3, 22 + i);
    MachineCycles[0] = GetDint(db3, 28);
    MachineCycles[1] = GetDint(db3, 29);
    LotCounters = MachineCycles;
    for (int b = 21; b <= 128; ++b) YieldCounts[b] = GetDint(db3, b + 9);
    Bin129Count = GetDint(db3, 138);
    const int type = Host().MachineType();
    if (allBins && (type == 4 || type == 5))
        for (int b = 129; b <= 256; ++b) YieldCounts[b] = GetDint(db3, b + 10);
    {
        // What a clear posted during the read emptied is not the copy's to keep.
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        std::vector<int> addresses;
        std::vector<std::uint32_t> counts;
        ForEachYieldCounter([&](int address, int32_t& image) {
            const bool forgotten = std::find(yieldForgotten_.begin(), yieldForgotten_.end(),
                                             address) != yieldForgotten_.end();
            addresses.push_back(address);
            counts.push_back(forgotten ? 0u : uint32_t(image));
        });
        NoteCopied(kYieldDB, 0, generation, addresses, counts);
    }
    YieldCountersRead();
    // The statistics' counters read along with these go into the same write of the copy: a
    // power cut between two writes must not leave a new process DB3's counts without DB59's.
    try {
        if (OnYieldCountersRead) OnYieldCountersRead();
    } catch (...) {
        WriteCountsCopy();
        throw;
    }
    WriteCountsCopy();
    return true;
}

bool TPCPLC::CarryYieldOver(unsigned long long generation)
{
    bool owed = false;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (yieldCarryFor_ != generation) {
            yieldCarryFor_ = generation;
            yieldCarry_ = YieldCounterList();
            yieldCarryRefusalTold_ = false;
            // What a clear emptied since the last read is no count of the running lot.
            for (plcraise::TStoredCounter& c : yieldCarry_)
                if (std::find(yieldForgotten_.begin(), yieldForgotten_.end(), c.Address) !=
                    yieldForgotten_.end())
                    c.Value = 0;
        }
        // A soft PLC restarted with its blocks kept holds what was read of it, or more: only a
        // counter it holds less of started again from nothing and gets its count back.
        std::vector<uint16_t> live(kYield256Words, 0);
        const bool read = !yieldCarry_.empty() &&
                          ReadVals('D', 0, kYieldDB, kYieldWords, live.data()) &&
                          ::ImageGeneration() == generation;
        // Added under the soft PLC's own lock, so the units it counts meanwhile are kept; a
        // counter added is taken off the list at once, so a retry never adds it twice.
        while (read && !yieldCarry_.empty()) {
            const plcraise::TStoredCounter& c = yieldCarry_.back();
            const uint32_t holds = uint32_t(plcwords::GetDint(live.data(), c.Address / 4));
            if (c.Value != 0 && holds < c.Value && !AddDword(kYieldDB, c.Address, c.Value, nullptr))
                break;
            yieldCarry_.pop_back();
        }
        owed = !yieldCarry_.empty();
    }
    if (owed) {
        if (!yieldCarryRefusalTold_)
            vcl::Dialogs::MessageBox(
                "The soft PLC has been restarted and the lot's counts cannot be written back "
                "to its DB 3: they are kept and written as soon as it takes them !",
                "PC-PLC Link", vcl::MB_OK | vcl::MB_ICONERROR);
        yieldCarryRefusalTold_ = true;
        return false;
    }
    // The bags' and reels' counts go back with the lot's, whichever thread meets the new soft
    // PLC first, so the box can name them all.
    TCarrySummary carried;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        CarryAllWordsOver();
        if (carried_.For == generation) carried = carried_;
    }
    AnsiString text =
        "The soft PLC has been restarted: the lot's counts were written back to its DB 3";
    auto some = [](int n, const char* one) {
        return IntToStr(n) + " " + one + (n == 1 ? "" : "s");
    };
    if (carried.Bags || carried.Reels) {
        text += carried.Bags && carried.Reels
                    ? ", the counts of " + some(carried.Bags, "bag") + " and the taped counts of " +
                          some(carried.Reels, "reel")
                : carried.Bags ? ", the counts of " + some(carried.Bags, "bag")
                               : ", the taped counts of " + some(carried.Reels, "reel");
        text += " still in the machine to its counter blocks";
    }
    vcl::Dialogs::MessageBox(text + " !", "PC-PLC Link", vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

int TPCPLC::ReadYieldData() { return ReadYieldTold(kYieldWords, false); }

int TPCPLC::ReadYieldData256() { return ReadYieldTold(kYield256Words, true); }

int TPCPLC::ReadYieldTold(int words, bool allBins)
{
    const bool owed = YieldMirrorOwed;
    if (ReadYield(words, allBins)) {
        yieldMirrorOwedTold_ = false;
        return 1;
    }
    // Refused while the start's copy waits for the link's initialisation: the same refusal at
    // every refresh until then is told once.
    if (!owed || !yieldMirrorOwedTold_.exchange(true))
        ShowFailure("PLC - Yield Data", Messages().GetMsgYieldDataUnavailable());
    return 0;
}

bool TPCPLC::ReadYieldDataQuiet() { return ReadYield(kYieldWords, false); }

bool TPCPLC::ReadYieldData256Quiet() { return ReadYield(kYield256Words, true); }

bool TPCPLC::ReadIOByte(int areaCode, int address)
{
    const char area = AreaOf(areaCode);
    if (!area) return false;
    uint8_t value = 0;
    if (!ReadVals(area, address, 0, 1, &value)) return false;
    LastIOByte = value;
    return true;
}

bool TPCPLC::WriteIOByte(int areaCode, int address, uint8_t value)
{
    const char area = AreaOf(areaCode);
    if (!area) return false;
    return WriteVals(area, address, 0, 1, &value) != 0;
}
