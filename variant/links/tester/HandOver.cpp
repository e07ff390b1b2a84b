/*
 * Carries out the handshakes between the soft PLC, the testers, the QM host, the vision PC and the
 * GUI thread, all on one thread that makes a pass about every millisecond. A pass arms the
 * automatic jobs, refreshes DB53, gives each active job one step in table order and writes DB52 at
 * its end. A job is a state machine: a step that must wait returns and is asked again in the next
 * pass, while the pass count runs towards its time-out. Work on GUI objects is handed over in
 * order, and a later pass asks whether it has run. Some jobs arm others, as an index arms its
 * datalog, and an automatic job that failed stays held until the handshake is reset.
 */
#include "links/tester/HandOver.h"

#include "core/Exception.h"

#include "core/HandoverHold.h"
#include "core/ThreadPriority.h"
#include "links/tester/TestTCPIP.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iterator>
#include <vector>

using T = tManageXmtTestResultWtPLC;

namespace {

using namespace std::chrono_literals;

// The setting that keeps a job armed. None marks the jobs that a Start call or another job arms;
// the rest are armed again by AutoArm whenever they have ended.
enum class Auto { None, IOEOTOrFull, IOEOT, Full, TapeAbort, Detape, TapePocket };

// Station numbers start at 1, so entry 0 is filler here and in the two tables below. Stations 5
// and 6 were put behind the first four, which is why A3 follows B2.
const char* const kStationSource[] = {"",
                                      "Tester_ExBox1_Or_A1",
                                      "Tester_ExBox2_Or_A2",
                                      "Tester_ExBox3_Or_B1",
                                      "Tester_ExBox4_Or_B2",
                                      "Tester_ExBox5_Or_A3",
                                      "Tester_ExBox6_Or_B3"};
const char* const kStationName[] = {"", "A1", "A2", "B1", "B2", "A3", "B3"};
// Side of station 1 to 6: 0 A, 1 B.
constexpr int kSide[] = {0, 0, 0, 1, 1, 0, 1};

// In each of these reason tables the entry is the step less one: a time-out in step 3 tells the
// third text. Jobs that end silently in step 1 have an empty first text, while this one is told
// from step 1 on. Adding a step to a job means adding its text at the same place.
const char* const kResultReasons[] = {
    "PLC not response to Test Result exchange task with Kavron, please perform stepper reference !",
    "Kavron error of writing Test Result to PLC, please perform stepper reference !",
    "PLC not response to Test Result exchange with Kavron, please perform stepper reference !",
    "PLC not complete for Test Result exchange with Kavron, please perform stepper reference !",
    ""};
const char* const kPlcNotComplete =
    "PLC not complete for task exchange with Kavron, please perform stepper reference !";
const char* const kPlcNotCompleteServo =
    "PLC not complete for task exchange with Kavron, please perform stepper and servo reference !";
const char* const kEOTReasons[] = {"", kPlcNotComplete, ""};
const char* const kSOTReasons[] = {
    "",
    "Kavron not receive SOT acknowledgement from tester, please perform stepper reference and "
    "check for Tester TCP connection status !",
    kPlcNotComplete, ""};
// Steps 2 and 3 are the unit IDs being sent and acknowledged, 4 and 5 the same for the FT bins,
// and 6 the PLC letting its index signal go.
const char* const kTableIndexReasons[] = {
    "",
    "Timeout when Kavron is compiling and sending UnitID to tester, please check for tester TCP "
    "connection and perform stepper and servo reference !",
    "Kavron fail to receive ACK from tester when sending UnitID to tester, please check for "
    "tester acknowledgement status and perform stepper and servo reference !",
    "Timeout when Kavron is compiling and sending FTBin to tester, please check for tester TCP "
    "connection and perform stepper and servo reference !",
    "Kavron fail to receive ACK from tester when sending FTBin to tester, please check for tester "
    "acknowledgement status and perform stepper and servo reference !",
    kPlcNotCompleteServo,
    ""};
const char* const kServoReasons[] = {"", kPlcNotCompleteServo, ""};
const char* const kEOVReasons[] = {
    "",
    "Kavron not ready or not receive Vision TCP result, please perform stepper reference and "
    "check for Vision TCP connection status !",
    kPlcNotComplete, ""};
// Used when the datalog goes to the QM server: step 3 waits for the answer to the first pair, step
// 4 for the second.
const char* const kServerReasons[] = {
    "",
    "Timeout when Kavron is compiling and sending datalog to QM, please perform stepper and servo "
    "reference !",
    "Kavron fail to receive ACK for Test Combine (A) datalog, please check for QM acknowledgement "
    "status and perform stepper and servo reference !",
    "Kavron fail to receive ACK for Test Combine (B) datalog, please check for QM acknowledgement "
    "status and perform stepper and servo reference !",
    ""};
const char* const kCombineReasons[] = {
    "",
    "Timeout when Kavron is compiling Test (AB) Combine datalog, please perform stepper and servo "
    "reference !",
    "Timeout when Kavron is compiling and sending TopVisionA1 Fail Reject datalog to QM, please "
    "perform stepper and servo reference !",
    "Kavron fail to receive ACK for TopVisionA Fail Reject 1 datalog, please check for QM "
    "acknowledgement status and perform stepper and servo reference !",
    "Kavron fail to receive ACK for TopVisionA Fail Reject 2 datalog, please check for QM "
    "acknowledgement status and perform stepper and servo reference !",
    "Kavron fail to receive ACK for TopVisionB Fail Reject 1 datalog, please check for QM "
    "acknowledgement status and perform stepper and servo reference !",
    "Kavron fail to receive ACK for TopVisionB Fail Reject 2 datalog,, please check for QM "
    "acknowledgement status and perform stepper and servo reference !"};
const char* const kTurretDatalogReasons[] = {
    "",
    "Kavron fail to receive ACK for SortBin datalog, please check for QM acknowledgement status or "
    "TCP connection status and perform stepper and servo reference !",
    "Kavron fail to receive ACK for 5SVision datalog, please check for QM acknowledgement status "
    "or TCP connection status and perform stepper and servo reference !",
    "Kavron fail to receive ACK for Tape1 datalog, please check for QM acknowledgement status or "
    "TCP connection status and perform stepper and servo reference !"};
const char* const kPocketReasons[] = {
    "",
    "Kavron fail to complete SECSGEM Unit Placed Event task, please perform stepper reference and "
    "check for SECSGEM TCP connection status !",
    "Kavron fail to receive tape datalog ACK from QM, please perform stepper reference and check "
    "for QM Combine Datalog TCP connection status !",
    kPlcNotComplete, ""};
const char* const kBinMapReasons[] = {
    "Machine not in STOP condition, ensure machine is in STOP condition and perform stepper "
    "reference !",
    "Kavron fail to write ready status to PLC, please perform stepper reference !",
    "PLC not response to Test Result exchange with Kavron, please perform stepper reference !",
    "Kavron not complete for task exchange with PLC, please perform stepper reference !",
    kPlcNotComplete,
    ""};
const char* const kTapeAbortReasons[] = {"", kPlcNotComplete, ""};
const char* const kReelAckReasons[] = {
    "",
    "Kavron fail to receive ACK for tape reel datalog, please check for QM acknowledgement status "
    "and perform stepper reference !",
    ""};

// Takes the length from the array's type, so the bound TimedOut checks against follows the table
// when a text is added.
template <size_t N>
constexpr int Count(const char* const (&)[N])
{
    return int(N);
}

// Calls a bound link or answers as a peer that is not there.
template <class R, class... A, class... P>
R Ask(const std::function<R(A...)>& fn, R absent, P&&... args)
{
    // The caller picks the answer of a missing peer by what its step needs: false for an
    // acknowledgement keeps the step waiting until its time-out, and an empty text writes no log
    // line. R is deduced from the hook and from `absent` alike, so both must have exactly the same
    // type.
    return fn ? fn(std::forward<P>(args)...) : absent;
}
template <class... A, class... P>
void Do(const std::function<void(A...)>& fn, P&&... args)
{
    if (fn) fn(std::forward<P>(args)...);
}

// The QM datalog jobs' station reports, each a row: the DB52 bit held while they go, the reports
// in order (the first `always` of them always, the rest when the job's more() says so at that
// point), whether the bit stands alone for one pass before the first, whether the job's first step
// starts its time-out afresh.
struct ReportRow {
    int byte, bit;
    // The first `size` entries count; the turret's row {4, 5} leaves two zeros that are not sent.
    std::array<int, 4> reports;
    int size, always;
    bool leadPass, restartTimeout;
};
// The table drive's four stations over the combined datalog's channel 0 (stations 2 and 3 on
// machines other than type 0), its two pairs to the QM server, the turret's stations 4 and 5 over
// channel 1.
constexpr ReportRow kTableReports{152, 7, {0, 1, 2, 3}, 4, 2, true, true};
// The numbers here are pairs, not stations: pair 0 stands for 1 and 2, pair 1 for 3 and 4. The row
// holds the same DB52 bit as the one above, and DoTableDatalog takes one path or the other in a
// pass.
constexpr ReportRow kTableServerReports{152, 7, {0, 1}, 2, 2, true, false};
// No lead pass: the bit goes up in the same pass as the first report is sent.
constexpr ReportRow kTurretReports{155, 6, {4, 5}, 2, 2, false, true};

// One pass of a job over its row: the bit set (bit(byte, bit, on)), each report sent once taken()
// says the peer took the one before, the bit cleared; true in that pass, when the job is done.
// The job's steps count: 1 the start, then one a report sent, then done.
template <class Job, class Bit, class Taken, class Report, class More>
bool ReportStep(Job& r, const ReportRow& row, Bit&& bit, Taken&& taken, Report&& report,
                More&& more)
{
    // With a lead pass and four reports, first is 2 and done is 7, and steps 3 to 6 each wait for
    // the report just sent. The two-pair server row ends at 5, the turret's row at 4.
    const int first = row.leadPass ? 2 : 1;  // the step that sends the first report
    const int done = first + row.size + 1;
    if (r.JobStep == 1) {
        bit(row.byte, row.bit, true);
        if (row.restartTimeout) r.PassCount = 0;
        if (row.leadPass) {
            r.JobStep = 2;
            return false;
        }
    } else if (r.JobStep < first || r.JobStep >= done) {
        return true;
    }
    // Counts the reports already out. In the table's row step 4 gives 4 - 2 = 2, so stations 0 and
    // 1 have gone and station 2 is next.
    const int sent = r.JobStep == 1 ? 0 : r.JobStep - first;
    // Asked from the second report on: the next may not go while the peer still owes its answer,
    // since the reports share the channel's flags.
    if (sent > 0 && !taken()) return false;
    // more() is asked just at the point where the fixed reports are out. For the table that is
    // after two: machine type 0 stops there and lets the bit go, another type goes on with
    // stations 2 and 3. In the other rows `always` equals `size`, so it is never asked.
    if (sent < row.size && (sent != row.always || more())) {
        r.JobStep = first + sent + 1;
        report(row.reports[size_t(sent)]);
        return false;
    }
    // Done in the pass that lets the bit go: the soft PLC may give its next index at once, and
    // the index job of the next pass must find this job free to arm it again.
    bit(row.byte, row.bit, false);
    r.JobStep = done;
    return true;
}

}  // namespace

