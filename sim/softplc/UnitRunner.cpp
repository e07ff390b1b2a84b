/*
 * Runs units one at a time on a thread of its own, driving the PLC through text commands and
 * learning the outcome from its log. Run raises a target; Main calls RunOne until done plus lost
 * units reach it. RunOne sends a command or calls the tester, then sleeps on changed_ until
 * Observe has recorded the matching log entry or the time-out passes. mutex_ guards the state
 * these share, but is released around each PLC command, because Observe takes it while the PLC's
 * own lock is held.
 */
#include "sim/softplc/UnitRunner.h"

#include "sim/softplc/SoftPlc.h"

#include <cstdlib>
#include <sstream>

namespace softplc {
namespace {

bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // An overflowing number comes back from strtol as the largest or smallest long, so the range
    // check refuses it too.
    if (*end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// "1,2,12": program bins 1 to 9999.
bool ParseBins(const std::string& text, std::vector<int>& bins)
{
    std::vector<int> parsed;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        long bin = 0;
        if (!ParseNumber(item, 1, 9999, bin)) return false;
        parsed.push_back(int(bin));
    }
    if (parsed.empty()) return false;
    // Assigned only after the whole list has parsed, so a bad item leaves the caller's bins as
    // they were.
    bins = std::move(parsed);
    return true;
}

}  // namespace

UnitRunner::UnitRunner(SoftPlc& plc, Tester tester, Options options, Tester testerB)
    : plc_(plc),
      tester_(std::move(tester)),
      testerB_(std::move(testerB)),
      options_(std::move(options))
{
    // RunOne takes the bin index modulo the list's size, so the list must never be empty.
    if (options_.bins.empty()) options_.bins = {1};
    // The observer is in place before the thread starts, so the first unit's answers are already
    // recorded.
    plc_.SetLogObserver([this](const std::string& entry) { Observe(entry); });
    thread_ = std::thread([this] { Main(); });
}

UnitRunner::~UnitRunner()
{
    {
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread is joined before the observer goes, since a unit under way may still be inside a
    // PLC command.
    thread_.join();
    plc_.SetLogObserver(nullptr);
}

void UnitRunner::Observe(const std::string& entry)
{
    // "RESULT <channel> <bin> <bin type>", "ANSWERED INDEX"
    if (entry.rfind("RESULT 1 ", 0) == 0) {
        // Nine characters is the length of the prefix, and atoi stops at the next blank: "RESULT 1
        // 12 0" gives 12.
        const int bin = std::atoi(entry.c_str() + 9);
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        taken_.push_back(bin);
    } else if (entry.rfind("RESULT 2 ", 0) == 0) {
        const int bin = std::atoi(entry.c_str() + 9);
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        takenB_.push_back(bin);
    } else if (entry == "ANSWERED INDEX") {
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        ++indexAnswers_;
    } else {
        return;
    }
    changed_.notify_all();
}

void UnitRunner::Run(long units)
{
    if (units <= 0) return;
    {
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        target_ += units;
    }
    changed_.notify_all();
}

void UnitRunner::Stop()
{
    std::unique_lock<rtl::PiMutex> lock(mutex_);
    // The target drops to what is finished plus the unit under way: with 10 done, 1 lost and one
    // busy it becomes 12, which that unit reaches whether it is sorted or lost.
    target_ = done_ + lost_ + (busy_ ? 1 : 0);
    changed_.wait(lock, [&] { return !busy_ || stopping_; });
}

bool UnitRunner::WaitDone(std::chrono::milliseconds timeout) const
{
    std::unique_lock<rtl::PiMutex> lock(mutex_);
    // Lost units count as finished here, so a dead tester cannot keep the caller waiting for a
    // done count that never comes.
    return changed_.wait_for(lock, timeout, [&] { return done_ + lost_ >= target_; });
}

long UnitRunner::Done() const
{
    std::lock_guard<rtl::PiMutex> lock(mutex_);
    return done_;
}

long UnitRunner::Lost() const
{
    std::lock_guard<rtl::PiMutex> lock(mutex_);
    return lost_;
}

long UnitRunner::Retests() const
{
    std::lock_guard<rtl::PiMutex> lock(mutex_);
    return retests_;
}

std::map<int, long> UnitRunner::Counts() const
{
    std::lock_guard<rtl::PiMutex> lock(mutex_);
    return counts_;
}

// Any reply other than "OK 0", an error included, counts as a standing machine.
bool UnitRunner::MachineStopped() { return plc_.Execute("GET DB1.DBX0.0") != "OK 0"; }

void UnitRunner::Main()
{
    for (;;) {
        {
            std::unique_lock<rtl::PiMutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || done_ + lost_ < target_; });
            if (stopping_) return;
        }
        // A standing machine indexes nothing; look again after the next scan.
        bool follow;
        {
            std::lock_guard<rtl::PiMutex> lock(mutex_);
            follow = options_.followMachine;
        }
        if (follow && MachineStopped()) {
            plc_.Execute("SYNC");
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        RunOne();
        std::unique_lock<rtl::PiMutex> lock(mutex_);
        // The period runs from the start of the unit, not its end: at 200 ms, a unit that took 150
        // ms is followed by a 50 ms wait, and one that took 300 ms by none.
        changed_.wait_until(lock, start + std::chrono::milliseconds(options_.periodMs),
                            [&] { return stopping_; });
    }
}

void UnitRunner::RunOne()
{
    std::unique_lock<rtl::PiMutex> lock(mutex_);
    // Main gave up the lock after its own check, so a Stop in between may have lowered the target;
    // running on would push the count past it.
    if (stopping_ || done_ + lost_ >= target_) return;  // stopped meanwhile
    busy_ = true;
    // Units take the bins in turn: with 1, 2, 3, 12 the fifth unit gets bin 1 again.
    const int bin = options_.bins[next_++ % options_.bins.size()];
    const auto indexTimeout = std::chrono::milliseconds(options_.indexTimeoutMs);
    const auto resultTimeout = std::chrono::milliseconds(options_.resultTimeoutMs);

    // The index: the PLC raises its request and drops it once the PC has answered. An unanswered
    // index does not hold the machine here; the PC's own time-out reports it.
    const uint64_t answers = indexAnswers_;
    lock.unlock();
    plc_.Execute("SIGNAL INDEX");
    lock.lock();
    changed_.wait_for(lock, indexTimeout, [&] { return stopping_ || indexAnswers_ > answers; });

    // Side B's sorter is the second half of the bins; its tester's bins are that half's.
    const bool sideB = sideB_;
    const int half = plc_.config().bins / 2;
    std::vector<int>& taken = sideB ? takenB_ : taken_;
    const Tester& tester = sideB ? testerB_ : tester_;
    int sorted = 0;
    // The first try is not a retest: retests = 3 allows four attempts. Bin 0 leaves `sorted` at 0
    // and so leads to another attempt, just as a time-out does.
    for (int attempt = 0; attempt <= options_.retests && !stopping_ && sorted == 0; ++attempt) {
        if (attempt > 0) ++retests_;
        // Drops a late result of the attempt before, which would otherwise be taken for this
        // one's.
        taken.clear();
        lock.unlock();
        const bool sent = tester && tester(bin);
        lock.lock();
        // With no tester, or one that cannot be reached, there is no result to wait for, but the
        // attempt is used up.
        if (!sent) continue;
        changed_.wait_for(lock, resultTimeout, [&] { return stopping_ || !taken.empty(); });
        if (!taken.empty()) sorted = taken.front();
        // With 16 sort bins, half is 8: side B's bin 3 becomes 11, while bin 9 lies outside its
        // sorter and becomes 0, which means a retest.
        if (sideB) sorted = sorted >= 1 && sorted <= half ? sorted + half : 0;
    }
    if (sorted > 0) {
        lock.unlock();
        plc_.Execute("BIN " + std::to_string(sorted) + " 1");
        lock.lock();
        if (!sideB && sorted == options_.tapeBin) {
            lock.unlock();
            plc_.Execute("TAPE 1 1");
            lock.lock();
        }
        ++counts_[sorted];
        // Counted only after the BIN and TAPE commands have returned, so WaitDone does not report
        // a unit whose commands are still to be sent.
        ++done_;
    } else {
        ++lost_;
    }
    busy_ = false;
    lock.unlock();
    changed_.notify_all();
}

// Takes no lock itself: the caller holds mutex_, so that the figures belong to one moment. With
// target 10, 6 done and 1 lost it reports left=3.
std::string UnitRunner::Status() const
{
    std::ostringstream out;
    out << "OK done=" << done_ << " lost=" << lost_ << " retests=" << retests_
        << " left=" << (target_ > done_ + lost_ ? target_ - done_ - lost_ : 0)
        << " periodMs=" << options_.periodMs << " side=" << (sideB_ ? "B" : "A")
        << " follow=" << (options_.followMachine ? 1 : 0) << " bins=";
    bool first = true;
    for (const auto& [bin, count] : counts_) {
        out << (first ? "" : ",") << bin << ":" << count;
        first = false;
    }
    return out.str();
}

std::string UnitRunner::Command(const std::vector<std::string>& w)
{
    const auto err = [](const std::string& why) { return "ERR " + why; };
    if (w.size() == 1) {
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        return Status();
    }
    const std::string& what = w[1];
    long n = 0;
    if (what == "RUN") {
        if (w.size() != 3 || !ParseNumber(w[2], 1, 100000000, n))
            return err("UNITS RUN takes a number of units, 1 to 100000000");
        // Run and Stop take mutex_ themselves, so they are called without it. Stop also blocks,
        // and the reply to STOP waits for the unit under way.
        Run(n);
        return "OK";
    }
    if (what == "STOP" && w.size() == 2) {
        Stop();
        return "OK";
    }
    if (what == "PERIOD") {
        if (w.size() != 3 || !ParseNumber(w[2], 0, 60000, n))
            return err("UNITS PERIOD takes milliseconds, 0 to 60000");
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        options_.periodMs = int(n);
        return "OK";
    }
    if (what == "FOLLOW" && w.size() == 3 && (w[2] == "ON" || w[2] == "OFF")) {
        {
            std::lock_guard<rtl::PiMutex> lock(mutex_);
            options_.followMachine = w[2] == "ON";
        }
        changed_.notify_all();
        return "OK";
    }
    if (what == "SIDE" && w.size() == 3 && (w[2] == "A" || w[2] == "B")) {
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        sideB_ = w[2] == "B";
        return "OK";
    }
    if (what == "BINS") {
        std::vector<int> bins;
        if (w.size() != 3 || !ParseBins(w[2], bins))
            return err("UNITS BINS takes program bins 1 to 9999, separated by commas");
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        options_.bins = std::move(bins);
        // A new list starts at its first bin, wherever the old one had got to.
        next_ = 0;
        return "OK";
    }
    if (what == "COUNT") {
        if (w.size() != 3 || !ParseNumber(w[2], 1, 9999, n))
            return err("UNITS COUNT takes a bin, 1 to 9999");
        std::lock_guard<rtl::PiMutex> lock(mutex_);
        const auto it = counts_.find(int(n));
        return "OK " + std::to_string(it == counts_.end() ? 0 : it->second);
    }
    return err(
        "UNITS takes RUN n, STOP, PERIOD ms, FOLLOW ON|OFF, SIDE A|B, BINS list or COUNT "
        "bin");
}

bool ParseUnitBins(const std::string& text, std::vector<int>& bins)
{
    return ParseBins(text, bins);
}

}  // namespace softplc
