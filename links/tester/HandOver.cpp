#include "links/tester/HandOver.h"

#include "core/HandoverHold.h"
#include "core/ThreadPriority.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

using Job = HandOverJob;
using T = tManageXmtTestResultWtPLC;

// One row per job, in the order a pass steps them: its step routine, the channel, site, tape,
// detaper or station it serves, its time-out in passes and whether the soft PLC starts it.
struct tManageXmtTestResultWtPLC::JobInfo {
    StepFn step;
    int unit;
    int timeout;
    bool plcInitiated;

    static const JobInfo Table[JobCount];
};

const T::JobInfo T::JobInfo::Table[T::JobCount] = {
    {&T::DoTestResultTransfer, 1, 30, false},
    {&T::DoTestResultTransfer, 2, 30, false},
    {&T::DoTestResultTransfer, 3, 30, false},
    {&T::DoTestResultTransfer, 4, 30, false},
    {&T::DoIndexSignal, 0, 800, true},
    {&T::DoTesterEOT, 1, 100, true},
    {&T::DoTesterEOT, 2, 100, true},
    {&T::DoTesterEOT, 4, 100, true},
    {&T::DoTesterEOT, 5, 100, true},
    {&T::DoQMDatalog, 0, 2300, false},
    {&T::DoTapeDoneAbort, 1, 500, true},
    {&T::DoTapeDoneAbort, 2, 500, true},
    {&T::DoTapeQMAck, 1, 2300, false},
    {&T::DoTapeQMAck, 2, 2300, false},
    {&T::DoFullBinMapTransfer, 0, 2000, false},
    {&T::DoTapeDetapeInfo, 1, 30, true},
    {&T::DoTapeDetapeInfo, 2, 30, true},
    {&T::DoDetapeAbortReport, 1, 2300, false},
    {&T::DoDetapeAbortReport, 2, 2300, false},
    {&T::DoDetapeAbortReport, 3, 2300, false},
    {&T::DoDetapeDone, 1, 300, true},
    {&T::DoDetapeDone, 2, 300, true},
    {&T::DoDetapeDone, 3, 300, true},
    {&T::DoTapeDoneAbort, 3, 500, true},
    {&T::DoTapeDoneAbort, 4, 500, true},
    {&T::DoTapeDoneAbort, 5, 500, true},
    {&T::DoTapeDoneAbort, 6, 500, true},
    {&T::DoTapeQMAck, 3, 2300, false},
    {&T::DoTapeQMAck, 4, 2300, false},
    {&T::DoTapeQMAck, 5, 2300, false},
    {&T::DoTapeQMAck, 6, 2300, false},
    {&T::DoEndLotTapeDatalog, 0, 10000, false},
    {&T::DoEOVSignal, 0, 2000, true},
    {&T::DoSOTSignal, 0, 1000, true},
    {&T::DoTesterEOT, 3, 100, true},
    {&T::DoTesterEOT, 6, 100, true},
    {&T::DoLoggerMonitor, 1, 100, false},
    {&T::DoLoggerMonitor, 2, 100, false},
    {&T::DoLoggerMonitor, 4, 100, false},
    {&T::DoLoggerMonitor, 5, 100, false},
    {&T::DoLoggerMonitor, 3, 100, false},
    {&T::DoLoggerMonitor, 6, 100, false},
    {&T::DoLoggerMonitor, 7, 200, false},
};

namespace {

using std::to_string;

constexpr auto kPassPeriod = std::chrono::milliseconds(1);

// Labels by site, tape station and detaper, so a waiting step builds no text.
const char* const kSiteLabel[] = {"",        "Tester1", "Tester2", "Tester3",
                                  "Tester4", "Tester5", "Tester6"};
const char* const kTapeLabel[] = {"", "Tape1", "Tape2", "Tape3", "Tape4", "Tape5", "Tape6"};
const char* const kTapeAckLabel[] = {
    "", "Tape1: ", "Tape2: ", "Tape3: ", "Tape4: ", "Tape5: ", "Tape6: "};
const char* const kDetapeLabel[] = {"", "Detape1: ", "Detape2: ", "Detape3: "};

Job At(Job first, int offset) { return Job(int(first) + offset); }

// Per test site 1 to 6: end-of-test request (DB53 byte, bit), answer (DB52 byte, bit), the TCP
// link asked for data (0 none), the job, and the monitor's unit ID and test bin (DB53 indices).
struct Site {
    int reqByte, reqBit, ansByte, ansBit, link;
    Job eot;
    int unitIdIndex, testBinIndex;
};
const Site kSite[] = {
    {},
    {2, 4, 152, 1, 1, Job::Tester1EOT, 26, 46},
    {2, 5, 152, 2, 2, Job::Tester2EOT, 27, 47},
    {3, 0, 152, 5, 0, Job::Tester3EOT, 28, 48},
    {2, 6, 152, 3, 3, Job::Tester4EOT, 29, 49},
    {2, 7, 152, 4, 4, Job::Tester5EOT, 30, 50},
    {3, 1, 152, 6, 0, Job::Tester6EOT, 31, 51},
};

Job TapeDoneAbortJob(int tape)
{
    return tape <= 2 ? At(Job::Tape1DoneAbort, tape - 1) : At(Job::Tape3DoneAbort, tape - 3);
}
Job TapeQMAckJob(int tape)
{
    return tape <= 2 ? At(Job::Tape1QMAck, tape - 1) : At(Job::Tape3QMAck, tape - 3);
}

// DB53 word indices of a tape station's detape values (DBW44 / DBW72 and the three after).
int DetapeWordBase(int tape) { return tape == 1 ? 12 : 26; }

// The detaped quantities of detapers 1 to 3 in the detape window's block: DB39.DBW44 to DBW48.
constexpr int kDetapeBlock = 39;
constexpr int kDetapedQuantityWord = 22;

AnsiString Sequence(const char* prefix, int step, int count)
{
    return prefix + to_string(step) + " " + to_string(count) + " ms).";
}
// The same, built only when the failure is reported: a job waiting for its request times out
// again and again without a word.
auto SequenceText(const char* prefix, const stHandoverJob& r, const char* suffix = " ms).")
{
    return [prefix, &r, suffix] {
        return prefix + to_string(r.JobStep) + " " + to_string(r.PassCount) + suffix;
    };
}
AnsiString Took(const char* prefix, int count) { return prefix + to_string(count) + " ms)."; }
AnsiString Timeout(const char* prefix, int step, const AnsiString& reason, int count)
{
    return prefix + to_string(step) + ". " + reason + "), Timeout: " + to_string(count) + "ms";
}
// A failure with the reason of the step it stopped in (reasons[0] for step 2, "" past the list),
// built only when reported.
template <size_t N>
auto TimeoutText(const char* prefix, const stHandoverJob& r, const char* const (&reasons)[N])
{
    return [prefix, &r, &reasons] {
        const int i = r.JobStep - 2;
        return Timeout(prefix, r.JobStep, i >= 0 && i < int(N) ? reasons[i] : "", r.PassCount);
    };
}
const char* const kEOVReasons[] = {
    "Kavron not ready or not receive Vision RS232 result, please perform stepper reference and "
    "check for Vision RS232 connection status !",
    "PLC not complete for task exchange with Kavron, please perform stepper reference !"};
const char* const kSOTReasons[] = {
    "Kavron not able to perform send UnitID barcode action to Tester !",
    "Kavron fail to send UnitID to Tester via RS232, please check RS232 connection status !",
    "PLC not complete for task exchange with Kavron, please perform stepper reference !"};

}  // namespace

tManageXmtTestResultWtPLC::tManageXmtTestResultWtPLC(bool createSuspended, CPLCUserSettings* db52,
                                                     CPLCReadDB53* db53, CFlexiBin* flexiBin,
                                                     IHandOverPeers* peers)
    : PLCUserSettings(db52), PLCReadDB53(db53), FlexiBin(flexiBin), peers_(peers)
{
    ResetHandshakes();
    if (!createSuspended) Resume();
}