// One row per job, in table order: its steps, the station, tape, detaper or camera it serves,
// its time-out in passes, who arms it, its source and its error kind.
struct tManageXmtTestResultWtPLC::JobInfo {
    // Called once a pass with the job's number and its unit, so one step function serves several
    // rows.
    void (T::*step)(int job, int unit);
    // Counts from 1 for stations, tapes and detapers, from 0 for cameras and transfer sides; 0
    // also where the job has no unit.
    int unit;
    // Compared with PassCount. Passes start at least a millisecond apart, so the figure is the
    // shortest time in milliseconds.
    int timeout;
    Auto arm;
    const char* source;
    ExchangeLine error;
    static const JobInfo Table[JobCount];
};

namespace {
constexpr ExchangeLine P1676 = ExchangeLine::ProgramError;
constexpr ExchangeLine P1677 = ExchangeLine::TcpIpError;
}  // namespace

// A job's number is its row counted from 1, and the number tables below as well as the inhibit
// flags rely on it. A row put in the middle shifts every number after it; that is why the later
// tapes and testers stand behind the older rows. The order is also the order of stepping within a
// pass.
const T::JobInfo T::JobInfo::Table[JobCount] = {
    {&T::DoTestResult, 1, 30, Auto::None, "Tester_ExBox1_Or_A1", P1676},
    {&T::DoTestResult, 2, 30, Auto::None, "Tester_ExBox2_Or_A2", P1676},
    {&T::DoTestResult, 3, 30, Auto::None, "Tester_ExBox3_Or_B1", P1676},
    {&T::DoTestResult, 4, 30, Auto::None, "Tester_ExBox4_Or_B2", P1676},
    {&T::DoTableIndex, 0, 800, Auto::IOEOTOrFull, "TableDrive", P1676},
    {&T::DoEOT, 1, 100, Auto::IOEOT, "Tester_ExBox1_Or_A1", P1676},
    {&T::DoEOT, 2, 100, Auto::IOEOT, "Tester_ExBox2_Or_A2", P1676},
    {&T::DoEOT, 3, 100, Auto::IOEOT, "Tester_ExBox3_Or_B1", P1676},
    {&T::DoEOT, 4, 100, Auto::IOEOT, "Tester_ExBox4_Or_B2", P1676},
    {&T::DoTableDatalog, 0, 2300, Auto::None, "TableDrive", P1677},
    {&T::DoTapeAbort, 1, 500, Auto::TapeAbort, "Tape1", P1676},
    {&T::DoTapeAbort, 2, 500, Auto::TapeAbort, "Tape2", P1676},
    {&T::DoReelAck, 1, 2300, Auto::None, "Tape1", P1676},
    {&T::DoReelAck, 2, 2300, Auto::None, "Tape2", P1676},
    {&T::DoFullBinMap, 0, 2300, Auto::None, "Kavron_Remote_Full_Bin_Map_Data", P1676},
    {&T::DoDetapeInfo, 1, 30, Auto::Detape, "Tape1", P1676},
    {&T::DoDetapeInfo, 2, 30, Auto::Detape, "Tape2", P1676},
    {&T::DoDetapeAbortReport, 1, 2300, Auto::None, "Detape1", P1676},
    {&T::DoDetapeAbortReport, 2, 2300, Auto::None, "Detape2", P1676},
    {&T::DoDetapeAbortReport, 3, 2300, Auto::None, "Detape3", P1676},
    {&T::DoDetapeDone, 1, 300, Auto::Detape, "Detape1", P1676},
    {&T::DoDetapeDone, 2, 300, Auto::Detape, "Detape2: ", P1676},
    {&T::DoDetapeDone, 3, 300, Auto::Detape, "Detape3: ", P1676},
    {&T::DoTapeAbort, 3, 500, Auto::TapeAbort, "Tape3", P1676},
    {&T::DoTapeAbort, 4, 500, Auto::TapeAbort, "Tape4", P1676},
    {&T::DoTapeAbort, 5, 500, Auto::TapeAbort, "Tape5", P1676},
    {&T::DoTapeAbort, 6, 500, Auto::TapeAbort, "Tape6", P1676},
    {&T::DoReelAck, 3, 2300, Auto::None, "Tape3", P1676},
    {&T::DoReelAck, 4, 2300, Auto::None, "Tape4", P1676},
    {&T::DoReelAck, 5, 2300, Auto::None, "Tape5", P1676},
    {&T::DoReelAck, 6, 2300, Auto::None, "Tape6", P1676},
    {&T::DoEOT, 5, 100, Auto::IOEOT, "Tester_ExBox5_Or_A3", P1676},
    {&T::DoEOT, 6, 100, Auto::IOEOT, "Tester_ExBox6_Or_B3", P1676},
    {&T::DoTestResult, 5, 30, Auto::None, "Tester_ExBox5_Or_A3", P1676},
    {&T::DoTestResult, 6, 30, Auto::None, "Tester_ExBox6_Or_B3", P1676},
    {&T::DoTurretIndex, 0, 800, Auto::IOEOTOrFull, "Turret", P1676},
    {&T::DoTransferIn, 0, 100, Auto::IOEOTOrFull, "TransferInA", P1676},
    {&T::DoTransferIn, 1, 100, Auto::IOEOTOrFull, "TransferInB", P1676},
    {&T::DoTurretDatalog, 0, 2300, Auto::None, "Turret", P1677},
    {&T::DoSOT, 1, 2300, Auto::Full, "Tester_ExBox1_Or_A1", P1677},
    {&T::DoSOT, 2, 2300, Auto::Full, "Tester_ExBox2_Or_A2", P1677},
    {&T::DoSOT, 3, 2300, Auto::Full, "Tester_ExBox3_Or_B1", P1677},
    {&T::DoSOT, 4, 2300, Auto::Full, "Tester_ExBox4_Or_B2", P1677},
    {&T::DoSOT, 5, 2300, Auto::Full, "Tester_ExBox5_Or_A3", P1677},
    {&T::DoSOT, 6, 2300, Auto::Full, "Tester_ExBox6_Or_B3", P1677},
    {&T::DoEOV, 0, 2300, Auto::IOEOTOrFull, "TopVisionA", P1677},
    {&T::DoEOV, 1, 2300, Auto::IOEOTOrFull, "TopVisionB", P1677},
    {&T::DoEOV, 2, 2300, Auto::IOEOTOrFull, "Vision5S", P1677},
    {&T::DoTapePocket, 1, 2300, Auto::TapePocket, "Tape1", P1676},
    {&T::DoTapePocket, 2, 2300, Auto::TapePocket, "Tape2", P1676},
};

namespace {
// Job numbers of the families.
constexpr int kResultJob[] = {0, 1, 2, 3, 4, 34, 35};
constexpr int kTableDatalogJob = 10;
// Tapes 1 and 2 are jobs 13 and 14, tapes 3 to 6 jobs 28 to 31; entry 0 is filler, so the tape
// number is the index.
constexpr int kReelAckJob[] = {0, 13, 14, 28, 29, 30, 31};
constexpr int kFullBinMapJob = 15;
constexpr int kDetapeAbortJob[] = {0, 18, 19, 20};
constexpr int kTurretDatalogJob = 39;
}  // namespace

T::tManageXmtTestResultWtPLC(CFlexiBin* flexiBin, CPLCReadDB53* db53, CPLCUserSettings* db52,
                             bool createSuspended)
    : PLCUserSettings(db52), PLCReadDB53(db53), FlexiBin(flexiBin)
{
    // The bits and jobs are reset before the thread can start, so the first pass finds a defined
    // handshake. When created suspended, nothing runs until Resume.
    ResetHandshake();
    if (!createSuspended) Resume();
}

// Waits for the thread to end; a std::thread destroyed while still joinable would end the whole
// program.
T::~tManageXmtTestResultWtPLC() { Terminate(); }

// A second call does nothing, and after Terminate the thread cannot be started again.
void T::Resume()
{
    if (thread_.joinable() || terminated_) return;
    thread_ = std::thread([this] { Execute(); });
}

// Ends the thread and waits for it. The flag goes up first, so no new pass begins, and the
// hand-over queue is stopped before the wait. May be called again: once joined, it returns early.
void T::Terminate()
{
    terminated_ = true;
    handed_.Stop();
    if (!thread_.joinable()) return;
    wake_.notify_all();
    const bool gui = vcl::IsGuiThread();
    std::unique_lock<rtl::PiMutex> lock(threadMutex_);
    while (!finished_) {
        // The wait is cut into 1 ms pieces because the thread may itself be waiting for a
        // synchronised call that only the GUI thread can run. When this is the GUI thread, such
        // calls are run here; otherwise the two would wait for each other for good.
        wake_.wait_for(lock, 1ms, [&] { return finished_; });
        if (gui && !finished_ && vcl::PendingSynchronizeCalls() > 0) {
            // Let go during the messages: they may take long, and Execute needs this mutex to say
            // that it has finished.
            lock.unlock();
            vcl::Application->ProcessMessages();
            lock.lock();
        }
    }
    lock.unlock();
    thread_.join();
}

void T::Execute()
{
    // The 30 ms result window is kept on a loaded machine only under real-time scheduling.
    rtl::Clock& clock = rtl::SystemClock::Instance();
    RaiseThreadToRealTime("tManageXmtTestResultWtPLC", kHandOverRealTimePriority, clock);
    rtl::MonoTime next = clock.Monotonic();
    while (!terminated_) {
        // The deadline is not moved during the hold; the first pass after it takes its own start
        // time, so the held milliseconds are not caught up.
        if (HandoverHold) {
            // Held: no PLC access at all; the processor is given up meanwhile.
            std::this_thread::yield();
            std::this_thread::sleep_for(100us);
            continue;
        }
        // Say the deadline was 11.0 ms. A pass that starts then sets the next to 12.0, whatever it
        // takes itself; one that could not start before 14.2 sets it to 15.2.
        const rtl::MonoTime start = clock.Monotonic();
        Pass();
        // Each pass starts a millisecond after the one before it, an absolute deadline, so the
        // time the pass itself took is not added to the wait. A pass that started late moves the
        // deadlines with it rather than running the missed ones at once: every job's time-out is
        // counted in passes, so the PLC gets at least a millisecond per pass counted against its
        // answer.
        next = std::max(next, start) + 1ms;
        if (!clock.SleepUntil(next, terminated_)) break;
    }
    std::lock_guard<rtl::PiMutex> lock(threadMutex_);
    // Set under the mutex Terminate waits with, so the change cannot fall between its look at the
    // flag and its wait.
    finished_ = true;
    wake_.notify_all();
}

