#pragma once
#include "platform/rtl/PiMutex.h"
#include "links/tester/HandOverPeers.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/HandedCalls.h"

#include <array>
#include <functional>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CFlexiBin;
class CPLCReadDB53;
class CPLCUserSettings;

// The jobs, in the order a pass steps them.
enum class HandOverJob : int {
    TestResultTransfer1,
    TestResultTransfer2,
    TestResultTransfer3,
    TestResultTransfer4,
    IndexSignal,
    Tester1EOT,
    Tester2EOT,
    Tester4EOT,
    Tester5EOT,
    QMDatalog,
    Tape1DoneAbort,
    Tape2DoneAbort,
    Tape1QMAck,
    Tape2QMAck,
    FullBinMapTransfer,
    Tape1DetapeInfo,
    Tape2DetapeInfo,
    Detape1AbortReport,
    Detape2AbortReport,
    Detape3AbortReport,
    Detape1Done,
    Detape2Done,
    Detape3Done,
    Tape3DoneAbort,
    Tape4DoneAbort,
    Tape5DoneAbort,
    Tape6DoneAbort,
    Tape3QMAck,
    Tape4QMAck,
    Tape5QMAck,
    Tape6QMAck,
    EndLotTapeDatalog,
    EOVSignal,
    SOTSignal,
    Tester3EOT,
    Tester6EOT,
    TestBinLoggerMonitor1,
    TestBinLoggerMonitor2,
    TestBinLoggerMonitor4,
    TestBinLoggerMonitor5,
    TestBinLoggerMonitor3,
    TestBinLoggerMonitor6,
    VisionBinLoggerMonitor,
    Count
};

// The labels of result channels 1 to 4 and of TCP tester links 1 to 4, under which the hand-over
// thread and the tester window's result path report them: sites 1, 2, 4 and 5.
inline constexpr const char* kChannelLabel[] = {"", "Tester1", "Tester2", "Tester4", "Tester5"};

// One handshake's step machine. A record is handed between the threads by JobActive: the arming
// side writes the other fields while it is clear and sets it last; the hand-over thread writes
// them only while it is set.
struct stHandoverJob {
    std::atomic<bool> JobActive{false};
    // Atomic as the variant's: its step is watched from other threads (a test, a status view)
    // while the hand-over thread moves it on.
    std::atomic<int> JobStep{0};
    int PassCount = 0;
    int MarkCount = 0;
    int Value1 = 0;
    int Value2 = 0;
    // The last call the job handed the GUI thread whose effect or answer a later step of it looks
    // at (0: none; hand-over thread only).
    uint64_t Handed = 0;
};

// The result hand-over thread: every PC-side handshake with the soft PLC that must be answered
// within milliseconds. A pass reads DB53 once, steps every armed job by at most one step and
// writes the whole of DB52; passes run on absolute 1 ms deadlines. Time-outs are counted in
// passes and shown as "ms"; no clock is read in the jobs. A pass allocates nothing unless a job
// reports a line.
//
// Threads: the passes on the hand-over thread; arming, ResetHandshakes, TakeTopVisionUnitID and
// the switches on the GUI thread. The thread holds no lock of its own across a pass (DB52 and
// DB53 take theirs); the held results take a short lock of their own. What the jobs reach beyond
// the two blocks goes through IHandOverPeers, serialised as that interface says.
//
// A result for a channel whose previous result the soft PLC has not yet taken is refused (the
// caller logs it): the PLC pairs results with the units at the channel, so a repeated frame must
// not reach it twice. One that comes after the PLC took the previous result, while the exchange
// still waits for the acknowledge to drop, is the next unit's: it is held and handed over as soon
// as the channel frees.
class tManageXmtTestResultWtPLC {
public:
    // createSuspended false starts the thread at once; with true it starts at Resume(), and a test
    // may step passes itself with Pass() instead. The blocks and the bin assignment are not owned.
    tManageXmtTestResultWtPLC(bool createSuspended, CPLCUserSettings* db52, CPLCReadDB53* db53,
                              CFlexiBin* flexiBin, IHandOverPeers* peers = nullptr);
    // Stops and joins the thread (Terminate), so deleting a running engine is safe.
    ~tManageXmtTestResultWtPLC();
    tManageXmtTestResultWtPLC(const tManageXmtTestResultWtPLC&) = delete;
    tManageXmtTestResultWtPLC& operator=(const tManageXmtTestResultWtPLC&) = delete;