tManageXmtTestResultWtPLC::~tManageXmtTestResultWtPLC() { Terminate(); }

void tManageXmtTestResultWtPLC::Resume()
{
    if (thread_.joinable() || terminated_) return;
    // The clock the loop paces itself on, kept so the stop wakes that one.
    clock_ = &rtl::CurrentClock();
    thread_ = std::thread([this] { Execute(); });
}

void tManageXmtTestResultWtPLC::Terminate()
{
    terminated_ = true;
    handed_.Stop();
    if (!thread_.joinable()) return;
    clock_->Interrupt();
    // The thread never waits for the GUI thread: its calls there are posted.
    std::unique_lock<rtl::PiMutex> lock(threadMutex_);
    while (!finished_) threadDone_.wait_for(lock, kPassPeriod, [&] { return finished_; });
    lock.unlock();
    thread_.join();
}

void tManageXmtTestResultWtPLC::Execute()
{
    rtl::Clock& clock = *clock_;
    RealTime = RaiseThreadToRealTime("tManageXmtTestResultWtPLC", kHandOverRealTimePriority, clock);
    rtl::MonoTime next = clock.Monotonic();
    while (!terminated_) {
        Pass();
        next += kPassPeriod;
        const rtl::MonoTime now = clock.Monotonic();
        if (now > next + kPassPeriod) {
            // A whole pass late: counted, and the next deadline starts afresh rather than racing
            // through passes nobody waited for.
            ++latePasses_;
            next = now;
        }
        if (!clock.SleepUntil(next, terminated_)) break;
    }
    std::lock_guard<rtl::PiMutex> lock(threadMutex_);
    finished_ = true;
    threadDone_.notify_all();
}

bool tManageXmtTestResultWtPLC::Pass()
{
    if (HandoverHold || terminated_ || !PLCUserSettings || !PLCReadDB53) {
        ++heldPasses_;
        return false;
    }
    ArmHeldResults();
    AutoArm();
    PLCReadDB53->RefreshDB53();
    for (int j = 0; j < JobCount && !terminated_; ++j) {
        if (Jobs[size_t(j)].JobActive.load(std::memory_order_acquire)) StepJob(Job(j));
    }
    PLCUserSettings->WriteUserSettings();
    ++passes_;
    return true;
}

IHandOverPeers& tManageXmtTestResultWtPLC::P()
{
    IHandOverPeers* p = peers_.load();
    return p ? *p : noPeers_;
}

// ---- Arming ----

bool tManageXmtTestResultWtPLC::Arm(Job job, int value1, int value2)
{
    stHandoverJob& r = J(job);
    if (r.JobActive.load(std::memory_order_acquire)) return false;
    r.PassCount = 0;
    r.MarkCount = 0;
    r.JobStep = 1;
    r.Value1 = value1;
    r.Value2 = value2;
    r.JobActive.store(true, std::memory_order_release);
    return true;
}

// The soft PLC pairs each result with the unit at its channel. Until it has taken the result being
// exchanged (its acknowledge), the unit is still at the tester, so a second result is the same
// frame repeated and is refused. Once taken, the next unit may be tested while the exchange still
// waits for the acknowledge to drop: its result is held, one deep, and armed when the channel
// frees.
bool tManageXmtTestResultWtPLC::StartResult(int channel, int bin, int binType)
{
    const size_t c = size_t(channel - 1);
    const Job job = At(Job::TestResultTransfer1, channel - 1);
    std::lock_guard<rtl::PiMutex> lock(resultMutex_);
    NextResult& next = nextResults_[c];
    if (!next.held && !J(job).JobActive.load(std::memory_order_acquire)) {
        resultTaken_[c] = false;
        return Arm(job, bin, binType);
    }
    if (next.held || !resultTaken_[c].load()) return false;
    next = {true, bin, binType};
    ++heldTotal_;
    return true;
}

void tManageXmtTestResultWtPLC::ArmHeldResults()
{
    if (heldTotal_.load() == 0) return;
    std::lock_guard<rtl::PiMutex> lock(resultMutex_);
    for (size_t c = 0; c < nextResults_.size(); ++c) {
        NextResult& next = nextResults_[c];
        const Job job = At(Job::TestResultTransfer1, int(c));
        if (!next.held || J(job).JobActive.load(std::memory_order_acquire)) continue;
        resultTaken_[c] = false;
        Arm(job, next.bin, next.binType);
        next.held = false;
        --heldTotal_;
    }
}

bool tManageXmtTestResultWtPLC::HasHeldResult(int channel) const
{
    if (channel < 1 || channel > 4) return false;
    std::lock_guard<rtl::PiMutex> lock(resultMutex_);
    return nextResults_[size_t(channel - 1)].held;
}

bool T::StartTestResultTransfer1(int bin, int binType) { return StartResult(1, bin, binType); }
bool T::StartTestResultTransfer2(int bin, int binType) { return StartResult(2, bin, binType); }
bool T::StartTestResultTransfer3(int bin, int binType) { return StartResult(3, bin, binType); }
bool T::StartTestResultTransfer4(int bin, int binType) { return StartResult(4, bin, binType); }
bool T::StartIndexSignal() { return Arm(Job::IndexSignal); }
bool T::StartTester1EOT() { return Arm(Job::Tester1EOT); }
bool T::StartTester2EOT() { return Arm(Job::Tester2EOT); }
bool T::StartTester3EOT() { return Arm(Job::Tester3EOT); }
bool T::StartTester4EOT() { return Arm(Job::Tester4EOT); }
bool T::StartTester5EOT() { return Arm(Job::Tester5EOT); }
bool T::StartTester6EOT() { return Arm(Job::Tester6EOT); }
bool T::StartQMDatalog() { return Arm(Job::QMDatalog); }
bool T::StartTape1DoneAbort() { return Arm(Job::Tape1DoneAbort); }
bool T::StartTape2DoneAbort() { return Arm(Job::Tape2DoneAbort); }
bool T::StartTape3DoneAbort() { return Arm(Job::Tape3DoneAbort); }
bool T::StartTape4DoneAbort() { return Arm(Job::Tape4DoneAbort); }
bool T::StartTape5DoneAbort() { return Arm(Job::Tape5DoneAbort); }
bool T::StartTape6DoneAbort() { return Arm(Job::Tape6DoneAbort); }
bool T::StartTape1QMAck() { return Arm(Job::Tape1QMAck); }
bool T::StartTape2QMAck() { return Arm(Job::Tape2QMAck); }
bool T::StartTape3QMAck() { return Arm(Job::Tape3QMAck); }
bool T::StartTape4QMAck() { return Arm(Job::Tape4QMAck); }
bool T::StartTape5QMAck() { return Arm(Job::Tape5QMAck); }
bool T::StartTape6QMAck() { return Arm(Job::Tape6QMAck); }
bool T::StartFullBinMapTransfer() { return Arm(Job::FullBinMapTransfer); }
bool T::StartTape1DetapeInfo() { return Arm(Job::Tape1DetapeInfo); }
bool T::StartTape2DetapeInfo() { return Arm(Job::Tape2DetapeInfo); }
bool T::StartDetape1AbortReport() { return Arm(Job::Detape1AbortReport); }
bool T::StartDetape2AbortReport() { return Arm(Job::Detape2AbortReport); }
bool T::StartDetape3AbortReport() { return Arm(Job::Detape3AbortReport); }
bool T::StartDetape1Done() { return Arm(Job::Detape1Done); }
bool T::StartDetape2Done() { return Arm(Job::Detape2Done); }
bool T::StartDetape3Done() { return Arm(Job::Detape3Done); }
bool T::StartEndLotTapeDatalog(int side)
{
    // The stations that take part are those in use when the lot ends, asked on the caller's
    // thread (the GUI thread, which owns the switches); the job keeps them as a mask.
    int stations = 0;
    for (int tape = 1; tape <= 6; ++tape)
        if (P().TapeStationActivated(tape)) stations |= 1 << (tape - 1);
    return Arm(Job::EndLotTapeDatalog, side, stations);
}
bool T::StartEOVSignal() { return Arm(Job::EOVSignal); }
bool T::StartSOTSignal() { return Arm(Job::SOTSignal); }
bool T::StartTestBinLoggerMonitor1() { return Arm(Job::TestBinLoggerMonitor1); }
bool T::StartTestBinLoggerMonitor2() { return Arm(Job::TestBinLoggerMonitor2); }
bool T::StartTestBinLoggerMonitor3() { return Arm(Job::TestBinLoggerMonitor3); }
bool T::StartTestBinLoggerMonitor4() { return Arm(Job::TestBinLoggerMonitor4); }
bool T::StartTestBinLoggerMonitor5() { return Arm(Job::TestBinLoggerMonitor5); }
bool T::StartTestBinLoggerMonitor6() { return Arm(Job::TestBinLoggerMonitor6); }
bool T::StartVisionBinLoggerMonitor() { return Arm(Job::VisionBinLoggerMonitor); }

