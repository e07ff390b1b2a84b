#pragma once
#include "platform/rtl/PiMutex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace softplc {

class SoftPlc;

// The machine's production run as its PLC program drives it: while the machine runs (DB1.DBX0.0
// low) each unit is indexed (the index handshake, answered by the PC), tested (the tester is told
// to send the unit's program bin), its result taken from the PC's hand-over (result channel 1)
// and sorted into that bin (the DB12 and DB3 counters and the sort-bin change bit DB1.DBX4.0).
// On a twin machine side B's units are tested by side B's tester, whose result comes on result
// channel 2 as a bin of sorter B (1 to half the sort bins) and is sorted into that bin of the
// second half (`UNITS SIDE B`).
//
// A unit whose result does not come within the result time-out, or comes as bin 0 (the PC had no
// bin for it), is tested again, up to `retests` times, as a handler re-tests a unit its tester
// did not answer; so a lost or garbled tester frame costs no count. A unit still without a bin
// after that is counted as lost, not sorted.
//
// Thread-safe: its own thread runs the units; the control commands ("UNITS ...") and the
// accessors come from any thread.
class UnitRunner {
public:
    // Sends the tester's result for a unit (its program bin); false when the tester cannot be
    // reached.
    using Tester = std::function<bool(int bin)>;

    struct Options {
        int periodMs = 200;                     // one unit every periodMs; 0: as fast as it goes
        std::vector<int> bins = {1, 2, 3, 12};  // program bins of the units, in turn
        int retests = 3;
        int indexTimeoutMs = 3000;
        int resultTimeoutMs = 3000;
        // Units run only while the machine runs; off, they run on a standing machine too (a
        // station whose lot start cannot yet let the operator start the machine).
        bool followMachine = true;
        // Units sorted into this bin are also taped at tape station 1 (`TAPE 1`); 0: none.
        int tapeBin = 0;
    };

    // testerB: side B's tester (result channel 2), none when the machine has one side.
    UnitRunner(SoftPlc& plc, Tester tester, Options options, Tester testerB = {});
    // Stops the thread; the unit under way is abandoned.
    ~UnitRunner();
    UnitRunner(const UnitRunner&) = delete;
    UnitRunner& operator=(const UnitRunner&) = delete;

    // Runs `units` more units (added to what is still to run).
    void Run(long units);
    // No unit after the one under way; returns once that one is sorted or lost.
    void Stop();
    // Waits until every unit asked for is done; false on the time-out.
    bool WaitDone(std::chrono::milliseconds timeout) const;

    long Done() const;
    long Lost() const;
    long Retests() const;
    // Units sorted per location bin (what the PLC took from the PC).
    std::map<int, long> Counts() const;

    // "UNITS ..." (words upper-cased, "UNITS" first); the reply: see README.md.
    std::string Command(const std::vector<std::string>& words);
    static bool IsCommand(const std::string& firstWord) { return firstWord == "UNITS"; }

private:
    void Main();
    void RunOne();
    bool MachineStopped();
    // Called with the soft PLC's lock held: only records and notifies.
    void Observe(const std::string& entry);
    std::string Status() const;

    SoftPlc& plc_;
    Tester tester_;
    Tester testerB_;

    // The soft PLC's scan (SCHED_FIFO where permitted) takes this lock in Observe while it holds
    // the image lock the program's hand-over waits on: it inherits priority, and the scan's
    // notify takes no lock.
    mutable rtl::PiMutex mutex_;
    mutable rtl::PiCondition changed_;
    Options options_;
    long target_ = 0;  // units asked for since the start
    long done_ = 0;
    long lost_ = 0;
    long retests_ = 0;
    std::map<int, long> counts_;
    size_t next_ = 0;     // index into options_.bins
    bool sideB_ = false;  // the units from now on are side B's
    bool stopping_ = false;
    bool busy_ = false;

    // What the soft PLC's log told: index answers and results taken on channel 1.
    uint64_t indexAnswers_ = 0;
    std::vector<int> taken_;   // channel 1
    std::vector<int> takenB_;  // channel 2

    std::thread thread_;
};

// "1,2,12" into program bins (1 to 9999); false, leaving `bins`, for anything else.
bool ParseUnitBins(const std::string& text, std::vector<int>& bins);

}  // namespace softplc