    // Starts the thread of a suspended engine; nothing once it has run.
    void Resume();
    // Asks the thread to stop and waits for it. From the moment it is called no further job is
    // stepped and no further peer call is made; calls the thread waits for on the GUI thread are
    // run empty while this waits, so the two never wait for each other.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }

    // One pass (false when HandoverHold kept it idle). For tests, while the thread is not running.
    bool Pass();

    // ---- Arming, each false while the job runs ----
    // A result channel whose previous result the PLC has not yet taken refuses the new one (false);
    // once taken, it holds one next result and refuses any more.
    bool StartTestResultTransfer1(int bin, int binType);
    bool StartTestResultTransfer2(int bin, int binType);
    bool StartTestResultTransfer3(int bin, int binType);
    bool StartTestResultTransfer4(int bin, int binType);
    bool StartIndexSignal();
    bool StartTester1EOT();
    bool StartTester2EOT();
    bool StartTester3EOT();
    bool StartTester4EOT();
    bool StartTester5EOT();
    bool StartTester6EOT();
    bool StartQMDatalog();
    bool StartTape1DoneAbort();
    bool StartTape2DoneAbort();
    bool StartTape3DoneAbort();
    bool StartTape4DoneAbort();
    bool StartTape5DoneAbort();
    bool StartTape6DoneAbort();
    bool StartTape1QMAck();
    bool StartTape2QMAck();
    bool StartTape3QMAck();
    bool StartTape4QMAck();
    bool StartTape5QMAck();
    bool StartTape6QMAck();
    bool StartFullBinMapTransfer();
    bool StartTape1DetapeInfo();
    bool StartTape2DetapeInfo();
    bool StartDetape1AbortReport();
    bool StartDetape2AbortReport();
    bool StartDetape3AbortReport();
    bool StartDetape1Done();
    bool StartDetape2Done();
    bool StartDetape3Done();
    // side 0 a single lot, 1 side A, 2 side B of a dual lot. The tape stations in use are taken
    // now, on the caller's thread.
    bool StartEndLotTapeDatalog(int side);
    bool StartEOVSignal();
    bool StartSOTSignal();
    bool StartTestBinLoggerMonitor1();
    bool StartTestBinLoggerMonitor2();
    bool StartTestBinLoggerMonitor3();
    bool StartTestBinLoggerMonitor4();
    bool StartTestBinLoggerMonitor5();
    bool StartTestBinLoggerMonitor6();
    bool StartVisionBinLoggerMonitor();

    // The main window's first showing, after it has cleared HandoverHold: arms the monitors of the
    // activated stations (test stations 1, 2, 4, 5, 3, 6 with the test-bin logger on, vision
    // station 1, as 7, with the vision-bin logger on). Answers the stations whose arming was
    // refused, in that order.
    std::vector<int> ArmDataLoggerMonitors(bool testBinLogger, bool visionBinLogger);

    // The operator's stepper reference: every job stopped after a failure may run again, and every
    // answer bit those jobs raise goes back to 0 with the next pass.
    void ResetHandshakes();
    // GUI thread, a unit ID from vision 1, before anything is stored: one ID per unit between two
    // index signals. The ID is taken (store(id), then DB52.DBX156.0 := 1) unless the unit at the
    // station has had one, or it is the first to come after an end of vision given up without
    // one, before or after the next index: it is that unit's, come late. Refused then, with a
    // line. Answers whether the ID was taken. While calls this thread handed the GUI thread
    // wait (the index's shift of the stored IDs among them), the ID is taken behind them, not at
    // once: false then.
    bool TakeTopVisionUnitID(const AnsiString& id,
                             const std::function<void(const AnsiString&)>& store);