// One round of all jobs; false when held, ending or without the two PLC objects, and then nothing
// is counted. Arming comes first, so a job armed here takes its first step in the same pass. The
// write comes last, so all bits and words the jobs changed go out together.
bool T::Pass()
{
    if (HandoverHold || terminated_ || !PLCUserSettings || !PLCReadDB53) return false;
    AutoArm();
    // A failed read skips just the owed reels. The jobs are stepped all the same, so their
    // time-outs go on counting while the PLC is away.
    if (PLCReadDB53->RefreshDB53()) LookAtOwedReels();
    // A job armed by one before it in the table is stepped in the same pass: table index, job 5,
    // arms its datalog, job 10. One armed by a later job waits for the next pass, as when detape
    // info, job 16, arms the reel acknowledgement, job 13.
    for (int job = 1; job <= JobCount && !terminated_; ++job)
        if (J(job).JobActive.load(std::memory_order_acquire)) StepJob(job);
    PLCUserSettings->WriteUserSettings();
    ++passes_;
    return true;
}

// ---- Arming ----

bool T::Arm(int job, int value1, int value2)
{
    stHandoverJob& r = J(job);
    // A running job is not queued a second time: the request is refused with false, and the values
    // of the running one stay.
    if (r.JobActive.load(std::memory_order_acquire)) return false;
    r.PassCount = 0;
    r.MarkCount = 0;
    r.JobStep = 1;
    r.Value1 = value1;
    r.Value2 = value2;
    r.Collecting = false;
    // Raised last and with release order. Arm may be called from another thread, and the pass that
    // sees the flag with its acquire load then also sees the values and the step written above.
    r.JobActive.store(true, std::memory_order_release);
    return true;
}

// Asked afresh in each pass. A setting switched on arms its jobs in the next one; a setting
// switched off lets a running job go on to its end and just does not arm it again.
bool T::AutoCondition(int job) const
{
    switch (JobInfo::Table[job - 1].arm) {
        case Auto::None:
            return false;
        case Auto::IOEOTOrFull:
            return IOEOT || ActivateTesterFullTcpIpFeature;
        case Auto::IOEOT:
            return IOEOT;
        case Auto::Full:
            return ActivateTesterFullTcpIpFeature;
        case Auto::TapeAbort:
            return PartialOrFullReelAbortFeature || PartialOrFullReelAbortFeatureWithUnitIDInTape ||
                   ActivateTapeLogFeature;
        case Auto::Detape:
            return DetapeActivated;
        case Auto::TapePocket:
            return ActivateTapePocketIndexSignal;
    }
    return false;
}

// Keeps the automatic jobs standing in step 1, where they watch for their PLC signal. A time-out
// there is silent for them and merely ends the job, which is armed again here one pass later. A
// job that failed beyond step 1 is inhibited and stays away until ResetHandshake.
void T::AutoArm()
{
    for (int job = 1; job <= JobCount; ++job)
        if (AutoCondition(job) && !inhibit_[size_t(job - 1)] && !J(job).JobActive) Arm(job);
}

// The tester form's bin-result events name their station; each station has its own arm.
bool T::StartTestResultExchange(int station, int bin, int value2)
{
    using ArmOp = bool (T::*)(int, int);
    // Station 1 is entry 0. The assertion stops the build when Stations grows past this table,
    // which would otherwise be read beyond its end.
    static constexpr ArmOp kArms[] = {&T::StartTestResultExchange1, &T::StartTestResultExchange2,
                                      &T::StartTestResultExchange3, &T::StartTestResultExchange4,
                                      &T::StartTestResultExchange5, &T::StartTestResultExchange6};
    static_assert(std::size(kArms) >= size_t(Stations));
    return station >= 1 && station <= Stations && (this->*kArms[station - 1])(bin, value2);
}
bool T::StartTestResultExchange1(int bin, int v) { return Arm(kResultJob[1], bin, v); }
bool T::StartTestResultExchange2(int bin, int v) { return Arm(kResultJob[2], bin, v); }
bool T::StartTestResultExchange3(int bin, int v) { return Arm(kResultJob[3], bin, v); }
bool T::StartTestResultExchange4(int bin, int v) { return Arm(kResultJob[4], bin, v); }
bool T::StartTestResultExchange5(int bin, int v) { return Arm(kResultJob[5], bin, v); }
bool T::StartTestResultExchange6(int bin, int v) { return Arm(kResultJob[6], bin, v); }
bool T::StartFullBinMapTransfer() { return Arm(kFullBinMapJob); }
bool T::StartDetape1AbortReport() { return Arm(kDetapeAbortJob[1]); }
bool T::StartDetape2AbortReport() { return Arm(kDetapeAbortJob[2]); }
bool T::StartDetape3AbortReport() { return Arm(kDetapeAbortJob[3]); }

// ---- Entry points of the tester replies and the main window ----

void T::SignalEndOfMeasurement(int station)
{
    if (station < 1 || station > Stations) return;
    {
        // The mark and the PLC bit change together under this lock. DoSOT looks at the mark and
        // clears the bit under the same lock, so an end reported at that moment is either seen
        // there or sets its bit afterwards.
        std::lock_guard<rtl::PiMutex> lock(endMutex_);
        // Bit value 1 marks the end of measurement, 2 the end of test; a station that reported
        // both holds 3 until its next start of test.
        endSignalled_[size_t(station)] |= 1;
        Db52(157, station, true);
    }
    Success0(kStationSource[station], "Successfully send EOM signal to PLC");
}

void T::SignalEndOfTest(int station)
{
    if (station < 1 || station > Stations) return;
    {
        // Same lock and same reason as for the end of measurement: a fast tester may report its
        // end before DoSOT has handled the acknowledgement of the trigger.
        std::lock_guard<rtl::PiMutex> lock(endMutex_);
        endSignalled_[size_t(station)] |= 2;
        Db52(152, station, true);
    }
    Success0(kStationSource[station], "Successfully send EOT signal to PLC");
}

void T::ResetHandshake()
{
    // With the full TCP/IP feature these two bits rest at on: DoSOT takes them down once the
    // tester has acknowledged a trigger, and the tester's end signals raise them again. Without it
    // they rest at off.
    const bool full = ActivateTesterFullTcpIpFeature;
    // An error part way leaves the remaining bits as they were, but the jobs and the inhibit flags
    // below are still reset.
    Guarded("Handshake reset", [&] {
        Db52(151, 6, false);
        for (int n = 1; n <= 6; ++n) {
            Db52(152, n, full);
            Db52(157, n, full);
            Db52(153, n, false);
        }
        for (int bit : {0, 1, 5, 6, 7}) Db52(154, bit, false);
        Db52(152, 7, false);
        for (int bit : {3, 4, 5, 6}) Db52(155, bit, false);
        for (int bit : {0, 1, 3, 4, 5, 6, 7}) Db52(156, bit, false);
        Db52(157, 0, false);
        for (int bit : {2, 3, 4}) Db52(158, bit, false);
    });
    // Just the automatic jobs are ended. Those started by a call or by another job, such as test
    // results and datalogs, run on to their own end or time-out.
    for (int job = 1; job <= JobCount; ++job)
        if (JobInfo::Table[job - 1].arm != Auto::None) J(job).JobActive = false;
    // Only now may a failed job arm again: the thread's passes go on meanwhile, and a start of
    // test armed before the bits and jobs above were reset would have its trigger wiped and its
    // job ended, so the unit would never be tested again.
    for (auto& flag : inhibit_) flag = false;
}

// Puts the same twelve bits to their resting state as ResetHandshake does, but ends no job and
// lifts no inhibit.
void T::ApplyTesterFullTcpIpBits()
{
    const bool full = ActivateTesterFullTcpIpFeature;
    Guarded("Full TCP/IP bits", [&] {
        for (int n = 1; n <= 6; ++n) {
            Db52(157, n, full);
            Db52(152, n, full);
        }
    });
}

// A DB52 shorter than the handshake bits raises on their access: told, and the caller (the
// form's creation, a stepper reference) goes on.
template <class Fn>
void T::Guarded(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const EException& e) {
        Line(ExchangeLine::Status, "tManageXmtTestResultWtPLC",
             AnsiString(what) + " stopped (" + e.Message() + ")");
    } catch (const std::exception& e) {
        Line(ExchangeLine::Status, "tManageXmtTestResultWtPLC",
             AnsiString(what) + " stopped (" + e.what() + ")");
    }
}

// ---- The frame ----

void T::StepJob(int job)
{
    stHandoverJob& r = J(job);
    const JobInfo& info = JobInfo::Table[job - 1];
    // Cleared for each job, since all of them share it. A step that is done asks for its end
    // through Finish, and the flag is acted on below, after the step has returned.
    ending_ = false;
    try {
        (this->*info.step)(job, info.unit);
    } catch (const EException& e) {
        // A step that cannot reach its address (a DB52 shorter than its handshake bits) ends its
        // job with the reason, and an automatic job is held until the stepper reference: the
        // thread and the other jobs go on.
        StepFailed(job, e.Message());
    } catch (const std::exception& e) {
        StepFailed(job, e.what());
    }
    // Counted after the step, so a step that sets the count to 0 finds 1 in the next pass. With a
    // time-out of 100 the job fails 100 passes after the one that reset it.
    ++r.PassCount;
    // Let go last, with release order: from here on another thread may arm the job and overwrite
    // its values, so nothing may use them afterwards.
    if (ending_) r.JobActive.store(false, std::memory_order_release);
}

void T::StepFailed(int job, const AnsiString& reason)
{
    // Ends the job as a time-out would, with the reason in the error window and in the status log.
    // An automatic job is held, or it would be armed and fail again in every pass.
    Finish();
    const JobInfo& info = JobInfo::Table[job - 1];
    const AnsiString text = "Job " + IntToStr(job) + " stopped (" + reason + ")";
    Line(info.error, info.source, text);
    Line(ExchangeLine::Status, info.source, text);
    if (info.arm != Auto::None) inhibit_[size_t(job - 1)] = true;
}

