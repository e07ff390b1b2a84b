#pragma once
#include "platform/rtl/PiMutex.h"
#include "links/tester/ExchangeLinks.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/HandedCalls.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CFlexiBin;
class CPLCReadDB53;
class CPLCUserSettings;
class TTestTCPIP;

// One job of the thread's table: armed (JobActive), its step, the passes it has been stepped,
// the pass count at which a dwell began, and two values given at arming. The arming side writes
// the fields while JobActive is clear and sets it last; the thread writes them only while it is
// set. The step is atomic as well, since a watcher (diagnostics, a test) may read it while the
// thread steps the job.
struct stHandoverJob {
    std::atomic<bool> JobActive{false};
    std::atomic<int> JobStep{0};
    int PassCount = 0;
    int MarkCount = 0;
    int Value1 = 0;
    int Value2 = 0;
    // The last call the job handed the GUI thread whose effect a later step of it looks at (0:
    // none), and whether its step has a request out there that it collects once it has run
    // (hand-over thread only).
    uint64_t Handed = 0;
    bool Collecting = false;
};

// The result hand-over thread of the variant machine: every millisecond it reads DB53, steps each
// armed job of its 50 by at most one step and writes DB52. The jobs carry each station's bin to
// the soft PLC, pass start of test, end of measurement and end of test between the soft PLC and
// the six TCP testers, follow the table and turret index with unit IDs and bins, hand the vision
// results over, and report units, reels and detapes to the QM and SECS/GEM hosts. Time-outs are
// pass counts, shown as "ms". Nothing happens while HandoverHold is set.
class tManageXmtTestResultWtPLC {
public:
    static constexpr int JobCount = 50;
    static constexpr int Stations = 6;

    // createSuspended true: the thread starts at Resume(), and a test may step Pass() itself.
    tManageXmtTestResultWtPLC(CFlexiBin* flexiBin, CPLCReadDB53* db53, CPLCUserSettings* db52,
                              bool createSuspended = false);
    ~tManageXmtTestResultWtPLC();
    tManageXmtTestResultWtPLC(const tManageXmtTestResultWtPLC&) = delete;
    tManageXmtTestResultWtPLC& operator=(const tManageXmtTestResultWtPLC&) = delete;

    void Resume();
    // Stops the loop and waits for it; the calls it handed the GUI thread and that have not run
    // yet are dropped.
    void Terminate();
    // One pass; false while held. For tests, while the thread is not running.
    bool Pass();

    // ---- Arming (GUI thread): false, changing nothing, while the job runs ----
    bool StartTestResultExchange1(int bin, int value2);
    bool StartTestResultExchange2(int bin, int value2);
    bool StartTestResultExchange3(int bin, int value2);
    bool StartTestResultExchange4(int bin, int value2);
    bool StartTestResultExchange5(int bin, int value2);
    bool StartTestResultExchange6(int bin, int value2);
    bool StartTestResultExchange(int station, int bin, int value2);
    bool StartFullBinMapTransfer();
    bool StartDetape1AbortReport();
    bool StartDetape2AbortReport();
    bool StartDetape3AbortReport();

    // ---- Tester replies and the main window (GUI thread) ----
    void SignalEndOfMeasurement(int station);
    void SignalEndOfTest(int station);
    void ResetHandshake();
    void ApplyTesterFullTcpIpBits();

    // ---- Links (set before the thread runs) ----
    std::array<TTestTCPIP*, Stations> Testers{};  // A1, A2, B1, B2, A3, B3; not owned
    TExchangeLinks Links;

    // ---- Feature copies, written once at start-up by their owners ----
    std::atomic<bool> IOEOT{false};
    std::atomic<bool> ActivateTesterFullTcpIpFeature{false};
    std::atomic<bool> PartialOrFullReelAbortFeature{false};
    std::atomic<bool> PartialOrFullReelAbortFeatureWithUnitIDInTape{false};
    std::atomic<bool> ActivateTapePocketIndexSignal{false};
    std::atomic<bool> ActivateTapeLogFeature{false};
    std::atomic<bool> DetapeActivated{false};

    // ---- For tests and diagnostics (job numbers 1 to 50, as in the table) ----
    bool IsJobActive(int job) const { return jobs_[size_t(job - 1)].JobActive.load(); }
    int JobStep(int job) const { return jobs_[size_t(job - 1)].JobStep.load(); }
    bool IsInhibited(int job) const { return inhibit_[size_t(job - 1)].load(); }
    uint64_t Passes() const { return passes_.load(); }
    // Every call the thread handed the GUI thread has run (or was dropped).
    bool HandedCallsRun() const { return handed_.AllRun(); }

    CPLCUserSettings* const PLCUserSettings;
    CPLCReadDB53* const PLCReadDB53;
    CFlexiBin* const FlexiBin;

    struct JobInfo;

private:
    void Execute();
    bool Arm(int job, int value1 = 0, int value2 = 0);
    void AutoArm();
    bool AutoCondition(int job) const;
    void StepJob(int job);
    stHandoverJob& J(int job) { return jobs_[size_t(job - 1)]; }

