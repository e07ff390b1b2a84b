// The worker thread's frame, the same in both programs: the pauses, the calls to the GUI thread,
// the hand-over of counter words, the link-lost display, the error handshake and queue, the reset
// button. Each program's cycle is its own sequence/ThreadMainCycle.cpp.
#include "sequence/ThreadMain.h"

#include "core/Exception.h"
#include "core/GlobalVariable.h"
#include "core/ThreadPriority.h"
#include "model/HandlerBinSorter.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCSeqResetButton.h"
#include "model/CFTVarianceCount.h"
#include "sequence/CounterMap.h"

#include <algorithm>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace counter_map;

constexpr auto kTerminationSlice = 50ms;
constexpr auto kLateLogInterval = 60s;

// A cycle, or a step it handed the GUI thread: what it raises is logged and ends it alone.
void RunLogged(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const EException&) {
        // Logged when it was raised; the next cycle starts afresh.
    } catch (const std::exception& e) {
        EException(0, 0, AnsiString("TThreadMain.Execute: ") + e.what(), __FILE__,
                   "TThreadMain::Execute", __LINE__);
    } catch (...) {
        EException(0, 0, "TThreadMain.Execute: unknown exception", __FILE__, "TThreadMain::Execute",
                   __LINE__);
    }
}

}  // namespace

TThreadMain::TThreadMain(TMainThreadHost host, TCycleDisplay& display)
    : host_(std::move(host)),
      display_(display),
      sortBins_(TPCPLC::BinCounterWords * 2),
      variance_(TPCPLC::VarianceCounterWords * 2),
      visionRetest_(TPCPLC::VisionRetestCounterWords * 2),
      handlerBins_(TPCPLC::HandlerBinCounterWords * 2),
      detape_(kDetapeWords * 2),
      moduleTimers_(kModuleTimerWords * 2)
{
}

TThreadMain::~TThreadMain()
{
    Terminate();
    WaitFor();
}

void TThreadMain::Start()
{
    if (started_.exchange(true)) return;
    thread_ = std::thread([this] { Execute(); });
}

void TThreadMain::Terminate() { terminated_ = true; }

void TThreadMain::WaitFor()
{
    if (!thread_.joinable()) return;
    // The thread may wait for this very thread (a box): serve it until it ends. The last cycle's
    // calls then run before the owner goes, as when the worker waited for each; a call nobody takes
    // any more is dropped after a while.
    if (vcl::IsGuiThread() && vcl::Application) {
        while (!finished_) {
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(1ms);
        }
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!calls_.AllRun() && std::chrono::steady_clock::now() < deadline) {
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(1ms);
        }
    }
    thread_.join();
    calls_.Stop();
}

bool TThreadMain::PauseUntil(std::chrono::steady_clock::time_point deadline)
{
    rtl::Clock& clock = rtl::CurrentClock();
    while (!terminated_) {
        const auto now = clock.Monotonic();
        if (now >= deadline) return true;
        clock.SleepUntil(std::min(deadline, now + kTerminationSlice));
    }
    return false;
}

void TThreadMain::Execute()
{
    rtl::Clock& clock = rtl::CurrentClock();
    RealTime = RaiseThreadToRealTime("TThreadMain", kCycleRealTimePriority, clock);
    TPCPLC& link = *host_.PCPLC;
    auto next = clock.Monotonic() + FirstWait;
    if (PauseUntil(next)) {
        link.ThreadRunning = false;
        while (!terminated_) {
            link.ThreadRunning = true;
            next += CyclePeriod;
            const auto now = clock.Monotonic();
            if (now > next) {
                // A cycle that overran (a modal box, a slow soft PLC) starts the next at once and
                // does not try to catch up with a burst of cycles.
                ++late_;
                next = now;
                if (lastLateLog_ == decltype(lastLateLog_){} ||
                    now - lastLateLog_ > kLateLogInterval) {
                    lastLateLog_ = now;
                    EException(0, int(late_), "TThreadMain.Execute: cycle late", __FILE__,
                               "TThreadMain::Execute", __LINE__);
                }
            }
            clock.SleepUntil(next);
            RunLogged([this] { RunCycle(); });
        }
    }
    link.ThreadRunning = false;
    finished_ = true;
}

// Inside a call run at once (the cycle on the GUI thread) the cycle waits for it, so no exchange
// can come before it returns. A posted call is not counted: its cycle goes on meanwhile. A posted
// call the GUI thread reaches once the program terminates does nothing, as a synchronised call left
// waiting then never ran: the windows it would touch may be gone.
uint64_t TThreadMain::Hand(std::function<void()> fn)
{
    const bool atOnce = vcl::IsGuiThread();
    std::atomic<int>* running = host_.PCPLC && atOnce ? &host_.PCPLC->WorkerCallsRunning : nullptr;
    return calls_.Hand([atOnce, running, fn = std::move(fn)] {
        if (!atOnce && !Handing()) return;
        if (!running) return RunLogged(fn);
        ++*running;
        RunLogged(fn);
        --*running;
    });
}