bool T::TimedOut(int job, const AnsiString& prefix, const char* const* reasons, int reasonCount,
                 bool loudInStep1)
{
    // The job ends whether or not the time-out is told. False means that it ended silently: an
    // automatic job in step 1 had merely seen no signal yet and is free to be armed again.
    Finish();
    const stHandoverJob& r = J(job);
    const JobInfo& info = JobInfo::Table[job - 1];
    if (r.JobStep == 1 && !loudInStep1) return false;
    const int i = r.JobStep - 1;
    const AnsiString reason = i >= 0 && i < reasonCount ? reasons[i] : "";
    // DoEOT stuck in step 2 gives " Fail to exchange EOT signal with PLC (2. PLC not complete ...
    // !), Timeout: 100ms". The prefix must therefore end with an open bracket.
    const AnsiString text = prefix + IntToStr(r.JobStep.load()) + ". " + reason +
                            "), Timeout: " + IntToStr(r.PassCount) + "ms";
    Line(info.error, info.source, text);
    Line(ExchangeLine::Status, info.source, text);
    // Holds the automatic job until the stepper reference that the reasons ask for; ResetHandshake
    // lifts it.
    if (info.arm != Auto::None) inhibit_[size_t(job - 1)] = true;
    return true;
}

// Without the hook every box counts as unchecked, so the diagnostic lines are left out.
bool T::Checked(ExchangeLine line) const { return Links.Checked && Links.Checked(line); }

void T::Success(int job, ExchangeLine line, const AnsiString& text)
{
    if (!Checked(line)) return;
    // Adds the passes and closes the bracket, so the text handed in must end with "(": "... signal
    // (" becomes "... signal (12 ms)."
    Line(line, JobInfo::Table[job - 1].source, text + IntToStr(J(job).PassCount) + " ms).");
}

// For the testers' end signals, which belong to no job and so have no row and no count to tell.
void T::Success0(const AnsiString& source, const AnsiString& text)
{
    if (Checked(ExchangeLine::SystemDiagnostic)) Line(ExchangeLine::SystemDiagnostic, source, text);
}

void T::Line(ExchangeLine line, const AnsiString& source, const AnsiString& text)
{
    if (!Links.Line) return;
    // The texts are captured by value: the call runs later on the GUI thread, when the caller's
    // strings may be gone.
    Hand([this, line, source, text] { Links.Line(line, source, text); });
}

// Turns a PLC address into byte and mask: DB53 1.7 is byte 1 with mask 0x80.
bool T::Db53(int byte, int bit) { return PLCReadDB53->GetHandshakeBit(byte, uint8_t(1u << bit)); }

void T::Db52(int byte, int bit, bool value)
{
    // The callers use DB52's own addresses, whose handshake bytes start at 150: 152.3 becomes byte
    // 2 with mask 0x08. Without a PLC object nothing is done, so the reset in the constructor can
    // run without one.
    if (PLCUserSettings) PLCUserSettings->SetHandshakeBit(byte - 150, uint8_t(1u << bit), value);
}

void T::Db52Word(int n, int value)
{
    if (PLCUserSettings) PLCUserSettings->SetHandshakeWord(n, value);
}

// A station with no link at all counts as not connected.
bool T::LinkConnected(int station) const
{
    const TTestTCPIP* l = Link(station);
    return l && l->Connected;
}

// Looks at ConnectTester and not at Connected: it decides whether there is anything to send, and
// each station's connection is then checked at its own message.
bool T::AnyConnectTester() const
{
    for (const TTestTCPIP* l : Testers)
        if (l && l->ConnectTester) return true;
    return false;
}

// ---- Test results ----

// Each job's closing step (its `default`) runs in the pass after the one that took the PLC's or
// the peer's answer, and waits for nothing: the time-out is not looked at there, so an answer
// taken in the last pass before the time-out ends the job answered, not failed.

void T::DoTestResult(int job, int st)
{
    stHandoverJob& r = J(job);
    // Station 3 is acknowledged in DB53 0.2 and asks in DB52 150.4.
    const int ackBit = st - 1, request = st + 1;
    if (r.JobStep < 5 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 5: answered
        // The request is taken back with the failure, so that the PLC does not later act on a
        // result given up here.
        Db52(150, request, false);
        TimedOut(job, " Fail to exchange test result with PLC (", kResultReasons,
                 Count(kResultReasons), true);
        return;
    }
    switch (r.JobStep) {
        case 1:
            // An acknowledgement still standing from the last exchange would be taken for this
            // one. The count is not restarted in this job, so this wait is part of its 30 passes.
            if (Db53(0, ackBit)) return;
            r.MarkCount = r.PassCount;
            // Station 3 puts its bin in word 2 and the second value in word 9; neither may be
            // announced before it stands in the block.
            Db52Word(st - 1, r.Value1);
            Db52Word(6 + st, r.Value2);
            r.JobStep = 2;
            return;
        case 2:
            // The words stand in at least two writes before the request.
            if (r.PassCount - r.MarkCount <= 1) return;
            Db52(150, request, true);
            r.JobStep = 3;
            return;
        case 3:
            if (!Db53(0, ackBit)) return;
            // The PLC has the result, so request and bin word go down together; the second word
            // stays until the next result replaces it.
            Db52(150, request, false);
            Db52Word(st - 1, 0);
            r.JobStep = 4;
            return;
        case 4:
            // The exchange is over when the PLC has let go too; otherwise the next result would
            // meet the old acknowledgement.
            if (!Db53(0, ackBit)) r.JobStep = 5;
            return;
        default:
            Finish();
            Success(job, ExchangeLine::BinResultDiagnostic,
                    "Successfully transfer result(" + IntToStr(r.Value1) + ") to PLC (");
    }
}

// ---- End and start of test ----

void T::DoEOT(int job, int st)
{
    stHandoverJob& r = J(job);
    // The signals run on over the byte border: station 1 is DB53 2.4, station 4 is 2.7, station 5
    // is 3.0 and station 6 is 3.1. The tape aborts follow from 3.2.
    const int byte = 2 + (st + 3) / 8, bit = (st + 3) % 8;
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: answered
        TimedOut(job,
                 st == 5 ? " Fail to exchange EOT signal with PLC at ("
                         : " Fail to exchange EOT signal with PLC (",
                 kEOTReasons, Count(kEOTReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(byte, bit)) return;
            Db52(152, st, true);
            // The wait for a test to end does not count against the PLC: the time-out runs from
            // the signal.
            r.PassCount = 0;
            r.JobStep = 2;
            return;
        case 2:
            if (Db53(byte, bit)) return;
            // The answer falls after the PLC's signal has fallen, and then the tester is asked for
            // its data. A station with ConnectTester off just completes the PLC's part.
            Db52(152, st, false);
            if (TTestTCPIP* l = Link(st); l && l->ConnectTester) l->SendDataRequest();
            r.JobStep = 3;
            return;
        default:
            Finish();
            if (TTestTCPIP* l = Link(st); l && Checked(ExchangeLine::TcpDataDiagnostic))
                Line(ExchangeLine::TcpDataDiagnostic, kStationSource[st],
                     AnsiString(kStationSource[st]) + ": " + l->GetLastDataRequest());
            Success(job, ExchangeLine::SystemDiagnostic, "Successfully received EOT signal (");
    }
}

