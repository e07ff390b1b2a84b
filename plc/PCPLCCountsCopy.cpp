// The carry's counts kept on disk for the process after this one: a power cut takes the soft
// PLC's image and the program together, and the soft PLC started again afterwards holds none of
// the open lot's counts, its bags' or its reels'. The process that comes up next takes the copy
// up as if it had read it itself, so its first reads meet a soft PLC restarted since and carry the
// counts over by the same rule as a restart under the running program: once, and only where the
// soft PLC holds less than was last seen.
#include "plc/PCPLC.h"

#include "platform/registry/Store.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/RealTimeThread.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plccopy {

namespace {

// The first field of a block's labels' line.
constexpr const char* kLabelledLine = "L ";
// The first field of the lot counters' line. Its labels' line is a block's labels' line as any:
// a reader that skipped the counters finds no block for it and skips it too.
constexpr const char* kLotCountersLine = "C ";

}  // namespace

std::string Text(const TCopy& copy, const TKeeps& keeps)
{
    std::string text;
    const auto line = [&](const char* kind, const TKey& key, unsigned long long generation,
                          const std::map<int, std::uint32_t>& counts) {
        text += kind + std::to_string(key.first) + " " + std::to_string(key.second) + " " +
                std::to_string(generation);
        for (const auto& [address, count] : counts)
            text += " " + std::to_string(address) + ":" + std::to_string(count);
        text += "\n";
    };
    for (const auto& [key, block] : copy) {
        line(block.LotCounters ? kLotCountersLine : "", key, block.Generation, block.Counts);
        if (!block.Labelled.empty()) line(kLabelledLine, key, block.Generation, block.Labelled);
    }
    for (const auto& [key, keep] : keeps)
        text += "kept " + std::to_string(key.first) + " " + std::to_string(key.second) + " " +
                std::to_string(keep.Mark) + " " + std::to_string(keep.Kept) + "\n";
    return text;
}