// The named arming method of each job the thread arms itself (the PLC-started handshakes, the
// reel reports' QM acknowledges and the data-logger monitors); none for the others.
bool tManageXmtTestResultWtPLC::Start(Job job)
{
    using Starter = bool (T::*)();
    static constexpr std::pair<Job, Starter> kStarters[] = {
        {Job::IndexSignal, &T::StartIndexSignal},
        {Job::Tester1EOT, &T::StartTester1EOT},
        {Job::Tester2EOT, &T::StartTester2EOT},
        {Job::Tester3EOT, &T::StartTester3EOT},
        {Job::Tester4EOT, &T::StartTester4EOT},
        {Job::Tester5EOT, &T::StartTester5EOT},
        {Job::Tester6EOT, &T::StartTester6EOT},
        {Job::Tape1DoneAbort, &T::StartTape1DoneAbort},
        {Job::Tape2DoneAbort, &T::StartTape2DoneAbort},
        {Job::Tape3DoneAbort, &T::StartTape3DoneAbort},
        {Job::Tape4DoneAbort, &T::StartTape4DoneAbort},
        {Job::Tape5DoneAbort, &T::StartTape5DoneAbort},
        {Job::Tape6DoneAbort, &T::StartTape6DoneAbort},
        {Job::Tape1QMAck, &T::StartTape1QMAck},
        {Job::Tape2QMAck, &T::StartTape2QMAck},
        {Job::Tape3QMAck, &T::StartTape3QMAck},
        {Job::Tape4QMAck, &T::StartTape4QMAck},
        {Job::Tape5QMAck, &T::StartTape5QMAck},
        {Job::Tape6QMAck, &T::StartTape6QMAck},
        {Job::Tape1DetapeInfo, &T::StartTape1DetapeInfo},
        {Job::Tape2DetapeInfo, &T::StartTape2DetapeInfo},
        {Job::Detape1Done, &T::StartDetape1Done},
        {Job::Detape2Done, &T::StartDetape2Done},
        {Job::Detape3Done, &T::StartDetape3Done},
        {Job::EOVSignal, &T::StartEOVSignal},
        {Job::SOTSignal, &T::StartSOTSignal},
        {Job::TestBinLoggerMonitor1, &T::StartTestBinLoggerMonitor1},
        {Job::TestBinLoggerMonitor2, &T::StartTestBinLoggerMonitor2},
        {Job::TestBinLoggerMonitor3, &T::StartTestBinLoggerMonitor3},
        {Job::TestBinLoggerMonitor4, &T::StartTestBinLoggerMonitor4},
        {Job::TestBinLoggerMonitor5, &T::StartTestBinLoggerMonitor5},
        {Job::TestBinLoggerMonitor6, &T::StartTestBinLoggerMonitor6},
        {Job::VisionBinLoggerMonitor, &T::StartVisionBinLoggerMonitor},
    };
    for (const auto& [j, start] : kStarters)
        if (j == job) return (this->*start)();
    return Arm(job);
}

void tManageXmtTestResultWtPLC::AutoArmJob(Job job)
{
    if (!J(job).JobActive.load(std::memory_order_acquire) && !StoppedAfterFailure[size_t(job)])
        Start(job);
}

void tManageXmtTestResultWtPLC::AutoArm()
{
    const bool eot = SwitchIOEOT;
    const bool tapes = SwitchQMReelAbort || SwitchPartialReelRemoval || SwitchLogEndReelTime;
    const bool detape = SwitchDetape;
    AutoArmJob(Job::IndexSignal);
    if (eot) {
        for (Job j : {Job::Tester1EOT, Job::Tester2EOT, Job::Tester4EOT, Job::Tester5EOT})
            AutoArmJob(j);
    }
    if (tapes) {
        for (int tape = 1; tape <= 6; ++tape) AutoArmJob(TapeDoneAbortJob(tape));
    }
    if (detape) {
        for (Job j : {Job::Tape1DetapeInfo, Job::Tape2DetapeInfo, Job::Detape1Done,
                      Job::Detape2Done, Job::Detape3Done})
            AutoArmJob(j);
    }
    AutoArmJob(Job::EOVSignal);
    AutoArmJob(Job::SOTSignal);
    if (eot) {
        AutoArmJob(Job::Tester3EOT);
        AutoArmJob(Job::Tester6EOT);
    }
}

void tManageXmtTestResultWtPLC::ResetHandshakes()
{
    for (auto& stopped : StoppedAfterFailure) stopped = false;
    // Every answer bit the PLC-initiated jobs raise, the end-of-test answers of sites 3 and 6
    // included: left set, the PLC would take the next request of those sites as answered.
    static constexpr int kAnswerBits[][2] = {{152, 1}, {152, 2}, {152, 3}, {152, 4}, {152, 5},
                                             {152, 6}, {151, 6}, {153, 1}, {153, 2}, {154, 0},
                                             {154, 1}, {154, 5}, {154, 6}, {154, 7}, {153, 3},
                                             {153, 4}, {153, 5}, {153, 6}, {156, 0}, {156, 3}};
    for (const auto& bit : kAnswerBits) SetDb52Bit(bit[0], bit[1], false);
    for (int j = 0; j < JobCount; ++j) {
        if (JobInfo::Table[j].plcInitiated) Jobs[size_t(j)].JobActive = false;
    }
    if (SwitchTestBinLogger) {
        for (int station : {1, 2, 4, 5, 3, 6}) {
            if (P().StationActivated(station)) J(MonitorOf(station)).JobActive = true;
        }
    }
    if (SwitchVisionBinLogger && P().StationActivated(7))
        J(Job::VisionBinLoggerMonitor).JobActive = true;
}

Job tManageXmtTestResultWtPLC::MonitorOf(int station)
{
    switch (station) {
        case 1:
        case 2:
            return At(Job::TestBinLoggerMonitor1, station - 1);
        case 3:
            return Job::TestBinLoggerMonitor3;
        case 4:
        case 5:
            return At(Job::TestBinLoggerMonitor4, station - 4);
        case 6:
            return Job::TestBinLoggerMonitor6;
        default:
            return Job::VisionBinLoggerMonitor;
    }
}

std::vector<int> tManageXmtTestResultWtPLC::ArmDataLoggerMonitors(bool testBinLogger,
                                                                  bool visionBinLogger)
{
    std::vector<int> refused;
    if (testBinLogger) {
        for (int station : {1, 2, 4, 5, 3, 6}) {
            if (P().StationActivated(station) && !Start(MonitorOf(station)))
                refused.push_back(station);
        }
    }
    if (visionBinLogger && P().StationActivated(7) && !StartVisionBinLoggerMonitor())
        refused.push_back(7);
    return refused;
}