    // ---- For tests and diagnostics ----
    bool IsJobActive(HandOverJob job) const;
    int JobStep(HandOverJob job) const;
    int PassCount(HandOverJob job) const;
    bool IsStoppedAfterFailure(HandOverJob job) const;
    // A next result waits for its channel to free.
    bool HasHeldResult(int channel) const;
    uint64_t Passes() const { return passes_.load(); }
    uint64_t LatePasses() const { return latePasses_.load(); }
    // The running thread got real-time scheduling.
    std::atomic<bool> RealTime{false};
    // Passes that did nothing (HandoverHold, or no blocks to work on).
    uint64_t HeldPasses() const { return heldPasses_.load(); }
    // Every call the thread handed the GUI thread has run (or was dropped).
    bool HandedCallsRun() const { return handed_.AllRun(); }

    static constexpr int JobCount = int(HandOverJob::Count);
    // The "SETVARType" values the index job knows; a setter refuses any other.
    static constexpr bool IsValidSETVARType(int type) { return type >= 0 && type <= 6; }

    // ---- Members, in the design's order ----
    CPLCUserSettings* const PLCUserSettings;
    CPLCReadDB53* const PLCReadDB53;
    CFlexiBin* const FlexiBin;
    std::array<stHandoverJob, JobCount> Jobs;
    AnsiString ReportSource;
    AnsiString ReportText;
    int SetVarValueA = 0;
    int SetVarValueB = 0;
    bool SetVarAckedA = false;
    bool SetVarAckedB = false;
    bool QMDatalogAcked = false;
    std::atomic<bool> UnitIDSent{false};  // written by the GUI thread, read once its call ran
    std::array<std::atomic<bool>, JobCount> StoppedAfterFailure{};
    std::array<bool, 2> DetapeAbortPending{};
    std::array<uint16_t, 3> DetapeDoneWord{};
    // Copied once by the main window at its first showing, before it clears HandoverHold.
    std::atomic<bool> SwitchIOEOT{false};
    std::atomic<bool> SwitchQMReelAbort{false};
    std::atomic<bool> SwitchPartialReelRemoval{false};
    std::atomic<bool> SwitchLogEndReelTime{false};
    std::atomic<bool> SwitchTestBinLogger{false};
    std::atomic<bool> SwitchVisionBinLogger{false};
    std::atomic<bool> SwitchDetape{false};

    struct JobInfo;

private:
    using StepFn = void (tManageXmtTestResultWtPLC::*)(HandOverJob, int unit);

    void Execute();
    bool Arm(HandOverJob job, int value1 = 0, int value2 = 0);
    bool Start(HandOverJob job);
    bool StartResult(int channel, int bin, int binType);
    void ArmHeldResults();
    void AutoArm();
    void AutoArmJob(HandOverJob job);
    static HandOverJob MonitorOf(int station);
    void StepJob(HandOverJob job);
    stHandoverJob& J(HandOverJob job) { return Jobs[size_t(job)]; }
    IHandOverPeers& P();

    // Step routines; `unit` is the channel, site, tape, detaper or station of the job's family.
    void DoTestResultTransfer(HandOverJob job, int channel);
    void DoIndexSignal(HandOverJob job, int unit);
    void DoTesterEOT(HandOverJob job, int site);
    void DoQMDatalog(HandOverJob job, int unit);
    void DoTapeDoneAbort(HandOverJob job, int tape);
    void DoTapeQMAck(HandOverJob job, int tape);
    void DoFullBinMapTransfer(HandOverJob job, int unit);
    void DoTapeDetapeInfo(HandOverJob job, int tape);
    void DoDetapeAbortReport(HandOverJob job, int detaper);
    void DoDetapeDone(HandOverJob job, int detaper);
    void DoEndLotTapeDatalog(HandOverJob job, int unit);
    void DoEOVSignal(HandOverJob job, int unit);
    void DoSOTSignal(HandOverJob job, int unit);
    void DoLoggerMonitor(HandOverJob job, int station);

    // Steps of the site jobs.
    uint64_t SendIndexSetVars();
    bool AllSetVarsAcknowledged();
    uint64_t SendQMDatalogRecords(int first, int second);
    bool QMDatalogAcknowledged();
    uint64_t SendUnitIDToTester();
    bool IsUnitIDSent() const { return UnitIDSent; }
    void ResetTopVisionUnitIDReady();
    void ShiftUnitIDAtIndex();
    void ClearSetVarFlags();
    // Steps of the tape jobs.
    uint64_t RequestTapeReelReport(int tape);
    uint64_t ReportDetapeTapeReel(int tape);
    uint64_t RequestDetapeAbortReport(int detaper);
    bool TapeTakesPartAtEndLot(int tape, int side, int stations);
    void WriteTestBinLogRecord(int station);
    void WriteVisionBinLogRecord(int vision);