void TThreadMain::HandOnce(uint64_t& last, std::function<void()> fn)
{
    if (calls_.HasRun(last)) last = Hand(std::move(fn));
}

bool TThreadMain::Handing()
{
    return !(vcl::ThreadsShutDown() || (vcl::Application && vcl::Application->Terminated()));
}

void TThreadMain::ReadFailureBox(const char* text)
{
    if (vcl::IsGuiThread()) {
        vcl::Dialogs::MessageBox(text, "Main Thread", vcl::MB_OK);
        return;
    }
    const AnsiString shown = text;
    vcl::QueueOnce(std::string("Main Thread: ") + text,
                   [shown] { vcl::Dialogs::MessageBox(shown, "Main Thread", vcl::MB_OK); });
}

bool TThreadMain::HandOverValue(uint8_t high, uint8_t low)
{
    if (!Handing()) return false;
    HandedValue = uint32_t(high) << 8 | low;
    return true;
}

void TThreadMain::HandWord(const CCounterBlock& block, size_t offset,
                           const std::function<void()>& target)
{
    const std::optional<uint16_t> word = block.Word(offset);
    if (!word || !Handing()) return;
    const uint32_t value = *word;
    Hand([this, value, target] {
        HandedValue = value;
        target();
    });
}

void TThreadMain::HandDoubleWord(const CCounterBlock& block, size_t offset,
                                 const std::function<void()>& target)
{
    const std::optional<uint16_t> high = block.Word(offset);
    const std::optional<uint16_t> low = block.Word(offset + 2);
    if (!high || !low || !Handing()) return;
    const uint32_t value = uint32_t(*high) << 16 | *low;
    Hand([this, value, target] {
        HandedValue = value;
        target();
    });
}

int TThreadMain::MachineType() const { return host_.MachineType ? host_.MachineType() : 0; }

bool TThreadMain::PlcAlive(const std::function<void()>& prerun)
{
    TPCPLC& link = *host_.PCPLC;
    Hand([this] { display_.chkSoftPLC = true; });
    if (!link.ActivityChanged) {
        Hand([this] { display_.chkPLCActivity = false; });
        DrainErrors();
        return false;
    }
    const AnsiString cycleTime = link.CycleTimeText();
    const AnsiString testTime = link.TestTimeText();
    const int activity = int(uint16_t(link.ActivityWord.load()));
    Hand([this, cycleTime, testTime, activity] {
        display_.lblCycleTime = cycleTime;
        display_.stxTesttime = testTime;
        display_.chkPLCActivity = true;
        display_.lblStaticActivity = IntToStr(activity);
    });
    // Each step reads and changes what the one before left, and may disarm its sequence: the
    // next is handed only once the last has run, and a step the GUI thread reaches after the
    // sequence was cancelled or ended does nothing.
    if (PrerunRequested)
        HandOnce(prerunCall_, [this, prerun] {
            if (PrerunRequested) prerun();
        });
    if (QmReferenceRequested)
        HandOnce(qmReferenceCall_, [this] {
            if (QmReferenceRequested) StepQmReference();
        });
    else
        QmReferenceStep = 0;
    return true;
}

void TThreadMain::ShowMachineState(bool stopped)
{
    const bool justStopped = stopped && ranSinceStop_;
    ranSinceStop_ = !stopped;
    Hand([this, stopped, justStopped] {
        display_.chkMachineStop = stopped;
        if (!stopped) {
            ShowMachineRunning();
            return;
        }
        ShowMachineStopped();
        if (justStopped && host_.MachineStoppedAfterRun) host_.MachineStoppedAfterRun();
    });
}

// Both programs' references: the QM host arms the sequence, the stepper and servo references
// of the main window cancel it.
void TThreadMain::RequestQmReference()
{
    QmReferenceStep = 0;
    QmReferenceRequested = true;
}

void TThreadMain::CancelQmReference()
{
    QmReferenceStep = 0;
    QmReferenceRequested = false;
}