bool tManageXmtTestResultWtPLC::TakeTopVisionUnitID(
    const AnsiString& id, const std::function<void(const AnsiString&)>& store)
{
    // The ID goes to the top vision's slot, which the index's shift moves on. The vision's
    // message and the shift handed at the index reach the GUI thread by different wake-ups: an
    // ID taken before that shift has run would move on with it, to the unit before its own.
    if (vcl::IsGuiThread() && !handed_.AllRun()) {
        handed_.Behind([this, id, store] { TakeTopVisionUnitIDNow(id, store); });
        return false;
    }
    return TakeTopVisionUnitIDNow(id, store);
}

bool tManageXmtTestResultWtPLC::TakeTopVisionUnitIDNow(
    const AnsiString& id, const std::function<void(const AnsiString&)>& store)
{
    enum class Verdict { Taken, Repeated, LastTaken, Owed } verdict;
    bool tell = true;
    {
        // The store and the bit under the lock, so that an end of vision given up meanwhile
        // sees either no ID or the bit raised for it; the lines once it is let go.
        std::lock_guard<rtl::PiMutex> lock(visionIdMutex_);
        // The message is the unit's ID: the one last taken names a unit that had its own,
        // whatever came between, and leaves an ID still owed owed.
        const bool lastTaken = !visionIdLast_.empty() && id == visionIdLast_;
        verdict = lastTaken && visionIdClosed_ ? Verdict::Repeated
                  : lastTaken                  ? Verdict::LastTaken
                  : visionIdOwed_              ? Verdict::Owed
                  : visionIdClosed_            ? Verdict::Repeated
                                               : Verdict::Taken;
        if (verdict == Verdict::Owed) {
            visionIdOwed_ = false;
            visionIdLateRefused_ = true;
        }
        if (verdict == Verdict::Taken) {
            visionIdClosed_ = true;
            visionIdRefusalTold_.reset();
            visionIdLast_ = id;
            store(id);
            SetDb52Bit(156, 0, true);
        } else {
            tell = visionIdRefusalTold_ != id;
            visionIdRefusalTold_ = id;
        }
    }
    if (verdict == Verdict::Taken) {
        P().ReportLine(HandOverLine::RS232Diagnostic, "TopVision",
                       "Successfully received UnitID info from Vision RS232 communication !");
        return true;
    }
    if (!tell) return false;
    P().ReportLine(HandOverLine::Status, "TopVision",
                   AnsiString(verdict == Verdict::Owed ? "Refused UnitID info of a unit given up"
                              : verdict == Verdict::LastTaken
                                  ? "Refused UnitID info of the unit last taken"
                                  : "Refused UnitID info repeated before the next index") +
                       " from Vision RS232 communication ! Data :" + id);
    return false;
}

// ---- The frame ----

void tManageXmtTestResultWtPLC::StepJob(Job job)
{
    stHandoverJob& r = J(job);
    const JobInfo& info = JobInfo::Table[int(job)];
    ending_ = false;
    (this->*info.step)(job, info.unit);
    ++r.PassCount;
    // Cleared last, after the count: an arming on the GUI thread may write the record at once.
    if (ending_) r.JobActive.store(false, std::memory_order_release);
}

// A job's closing step (its `default`) runs in the pass after the one that took the answer and
// waits for nothing: each job looks at its time-out only before it, so an answer taken in the
// last pass before the time-out ends the job answered, not failed.
bool tManageXmtTestResultWtPLC::Expired(Job job)
{
    return J(job).PassCount >= JobInfo::Table[int(job)].timeout;
}

// Quiet in step 1, a job the soft PLC starts only leaves a request that never came; it is armed
// again with the next pass. A failure after that is the operator's to clear.
template <typename Text>
bool tManageXmtTestResultWtPLC::TimedOut(Job job, bool quietInFirstStep, HandOverLine line,
                                         const char* source, Text&& text,
                                         std::optional<HandOverLine> error)
{
    Finish();
    if (quietInFirstStep && J(job).JobStep == 1) return false;
    Report(line, source, text());
    if (error) Report(*error);
    if (JobInfo::Table[int(job)].plcInitiated) StoppedAfterFailure[size_t(job)] = true;
    return true;
}

bool T::IsJobActive(Job job) const { return Jobs[size_t(job)].JobActive.load(); }
int T::JobStep(Job job) const { return Jobs[size_t(job)].JobStep; }
int T::PassCount(Job job) const { return Jobs[size_t(job)].PassCount; }
bool T::IsStoppedAfterFailure(Job job) const { return StoppedAfterFailure[size_t(job)]; }

// ---- Blocks ----

bool T::Db53Bit(int byte, int bit) { return PLCReadDB53->GetHandshakeBit(db53::At(byte, bit)); }

bool T::Db52Bit(int byte, int bit)
{
    return PLCUserSettings && PLCUserSettings->GetHandshakeBit(db52::At(byte, bit));
}

void T::SetDb52Bit(int byte, int bit, bool value)
{
    if (PLCUserSettings) PLCUserSettings->SetHandshakeBit(db52::At(byte, bit), value);
}

// A signal exchange the PLC started on an RS232 station, past its time-out: the machine stops,
// the failure is reported and the RS232 error follows. At its `closing` step the answer was
// taken, in the last pass before the time-out too: that step ends the job, no wait.
template <typename Text>
bool T::SignalExpired(HandOverJob job, int closing, const char* source, Text&& text)
{
    if (J(job).JobStep >= closing || !Expired(job)) return false;
    TimedOut(job, true, HandOverLine::StatusAndStop, source, std::forward<Text>(text),
             HandOverLine::RS232Error);
    return true;
}

// The end of a handshake the PLC started: once its request bit has dropped, the answer bit drops
// too and the job goes on to step next; while the request stands, the job waits at its step.
void T::AnswerWhenDropped(stHandoverJob& r, int reqByte, int reqBit, int ansByte, int ansBit,
                          int next)
{
    if (Db53Bit(reqByte, reqBit)) return;
    SetDb52Bit(ansByte, ansBit, false);
    r.JobStep = next;
}

// At the request, taken() reads what comes with it, before the answer lets the PLC move on; once
// the PLC has dropped its request and the answer is dropped too, done() ends the job.
template <typename Taken, typename Done>
void T::DetapeHandshake(stHandoverJob& r, int bit, int busyBit, Taken&& taken, Done&& done)
{
    switch (r.JobStep) {
        case 1:
            if (!Db53Bit(4, bit)) return;
            r.PassCount = 0;
            taken();
            SetDb52Bit(154, bit, true);
            if (busyBit >= 0) SetDb52Bit(154, busyBit, false);
            r.JobStep = 2;
            return;
        case 2:
            AnswerWhenDropped(r, 4, bit, 154, bit, 3);
            return;
        default:
            Finish();
            done();
    }
}

void T::SetDb52Word(int byte, int value)
{
    if (PLCUserSettings) PLCUserSettings->SetHandshakeWord((byte - 110) / 2, value);
}

// ---- Crossing to the GUI thread ----

void tManageXmtTestResultWtPLC::Report(HandOverLine line, const AnsiString& source,
                                       const AnsiString& text)
{
    ReportSource = source;
    ReportText = text;
    Report(line);
}

void tManageXmtTestResultWtPLC::Report(HandOverLine line)
{
    IHandOverPeers* peers = &P();
    Hand([peers, line, source = ReportSource, text = ReportText] {
        peers->ReportLine(line, source, text);
    });
}

// ---- Tester sites ----

