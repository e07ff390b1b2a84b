#pragma once
#include "model/CounterBlock.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/HandedCalls.h"
#include "sequence/CycleDisplay.h"
#include "sequence/MainThreadHost.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// The worker thread of the machine main sequence. It waits 1000 ms once, then every 60 ms (to
// absolute deadlines, late cycles counted) exchanges the handshake block DB1 with the soft PLC,
// tells link lost, PLC idle and PLC alive apart, shows RUN or STOP, steps the pre-run watcher
// and the QM pre-run end sequence, runs the error handshake over DB2, reads the counter blocks
// and hands each counter word of a changed group to its target, and drains the error queue into
// the error window.
//
// Every target runs on the GUI thread through a call the worker posts and never waits for (no
// lock can lend the GUI thread the worker's priority), one call per counter word; the word's
// value, as this cycle read it, travels with the call and is set in HandedValue just before the
// target runs. The model objects, the display state and the host's callbacks are touched only
// there. What the worker reads back of a call (the switches, the armed sequences' steps) it
// looks at on a later cycle, once the call has run. The sequence fields are changed by GUI
// handlers and inside the targets; they are atomic because the worker tests them. When the cycle
// runs on the GUI thread (the tests' cycle by cycle) every call runs at once.
//
// The cycle's body (RunCycle) can be called without the thread, from a test or a benchmark.
class TThreadMain {
public:
    static constexpr std::chrono::milliseconds FirstWait{1000};
    static constexpr std::chrono::milliseconds CyclePeriod{60};

    // The host must outlive the thread; `display` is the state the screens read.
    TThreadMain(TMainThreadHost host, TCycleDisplay& display);
    // Terminates the thread and waits for it, then for the calls it posted.
    ~TThreadMain();
    TThreadMain(const TThreadMain&) = delete;
    TThreadMain& operator=(const TThreadMain&) = delete;

    // Starts the thread (once); the object is fully built by then.
    void Start();
    // The thread sees the request at the head of its loop (and during the first wait); the cycle
    // under way runs to its end first.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Waits until the thread has ended; on the GUI thread the calls it posted run meanwhile and
    // before it returns.
    void WaitFor();
    // Every call the worker posted has run (or was dropped).
    bool HandedCallsRun() const { return calls_.AllRun(); }

    // One cycle after its pause: the DB1 exchange and everything that follows.
    void RunCycle();

    // ---- Sequences armed from the GUI thread ----
    void RequestPrerun();
    void CancelPrerun();
    void RequestQmReference();
    void CancelQmReference();
    bool IsQmReferenceRequested() const { return QmReferenceRequested; }
    int GetQmReferenceStep() const { return QmReferenceStep; }
    bool IsPrerunRequested() const { return PrerunRequested; }
    int GetPrerunStep() const { return PrerunStep; }

    // ---- Figures ----
    uint64_t Cycles() const { return cycles_; }
    uint64_t LateCycles() const { return late_; }
    // The running thread got real-time scheduling.
    std::atomic<bool> RealTime{false};

    // The main window's tape labels, set by the tape targets besides the display state.
    TTapePanelLabels TapeLabels;
    // The main window's run buttons and status label, which the STOP and RUN displays follow.
    TRunControls RunControls;

    // Hands a whole sort-bin refresh over in one call instead of one per bin. Each target still
    // sees the value handed just before it, in bin order; what differs is that the GUI thread
    // handles no other message between two bins. A refresh of 256 changed bins so costs one GUI
    // call instead of 257. Off: one call per word. Set before Start.
    bool BatchSortBinHandOver = true;

    // ---- Hand-over ----
    // false, HandedValue untouched, while the program terminates; else HandedValue := high x 256
    // + low. GUI thread.
    bool HandOverValue(uint8_t high, uint8_t low);
    // The value of the current hand-over; set on the GUI thread just before each target, read
    // inside it.
    uint32_t HandedValue = 0;