    // A line: stored in ReportSource/ReportText, then carried to the GUI thread.
    void Report(HandOverLine line, const AnsiString& source, const AnsiString& text);
    void Report(HandOverLine line);
    // A pass never waits for the GUI thread: see vcl::HandedCalls. Nothing runs once the engine
    // is terminating.
    uint64_t Hand(std::function<void()> fn) { return handed_.Hand(std::move(fn)); }
    bool TakeTopVisionUnitIDNow(const AnsiString& id,
                                const std::function<void(const AnsiString&)>& store);
    bool HasRun(uint64_t call) const { return handed_.HasRun(call); }

    bool Db53Bit(int byte, int bit);
    bool Db52Bit(int byte, int bit);
    void SetDb52Bit(int byte, int bit, bool value);
    void SetDb52Word(int byte, int value);
    void AnswerWhenDropped(stHandoverJob& r, int reqByte, int reqBit, int ansByte, int ansBit,
                           int next);
    // A detape handshake the PLC starts on DB53.DBX4.<bit> and the PC answers on
    // DB52.DBX154.<bit>; busyBit (-1: none) of DB52.DBX154 drops with the answer.
    template <typename Taken, typename Done>
    void DetapeHandshake(stHandoverJob& r, int bit, int busyBit, Taken&& taken, Done&& done);

    struct NextResult {
        bool held = false;
        int bin = 0;
        int binType = 0;
    };
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex resultMutex_;
    std::array<NextResult, 4> nextResults_;
    // Set by the hand-over thread when the PLC acknowledges a channel's result, cleared at arming.
    std::array<std::atomic<bool>, 4> resultTaken_{};
    std::atomic<int> heldTotal_{0};

    bool Expired(HandOverJob job);
    // The end of a job past its time-out: the job ends and its failure goes out as `line` under
    // `source` (text() builds the text only then), followed by `error` when there is one. With
    // quietInFirstStep a job still in step 1 (waiting for its request) ends without a word. A
    // job the soft PLC starts then stays stopped until the stepper reference. True when the
    // failure was reported.
    template <typename Text>
    bool TimedOut(HandOverJob job, bool quietInFirstStep, HandOverLine line, const char* source,
                  Text&& text, std::optional<HandOverLine> error = std::nullopt);
    template <typename Text>
    bool SignalExpired(HandOverJob job, int closing, const char* source, Text&& text);
    // Ends the job being stepped, once its pass has been counted.
    void Finish() { ending_ = true; }

    bool ending_ = false;
    std::atomic<IHandOverPeers*> peers_;
    // Stopped by Terminate: the calls still waiting never reach a peer.
    vcl::HandedCalls handed_;
    IHandOverPeers noPeers_;
    std::atomic<bool> terminated_{false};
    rtl::Clock* clock_ = nullptr;  // set before the thread starts
    // Vision 1's unit ID at the station since the last index signal: taken or given up (closed);
    // an ID still to come for a unit given up; one refused as owed since the index; the ID last
    // taken.
    rtl::PiMutex visionIdMutex_;
    bool visionIdClosed_ = false;
    bool visionIdOwed_ = false;
    bool visionIdLateRefused_ = false;
    // The ID last refused and told since the index or the last ID taken: a burst of one ID, or a
    // vision that sends it again and again, is told once.
    std::optional<AnsiString> visionIdRefusalTold_;
    AnsiString visionIdLast_;
    std::atomic<uint64_t> passes_{0};
    std::atomic<uint64_t> latePasses_{0};
    std::atomic<uint64_t> heldPasses_{0};
    rtl::PiMutex threadMutex_;
    rtl::PiCondition threadDone_;  // told by the thread as it ends: no lock of its own
    bool finished_ = false;
    std::thread thread_;
};