void tManageXmtTestResultWtPLC::DoTestResultTransfer(Job job, int channel)
{
    stHandoverJob& r = J(job);
    const int ackBit = channel - 1;
    const int binWord = 110 + 2 * (channel - 1);
    const int typeWord = 124 + 2 * (channel - 1);
    const int strobeBit = channel + 1;
    const char* label = kChannelLabel[channel];
    if (r.JobStep < 5 && Expired(job)) {  // step 5 ends on the answer taken: no wait
        SetDb52Bit(150, strobeBit, false);
        TimedOut(job, false, HandOverLine::Status, label,
                 SequenceText("Fail to exchange test result with PLC at sequence (", r));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (Db53Bit(0, ackBit)) return;
            r.MarkCount = r.PassCount;
            SetDb52Word(binWord, r.Value1);
            SetDb52Word(typeWord, r.Value2);
            r.JobStep = 2;
            return;
        case 2:
            if (r.PassCount - r.MarkCount <= 1) return;
            SetDb52Bit(150, strobeBit, true);
            r.JobStep = 3;
            return;
        case 3:
            if (!Db53Bit(0, ackBit)) return;
            SetDb52Bit(150, strobeBit, false);
            SetDb52Word(binWord, 0);
            resultTaken_[size_t(channel - 1)] = true;
            r.JobStep = 4;
            return;
        case 4:
            if (!Db53Bit(0, ackBit)) r.JobStep = 5;
            return;
        default:
            Finish();
            Report(HandOverLine::ResultDiagnostic, label,
                   "Successfully transfer result(" + to_string(r.Value1) + ") to PLC (" +
                       to_string(r.PassCount) + " ms).");
    }
}

void tManageXmtTestResultWtPLC::ClearSetVarFlags()
{
    // Behind the send that sets them, should that not have run yet.
    IHandOverPeers* peers = &P();
    Hand([peers] {
        for (int link = 1; link <= 4; ++link) {
            peers->SetTCPSETVARSent(link, false);
            peers->SetTCPSETVARAcknowledged(link, false);
        }
    });
}

void tManageXmtTestResultWtPLC::DoIndexSignal(Job job, int)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    auto setVarLines = [&] {
        if (!p.TCPIPDiagnosticChecked()) return;
        for (int link : {2, 4}) {
            IHandOverPeers* peers = &p;
            Hand([peers, link] {
                const AnsiString frame = peers->TCPLastSetVar(link);
                if (!frame.empty())
                    peers->ReportLine(HandOverLine::TCPIPDiagnostic,
                                      AnsiString(kChannelLabel[link]) + ": ", frame);
            });
        }
    };
    if (r.JobStep < 4 && Expired(job)) {  // step 4 ends on the answer taken: no wait
        if (!TimedOut(job, true, HandOverLine::Status, "Index Signal",
                      SequenceText("Fail to exchange index signal with PLC at sequence (", r)))
            return;
        setVarLines();
        const auto missing = [&](int link) {
            return p.TCPConnected(link) && p.TCPSETVARSent(link) && !p.TCPSETVARAcknowledged(link);
        };
        if (missing(2)) {
            Report(HandOverLine::Status, "Tester2",
                   Sequence("Fail to receive ACK from Tester2 at sequence (!", r.JobStep,
                            r.PassCount));
            Report(HandOverLine::TcpIpError);
        }
        if (missing(4)) {
            Report(HandOverLine::Status, "Tester5",
                   Sequence("Fail to receive ACK signal from Tester5 at sequence (!", r.JobStep,
                            r.PassCount));
            Report(HandOverLine::TcpIpError);
        }
        ClearSetVarFlags();
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53Bit(1, 7)) return;
            SetDb52Bit(151, 6, true);
            r.PassCount = 0;
            r.Handed = 0;
            if (p.TCPConnectTester(1) || p.TCPConnectTester(2) || p.TCPConnectTester(3) ||
                p.TCPConnectTester(4))
                r.Handed = SendIndexSetVars();
            if (p.QMConnectServer() && !J(Job::QMDatalog).JobActive) StartQMDatalog();
            if (p.UnitIDActivated() && p.UnitIDVisionBarcodeInspection()) ShiftUnitIDAtIndex();
            {
                // A new unit at the top vision: it takes the next unit ID.
                std::lock_guard<rtl::PiMutex> lock(visionIdMutex_);
                visionIdClosed_ = false;
                visionIdLateRefused_ = false;
                visionIdRefusalTold_.reset();
            }
            r.JobStep = 2;
            return;
        case 2:
            // The bins and the sent flags are the GUI thread's until the send has run.
            if (HasRun(r.Handed) && AllSetVarsAcknowledged()) r.JobStep = 3;
            return;
        case 3:
            AnswerWhenDropped(r, 1, 7, 151, 6, 4);
            return;
        default:
            ClearSetVarFlags();
            Finish();
            ReportSource = "Index Signal";
            ReportText = Took("Successfully received index signal (", r.PassCount);
            if (p.UnitIDActivated()) Report(HandOverLine::RS232Diagnostic);
            Report(HandOverLine::TCPIPDiagnostic);
            setVarLines();
    }
}

uint64_t tManageXmtTestResultWtPLC::SendIndexSetVars()
{
    IHandOverPeers* peers = &P();
    const uint64_t sent = Hand([this, peers] {
        IHandOverPeers& p = *peers;
        for (int link = 1; link <= 4; ++link) p.TCPShiftResults(link);
        SetVarValueA = p.TCPGetResultBin(1, p.TCPPositionTester(2));
        SetVarValueB = p.TCPGetResultBin(3, p.TCPPositionTester(4));
        const int fc = p.FCBinNo();
        auto ft = [&](int link, int bin) {
            if (!p.TCPConnected(link)) return;
            p.SetTCPSETVARSent(link, true);
            p.TCPSendFTBin(link, bin);
        };
        auto split = [&](int link, int bin) {
            if (!p.TCPConnected(link)) return;
            p.SetTCPSETVARSent(link, true);
            p.TCPSendSplitTestBin(link, bin);
        };
        auto splitFt = [&](int link, int bin) {
            if (!p.TCPConnected(link)) return;
            p.SetTCPSETVARSent(link, true);
            p.TCPSendSplitTestAndFTBin(link, bin, fc);
        };
        switch (p.SETVARType()) {
            case 0:
                ft(2, SetVarValueA);
                ft(4, SetVarValueB);
                break;
            case 1:
                split(2, SetVarValueA);
                split(4, SetVarValueB);
                break;
            case 2:
                ft(1, fc);
                ft(3, fc);
                splitFt(2, SetVarValueA);
                splitFt(4, SetVarValueB);
                break;
            case 3:
                ft(1, fc);
                ft(3, fc);
                break;
            case 4:
                ft(2, fc);
                ft(4, fc);
                break;
            case 5:
                for (int link = 1; link <= 4; ++link) ft(link, fc);
                break;
            default:
                break;
        }
    });
    SetVarAckedA = false;
    SetVarAckedB = false;
    return sent;
}

bool tManageXmtTestResultWtPLC::AllSetVarsAcknowledged()
{
    IHandOverPeers& p = P();
    if (!p.TCPConnectTester(1) && !p.TCPConnectTester(2) && !p.TCPConnectTester(3) &&
        !p.TCPConnectTester(4))
        return true;
    auto answered = [&](int link) {
        return !p.TCPConnected(link) || (p.TCPSETVARSent(link) && p.TCPSETVARAcknowledged(link));
    };
    auto pair = [&](int a, int b) {
        return !p.TCPConnected(a) || !p.TCPConnected(b) || (answered(a) && answered(b));
    };
    switch (p.SETVARType()) {
        case 0:
        case 1:
        case 4:
            if (answered(2)) SetVarAckedA = true;
            if (answered(4)) SetVarAckedB = true;
            break;
        case 2:
        case 5:
            if (pair(1, 2)) SetVarAckedA = true;
            if (pair(3, 4)) SetVarAckedB = true;
            break;
        case 3:
            if (answered(1)) SetVarAckedA = true;
            if (answered(3)) SetVarAckedB = true;
            break;
        case 6:
            SetVarAckedA = SetVarAckedB = true;
            break;
        default:
            break;
    }
    return SetVarAckedA && SetVarAckedB;
}

