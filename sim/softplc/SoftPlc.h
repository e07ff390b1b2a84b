#pragma once
#include "platform/plc32/Image.h"
#include "platform/rtl/PiMutex.h"
#include "sim/softplc/CountingWords.h"
#include "sim/softplc/Address.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/HandOverSim.h"
#include "sim/softplc/HighYieldSim.h"
#include "sim/softplc/VariantHandOverSim.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace softplc {

// The soft PLC as this program meets it: one scan every few milliseconds over the shared image.
//
// DB1: the activity word DBW8 changes every scan (unless frozen); the bytes the PLC owns (DBB0,
// DBB1, DBW8, DBW10, DBW14, DBB16, DBB17, DBB24, DBB25, DBB27, DBB28, DBB32) are kept here and
// re-asserted every scan, because the PC writes back what it read. DBB0 shows the machine stopped
// (bit 0), errors announced (bit 1) and a manual action running (bit 3). A rising AutoRun (DBX2.4)
// or CycleRun (DBX2.5) starts the machine unless StopRequest (DBX2.0) is set; StopRequest stops
// it; a single cycle stops by itself.
// DB2: queued error numbers are set as bits and announced with DB1.DBX0.1, once the PC's
// acknowledge DB1.DBX2.1 from the previous announcement has fallen; DBX0.1 falls once the PC has
// acknowledged and cleared DB2 (or a clear-error command "AC" has come).
// DB9: a mailbox command (DBW12 value, DBB14/DBB15 letters) is logged and the mailbox cleared
// within the scan; it is carried out when the PLC program knows its letters and value, and logged
// as refused otherwise. Request bits (DBB0 to 11, 20 to 47) are logged, start a manual action and
// are cleared; while the machine runs, manual actions (all requests but the reel aborts, and the
// moving commands "SC" and "CP") are refused and logged so instead.
// DBW10 and DBW14: at the end of every machine cycle that runs, the cycle time and the test time
// in four BCD digits of 10 ms, from the scan (a cycle of `cycleScans` scans) or as set by TIMES.
// Inputs: the PLC owns them; E4.3 (the reset button) idles at 1.

// The lock between the scan and the control commands, with priority inheritance: the scan runs
// under SCHED_FIFO, and a command thread at normal priority that a loaded machine preempts while
// it holds the lock would otherwise keep the scan back past the handshake windows the program on
// the other side keeps.
using PiMutex = rtl::PiMutex;

class SoftPlc {
public:
    SoftPlc(std::shared_ptr<plc32::Image> image, Config config);
    SoftPlc(const SoftPlc&) = delete;
    SoftPlc& operator=(const SoftPlc&) = delete;

    // One scan.
    void Scan();
    // Scans every `scanMs` on absolute deadlines until `stop` or a QUIT command, on the calling
    // thread raised as RaiseScanThread does.
    void Run(const std::atomic<bool>& stop);
    // The calling thread under SCHED_FIFO at kScanRealTimePriority where permitted (above the
    // program's hand-over thread at 20), else unchanged.
    static void RaiseScanThread();
    static constexpr int kScanRealTimePriority = 30;

    // One control command (see README.md); the reply's last line starts with "OK" or "ERR".
    std::string Execute(const std::string& line);

    std::vector<std::string> CommandLog() const;
    // The results the PLC took from the PC's result channels, in order.
    std::vector<HandOverSim::Result> HandOverResults() const;
    // The variant layout's six result stations (--variant).
    std::vector<VariantHandOverSim::Result> VariantResults() const;
    std::array<int, 7> VariantUnitsDone() const;
    // Sees every log entry as it is made, under the simulator's lock: it must not call back.
    void SetLogObserver(std::function<void(const std::string&)> observer);
    uint64_t ScanCount() const;
    bool QuitRequested() const { return quit_.load(); }
    plc32::Image& image() const { return *image_; }
    const Config& config() const { return config_; }

private:
    using Words = std::vector<std::string>;

    void ScanLocked();
    void ServeMailbox(std::span<uint8_t> db9);
    void ServeRequests(std::span<uint8_t> db9);
    void ServeErrors(bool acknowledged);
    void Perform(uint8_t first, uint8_t second, uint16_t value);
    // Why the PLC program refuses a mailbox command; empty when it carries it out.
    std::string Refusal(uint8_t first, uint8_t second, uint16_t value) const;
    // The times of the cycle just ended into DBW10 and DBW14.
    void PostCycleTimes();
    // Cycle and test time in milliseconds: as set by TIMES, or from the scan.
    std::pair<int, int> CycleTimesMs() const;
    void ClearBin(int bin);
    void ClearLotTotals();
    // The variant's "UR": the reject class's counter word of DB12.
    void ClearRejectClass(int code);
    void ClearOtherRejectBin(int bin);
    void ClearVisionRejectBin(int bin);
    void ClearMultiBins(uint16_t value);
    // A new lot ("LN", "LC"): the lot's own counts of DB12 start from 0.
    void ClearLotCounters();
    // A reel abort of tape station 1 to 6: the next reel's taped count starts from 0.
    void ClearReelCount(int station);
    void Log(const std::string& entry);