    // ---- Targets (GUI thread, inside a handed call; public for tests) ----
    void ShowMachineStopped();
    void ShowMachineRunning();
    void StepPrerunWatcher();
    void StepQmReference();
    void UpdateSortBin(int bin);
    void UpdateTapeStation(int station);
    // The count alone (label, station record, variance total), without the unit's tape and
    // cover lengths, scans or QA sample: a count read again rather than a unit taped.
    void TakeTapeStationCount(int station);
    void ShowTapeStationCount(int label);  // 0 to 5: empty pockets 1 to 6; 6: bottom orientation
    void UpdateOSTestResult();
    void UpdateOtherRejectCount(int place);  // 0 to 13, the reject-place table's rows
    void UpdateInsertionCount(int side);
    void UpdateEmptyPocketCount(int station);    // 1 to 6
    void UpdateTapeStationCounter(int station);  // 7 to 10
    void UpdateRetestCounter(int row);           // 0 to 3: turret A, B, turntable A, B
    void UpdateVisionRejectBin(int bin);         // 1 to 40
    void UpdateHandlerBin(int bin);
    void CheckBinFullReach(int bin, uint32_t counter);
    void CheckYieldAlert();
    void RefreshHighYieldBinPage();
    void RefreshModuleTimers();
    void ColourModuleTimers();
    void CheckTapeReelColours();
    void RefreshDetapeQuantities();

    // The open/short result's text for a value.
    static AnsiString OSTestResultText(uint32_t value);

    // What each program's cycle has of its own (sequence/ThreadMainOwn.h and the variant's);
    // the fragment ends in the private section.
#include "sequence/ThreadMainOwn.h"

private:
    void Execute();
    // Sleeps until `deadline`, in slices so that a termination is seen; false when terminated.
    bool PauseUntil(std::chrono::steady_clock::time_point deadline);
    // Posts fn to the GUI thread behind the calls posted before it and returns its number (0: it
    // ran at once, on the GUI thread).
    uint64_t Hand(std::function<void()> fn);
    // Hands fn unless the call numbered `last` has not run yet: a refresh the GUI thread is
    // behind with is not piled up behind itself. `last` is the worker's.
    void HandOnce(uint64_t& last, std::function<void()> fn);
    // false while the program terminates: no word is handed on.
    static bool Handing();
    // A box of a failed read: at once on the GUI thread, else posted once while it shows.
    static void ReadFailureBox(const char* text);
    // Hands one word of `block` (S7 byte `offset` of the block) to `target`.
    void HandWord(const CCounterBlock& block, size_t offset, const std::function<void()>& target);
    void HandDoubleWord(const CCounterBlock& block, size_t offset,
                        const std::function<void()>& target);

    // What the cycle reads of the GUI thread's switches, each program its own. The cycle goes on
    // with those the GUI thread last answered, asked again each cycle once the last ask has run:
    // with the GUI thread busy a flip is seen some cycles late, never half. Until the first answer
    // there are none: the cycle hands on only what it hands whatever the switches, and a step that
    // decides by one waits for the answer.
    struct Switches;
    std::optional<Switches> ReadSwitches();
    // The link-lost display: test program unverified, test stations off, machine stopped.
    void LinkLost();
    // Steps the pre-run watcher; true, with it disarmed and the stop requested, when the lot
    // is to be ended now.
    bool PrerunWatcherFires();
    // After a good DB1 exchange: false, with the error queue drained, while the soft PLC's
    // activity word stands; else the link figures are shown and the armed sequences stepped
    // (`prerun`: the program's pre-run watcher step).
    bool PlcAlive(const std::function<void()>& prerun);
    // The STOP or RUN display with manual mode's machine-stop box.
    void ShowMachineState(bool stopped);
    // The unit-ID counters' run latch: set in a running cycle while they are activated, cleared
    // with their refresh at the first stop after it (`saveOnlyActivated`: only while activated).
    // `activated` is empty before the GUI thread first answered: a run then is decided by the
    // first answer, at a stop that comes after it.
    void StepUnitIdLatch(bool stopped, std::optional<bool> activated, bool saveOnlyActivated);
    // The end of every cycle that read the counters: the yield check, the counter labels, the
    // manual-command flag, the reset button and the error queue.
    void FinishCycle();
    // The change bits latched from DB1: tape stations 1 to 6, the orientation result, the sorter.
    // Called once the sorter words are read; the first call after the start answers the sorter's
    // bit set, so the counts the soft PLC made while the program was down are taken over at once
    // rather than at the next unit. The tape stations' words wait for their own bits: each
    // hand-over of theirs also shortens the reel and may start a label scan.
    struct ChangeBits {
        std::array<bool, 6> tape{};
        // The first hand-over since this program or the soft PLC started: the reels' counts are
        // taken once although no change bit was posted for them.
        bool countsUnseen = false;
        bool orientation = false;
        bool sorter = false;
    };
    ChangeBits LatchedChanges();
    void SendUpdateBinNo();
    void ErrorHandshake();
    void DebugPass(const Switches& sw);
    // The debug pass's dispatchers: read their block and hand every word, change bits or not.
    void DispatchSortBinCounters();
    void DispatchHandlerBinCounters();
    void DispatchVariance();
    // False when the sort-bin block could not be read (nothing was handed on).
    bool DispatchSortBinGroups();
    // Reads the sort-bin block; a failed read shows its box (posted: the worker goes on).
    bool ReadSortBinBlock();
    bool ReadHandlerBinBlock(bool boxOnFailure);
    // The bins the machine type has, counted on the GUI thread where the type is read.
    void HandSortBins();
    void HandHandlerBins();
    void DrainErrors();
    void ResetButtonStep();