void tManageXmtTestResultWtPLC::DoQMDatalog(Job job, int)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    if (r.JobStep < 5 && Expired(job)) {  // step 5 ends on both answers taken: no wait
        p.SetQMReplyPending(false);
        p.SetQMAckReceived(false);
        TimedOut(job, true, HandOverLine::Status,
                 "QM Host:", SequenceText("Fail to send datalog to QM at sequence (", r),
                 HandOverLine::TcpIpError);
        return;
    }
    switch (r.JobStep) {
        case 1:
            SetDb52Bit(152, 7, true);
            r.JobStep = 2;
            return;
        case 2:
            r.Handed = SendQMDatalogRecords(1, 2);
            r.JobStep = 3;
            return;
        case 3:
            // The reply flags are the sent record's only once the send has run.
            if (!HasRun(r.Handed) || !QMDatalogAcknowledged()) return;
            r.Handed = SendQMDatalogRecords(3, 4);
            r.JobStep = 4;
            return;
        case 4:
            if (!HasRun(r.Handed) || !QMDatalogAcknowledged()) return;
            SetDb52Bit(152, 7, false);
            r.JobStep = 5;
            return;
        default:
            Finish();
            p.SetQMReplyPending(false);
            p.SetQMAckReceived(false);
            Report(HandOverLine::TCPIPDiagnostic, "QM Host",
                   Took("Successful sent datalog to QM (", r.PassCount));
    }
}

uint64_t tManageXmtTestResultWtPLC::SendQMDatalogRecords(int first, int second)
{
    IHandOverPeers* peers = &P();
    const int type = peers->QMDatalogType();
    uint64_t sent = 0;
    if (type >= 0 && type <= 3) {
        const bool frameLine = peers->DatalogDiagnosticChecked();
        sent = Hand([peers, type, first, second, frameLine] {
            IHandOverPeers& p = *peers;
            if (type == 0 || type == 3) p.QMSendDatalog(first);
            if (type == 1 || type == 3) p.QMSendDatalog(second);
            if (type == 2) p.QMSendCombinedDatalog(first, second);
            if (!frameLine) return;
            const AnsiString frame = p.QMLastDatalog();
            if (!frame.empty()) p.ReportLine(HandOverLine::DatalogDiagnostic, "QM Host: ", frame);
        });
    }
    QMDatalogAcked = false;
    return sent;
}

bool tManageXmtTestResultWtPLC::QMDatalogAcknowledged()
{
    IHandOverPeers& p = P();
    if (!p.QMReplyPending()) return true;
    if (p.QMAckReceived()) {
        QMDatalogAcked = true;
        p.SetQMReplyPending(false);
        p.SetQMAckReceived(false);
        return true;
    }
    return QMDatalogAcked;
}

void tManageXmtTestResultWtPLC::DoTesterEOT(Job job, int site)
{
    stHandoverJob& r = J(job);
    const Site& s = kSite[site];
    const char* label = kSiteLabel[site];
    if (r.JobStep < 3 && Expired(job)) {  // step 3 ends on the answer taken: no wait
        TimedOut(job, true, HandOverLine::Status, label,
                 SequenceText("Fail to exchange EOT with PLC at sequence (", r),
                 HandOverLine::ProgramError);
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53Bit(s.reqByte, s.reqBit)) return;
            r.PassCount = 0;
            SetDb52Bit(s.ansByte, s.ansBit, true);
            r.JobStep = 2;
            return;
        case 2:
            if (Db53Bit(s.reqByte, s.reqBit)) return;
            SetDb52Bit(s.ansByte, s.ansBit, false);
            if (s.link && P().TCPConnectTester(s.link)) {
                IHandOverPeers* peers = &P();
                Hand([peers, link = s.link] { peers->TCPSendDataRequest(link); });
            }
            r.JobStep = 3;
            return;
        default: {
            Finish();
            IHandOverPeers* peers = &P();
            if (s.link && peers->TCPIPDiagnosticChecked()) {
                Hand([peers, link = s.link] {
                    const AnsiString frame = peers->TCPLastDataRequest(link);
                    if (!frame.empty())
                        peers->ReportLine(HandOverLine::TCPIPDiagnostic,
                                          AnsiString(kChannelLabel[link]) + ": ", frame);
                });
            }
            Report(HandOverLine::TCPIPDiagnostic, label,
                   "Successfully received " + AnsiString(label) + " EOT signal (" +
                       to_string(r.PassCount) + " ms).");
        }
    }
}

void tManageXmtTestResultWtPLC::DoEOVSignal(Job job, int)
{
    stHandoverJob& r = J(job);
    const int step = r.JobStep;
    if (SignalExpired(job, 4, "TopVision",
                      TimeoutText(" Fail to exchange EOV signal with PLC (", r, kEOVReasons))) {
        if (step == 2) {
            // The unit is given up: an ID that comes for it later is not the next unit's. One
            // taken since the bit was last looked at is its own, come with the time-out. One
            // refused as owed since the index may have been its own, the owed one never having
            // come: owing again would refuse every later unit's own in turn.
            std::lock_guard<rtl::PiMutex> lock(visionIdMutex_);
            if (visionIdClosed_)
                SetDb52Bit(156, 0, false);
            else if (!visionIdLateRefused_)
                visionIdOwed_ = true;
            visionIdClosed_ = true;
        }
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53Bit(5, 4)) return;
            r.PassCount = 0;
            r.JobStep = 2;
            return;
        case 2:
            if (Db52Bit(156, 0)) r.JobStep = 3;
            return;
        case 3:
            AnswerWhenDropped(r, 5, 4, 156, 0, 4);
            return;
        default:
            Finish();
            Report(HandOverLine::RS232Diagnostic, "TopVision",
                   Took("Successfully received EOV signal from PLC (", r.PassCount));
    }
}

void tManageXmtTestResultWtPLC::DoSOTSignal(Job job, int)
{
    stHandoverJob& r = J(job);
    const char* label = "Tester_ExBox1_Or_A1";
    if (SignalExpired(job, 5, label,
                      TimeoutText(" Fail to exchange SOT signal with PLC (", r, kSOTReasons)))
        return;
    switch (r.JobStep) {
        case 1:
            if (!Db53Bit(5, 6)) return;
            r.PassCount = 0;
            if (P().UnitIDActivated()) {
                r.JobStep = 2;
            } else {
                SetDb52Bit(156, 3, true);
                r.JobStep = 4;
            }
            return;
        case 2:
            if (r.PassCount - r.MarkCount <= 5) return;
            r.Handed = SendUnitIDToTester();
            r.JobStep = 3;
            return;
        case 3:
            if (!HasRun(r.Handed) || !IsUnitIDSent()) return;
            SetDb52Bit(156, 3, true);
            r.JobStep = 4;
            return;
        case 4:
            AnswerWhenDropped(r, 5, 6, 156, 3, 5);
            return;
        default:
            Finish();
            Report(HandOverLine::RS232Diagnostic, label,
                   Took("Successfully received SOT signal from PLC (", r.PassCount));
    }
}

uint64_t tManageXmtTestResultWtPLC::SendUnitIDToTester()
{
    UnitIDSent = false;
    IHandOverPeers* peers = &P();
    return Hand([this, peers] {
        IHandOverPeers& p = *peers;
        const AnsiString id = p.UnitIDAtTestPosition();
        if (id.empty()) {
            p.ReportLine(HandOverLine::RS232Diagnostic, "UnitID Tester 1",
                         " UnitID info is empty ! Data :");
            UnitIDSent = true;
            return;
        }
        UnitIDSent = p.UnitIDSend(id);
        p.ReportLine(HandOverLine::RS232Diagnostic, "UnitID Tester 1",
                     (UnitIDSent ? "Successfully sent UnitID info to Tester ! Data :"
                                 : "Fail to sent UnitID info to Tester ! Data :") +
                         id);
    });
}