    // The families' steps; `unit` is the station, tape, detaper or camera of the row.
    void DoTestResult(int job, int station);
    void DoEOT(int job, int station);
    void DoSOT(int job, int station);
    void DoTableIndex(int job, int unit);
    void DoTurretIndex(int job, int unit);
    void DoTransferIn(int job, int side);
    void DoEOV(int job, int camera);
    void DoTableDatalog(int job, int unit);
    void DoTurretDatalog(int job, int unit);
    void DoTapePocket(int job, int tape);
    void DoFullBinMap(int job, int unit);
    void DoTapeAbort(int job, int tape);
    void LookAtOwedReels();
    void DoReelAck(int job, int tape);
    void DoDetapeInfo(int job, int tape);
    void DoDetapeAbortReport(int job, int detaper);
    void DoDetapeDone(int job, int detaper);

    // Table index helpers.
    void SendUnitIDs();
    bool UnitIDsAcknowledged();
    void SendFTBins();
    bool FTBinsAcknowledged();
    void AskUnitIDs(stHandoverJob& r);
    void ReportSilentTesters();
    bool ChannelCheck(int channel, bool& latch);
    bool ServerCheck();
    uint64_t StationReport(int station, int channel);

    // Time-out: the job ends and, unless it was in step 1 and quiet there, its failure goes out.
    bool TimedOut(int job, const AnsiString& prefix, const char* const* reasons, int reasonCount,
                  bool loudInStep1 = false);
    void Finish() { ending_ = true; }
    // A step that raised: the job ends with its reason told.
    void StepFailed(int job, const AnsiString& reason);
    template <class Fn>
    void Guarded(const char* what, Fn&& fn);
    void Success(int job, ExchangeLine line, const AnsiString& text);
    void Success0(const AnsiString& source, const AnsiString& text);
    void Line(ExchangeLine line, const AnsiString& source, const AnsiString& text);
    bool Checked(ExchangeLine line) const;
    // A pass never waits for the GUI thread: see vcl::HandedCalls.
    uint64_t Hand(std::function<void()> fn) { return handed_.Hand(std::move(fn)); }
    bool HasRun(uint64_t call) const { return handed_.HasRun(call); }

    bool Db53(int byte, int bit);
    void Db52(int byte, int bit, bool value);
    void Db52Word(int n, int value);
    TTestTCPIP* Link(int station) const { return Testers[size_t(station - 1)]; }
    bool LinkConnected(int station) const;
    bool AnyConnectTester() const;

    std::array<stHandoverJob, JobCount> jobs_;
    std::array<std::atomic<bool>, JobCount> inhibit_{};
    bool ending_ = false;
    // Shared between a job and its routines (hand-over thread only).
    bool unitIdLatch_[2] = {false, false};
    bool ftBinLatch_[2] = {false, false};
    std::array<bool, Stations + 1> refused_{};  // stations whose request could not go out
    std::array<bool, Stations + 1> ftSet_{};    // stations the FT-bin exchange addressed
    // Per station, set by the tester's EOM (1) and EOT (2) since its trigger went out.
    std::array<std::atomic<int>, Stations + 1> endSignalled_{};
    // Orders a tester's end signals against the start of test clearing the same bits.
    friend struct rtl::RealTimeLockAudit;
    rtl::PiMutex endMutex_;
    int binA_ = 0, binB_ = 0;
    bool serverLatch_ = false, tableLatch_ = false, turretLatch_ = false;
    bool tapeLatch_[2] = {false, false};
    bool abortWithDetape_[2] = {false, false};
    bool reelsLooked_[2] = {false, false};  // tapes 1 and 2's owed reel end since the start
    // Read and used on the GUI thread, in the calls the detape done job hands it.
    int detapeQuantity_[3] = {0, 0, 0};

    vcl::HandedCalls handed_;
    // Per camera, the last call that changed its result (its index, its result taken or given
    // up): its next end of vision looks at the result only once that call has run. Per tape 1 and
    // 2, the last station report of its pocket, which clears the unit-placed flag.
    std::array<uint64_t, 3> visionHanded_{};
    std::array<uint64_t, 2> pocketHanded_{};
    // The unit IDs the index last asked the GUI thread for, per station: written there and read
    // once HasRun; each ask has its own, so an ask that never ran leaves its IDs empty.
    using UnitIDs = std::array<AnsiString, Stations + 1>;
    std::shared_ptr<UnitIDs> unitIds_ = std::make_shared<UnitIDs>();
    std::array<bool, Stations + 1> asked_{};

    std::atomic<bool> terminated_{false};
    std::atomic<uint64_t> passes_{0};
    rtl::PiMutex threadMutex_;
    rtl::PiCondition wake_;  // told by the thread as it ends: no lock of its own
    bool finished_ = false;
    std::thread thread_;
};