    int MachineType() const;
    bool Flag(const std::function<bool()>& f) const { return f && f(); }
    void Post(const AnsiString& text);
    void MachineData(const char* which, int sideOrBin, int total);
    void SetTapeLabel(vcl::TStaticText* label, const AnsiString& text, vcl::TColor colour = -1);
    // The run buttons' state from the bound controls, and back with the status label; a STOP
    // display also centres the label (the master timer moves a RUN along it).
    void TakeRunButtons();
    void ShowRunState(bool centre);
    uint32_t BinCount(int machineType) const;

    TMainThreadHost host_;
    TCycleDisplay& display_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<uint64_t> cycles_{0};
    std::atomic<uint64_t> late_{0};
    std::chrono::steady_clock::time_point lastLateLog_{};

    std::atomic<bool> PrerunRequested{false};
    std::atomic<int> PrerunStep{0};
    std::atomic<bool> QmReferenceRequested{false};
    std::atomic<int> QmReferenceStep{0};
    std::array<bool, 6> reelScanLatch_{};    // GUI thread
    std::array<bool, 6> qaSampleRequest_{};  // the stations' QA sample flags, GUI thread
    bool unitIdSavePending_ = false;         // worker thread
    bool unitIdRunUnanswered_ = false;       // worker thread: a run before the first answer
    bool ranSinceStop_ = false;              // worker thread
    bool sortWordsHanded_ = false;           // worker thread: a first sorter hand-over is done
    unsigned long long sortWordsFrom_ = 0;   // worker thread: the soft PLC start last handed
    bool moduleTimerBoxShown_ = false;       // GUI thread
    // The last call of each step the worker reads back (the armed sequences) or that it does not
    // pile up (the refreshes); worker thread.
    uint64_t prerunCall_ = 0;
    uint64_t qmReferenceCall_ = 0;
    uint64_t updateBinNoCall_ = 0;
    uint64_t moduleTimersCall_ = 0;
    uint64_t detapeCall_ = 0;
    uint64_t highYieldCall_ = 0;
    uint64_t countersCall_ = 0;
    // The switches the cycle goes by (ReadSwitches); worker thread.
    vcl::LastAnswer<Switches> switches_;

    // Buffers for the thread's whole life; each read through CCounterBlock, so a failed read
    // hands nothing on.
    CCounterBlock sortBins_;
    CCounterBlock variance_;
    CCounterBlock visionRetest_;
    CCounterBlock handlerBins_;
    CCounterBlock detape_;
    CCounterBlock moduleTimers_;

    // Last, so that it goes first: no call still posted reaches the members above.
    vcl::HandedCalls calls_;
};