void tManageXmtTestResultWtPLC::ResetTopVisionUnitIDReady()
{
    SetDb52Bit(156, 0, false);
    Report(HandOverLine::RS232Diagnostic, "TopVision",
           "Successfully reset Top Vision [6.0] signal !");
}

void tManageXmtTestResultWtPLC::ShiftUnitIDAtIndex()
{
    ResetTopVisionUnitIDReady();
    IHandOverPeers* peers = &P();
    Hand([peers] { peers->UnitIDShift(); });
}

// ---- Tape stations and detape ----

uint64_t tManageXmtTestResultWtPLC::RequestTapeReelReport(int tape)
{
    if (tape < 1 || tape > 6) return 0;
    IHandOverPeers* peers = &P();
    return Hand([peers, tape] { peers->SendTapeReelReport(tape); });
}

uint64_t tManageXmtTestResultWtPLC::ReportDetapeTapeReel(int tape)
{
    if (tape < 1 || tape > 2) return 0;
    const int base = DetapeWordBase(tape);
    const int detaper = PLCReadDB53->GetWord(base), runningId = PLCReadDB53->GetWord(base + 1),
              splice = PLCReadDB53->GetWord(base + 2), quantity = PLCReadDB53->GetWord(base + 3);
    IHandOverPeers* peers = &P();
    return Hand([peers, detaper, runningId, splice, quantity, tape] {
        peers->ProcessDetapeInfo(detaper, runningId, splice, quantity, tape, 1);
        peers->SendDetapeTapeReelReport(tape);
    });
}

uint64_t tManageXmtTestResultWtPLC::RequestDetapeAbortReport(int detaper)
{
    if (detaper < 1 || detaper > 3) return 0;
    IHandOverPeers* peers = &P();
    return Hand([peers, detaper] { peers->SendDetapeAbortReport(detaper); });
}

void tManageXmtTestResultWtPLC::DoTapeDoneAbort(Job job, int tape)
{
    stHandoverJob& r = J(job);
    const int reqBit = tape + 1;  // DB53.DBX3.2 to 3.7
    const int ansBit = tape;      // DB52.DBX153.1 to 153.6
    const char* label = kTapeLabel[tape];
    if (r.JobStep < 3 && Expired(job)) {  // step 3 ends on the answer taken: no wait
        TimedOut(job, true, HandOverLine::Status, label,
                 SequenceText("Fail to exchange with PLC at sequence (", r,
                              " ms), please perform stepper reference."),
                 HandOverLine::ProgramError);
        return;
    }
    switch (r.JobStep) {
        case 1: {
            if (!Db53Bit(3, reqBit)) return;
            SetDb52Bit(153, ansBit, true);
            r.PassCount = 0;
            IHandOverPeers* peers = &P();
            const Job ack = TapeQMAckJob(tape);
            if ((SwitchDetape || SwitchQMReelAbort) && !peers->EndLotConfirmed() &&
                !J(ack).JobActive)
                Start(ack);
            if (tape == 1 && SwitchPartialReelRemoval)
                Hand([peers] { peers->CheckTapeReelEnd(1); });
            if (tape == 1 && SwitchLogEndReelTime)
                Hand([peers] { peers->WriteReelTapedQuantity(1); });
            r.JobStep = 2;
            return;
        }
        case 2:
            AnswerWhenDropped(r, 3, reqBit, 153, ansBit, 3);
            return;
        default:
            Finish();
            Report(HandOverLine::Status, label,
                   Took("Success received Tape Done Abort Signal from PLC (", r.PassCount));
    }
}

void tManageXmtTestResultWtPLC::DoTapeQMAck(Job job, int tape)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    const bool detape = tape <= 2 && SwitchDetape;
    const char* label = kTapeAckLabel[tape];
    // An answer taken in the last pass before the time-out is the report's answer: the step that
    // ends the job on it is no wait.
    if (r.JobStep < 3 && Expired(job)) {
        if (detape)
            p.SetDetapeTapeReportAcknowledged(tape);
        else
            p.SetTapeReportAcknowledged(tape);
        TimedOut(job, true, HandOverLine::Status, label,
                 SequenceText("Fail to receive ACK from QM at sequence (", r),
                 HandOverLine::ProgramError);
        return;
    }
    switch (r.JobStep) {
        case 1:
            r.PassCount = 0;
            if (detape) {
                r.Handed = ReportDetapeTapeReel(tape);
                r.JobStep = 2;
            } else if (p.QMReelOption()) {
                r.Handed = RequestTapeReelReport(tape);
                r.JobStep = 2;
            } else {
                r.JobStep = 3;
            }
            return;
        case 2:
            // The acknowledgement is the report's only once the report went.
            if (!HasRun(r.Handed)) return;
            if (detape ? p.DetapeTapeReportAcknowledged(tape)
                       : (!p.QMReelOption() || p.TapeReportAcknowledged(tape)))
                r.JobStep = 3;
            return;
        default:
            Finish();
            Report(HandOverLine::Status, label,
                   Took("Successful receive ACK from QM (", r.PassCount));
    }
}

bool tManageXmtTestResultWtPLC::TapeTakesPartAtEndLot(int tape, int side, int stations)
{
    if (!(stations & (1 << (tape - 1)))) return false;
    if (tape <= 2) return side != 2;
    if (tape <= 4) return side != 1;
    return true;
}

void tManageXmtTestResultWtPLC::DoEndLotTapeDatalog(Job job, int)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    const char* label = "Tape(EndLot): ";
    const int tape = (r.JobStep + 1) / 2;
    if (r.JobStep < 13 && Expired(job)) {  // step 13 ends on every answer taken: no wait
        p.ClearEndLotConfirmed();
        TimedOut(
            job, false, HandOverLine::StatusAndStop, label,
            [&] {
                AnsiString reason;
                if (r.JobStep >= 1 && r.JobStep <= 12) {
                    reason = r.JobStep % 2 ? "Kavron unable to send Tape" + to_string(tape) +
                                                 " Datalog to QM, please check RS232 "
                                                 "communication settings !"
                                           : "Kavron unable to receive Tape" + to_string(tape) +
                                                 " TAR acknowledgement from QM !";
                }
                return Timeout(" Fail to receive Tape Datalog ACK from QM at sequence (", r.JobStep,
                               reason, r.PassCount);
            },
            HandOverLine::ProgramError);
        return;
    }
    if (r.JobStep >= 13) {
        Finish();
        p.ClearEndLotConfirmed();
        Report(HandOverLine::Status, label,
               Took("Successful receive Tape Datalog ACK from QM (", r.PassCount));
        return;
    }
    const bool takesPart = TapeTakesPartAtEndLot(tape, r.Value1, r.Value2);
    const bool detape = tape <= 2 && SwitchDetape;
    if (r.JobStep % 2) {
        if (r.JobStep == 1) r.PassCount = 0;
        r.Handed = 0;
        if (takesPart) {
            if (detape)
                r.Handed = ReportDetapeTapeReel(tape);
            else if (tape > 2 || p.QMReelOption())
                r.Handed = RequestTapeReelReport(tape);
        }
        ++r.JobStep;
        return;
    }
    if (!HasRun(r.Handed)) return;
    const bool done =
        !takesPart || (detape      ? p.DetapeTapeReportAcknowledged(tape)
                       : tape <= 2 ? (!p.QMReelOption() || p.TapeReportAcknowledged(tape))
                                   : p.TapeReportAcknowledged(tape));
    if (done) ++r.JobStep;
}