void T::DoSOT(int job, int st)
{
    stHandoverJob& r = J(job);
    // Stations 1 and 2 are DB53 5.6 and 5.7, stations 3 to 6 are 6.0 to 6.3.
    const int byte = 5 + (st + 5) / 8, bit = (st + 5) % 8;
    // The answers run from DB52 156.3 for station 1 to 156.7 for station 5, and 157.0 for station
    // 6.
    const int doneByte = 156 + (st + 2) / 8, doneBit = (st + 2) % 8;
    TTestTCPIP* l = Link(st);
    if (r.JobStep < 4 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 4: answered
        TimedOut(job, " Fail to exchange SOT signal with PLC (", kSOTReasons, Count(kSOTReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(byte, bit)) return;
            r.PassCount = 0;
            r.JobStep = 2;
            // Cleared before the trigger goes out, so that a mark found later belongs to this test
            // and not to the one before.
            endSignalled_[size_t(st)] = 0;
            // A trigger that cannot go out leaves the flags clear: the job fails in step 2 as
            // for a tester that is not connected.
            if (LinkConnected(st)) l->SendTrigger();
            return;
        case 2:
            // Until both flags stand, the start is not confirmed to the PLC. With no link, or with
            // one that took no trigger, this waits into the time-out.
            if (!l || !l->TriggerSent || !l->TriggerAckReceived) return;
            Db52(doneByte, doneBit, true);
            {
                // A tester that reported its end before this pass saw the acknowledgement keeps
                // its bits: clearing them now would lose the end of that test.
                std::lock_guard<rtl::PiMutex> lock(endMutex_);
                const int seen = endSignalled_[size_t(st)];
                // Each bit is judged by itself: with 1 marked, the end-of-measurement bit stays
                // and the end-of-test bit is cleared.
                if (!(seen & 1)) Db52(157, st, false);
                if (!(seen & 2)) Db52(152, st, false);
            }
            r.JobStep = 3;
            return;
        case 3:
            if (Db53(byte, bit)) return;
            Db52(doneByte, doneBit, false);
            // The flags go down with the PLC's signal, so the next start cannot take this
            // acknowledgement for its own.
            if (l) l->ClearTriggerFlags();
            r.JobStep = 4;
            return;
        default:
            Finish();
            if (l && Checked(ExchangeLine::TcpDataDiagnostic))
                Line(ExchangeLine::TcpDataDiagnostic, kStationSource[st],
                     AnsiString(kStationSource[st]) + ": " + l->GetLastDataRequest());
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Successfully received SOT signal from PLC (");
    }
}

// ---- Table index: unit IDs and FT bins ----

namespace {

// The stations of each SETVAR mode that get a unit ID, in sending order.
const std::vector<int>& UnitIDStations(int mode)
{
    // Side A stands before side B in each list. They are built once and returned by reference, so
    // callers may loop over them without a copy. A mode without a row, such as 8, gets the empty
    // list.
    static const std::vector<int> k0126{1, 2, 3, 4}, k3{1, 2, 5, 3, 4, 6}, k4{1, 3}, k5{2, 4},
        k7{2, 5, 4, 6}, kNone{};
    switch (mode) {
        case 0:
        case 1:
        case 2:
        case 6:
            return k0126;
        case 3:
            return k3;
        case 4:
            return k4;
        case 5:
            return k5;
        case 7:
            return k7;
        default:
            return kNone;
    }
}

// One SETVAR message: station, layout, values.
enum class Msg { FT, Split, SplitFT, SplitFTNest, SplitNest, FTNest, Nest };
// What a, b and c mean depends on the kind: for SplitFTNest they are the split bin, the FT bin and
// the clamper slot, for Nest a alone is the slot. The order is that of the send call's arguments.
struct SetVar {
    int station;
    Msg kind;
    int a, b = 0, c = 0;
};

}  // namespace

// The GUI thread keeps the unit-ID registers: the IDs of the stations connected now are asked of
// it in one call, behind the registers' shift of this index.
void T::AskUnitIDs(stHandoverJob& r)
{
    struct Slot {
        int station, position;
    };
    std::vector<Slot> slots;
    // Records who was asked, so that SendUnitIDs can leave out a station that connects in between
    // and has no ID in the answer.
    asked_ = {};
    for (int st : UnitIDStations(TTestTCPIP::SETVARType)) {
        const TTestTCPIP* l = Link(st);
        if (!l || !l->Connected) continue;
        asked_[size_t(st)] = true;
        // The position is read here and carried along, so the GUI thread need not touch the tester
        // link.
        slots.push_back({st, l->PositionTester});
    }
    // Nobody to ask: the job's hand-over number stays at the 0 its caller has set.
    if (slots.empty()) return;
    // Shared between this thread and the handed call. If the job times out and a later index asks
    // again, a late call still fills its own set and not the new one.
    auto ids = std::make_shared<UnitIDs>();
    unitIds_ = ids;
    r.Handed = Hand([this, slots, ids] {
        for (const Slot& s : slots)
            (*ids)[size_t(s.station)] =
                Ask(Links.UnitID, AnsiString(), kSide[s.station], s.position);
    });
}

void T::SendUnitIDs()
{
    const int mode = TTestTCPIP::SETVARType;
    for (int st : UnitIDStations(mode)) {
        TTestTCPIP* l = Link(st);
        refused_[size_t(st)] = false;
        // A station that connected after the ask has no ID for this index, as one that was not.
        if (!l || !l->Connected || !asked_[size_t(st)]) continue;
        // A message that could not be sent gets no acknowledgement; the mark lets the side finish
        // without one.
        if (!l->SendSetStrUnitID((*unitIds_)[size_t(st)])) refused_[size_t(st)] = true;
        if (Checked(ExchangeLine::TcpDataDiagnostic))
            Line(ExchangeLine::TcpDataDiagnostic, kStationSource[st],
                 AnsiString(kStationSource[st]) + ": " + l->GetLastSetStrRequest());
    }
    unitIdLatch_[0] = unitIdLatch_[1] = false;
}

// True when both sides are through. A side is through when all its stations have acknowledged, or
// as soon as one of them is not connected or refused its message: then the others of that side are
// not waited for either. In mode 3 side A is stations 1, 2 and 5, so with 5 disconnected it ends
// at once. A side with no station in the mode counts as through.
bool T::UnitIDsAcknowledged()
{
    const int mode = TTestTCPIP::SETVARType;
    if (mode == 8) return true;
    for (int side = 0; side < 2; ++side) {
        // The latch is needed because the flags are cleared when a side ends: looked at again, its
        // stations would seem never to have been sent anything.
        if (unitIdLatch_[side]) continue;
        bool finished = true, gone = false;
        std::vector<int> set;
        for (int st : UnitIDStations(mode)) {
            if (kSide[st] != side) continue;
            set.push_back(st);
            const TTestTCPIP* l = Link(st);
            if (!l || !l->Connected || refused_[size_t(st)])
                gone = true;
            else if (!l->SetStrSent || !l->SetStrAckReceived)
                finished = false;
        }
        if (!gone && !finished) continue;
        for (int st : set)
            if (TTestTCPIP* l = Link(st)) l->ClearSetStrFlags();
        unitIdLatch_[side] = true;
    }
    return unitIdLatch_[0] && unitIdLatch_[1];
}

void T::SendFTBins()
{
    const int mode = TTestTCPIP::SETVARType;
    const TTestTCPIP* a1 = Link(1);
    // Station 1's setting decides for all stations whether the clamper slots go along.
    const bool nest = a1 && a1->ActivateSendClamperPositionToTester;
    // Looks up station x's bin at the position of station y, so bin(1, 2) is what station 1 found
    // for the position station 2 serves. A missing link gives 0. The slots below are looked up the
    // same way.
    auto bin = [this](int x, int y) {
        return Link(x) && Link(y) ? Link(x)->GetResultBin(Link(y)->PositionTester) : 0;
    };
    auto slot = [this](int x, int y) {
        return Link(x) && Link(y) ? Link(x)->GetPositionSlot(Link(y)->PositionTester) : 0;
    };
    // The first pair of each side: the bins of station 1 for station 2, and of station 3 for
    // station 4.
    binA_ = bin(1, 2);
    binB_ = bin(3, 4);
    const int fc = Ask(Links.FCBinNo, 0);
    std::vector<SetVar> m;
    // Each mode lists its messages in sending order, once without and once with the clamper slots.
    // Stations that get no bin, such as 1 and 3 in modes 0, 1 and 3, appear only in the second
    // form, with their slot alone. A mode without a case sends nothing.
    switch (mode) {
        case 0:
        case 1: {
            // Modes 0 and 1 address the same stations with the same values; they differ in whether
            // the bin goes as FT bin or as split bin.
            const Msg one = mode == 0 ? Msg::FT : Msg::Split;
            const Msg two = mode == 0 ? Msg::FTNest : Msg::SplitNest;
            if (!nest)
                m = {{2, one, binA_}, {4, one, binB_}};
            else
                m = {{1, Msg::Nest, slot(1, 1)},
                     {2, two, binA_, slot(1, 2)},
                     {3, Msg::Nest, slot(3, 3)},
                     {4, two, binB_, slot(3, 4)}};
            break;
        }
        case 2:
            // The first station of a side gets the FC bin, the second that same bin together with
            // the split bin of the station before it.
            if (!nest)
                m = {{1, Msg::FT, fc},
                     {2, Msg::SplitFT, binA_, fc},
                     {3, Msg::FT, fc},
                     {4, Msg::SplitFT, binB_, fc}};
            else
                m = {{1, Msg::FTNest, fc, slot(1, 1)},
                     {2, Msg::SplitFTNest, binA_, fc, slot(1, 2)},
                     {3, Msg::FTNest, fc, slot(3, 3)},
                     {4, Msg::SplitFTNest, binB_, fc, slot(3, 4)}};
            break;
        case 3:
            // Three stations in a row on each side: 2 gets the split bin of 1, and 5 gets as FT
            // bin what 2 found; on side B the same goes from 3 to 4 to 6.
            if (!nest)
                m = {{2, Msg::Split, binA_},
                     {5, Msg::FT, bin(2, 5)},
                     {4, Msg::Split, binB_},
                     {6, Msg::FT, bin(4, 6)}};
            else
                m = {{1, Msg::Nest, slot(1, 1)},
                     {2, Msg::SplitNest, bin(1, 2), slot(1, 2)},
                     {5, Msg::FTNest, bin(2, 5), slot(1, 5)},
                     {3, Msg::Nest, slot(3, 3)},
                     {4, Msg::SplitNest, bin(3, 4), slot(3, 4)},
                     {6, Msg::FTNest, bin(4, 6), slot(3, 6)}};
            break;
        case 4:
            // One station a side, fed with the FC bin: 1 and 3 here, 2 and 4 in mode 5.
            m = nest ? std::vector<SetVar>{{1, Msg::FTNest, fc, slot(1, 1)},
                                           {3, Msg::FTNest, fc, slot(3, 3)}}
                     : std::vector<SetVar>{{1, Msg::FT, fc}, {3, Msg::FT, fc}};
            break;
        case 5:
            m = nest ? std::vector<SetVar>{{2, Msg::FTNest, fc, slot(1, 2)},
                                           {4, Msg::FTNest, fc, slot(3, 4)}}
                     : std::vector<SetVar>{{2, Msg::FT, fc}, {4, Msg::FT, fc}};
            break;
        case 6:
            if (!nest)
                m = {{1, Msg::FT, fc}, {2, Msg::FT, fc}, {3, Msg::FT, fc}, {4, Msg::FT, fc}};
            else
                m = {{1, Msg::FTNest, fc, slot(1, 1)},
                     {2, Msg::FTNest, fc, slot(1, 2)},
                     {3, Msg::FTNest, fc, slot(3, 3)},
                     {4, Msg::FTNest, fc, slot(3, 4)}};
            break;
        case 7:
            // Stations 5 and 6 get the bins of 2 and 4; those two are sent something here just to
            // pass on their clamper slot.
            if (!nest)
                m = {{5, Msg::FT, bin(2, 5)}, {6, Msg::FT, bin(4, 6)}};
            else
                m = {{2, Msg::Nest, slot(1, 2)},
                     {5, Msg::FTNest, bin(2, 5), slot(1, 5)},
                     {4, Msg::Nest, slot(3, 4)},
                     {6, Msg::FTNest, bin(4, 6), slot(3, 6)}};
            break;
        default:
            break;
    }
    ftSet_ = {};
    for (const SetVar& v : m) {
        // Marked before the connection is looked at: a listed station that is not connected must
        // end its side in FTBinsAcknowledged, not be overlooked there.
        ftSet_[size_t(v.station)] = true;
        TTestTCPIP* l = Link(v.station);
        refused_[size_t(v.station)] = false;
        if (!l || !l->Connected) continue;
        bool sent = false;
        switch (v.kind) {
            case Msg::FT:
                sent = l->SendSetVarFTBin(v.a);
                break;
            case Msg::Split:
                sent = l->SendSetVarSplitTestBin(v.a);
                break;
            case Msg::SplitFT:
                sent = l->SendSetVarSplitAndFTBin(v.a, v.b);
                break;
            case Msg::SplitFTNest:
                sent = l->SendSetVarSplitFTBinAndClamper(v.a, v.b, v.c);
                break;
            case Msg::SplitNest:
                sent = l->SendSetVarSplitBinAndClamper(v.a, v.b);
                break;
            case Msg::FTNest:
                sent = l->SendSetVarFTBinAndClamper(v.a, v.b);
                break;
            case Msg::Nest:
                sent = l->SendSetVarClamper(v.a);
                break;
        }
        // As with the unit IDs, a message that did not go out must not be waited for.
        if (!sent) refused_[size_t(v.station)] = true;
        if (Checked(ExchangeLine::TcpDataDiagnostic))
            Line(ExchangeLine::TcpDataDiagnostic, kStationSource[v.station],
                 AnsiString(kStationSource[v.station]) + ": " + l->GetLastSetVarRequest());
    }
    ftBinLatch_[0] = ftBinLatch_[1] = false;
}

bool T::FTBinsAcknowledged()
{
    // With no tester to connect nothing was sent, and mode 8 has no messages, so there is nothing
    // to wait for.
    if (!AnyConnectTester() || TTestTCPIP::SETVARType == 8) return true;
    for (int side = 0; side < 2; ++side) {
        // The same rule by side as for the unit IDs, taken from the stations SendFTBins listed and
        // not from the mode. A side with no listed station is through at once.
        if (ftBinLatch_[side]) continue;
        bool finished = true, gone = false;
        for (int st = 1; st <= Stations; ++st) {
            if (!ftSet_[size_t(st)] || kSide[st] != side) continue;
            const TTestTCPIP* l = Link(st);
            if (!l || !l->Connected || refused_[size_t(st)])
                gone = true;
            else if (!l->SetVarSent || !l->SetVarAckReceived)
                finished = false;
        }
        if (!gone && !finished) continue;
        // The flags of the whole side are cleared together, also those of a station whose answer
        // was not waited for, so they do not count in the next index.
        for (int st = 1; st <= Stations; ++st)
            if (ftSet_[size_t(st)] && kSide[st] == side && Link(st)) Link(st)->ClearSetVarFlags();
        ftBinLatch_[side] = true;
    }
    return ftBinLatch_[0] && ftBinLatch_[1];
}

// Runs after a table index time-out that was told, and names each connected tester that was sent a
// message and did not acknowledge it. The time-out's own text names just the step. It relies on
// the flags still standing, which a side that ended has already cleared.
void T::ReportSilentTesters()
{
    const TTestTCPIP* a1 = Link(1);
    if (a1 && a1->ActivateSendUnitIDToTester) {
        for (int st = 1; st <= Stations; ++st) {
            const TTestTCPIP* l = Link(st);
            if (!l || !l->Connected || !l->SetStrSent || l->SetStrAckReceived) continue;
            const AnsiString source = AnsiString("Tester") + kStationName[st];
            const AnsiString text = " Fail to receive ACK for UnitID SetStr from " + source +
                                    ", please check for tester test program readiness for SetStr "
                                    "command !";
            Line(ExchangeLine::TcpIpError, source, text);
            Line(ExchangeLine::Status, source, text);
        }
    }
    for (int st = 1; st <= Stations; ++st) {
        const TTestTCPIP* l = Link(st);
        if (!l || !l->Connected || !l->SetVarSent || l->SetVarAckReceived) continue;
        const AnsiString source = AnsiString("Tester") + kStationName[st];
        const AnsiString text = " Fail to receive ACK for SetVar from Tester " +
                                AnsiString(kStationName[st]) +
                                (st == 1 ? " ! Please check" : ", please check") +
                                " for tester test program readiness for SetVar command !";
        Line(ExchangeLine::TcpIpError, source, text);
        Line(ExchangeLine::Status, source, text);
    }
}

void T::DoTableIndex(int job, int)
{
    stHandoverJob& r = J(job);
    if (r.JobStep < 7 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 7: answered
        // Asked just when the time-out was told; an index that never came in step 1 has no silent
        // tester to name.
        if (TimedOut(job, " Fail to exchange table index signal with PLC (", kTableIndexReasons,
                     Count(kTableIndexReasons)))
            ReportSilentTesters();
        return;
    }
    switch (r.JobStep) {
        case 1: {
            // From here on the registers are shifted exactly once for each index signal: the step
            // moves on in the same pass and comes back here only after the PLC has let the signal
            // go or the job has failed.
            if (!Db53(1, 7)) return;
            r.PassCount = 0;
            r.JobStep = 2;
            // Handed over first. The GUI thread runs its calls in order, so the unit IDs asked in
            // step 2 come from registers that have already moved.
            Hand([this] {
                Do(Links.ShiftUnitRecords, 0);
                Do(Links.ShiftUnitRecords, 1);
                Do(Links.ShiftUnitIDHistory);
            });
            // The testers' result histories move here on this thread, before SendFTBins looks bins
            // up by position.
            for (TTestTCPIP* l : Testers)
                if (l) l->ShiftResultHistory();
            // Remembered for both top cameras: DoEOV takes no result before this call has run,
            // since until then the result could be that of the unit before.
            visionHanded_[0] = visionHanded_[1] = Hand([this] {
                Do(Links.VisionStationIndexed, 0);
                Do(Links.VisionStationIndexed, 1);
            });
            // Flags left from the last index would count as answers to the messages about to be
            // sent.
            for (TTestTCPIP* l : Testers)
                if (l && l->ConnectTester) l->ClearAllRequestFlags();
            // The datalog runs as a job of its own beside this one, with its own time-out and its
            // own bit to the PLC.
            if (Ask(Links.QMCombineActive, false) || Ask(Links.ServerConnect, false))
                Arm(kTableDatalogJob);
            // Held until step 6, so the PLC can see that the index is still being worked on while
            // the testers get their messages.
            Db52(151, 6, true);
            return;
        }
        case 2:
            // Without unit IDs steps 2 and 3 are passed over and the FT bins come next.
            if (!Link(1) || !Link(1)->ActivateSendUnitIDToTester) {
                r.JobStep = 4;
                return;
            }
            // Asked once; sent in the pass that finds them collected.
            if (!r.Collecting) {
                // Keeps later passes from asking again while the GUI thread has not yet answered.
                // The number is put to 0 first, so that an earlier hand-over is not waited for
                // when there is nothing to ask.
                r.Collecting = true;
                r.Handed = 0;
                asked_ = {};
                if (AnyConnectTester()) AskUnitIDs(r);
            }
            if (!HasRun(r.Handed)) return;
            r.Collecting = false;
            r.JobStep = 3;
            unitIdLatch_[0] = unitIdLatch_[1] = false;
            refused_ = {};
            if (AnyConnectTester()) SendUnitIDs();
            return;
        case 3:
            if (UnitIDsAcknowledged()) r.JobStep = 4;
            return;
        case 4:
            // The step is moved before sending, so a time-out from the next pass on tells the
            // missing acknowledgement and not the sending.
            r.JobStep = 5;
            ftBinLatch_[0] = ftBinLatch_[1] = false;
            ftSet_ = {};
            refused_ = {};
            if (AnyConnectTester()) SendFTBins();
            return;
        case 5:
            if (FTBinsAcknowledged()) r.JobStep = 6;
            return;
        case 6:
            // Looked at after the testers are through: a PLC that lets its signal go early still
            // sees the answer until then.
            if (Db53(1, 7)) return;
            Db52(151, 6, false);
            r.JobStep = 7;
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Successfully received table index signal (");
    }
}

void T::DoTurretIndex(int job, int)
{
    stHandoverJob& r = J(job);
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: answered
        TimedOut(job, " Fail to exchange Turret Index Signal with PLC (", kServoReasons,
                 Count(kServoReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(5, 1)) return;
            r.PassCount = 0;
            r.JobStep = 2;
            // Shift and index go in one call, so the 5S camera's result is not taken until both
            // are done.
            visionHanded_[2] = Hand([this] {
                Do(Links.ShiftUnitRecords, 2);
                Do(Links.VisionStationIndexed, 2);
            });
            // Just the combined datalog has turret records; the QM server's path is served by the
            // table drive alone.
            if (Ask(Links.QMCombineActive, false)) Arm(kTurretDatalogJob);
            Db52(155, 3, true);
            return;
        case 2:
            if (Db53(5, 1)) return;
            Db52(155, 3, false);
            r.JobStep = 3;
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Successfully received Turret Index Signal (");
    }
}

void T::DoTransferIn(int job, int side)
{
    stHandoverJob& r = J(job);
    // Side A is asked in DB53 5.2 and answered in DB52 155.4, side B in 5.3 and 155.5.
    const int bit = 2 + side, answer = 4 + side;
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: answered
        TimedOut(job, " Fail to exchange Transfer In signal with PLC  (", kServoReasons,
                 Count(kServoReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(5, bit)) return;
            r.JobStep = 2;
            r.PassCount = 0;
            // Handed over before the answer goes up. It is not waited for; its place in the GUI
            // thread's order puts it ahead of records handed over later.
            Hand([this, side] { Do(Links.CopyTransferInRecord, side); });
            Db52(155, answer, true);
            return;
        case 2:
            if (Db53(5, bit)) return;
            Db52(155, answer, false);
            r.JobStep = 3;
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic,
                    side == 0 ? "Successfully received TransferInA signal ("
                              : "Successfully received TransferInB signal (");
    }
}

void T::DoEOV(int job, int camera)
{
    // The cameras are 0 and 1 for the top visions and 2 for 5S. Camera 2 signals in DB53 6.4, has
    // its code in word 15 and is answered in DB52 158.2.
    static const int kEovByte[] = {5, 5, 6}, kEovBit[] = {4, 5, 4};
    static const int kWord[] = {13, 14, 15}, kAnsByte[] = {156, 156, 158}, kAnsBit[] = {0, 1, 2};
    stHandoverJob& r = J(job);
    const int c = camera;
    if (r.JobStep < 4 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 4: answered
        // The unit is done with either way: a result that comes for it later, or stands answered
        // while the signal stays, is not the next unit's.
        const int step = r.JobStep;
        TimedOut(job, " Fail to exchange EOV signal with PLC (", kEOVReasons, Count(kEOVReasons));
        // A result not yet come is given up in step 2, one already answered is taken in step 3.
        // The number is kept, so the next unit waits until that has run.
        if (step == 2) visionHanded_[c] = Hand([this, c] { Do(Links.GiveUpVisionResult, c); });
        if (step == 3) visionHanded_[c] = Hand([this, c] { Do(Links.TakeVisionResult, c); });
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(kEovByte[c], kEovBit[c])) return;
            r.JobStep = 2;
            r.PassCount = 0;
            return;
        case 2:
            // A result the GUI thread has not yet cleared (this unit's index, the last unit's
            // result taken or given up) is not this unit's.
            if (!HasRun(visionHanded_[c])) return;
            if (!Ask(Links.VisionResultReceived, false, c)) return;
            // The word is set before the answer bit and goes out in the same write. Without the
            // hook the code is 99, the value the word also gets back when the PLC lets go.
            Db52Word(kWord[c], Ask(Links.VisionResultCode, 99, c));
            Db52(kAnsByte[c], kAnsBit[c], true);
            r.JobStep = 3;
            return;
        case 3:
            if (Db53(kEovByte[c], kEovBit[c])) return;
            r.JobStep = 4;
            Db52Word(kWord[c], 99);
            Db52(kAnsByte[c], kAnsBit[c], false);
            // The result is cleared once the PLC has released it, and the next unit's step 2 waits
            // for this call.
            visionHanded_[c] = Hand([this, c] { Do(Links.TakeVisionResult, c); });
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic, "Successfully received EOV signal (");
    }
}

// ---- QM datalogs, tape pockets, full bin map ----

bool T::ChannelCheck(int channel, bool& latch)
{
    // With no reply due there is nothing to wait for, also when the report was never sent.
    if (!Ask(Links.QMReplyPending, false, channel)) return true;
    // An acknowledgement is latched and the channel cleared. Channel 1 carries the turret's and
    // the tape pockets' reports, so another job's report may make it pending again; the latch
    // still says that this one was answered.
    if (!Ask(Links.QMAckReceived, false, channel)) return latch;
    latch = true;
    Do(Links.QMClearChannel, channel);
    return true;
}

bool T::ServerCheck()
{
    // The same three cases as ChannelCheck, for the QM server's one pair of flags.
    if (!Ask(Links.ServerReplyPending, false)) return true;
    if (!Ask(Links.ServerAckReceived, false)) return serverLatch_;
    serverLatch_ = true;
    Do(Links.ServerClearFlags);
    return true;
}

uint64_t T::StationReport(int station, int channel)
{
    // The latch of this kind of report is opened before it goes, or the last answer would count
    // for the new one. Stations 6 and 7 are tapes 1 and 2 and use entries 0 and 1.
    if (channel == 0)
        tableLatch_ = false;
    else if (station >= 6)
        tapeLatch_[station - 6] = false;
    else
        turretLatch_ = false;
    const uint64_t report = Hand([this, station] {
        Do(Links.StationReport, station);
        Do(Links.SecsGemStationReport, station);
    });
    // The channel's last text is the GUI thread's: it writes the line itself.
    if (Checked(ExchangeLine::DatalogDiagnostic) && Links.Line)
        Hand([this, channel] {
            const AnsiString text = Ask(Links.QMChannelText, AnsiString(), channel);
            if (!text.empty())
                Links.Line(ExchangeLine::DatalogDiagnostic, channel == 0 ? "TableDrive" : "Turret",
                           AnsiString(channel == 0 ? "QM CombineDatalog [TableDrive]: "
                                                   : "QM CombineDatalog [TurretDrive]: ") +
                               text);
        });
    // The number is that of the report and not of the log line handed after it, so callers wait
    // just for the report.
    return report;
}

void T::DoTableDatalog(int job, int)
{
    stHandoverJob& r = J(job);
    // The server goes first: with both set, the combined datalog is not used.
    const bool server = Ask(Links.ServerConnect, false);
    const bool combine = !server && Ask(Links.QMCombineActive, false);
    if (!server && !combine) {
        // StepJob adds one after each step, so taking one off here keeps the time-out standing
        // still.
        --r.PassCount;  // neither path: the job waits without counting
        return;
    }
    if (r.PassCount >= JobInfo::Table[job - 1].timeout) {
        if (server)
            Do(Links.ServerClearFlags);
        else
            Do(Links.QMClearChannel, 0);
        // Left on with the failure, so that the PLC keeps seeing the datalog as open;
        // ResetHandshake takes it down.
        Db52(152, 7, true);
        if (server)
            TimedOut(job, " Fail to send datalog to QM (", kServerReasons, Count(kServerReasons));
        else
            TimedOut(job, " Fail to send datalog to QM (", kCombineReasons, Count(kCombineReasons));
        return;
    }
    auto sendServer = [this, &r](int first, int second) {
        // For the pair 1 and 2, type 0 sends 1, type 1 sends 2, type 2 one combined record and
        // type 3 two records. Another type, and a missing hook with its 6, sends nothing, and the
        // check then finds no reply due.
        const int type = Ask(Links.ServerDatalogType, 6);
        r.Handed = Hand([this, type, first, second] {
            switch (type) {
                case 0:
                    Do(Links.ServerSendDatalog, first);
                    break;
                case 1:
                    Do(Links.ServerSendDatalog, second);
                    break;
                case 2:
                    Do(Links.ServerSendCombinedDatalog, first, second);
                    break;
                case 3:
                    Do(Links.ServerSendDatalog, first);
                    Do(Links.ServerSendDatalog, second);
                    break;
                default:
                    break;
            }
        });
        if (Checked(ExchangeLine::DatalogDiagnostic) && Links.Line)
            Hand([this] {
                // Asked inside the handed call, behind the sending, so it is the text of the
                // record that has just gone.
                const AnsiString text = Ask(Links.ServerLastText, AnsiString());
                if (!text.empty())
                    Links.Line(ExchangeLine::DatalogDiagnostic, "TableDrive", "QM Host: " + text);
            });
        serverLatch_ = false;
    };
    auto bit = [this](int byte, int n, bool on) { Db52(byte, n, on); };
    if (server) {
        // The pair must first have been sent by the GUI thread; before that the server's flags say
        // nothing about it.
        if (ReportStep(
                r, kTableServerReports, bit, [&] { return HasRun(r.Handed) && ServerCheck(); },
                [&](int pair) { pair == 0 ? sendServer(1, 2) : sendServer(3, 4); },
                [] { return true; })) {
            Finish();
            Do(Links.ServerClearFlags);
            Success(job, ExchangeLine::SystemDiagnostic, "Successful sent datalog to QM (");
        }
        return;
    }
    if (ReportStep(
            r, kTableReports, bit, [&] { return HasRun(r.Handed) && ChannelCheck(0, tableLatch_); },
            [&](int station) { r.Handed = StationReport(station, 0); },
            [this] { return Ask(Links.MachineType, 0) != 0; })) {
        // Reached in the pass that let the bit go, not in a closing pass of its own, so that the
        // next index can arm the job at once.
        Finish();
        Do(Links.QMClearChannel, 0);
        Success(job, ExchangeLine::SystemDiagnostic, "Successful sent datalog to QM (");
    }
}

void T::DoTurretDatalog(int job, int)
{
    stHandoverJob& r = J(job);
    if (r.PassCount >= JobInfo::Table[job - 1].timeout) {
        // The channel is cleared so that the failed report's reply is no longer due, and the bit
        // is left on as in the table's datalog.
        Do(Links.QMClearChannel, 1);
        Db52(155, 6, true);
        TimedOut(job, " Fail to send datalog to QM (", kTurretDatalogReasons,
                 Count(kTurretDatalogReasons));
        return;
    }
    if (ReportStep(
            r, kTurretReports, [this](int byte, int n, bool on) { Db52(byte, n, on); },
            [&] { return HasRun(r.Handed) && ChannelCheck(1, turretLatch_); },
            [&](int station) { r.Handed = StationReport(station, 1); }, [] { return true; })) {
        Finish();
        Do(Links.QMClearChannel, 1);
        Success(job, ExchangeLine::SystemDiagnostic, "Successful sent datalog to QM (");
    }
}

void T::DoTapePocket(int job, int tape)
{
    stHandoverJob& r = J(job);
    // Tape 1 is signalled in DB53 7.0 and answered in DB52 159.0, tape 2 in 7.1 and 159.1.
    const int bit = tape - 1;
    if (r.JobStep < 5 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 5: answered
        TimedOut(job, " Fail to exchange Tape Pocket index signal with PLC (", kPocketReasons,
                 Count(kPocketReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(7, bit)) return;
            r.PassCount = 0;
            r.JobStep = 2;
            // Tapes 1 and 2 report as stations 6 and 7. The number is kept twice: for this job's
            // next step, and for DoReelAck, which must not ask for the placed unit before this
            // report has run.
            r.Handed = pocketHanded_[size_t(tape - 1)] = StationReport(5 + tape, 1);
            return;
        case 2:
            // The report clears the flag on the GUI thread: until it has run, it is the last
            // unit's.
            if (HasRun(r.Handed) && Ask(Links.TapeUnitPlaced, false, tape)) r.JobStep = 3;
            return;
        case 3:
            // The unit is placed, and now the QM host's answer is waited for before the PLC may go
            // on; each tape has its own latch.
            if (!ChannelCheck(1, tapeLatch_[tape - 1])) return;
            Db52(159, bit, true);
            r.JobStep = 4;
            return;
        case 4:
            if (Db53(7, bit)) return;
            Db52(159, bit, false);
            r.JobStep = 5;
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Successfully received Tape Pocket index signal (");
    }
}

void T::DoFullBinMap(int job, int)
{
    stHandoverJob& r = J(job);
    if (r.JobStep < 6 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 6: answered
        // The offer to the PLC is withdrawn, whichever step failed.
        Db52(151, 1, false);
        // Told in step 1 as well: this transfer was asked for, so a machine that never stopped
        // must be reported and not passed over.
        TimedOut(job, " Fail to exchange full bin map data with PLC (", kBinMapReasons,
                 Count(kBinMapReasons), true);
        return;
    }
    switch (r.JobStep) {
        case 1:
            // The count is not restarted anywhere in this job: its 2300 passes cover the wait for
            // the stop and the whole exchange.
            if (Ask(Links.MachineStopped, false)) r.JobStep = 2;
            return;
        case 2:
            Db52(151, 1, true);
            r.JobStep = 3;
            return;
        case 3:
            // The order matters: the map is written only once the PLC has said that it is ready. A
            // write that answers false is tried again in the next pass.
            if (Db53(0, 6) && Ask(Links.WriteFullBinMap, false)) r.JobStep = 4;
            return;
        case 4:
            if (!Db53(0, 6)) return;
            Db52(151, 1, false);
            r.JobStep = 5;
            return;
        case 5:
            // Done when the PLC has taken its signal back, so a later transfer cannot start on an
            // old one.
            if (!Db53(0, 6)) r.JobStep = 6;
            return;
        default:
            Finish();
            // Written out here because the line names "Kavron" as its source, and Success would
            // take the source from the job's row.
            if (Checked(ExchangeLine::SystemDiagnostic))
                Line(ExchangeLine::SystemDiagnostic, "Kavron",
                     "Successfully transfer full bin map data to PLC (" + IntToStr(r.PassCount) +
                         " ms).");
    }
}

// ---- Tape aborts, reel acknowledgements, detapes ----

// A reel's end owed from before the start whose abort the soft PLC no longer holds (a fresh PLC
// after a power cut) is finished at the first read; one whose abort it still holds is finished
// when that abort is taken again.
void T::LookAtOwedReels()
{
    // Runs after a good read and looks at each tape once in the thread's life. For tape 1 the
    // abort is DB53 3.2.
    for (int tape = 1; tape <= 2; ++tape) {
        bool& looked = reelsLooked_[size_t(tape - 1)];
        if (looked) continue;
        looked = true;
        if (!Db53(3, tape + 1) && Links.ReelAbortReleased)
            Hand([this, tape] { Do(Links.ReelAbortReleased, tape); });
    }
}

void T::DoTapeAbort(int job, int tape)
{
    stHandoverJob& r = J(job);
    const int byte = 3, bit = tape + 1;                                     // DB53 3.2 to 3.7
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: answered
        TimedOut(job, " Fail to exchange tape abort signal with PLC (", kTapeAbortReasons,
                 Count(kTapeAbortReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(byte, bit)) return;
            r.PassCount = 0;
            Db52(153, tape, true);
            r.JobStep = 2;
            // When each new reel must be scanned, the tape's DB52 bit, 160.0 for tape 1, goes down
            // and the machine is asked to stop.
            if (Ask(Links.ForceNewTapeReelScan, false)) {
                Db52(160, tape - 1, false);
                Do(Links.StopRequest);
            }
            // Written while the abort is being answered; the count in the line is read by the GUI
            // thread when the call runs.
            if (ActivateTapeLogFeature) Hand([this, tape] { Do(Links.WriteTapeStationLog, tape); });
            // The host's acknowledgement is a job of its own, so the PLC's abort signal is
            // answered without waiting for the host.
            Arm(kReelAckJob[tape]);
            return;
        case 2:
            if (Db53(byte, bit)) return;
            Db52(153, tape, false);
            r.JobStep = 3;
            // Only now is the reel's end through: until the PLC let go, a restart takes the same
            // abort again and must finish this reel, not end another.
            if (tape <= 2 && Links.ReelAbortReleased)
                Hand([this, tape] { Do(Links.ReelAbortReleased, tape); });
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Success received tape abort signal from PLC (");
    }
}

void T::DoReelAck(int job, int tape)
{
    stHandoverJob& r = J(job);
    // Decides between the QM link over TCP and the serial host, for the report as well as for the
    // answer waited for.
    const bool qm = Ask(Links.QMTcpActive, false);
    const bool low = tape <= 2;  // tapes 1 and 2 also serve the detapes and the SECS/GEM event
    const bool detape = low && DetapeActivated;
    auto reelReport = [&] {
        r.Handed = Hand([this, qm, tape] {
            if (qm)
                Do(Links.QMSendTapeReelReport, tape, false);
            else
                Do(Links.SerialTapeReelReport, tape);
        });
    };
    auto waited = [&] {
        if (!HasRun(r.Handed)) return false;  // the report clears its answer as it goes
        // The cases stand in the same order as in step 1, so the answer asked for belongs to the
        // report that was sent. With neither feature on, no answer is due.
        if (detape)
            return qm ? Ask(Links.QMDetapeAck, false, tape)
                      : Ask(Links.DetapeTapeReportSettled, false, tape);
        if (PartialOrFullReelAbortFeature)
            return qm ? Ask(Links.QMTapeAck, false, tape)
                      : Ask(Links.TapeReelReportSettled, false, tape);
        return true;
    };
    // An answer taken in the last pass before the time-out is the report's answer: the step that
    // ends the job on it is no wait.
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {
        // Sets by hand the very answer waited() was asking for, on the side in use, so that the
        // report is closed on that side too.
        if (detape)
            qm ? Do(Links.QMSetDetapeAck, tape) : Do(Links.SetDetapeTapeReportSettled, tape);
        else if (PartialOrFullReelAbortFeature)
            qm ? Do(Links.QMSetTapeAck, tape) : Do(Links.SetTapeReelReportSettled, tape);
        else if (low && PartialOrFullReelAbortFeatureWithUnitIDInTape)
            Do(Links.QMSetTapeAck, tape);
        TimedOut(job, " Fail to receive ACK from QM (", kReelAckReasons, Count(kReelAckReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            // The unit-placed flag asked below is cleared by the pocket's report.
            if (low && !HasRun(pocketHanded_[size_t(tape - 1)])) return;
            // The host's time runs from here; the wait for the pocket's report above is not part
            // of it.
            r.PassCount = 0;
            if (detape) {
                // Tape 1 has its four detape words at 12 to 15, tape 2 at 26 to 29. They are read
                // now and handed on as values, since the call runs later.
                const int w = tape == 1 ? 12 : 26;
                const int a = PLCReadDB53->GetWord(w), b = PLCReadDB53->GetWord(w + 1),
                          c = PLCReadDB53->GetWord(w + 2), d = PLCReadDB53->GetWord(w + 3);
                r.Handed = Hand([this, a, b, c, d, qm, tape] {
                    // The 1 says that the detape came with a reel abort; DoDetapeInfo passes 0 for
                    // one without. The last two values go in the order d, c.
                    Do(Links.ProcessDetapeInfo, a, b, 1, tape, d, c);
                    if (qm)
                        Do(Links.QMSendTapeReelReport, tape, true);
                    else
                        Do(Links.SerialDetapeTapeReport, tape);
                });
                r.JobStep = 2;
            } else if (PartialOrFullReelAbortFeature) {
                reelReport();
                r.JobStep = 2;
            } else if (low && PartialOrFullReelAbortFeatureWithUnitIDInTape) {
                r.JobStep = 2;
                // With unit IDs in the tape no reel report is sent. The completion event goes out
                // if SECS/GEM is active, its summary is on and a unit has been placed.
                if (Ask(Links.SecsGemActive, false) &&
                    Ask(Links.SecsGemReelCompletionSummary, false) &&
                    Ask(Links.TapeUnitPlaced, false, tape))
                    Hand([this, tape] { Do(Links.SendReelCompletionEvent, tape); });
            } else {
                // Tapes 3 to 6 with no report to send pass straight to the closing step.
                r.JobStep = low ? 2 : 3;
            }
            return;
        case 2:
            if (waited()) r.JobStep = 3;
            return;
        default:
            Finish();
            // A report the host refused three times is settled, not acknowledged: its give-up
            // line stands in the log and no acknowledgement is told.
            if (!qm && (detape ? Ask(Links.DetapeTapeReportGivenUp, false, tape)
                               : PartialOrFullReelAbortFeature &&
                                     Ask(Links.TapeReelReportGivenUp, false, tape)))
                return;
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Successful receive Tape" + IntToStr(tape) + " ACK from QM (");
    }
}

void T::DoDetapeInfo(int job, int tape)
{
    stHandoverJob& r = J(job);
    const int bit = tape - 1, w = tape == 1 ? 12 : 26;
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: answered
        TimedOut(job, " Fail to exchange with PLC for Detape info ready signal (",
                 kTapeAbortReasons, Count(kTapeAbortReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(4, bit)) return;
            r.JobStep = 2;
            r.PassCount = 0;
            // Noted at the moment of the signal, since the PLC may have let the abort go by the
            // closing step. For tape 1 the abort is DB53 3.2.
            abortWithDetape_[tape - 1] = Db53(3, tape + 1);
            // Refused when the tape's abort has already armed it; one run then serves both
            // signals.
            if (abortWithDetape_[tape - 1]) Arm(kReelAckJob[tape]);
            Db52(154, bit, true);
            return;
        case 2:
            if (Db53(4, bit)) return;
            Db52(154, bit, false);
            r.JobStep = 3;
            return;
        default: {
            Finish();
            const int a = PLCReadDB53->GetWord(w), b = PLCReadDB53->GetWord(w + 1),
                      c = PLCReadDB53->GetWord(w + 2), d = PLCReadDB53->GetWord(w + 3);
            // The detape is processed once: here when it came alone, in DoReelAck when it came
            // with an abort.
            if (!abortWithDetape_[tape - 1])
                Hand(
                    [this, a, b, c, d, tape] { Do(Links.ProcessDetapeInfo, a, b, 0, tape, d, c); });
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Success received Detape" + IntToStr(a) + " info ready signal from PLC (");
        }
    }
}

void T::DoDetapeAbortReport(int job, int detaper)
{
    stHandoverJob& r = J(job);
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: the answer taken
        // The report is settled by hand before the failure is told, so it does not stay open.
        Do(Links.SetDetapeAbortReportSettled, detaper);
        const AnsiString reason = "Kavron fail to receive ACK for Detape" + IntToStr(detaper) +
                                  " datalog, please check for QM acknowledgement status and "
                                  "perform stepper reference !";
        // Holds the pointer of the text above, which lives until TimedOut has copied it. Just step
        // 2 has something to tell.
        const char* const reasons[] = {"", reason.c_str(), ""};
        TimedOut(job, " Fail to receive ACK from QM (", reasons, 3);
        return;
    }
    switch (r.JobStep) {
        case 1:
            r.Handed = Hand([this, detaper] { Do(Links.SendDetapeAbortReport, detaper); });
            r.JobStep = 2;
            // The host gets the full time from the pass that handed the report over.
            r.PassCount = 0;
            return;
        case 2:
            // Asked after the report has run, so that an answer left from an earlier one is not
            // taken for this one's.
            if (HasRun(r.Handed) && Ask(Links.DetapeAbortReportSettled, false, detaper))
                r.JobStep = 3;
            return;
        default:
            Finish();
            // Refused three times: settled with the give-up line, never acknowledged.
            if (Ask(Links.DetapeAbortReportGivenUp, false, detaper)) return;
            Success(job, ExchangeLine::SystemDiagnostic,
                    "Successful receive Detape datalog ACK from QM (");
    }
}

void T::DoDetapeDone(int job, int detaper)
{
    stHandoverJob& r = J(job);
    // Detaper 1 signals in DB53 4.5 and is answered in DB52 154.5, detaper 3 in 4.7 and 154.7.
    const int bit = 4 + detaper;
    if (r.JobStep < 3 && r.PassCount >= JobInfo::Table[job - 1].timeout) {  // 3: answered
        TimedOut(job,
                 detaper == 3 ? " Fail to exchange with PLC for Detape done signal ("
                              : " Fail to exchange with PLC for Detape done signal  (",
                 kTapeAbortReasons, Count(kTapeAbortReasons));
        return;
    }
    switch (r.JobStep) {
        case 1:
            if (!Db53(4, bit)) return;
            // The detaped quantity is read on the GUI thread before the PLC is answered, which
            // may change it then; the pass that finds it read answers.
            if (!r.Collecting) {
                // Keeps the read from being handed over again in each pass of the wait; the signal
                // is asked first every time.
                r.Collecting = true;
                r.PassCount = 0;
                r.Handed = Hand([this, detaper] {
                    detapeQuantity_[detaper - 1] = Ask(Links.ReadDetapeQuantity, 0, detaper);
                });
            }
            if (!HasRun(r.Handed)) return;
            r.Collecting = false;
            r.JobStep = 2;
            // Restarted a second time, so the PLC has the whole time-out to let go, whatever the
            // reading took.
            r.PassCount = 0;
            Db52(154, bit, true);
            // Taken down as the done answer goes up: 154.2 for detaper 1, 154.4 for detaper 3.
            Db52(154, 1 + detaper, false);
            return;
        case 2:
            if (Db53(4, bit)) return;
            Db52(154, bit, false);
            r.JobStep = 3;
            return;
        default:
            Finish();
            Success(job, ExchangeLine::SystemDiagnostic, "Successful receive Detape Done Signal (");
            // Records the quantity read before the answer. It was stored on the GUI thread and is
            // used there again, so this thread never touches it.
            Hand([this, detaper] {
                Do(Links.WriteDetapeInputRecord, detaper, detapeQuantity_[detaper - 1]);
            });
    }
}