    std::string Command(const Words& w, std::unique_lock<PiMutex>& lock);
    std::string CmdGetSet(const Words& w);
    std::string CmdBump(const Words& w);
    std::string CmdError(const Words& w);
    std::string CmdBin(const Words& w);
    // With the image's lock held: `count` units sorted into sort bin `bin` as the sorter counts
    // them (DB12, DB3, the statistics, lifespan and high-yield counters, the change bit); the
    // bin word's new value, or none for a bin the blocks do not have.
    std::optional<uint32_t> SortLocked(int bin, uint32_t count);
    std::string CmdHandlerBin(const Words& w);
    // The counter side: tape, reject-place, insertion, detape and module-timer counters, the
    // open/short result and the PLC's own counter restart, each with its DB1 change bit.
    static bool IsCounterCommand(const std::string& cmd);
    std::string CmdCounter(const Words& w);
    void PostCounterChange(std::pair<int, int> db1Bit);
    std::optional<uint32_t> AddCounter(int db, size_t at, int width, uint32_t count);
    static constexpr std::pair<int, int> kSortBinChange{4, 0};  // DB1.DBX4.0
    std::string CmdFault(const Words& w);
    std::string CmdCalls(const Words& w);
    std::string CmdSync(const Words& w, std::unique_lock<PiMutex>& lock);
    std::string CmdTimes(const Words& w);
    std::string CmdHandOver(const Words& w);
    std::string CmdPulse(const Words& w);
    void ServePulses();
    std::string Status() const;

    // Under the image's lock: the bytes an address covers, or an error.
    bool Locate(const Address& a, std::span<uint8_t>& bytes, std::string& error);
    // Stores one byte through the control channel; PLC-owned bytes change the PLC's own truth.
    void PutByte(char area, int db, std::span<uint8_t> bytes, size_t index, uint8_t value);
    // Stores a byte, word or double word, high byte first.
    void PutValue(const Address& a, std::span<uint8_t> bytes, uint64_t value);
    static bool OwnedByPlc(size_t db1Byte);

    mutable PiMutex mutex_;
    rtl::PiCondition scanned_;  // told by the scan: no lock of its own
    std::shared_ptr<plc32::Image> image_;
    Config config_;

    std::array<uint8_t, 36> db1Truth_{};
    std::vector<uint8_t> inputs_;
    uint16_t activity_ = 0;
    bool frozen_ = false;
    bool mailboxBusy_ = false;
    std::string mailboxHold_;  // letters of the one command left untaken, none when empty
    CountingWords counting_;   // words the PLC counts on its own (COUNT)
    bool stopped_ = true;
    int cycleLeft_ = 0;  // scans left of a single cycle; 0 while running continuously
    int manualLeft_ = 0;
    int cycleScan_ = 0;    // scans of the machine cycle under way
    int cycleTimeMs_ = 0;  // set by TIMES; 0: from the scan
    int testTimeMs_ = 0;
    bool lastAutoRun_ = false;
    bool lastCycleRun_ = false;
    bool lastAlarm_ = false;
    std::set<int> pendingErrors_;
    bool errorUpdated_ = false;
    bool errorAcknowledged_ = false;
    std::deque<std::string> log_;
    std::function<void(const std::string&)> logObserver_;
    HandOverSim handover_{[this](const std::string& entry) { Log(entry); }};
    VariantHandOverSim variantHandover_{[this](const std::string& entry) { Log(entry); },
                                        [this](int bin) { return SortLocked(bin, 1).has_value(); }};
    HighYieldSim highYield_;
    // The high-yield blocks, with the image's lock held.
    HighYieldSim::Blocks HighYieldBlocks();
    struct Pulse {
        Address address;
        int scansLeft;
    };
    std::vector<Pulse> pulses_;
    uint64_t scans_ = 0;
    uint64_t late_ = 0;
    bool halted_ = false;  // the scan loop has ended
    std::atomic<bool> quit_{false};
};

}  // namespace softplc