void tManageXmtTestResultWtPLC::DoTapeDetapeInfo(Job job, int tape)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    const int bit = tape - 1;  // DB53.DBX4.0 / 4.1, DB52.DBX154.0 / 154.1
    const char* label = kTapeLabel[tape];
    if (r.JobStep < 3 && Expired(job)) {  // step 3 ends on the answer taken: no wait
        TimedOut(
            job, true, HandOverLine::Status, label,
            SequenceText("Fail to exchange with PLC for Detape info ready signal at sequence (", r,
                         " ms), please perform stepper reference."),
            HandOverLine::ProgramError);
        return;
    }
    bool& pending = DetapeAbortPending[size_t(tape - 1)];
    const auto taken = [&] {
        if (Db53Bit(3, tape + 1)) {
            pending = true;
            const Job ack = TapeQMAckJob(tape);
            if (!p.EndLotConfirmed() && !J(ack).JobActive) Start(ack);
        } else {
            pending = false;
        }
    };
    DetapeHandshake(r, bit, -1, taken, [&] {
        const int base = DetapeWordBase(tape);
        const int detaper = PLCReadDB53->GetWord(base);
        if (!pending) {
            const int runningId = PLCReadDB53->GetWord(base + 1);
            const int splice = PLCReadDB53->GetWord(base + 2);
            const int quantity = PLCReadDB53->GetWord(base + 3);
            IHandOverPeers* peers = &p;
            Hand([peers, detaper, runningId, splice, quantity, tape] {
                peers->ProcessDetapeInfo(detaper, runningId, splice, quantity, tape, 0);
            });
        }
        Report(HandOverLine::Status, label,
               "Success received Detape" + to_string(detaper) + " info ready signal from PLC (" +
                   to_string(r.PassCount) + " ms).");
    });
}

void tManageXmtTestResultWtPLC::DoDetapeAbortReport(Job job, int detaper)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    const char* label = kDetapeLabel[detaper];
    const AnsiString n(1, char('0' + detaper));
    if (r.JobStep < 3 && Expired(job)) {  // step 3 ends on the answer taken: no wait
        p.SetDetapeAbortAcknowledged(detaper);
        TimedOut(
            job, true, HandOverLine::Status, label,
            [&] {
                return "Fail to receive Detape" + n + " ACK from QM at sequence (" +
                       to_string(r.JobStep) + " " + to_string(r.PassCount) + " ms).";
            },
            HandOverLine::ProgramError);
        return;
    }
    switch (r.JobStep) {
        case 1:
            r.Handed = RequestDetapeAbortReport(detaper);
            r.PassCount = 0;
            r.JobStep = 2;
            return;
        case 2:
            if (HasRun(r.Handed) && p.DetapeAbortAcknowledged(detaper)) r.JobStep = 3;
            return;
        default:
            Finish();
            Report(HandOverLine::Status, label,
                   "Successful receive Detape" + n + " ACK from QM (" + to_string(r.PassCount) +
                       " ms).");
    }
}

void tManageXmtTestResultWtPLC::DoDetapeDone(Job job, int detaper)
{
    stHandoverJob& r = J(job);
    const int bit = detaper + 4;  // DB53.DBX4.5 to 4.7, DB52.DBX154.5 to 154.7
    const char* label = kDetapeLabel[detaper];
    if (r.JobStep < 3 && Expired(job)) {  // step 3 ends on the answer taken: no wait
        TimedOut(
            job, true, HandOverLine::Status, label,
            [&] {
                return "Fail to receive Detape" + to_string(detaper) +
                       " Done signal at sequence (" + to_string(r.JobStep) + " " +
                       to_string(r.PassCount) + " ms), please perform stepper reference.";
            },
            HandOverLine::ProgramError);
        return;
    }
    const auto taken = [&] {
        // Word n of the read lands at buffer index n in the PC's byte order. A failed read
        // leaves a detaped quantity of 0.
        uint16_t word = 0;
        if (!ReadVals('D', kDetapedQuantityWord + detaper - 1, kDetapeBlock, 1, &word)) word = 0;
        DetapeDoneWord[size_t(detaper - 1)] = word;
    };
    // The detaper's busy bit drops with the answer.
    DetapeHandshake(r, bit, detaper + 1, taken, [&] {
        Report(HandOverLine::Status, label, Took("Done (", r.PassCount));
        IHandOverPeers* peers = &P();
        const AnsiString quantity = to_string(DetapeDoneWord[size_t(detaper - 1)]);
        Hand([peers, detaper, quantity] {
            peers->WriteDetapeInputRecord(detaper, quantity);
            peers->RestoreDetapeGroupBox(detaper);
        });
    });
}

// ---- Bin map and data loggers ----

void tManageXmtTestResultWtPLC::DoFullBinMapTransfer(Job job, int)
{
    stHandoverJob& r = J(job);
    IHandOverPeers& p = P();
    if (r.JobStep < 6 && Expired(job)) {  // step 6 ends on the answer taken: no wait
        SetDb52Bit(151, 1, false);
        TimedOut(job, false, HandOverLine::Status, "Kavron",
                 SequenceText("Fail to exchange full bin map data at sequence (", r),
                 HandOverLine::ProgramError);
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (p.MachineStopped()) r.JobStep = 2;
            return;
        case 2:
            SetDb52Bit(151, 1, true);
            r.JobStep = 3;
            return;
        case 3:
            if (Db53Bit(0, 6) && p.WriteFullBinMap()) r.JobStep = 4;
            return;
        case 4:
            if (!Db53Bit(0, 6)) return;
            SetDb52Bit(151, 1, false);
            r.JobStep = 5;
            return;
        case 5:
            if (!Db53Bit(0, 6)) r.JobStep = 6;
            return;
        default:
            Finish();
            Report(HandOverLine::DiagnosticsMode, "Kavron ",
                   Took("Successfully transfer full bin map data to PLC (", r.PassCount));
    }
}

void tManageXmtTestResultWtPLC::DoLoggerMonitor(Job job, int station)
{
    stHandoverJob& r = J(job);
    const bool vision = station == 7;
    const bool trigger =
        vision ? Db53Bit(8, 0) : Db53Bit(kSite[station].reqByte, kSite[station].reqBit);
    if (Expired(job)) {
        // A monitor never ends: its time-out only starts the count again. Sending it back to wait
        // for the trigger to fall would drop the unit whose end of test rises in this pass or the
        // next, about one in every hundred.
        r.PassCount = 0;
        if (r.JobStep < 1 || r.JobStep > 3) {
            r.JobStep = 1;
            return;
        }
    }
    switch (r.JobStep) {
        case 1:
            if (trigger) return;
            r.PassCount = 0;
            r.JobStep = 2;
            return;
        case 2:
            if (!trigger) return;
            if (vision && SwitchVisionBinLogger) WriteVisionBinLogRecord(1);
            if (!vision && SwitchTestBinLogger) WriteTestBinLogRecord(station);
            r.JobStep = 3;
            return;
        case 3:
            if (!trigger) r.JobStep = 1;
            return;
        default:
            return;  // a monitor re-activated without ever being armed waits for its time-out
    }
}

void tManageXmtTestResultWtPLC::WriteTestBinLogRecord(int station)
{
    if (station < 1 || station > 6) return;
    const uint32_t unitId = uint32_t(PLCReadDB53->GetDword(kSite[station].unitIdIndex));
    const int testBin = PLCReadDB53->GetWord(kSite[station].testBinIndex) & 0xFFFF;
    IHandOverPeers* peers = &P();
    Hand([peers, station, unitId, testBin] { peers->AddTestBinRecord(station, unitId, testBin); });
}

void tManageXmtTestResultWtPLC::WriteVisionBinLogRecord(int vision)
{
    if (vision != 1) return;
    const int finalResult = PLCReadDB53->GetWord(64);   // DB53.DBW148
    const int secondResult = PLCReadDB53->GetWord(72);  // DB53.DBW164
    IHandOverPeers* peers = &P();
    Hand([peers, finalResult, secondResult] {
        peers->AddVisionBinRecord(finalResult, secondResult);
    });
}