void TThreadMain::StepUnitIdLatch(bool stopped, std::optional<bool> activated,
                                  bool saveOnlyActivated)
{
    if (!stopped) {
        if (!activated)
            unitIdRunUnanswered_ = true;
        else if (*activated)
            unitIdSavePending_ = true;
        return;
    }
    // Read as off, a run made before the GUI thread first answered would keep the soft PLC's
    // counts from the page and the registry until the next run.
    if (!activated) return;
    if (unitIdRunUnanswered_) {
        unitIdRunUnanswered_ = false;
        if (*activated) unitIdSavePending_ = true;
    }
    if (!unitIdSavePending_ || (saveOnlyActivated && !*activated)) return;
    unitIdSavePending_ = false;
    Hand([this] {
        if (host_.RefreshUnitIdCounters) host_.RefreshUnitIdCounters();
    });
}

void TThreadMain::FinishCycle()
{
    HandOnce(countersCall_, [this] {
        CheckYieldAlert();
        if (host_.RefreshPLCCounterLabels) host_.RefreshPLCCounterLabels();
    });
    const bool manual = host_.PCPLC->ManualExecute;
    Hand([this, manual] { display_.chkManExe = manual; });
    ResetButtonStep();
    DrainErrors();
}

TThreadMain::ChangeBits TThreadMain::LatchedChanges()
{
    ChangeBits c;
    const TPCPLC& link = *host_.PCPLC;
    const uint32_t db4 = link.PlcEvents[0];
    const uint32_t db6 = link.PlcEvents[2];
    const uint32_t db7 = link.PlcEvents[3];
    auto bit = [](uint32_t byte, int b) { return (byte >> b & 1) != 0; };
    // A soft PLC started again since the last hand-over posts no change bit for the bags it
    // starts at 0 (a clear it never took among them) or is given back: the sorter is handed.
    // The reels' words keep theirs (given back, they read as last handed).
    const unsigned long long from = link.BinCountersFrom();
    const bool restarted = sortWordsHanded_ && from != sortWordsFrom_;
    sortWordsFrom_ = from;
    c.tape = {bit(db6, 5), bit(db6, 6), bit(db6, 7), bit(db7, 0), bit(db7, 1), bit(db7, 2)};
    c.orientation = bit(db7, 5);
    c.countsUnseen = !sortWordsHanded_ || restarted;
    c.sorter = bit(db4, 0) || bit(db7, 7) || c.countsUnseen;
    sortWordsHanded_ = true;
    return c;
}

void TThreadMain::LinkLost()
{
    TPCPLC& link = *host_.PCPLC;
    Hand([this] { display_.chkSoftPLC = false; });
    if (host_.GlobalVar) host_.GlobalVar->TestProgramVerified = false;
    for (std::atomic<bool>* enable : {&link.EnableTest1, &link.EnableTest2, &link.EnableTest3,
                                      &link.EnableTest4, &link.EnableTest5, &link.EnableTest6})
        *enable = false;
    link.MachineStopped = true;
    Hand([this] { ShowMachineStopped(); });
}

// While the soft PLC keeps DBX0.1 set the cycles alternate: raise the error-seen flag (it reaches
// the PLC with the next exchange), then scan DB2, which clears the flag again.
void TThreadMain::ErrorHandshake()
{
    TPCPLC& link = *host_.PCPLC;
    const bool errors = link.ErrorUpdated;
    Hand([this, errors] { display_.chkErrorUpdated = errors; });
    if (!errors) {
        link.ErrorAcknowledge = false;
    } else if (link.ErrorAcknowledge) {
        link.ScanErrorBlock();
    } else {
        link.ErrorAcknowledge = true;
    }
}

void TThreadMain::DrainErrors()
{
    TPCPLC& link = *host_.PCPLC;
    while (link.ErrorQueue->HasData()) {
        const int number = StrToIntDef(link.ErrorQueue->PopMessage(), 0);
        if (host_.GlobalVar) host_.GlobalVar->LastPlcErrorNo = number;
        Hand([this, number] {
            display_.lblLastErrCode = IntToStr(number);
            if (host_.ShowPlcError) host_.ShowPlcError(number);
        });
    }
}

void TThreadMain::ResetButtonStep()
{
    CPLCSeqResetButton* button = host_.ResetButton;
    if (!button) return;
    button->Execute();  // raises EException when a step fails; the cycle ends there
    if (button->Pressed && host_.PCPLC->MachineStopped)
        Hand([this] {
            if (host_.ResetErrorIfVisible) host_.ResetErrorIfVisible();
        });
}

bool TThreadMain::ReadSortBinBlock()
{
    TPCPLC& link = *host_.PCPLC;
    if (sortBins_.Read([&](void* b) { return link.ReadBinCounters(b); })) return true;
    ReadFailureBox("Error in extracting bins counters! Pls exit program.");
    return false;
}

void TThreadMain::RequestPrerun()
{
    PrerunStep = 0;
    PrerunRequested = true;
}

void TThreadMain::CancelPrerun()
{
    PrerunStep = 0;
    PrerunRequested = false;
}