namespace {

template <class T>
bool Number(std::string_view field, T& value)
{
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    return error == std::errc() && at == end;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (size_t at = 0; at < line.size();) {
        const size_t space = line.find(' ', at);
        const size_t end = space == std::string_view::npos ? line.size() : space;
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// One line, or nothing when any field does not parse.
bool ParseLine(std::string_view line, TKey& key, TBlock& block)
{
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 3 || !Number(fields[0], key.first) || !Number(fields[1], key.second) ||
        !Number(fields[2], block.Generation) || key.first < 0 || key.second < 0)
        return false;
    for (size_t i = 3; i < fields.size(); ++i) {
        const size_t colon = fields[i].find(':');
        int address = 0;
        std::uint32_t count = 0;
        if (colon == std::string_view::npos || !Number(fields[i].substr(0, colon), address) ||
            !Number(fields[i].substr(colon + 1), count) || address < 0 || count == 0)
            return false;
        block.Counts[address] = count;
    }
    return true;
}

// A kept line, or nothing when it does not parse whole.
bool ParseKeptLine(std::string_view line, std::pair<int, int>& key, TKeep& keep)
{
    const std::vector<std::string_view> fields = Fields(line);
    return fields.size() == 5 && fields[0] == "kept" && Number(fields[1], key.first) &&
           Number(fields[2], key.second) && Number(fields[3], keep.Mark) &&
           Number(fields[4], keep.Kept) && key.first >= 0 && key.second >= 0 && keep.Kept > 0 &&
           keep.Kept <= keep.Mark;
}

template <class F>
void ForEachLine(std::string_view text, F&& line)
{
    for (size_t at = 0; at < text.size();) {
        const size_t newline = text.find('\n', at);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        line(text.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace

TCopy Parse(std::string_view text)
{
    TCopy copy;
    ForEachLine(text, [&](std::string_view line) {
        TKey key;
        TBlock block;
        if (line.substr(0, 2) == kLabelledLine) {
            // A block's labels, of the block's own line before it from the same start.
            if (!ParseLine(line.substr(2), key, block)) return;
            const auto kept = copy.find(key);
            if (kept != copy.end() && kept->second.Generation == block.Generation)
                kept->second.Labelled = std::move(block.Counts);
            return;
        }
        const bool lot = line.substr(0, 2) == kLotCountersLine;
        if (lot) line.remove_prefix(2);
        block.LotCounters = lot;
        if (ParseLine(line, key, block)) copy[key] = std::move(block);
    });
    return copy;
}

TKeeps ParseKeeps(std::string_view text)
{
    TKeeps keeps;
    ForEachLine(text, [&](std::string_view line) {
        std::pair<int, int> key;
        TKeep keep;
        if (ParseKeptLine(line, key, keep)) keeps[key] = keep;
    });
    return keeps;
}

}  // namespace plccopy

namespace {

// DB3 in the copy, its range from word 0.
constexpr int kCopiedYieldDB = 3;

}  // namespace

std::string TPCPLC::CountsCopyPath() { return registry::Store::FileName() + "-counts"; }

void TPCPLC::KeepCountsCopy(std::vector<int> blocks)
{
    std::string text;
    try {
        text = rtl::ReadWholeFile(CountsCopyPath());
    } catch (...) {
        // None kept yet: the first start, or a copy that could not be read, which gives nothing.
    }
    std::lock_guard<rtl::PiMutex> lock(carryLock_);
    countsCopyKept_ = true;
    countsCopyBlocks_ = std::move(blocks);
    countsCopyLeft_ = plccopy::Parse(text);
    // A block this program does not keep here is given back by its own copy, not twice.
    std::erase_if(countsCopyLeft_,
                  [&](const auto& kept) { return !CopiesBlock(kept.first.first); });
    countsCopy_ = countsCopyLeft_;
    // Kept whatever block the copy keeps: the units are in the bag, not in a count given back.
    countsKeptLeft_ = plccopy::ParseKeeps(text);
    countsKept_ = countsKeptLeft_;
}

void TPCPLC::NoteCopied(int db, int firstWord, unsigned long long generation,
                        std::span<const int> addresses, std::span<const std::uint32_t> counts,
                        std::span<const std::uint32_t> labelled, bool lotCounters)
{
    if (!countsCopyKept_ || !generation || !CopiesBlock(db)) return;
    plccopy::TBlock block{generation, {}, {}, lotCounters};
    for (size_t i = 0; i < addresses.size() && i < counts.size(); ++i)
        if (counts[i]) block.Counts[addresses[i]] = counts[i];
    for (size_t i = 0; i < addresses.size() && i < labelled.size(); ++i)
        if (labelled[i]) block.Labelled[addresses[i]] = labelled[i];
    plccopy::TBlock& kept = countsCopy_[{db, firstWord}];
    if (kept == block) return;
    kept = std::move(block);
    ++countsCopyVersion_;
}

void TPCPLC::KeepCopiedCounts(int db, unsigned long long generation, std::span<const int> addresses,
                              std::span<const std::uint32_t> counts)
{
    const bool cleared =
        std::all_of(counts.begin(), counts.end(), [](std::uint32_t n) { return n == 0; });
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (cleared) {
            // A clear before this process read the block empties what the process before left
            // too. It is written whether or not the copy held any of it, so a clear's write is
            // always where the clear is.
            ForgetCopied(db, addresses);
            ++countsCopyVersion_;
        } else {
            NoteCopied(db, 0, generation, addresses, counts);
        }
    }
    WriteCountsCopy();
}

void TPCPLC::NoteCopied(const TCarriedWords& c)
{
    NoteKeepsCopied(c.Db, c.Addresses, c.KeptMark, c.Kept);
    NoteCopied(c.Db, c.FirstWord, c.Generation, c.Addresses, c.Seen, c.Labelled);
}

void TPCPLC::NoteKeepsCopied(int db, std::span<const int> addresses,
                             std::span<const std::uint32_t> marks,
                             std::span<const std::uint32_t> kept)
{
    if (!countsCopyKept_) return;
    for (size_t i = 0; i < addresses.size() && i < kept.size() && i < marks.size(); ++i) {
        const std::pair<int, int> key{db, addresses[i]};
        if (key == bagBeingCleared_) continue;
        if (kept[i] && marks[i]) {
            const plccopy::TKeep keep{marks[i], kept[i]};
            auto [at, added] = countsKept_.emplace(key, keep);
            if (!added && at->second == keep) continue;
            at->second = keep;
            ++countsCopyVersion_;
        } else if (countsKept_.erase(key)) {
            ++countsCopyVersion_;
        }
    }
}

void TPCPLC::TakeUpCopied(TCarriedWords& c)
{
    // A bag's clear the process before posted and did not see done: decided at this read.
    for (size_t i = 0; i < c.Addresses.size() && i < c.Kept.size() && i < c.KeptMark.size(); ++i) {
        const auto keep = countsKeptLeft_.find({c.Db, c.Addresses[i]});
        if (keep == countsKeptLeft_.end()) continue;
        c.KeptMark[i] = keep->second.Mark, c.Kept[i] = keep->second.Kept;
        c.KeepsTakenUp = true;
        countsKeptLeft_.erase(keep);
    }
    const auto left = countsCopyLeft_.find({c.Db, c.FirstWord});
    if (left == countsCopyLeft_.end()) return;
    c.Generation = left->second.Generation;
    c.Seen.assign(c.Addresses.size(), 0);
    c.Labelled.assign(c.Addresses.size(), 0);
    for (size_t i = 0; i < c.Addresses.size(); ++i) {
        const auto count = left->second.Counts.find(c.Addresses[i]);
        if (count != left->second.Counts.end()) c.Seen[i] = count->second;
        const auto labelled = left->second.Labelled.find(c.Addresses[i]);
        if (labelled != left->second.Labelled.end()) c.Labelled[i] = labelled->second;
    }
    c.LabelsTakenUp = true;
    countsCopyLeft_.erase(left);
}

bool TPCPLC::TakeUpCopiedYield()
{
    const auto left = countsCopyLeft_.find({kCopiedYieldDB, 0});
    if (left == countsCopyLeft_.end()) return false;
    const plccopy::TBlock block = left->second;
    countsCopyLeft_.erase(left);
    if (YieldGeneration) return false;  // read by this process already
    YieldGeneration = block.Generation;
    ForEachYieldCounter([&](int address, int32_t& image) {
        const auto count = block.Counts.find(address);
        image = count == block.Counts.end() ? 0 : int32_t(count->second);
    });
    OthersCount = GrossTotalCount;
    return true;
}

void TPCPLC::ForgetCopied(int db, std::span<const int> addresses)
{
    auto forget = [&](plccopy::TCopy& copy) {
        bool changed = false;
        for (auto& [key, block] : copy)
            if (key.first == db)
                for (int address : addresses)
                    changed |= (block.Counts.erase(address) + block.Labelled.erase(address)) > 0;
        return changed;
    };
    // Also from what the process before left and this one has not read yet: a clear before the
    // first read must not be undone by a power cut after it.
    forget(countsCopyLeft_);
    bool changed = forget(countsCopy_);
    // Their kept counts too, but that of the bag whose clear is going in: its keep is made so.
    for (int address : addresses)
        if (std::pair<int, int>{db, address} != bagBeingCleared_) {
            countsKeptLeft_.erase({db, address});
            changed |= countsKept_.erase({db, address}) > 0;
        }
    if (changed) ++countsCopyVersion_;
}

namespace plccopy {

// The copies the real-time threads change, written by a thread of normal priority: a write whole
// with its fsync can take longer than a cycle on a loaded disk. A link owed a write is written
// once however often it was owed meanwhile; a link going away waits for a write of its own that
// runs and is then owed nothing.
class Writer {
public:
    static Writer& Instance()
    {
        // Never destroyed: the writer may still be at a copy while the program exits.
        static Writer* writer = new Writer;
        return *writer;
    }
    void Owe(TPCPLC* link)
    {
        {
            std::lock_guard<rtl::PiMutex> lock(lock_);
            if (std::find(owed_.begin(), owed_.end(), link) != owed_.end()) return;
            owed_.push_back(link);
        }
        changed_.notify_all();
    }
    void Forget(TPCPLC* link)
    {
        std::unique_lock<rtl::PiMutex> lock(lock_);
        owed_.erase(std::remove(owed_.begin(), owed_.end(), link), owed_.end());
        changed_.wait(lock, [&] { return writing_ != link; });
    }

private:
    Writer()
    {
        owed_.reserve(4);
        std::thread([this] { Main(); }).detach();
    }
    void Main()
    {
        std::unique_lock<rtl::PiMutex> lock(lock_);
        for (;;) {
            changed_.wait(lock, [&] { return !owed_.empty(); });
            writing_ = owed_.front();
            owed_.erase(owed_.begin());
            lock.unlock();
            writing_->WriteCountsCopyNow();
            lock.lock();
            writing_ = nullptr;
            changed_.notify_all();
        }
    }
    rtl::PiMutex lock_;
    rtl::PiCondition changed_;
    std::vector<TPCPLC*> owed_;
    TPCPLC* writing_ = nullptr;
};

}  // namespace plccopy

void TPCPLC::WriteCountsCopy()
{
    if (rtl::ThisThreadIsRealTime()) {
        {
            std::lock_guard<rtl::PiMutex> lock(carryLock_);
            if (!countsCopyKept_) return;
        }
        plccopy::Writer::Instance().Owe(this);
        return;
    }
    WriteCountsCopyNow();
}

void TPCPLC::ForgetCountsCopyWriter() { plccopy::Writer::Instance().Forget(this); }

void TPCPLC::WriteCountsCopyNow()
{
    std::lock_guard<rtl::PiMutex> file(countsCopyFileLock_);
    std::string text;
    unsigned long long version = 0;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        if (!countsCopyKept_ || countsCopyVersion_ == countsCopyWritten_) return;
        text = plccopy::Text(countsCopy_, countsKept_);
        version = countsCopyVersion_;
    }
    // A session that keeps no settings file keeps no copy either: nothing it stores outlives it.
    if (registry::Store::CurrentStatus().mode != registry::Store::Mode::ReadWrite) return;
    try {
        rtl::WriteFileAtomic(CountsCopyPath(), text);
        countsCopyWritten_ = version;
    } catch (...) {
        // Written with the next change; until then a power cut gives back the counts of before.
    }
}
