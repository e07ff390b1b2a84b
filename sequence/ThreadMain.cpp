// The worker thread's frame, the same in both programs: the pauses, the synchronised calls, the
// hand-over of counter words, the link-lost display, the error handshake and queue, the reset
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

namespace {

using namespace std::chrono_literals;
using namespace counter_map;

constexpr auto kTerminationSlice = 50ms;
constexpr auto kLateLogInterval = 60s;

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
    // The thread may wait in a synchronised call for this very thread: serve it until it ends.
    if (vcl::IsGuiThread() && vcl::Application) {
        while (!finished_) {
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(1ms);
        }
    }
    thread_.join();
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
            try {
                RunCycle();
            } catch (const EException&) {
                // Logged when it was raised; the next cycle starts afresh.
            } catch (const std::exception& e) {
                EException(0, 0, AnsiString("TThreadMain.Execute: ") + e.what(), __FILE__,
                           "TThreadMain::Execute", __LINE__);
            } catch (...) {
                EException(0, 0, "TThreadMain.Execute: unknown exception", __FILE__,
                           "TThreadMain::Execute", __LINE__);
            }
        }
    }
    link.ThreadRunning = false;
    finished_ = true;
}

bool TThreadMain::Sync(const std::function<void()>& fn)
{
    if (!host_.PCPLC) return vcl::Synchronize(fn);
    std::atomic<int>& running = host_.PCPLC->WorkerCallsRunning;
    return vcl::Synchronize([&] {
        ++running;
        struct Leave {
            std::atomic<int>& n;
            ~Leave() { --n; }
        } leave{running};
        fn();
    });
}

bool TThreadMain::HandOverValue(uint8_t high, uint8_t low)
{
    if (vcl::ThreadsShutDown() || (vcl::Application && vcl::Application->Terminated()))
        return false;
    HandedValue = uint32_t(high) << 8 | low;
    return true;
}

void TThreadMain::HandWord(const CCounterBlock& block, size_t offset,
                           const std::function<void()>& target)
{
    const std::optional<uint16_t> word = block.Word(offset);
    if (!word || !HandOverValue(uint8_t(*word >> 8), uint8_t(*word & 0xFF))) return;
    Sync(target);
}

void TThreadMain::HandDoubleWord(const CCounterBlock& block, size_t offset,
                                 const std::function<void()>& target)
{
    const std::optional<uint16_t> high = block.Word(offset);
    const std::optional<uint16_t> low = block.Word(offset + 2);
    if (!high || !low) return;
    const uint32_t held =
        HandOverValue(uint8_t(*high >> 8), uint8_t(*high & 0xFF)) ? HandedValue << 16 : 0;
    if (!HandOverValue(uint8_t(*low >> 8), uint8_t(*low & 0xFF))) return;
    HandedValue |= held;
    Sync(target);
}

int TThreadMain::MachineType() const { return host_.MachineType ? host_.MachineType() : 0; }

bool TThreadMain::PlcAlive(const std::function<void()>& prerun)
{
    TPCPLC& link = *host_.PCPLC;
    Sync([this] { display_.chkSoftPLC = true; });
    if (!link.ActivityChanged) {
        Sync([this] { display_.chkPLCActivity = false; });
        DrainErrors();
        return false;
    }
    Sync([this, &link] {
        display_.lblCycleTime = link.CycleTimeText();
        display_.stxTesttime = link.TestTimeText();
        display_.chkPLCActivity = true;
        display_.lblStaticActivity = IntToStr(int(uint16_t(link.ActivityWord.load())));
    });
    if (PrerunRequested) Sync(prerun);
    if (QmReferenceRequested)
        Sync([this] { StepQmReference(); });
    else
        QmReferenceStep = 0;
    return true;
}

void TThreadMain::ShowMachineState(bool stopped)
{
    const bool justStopped = stopped && ranSinceStop_;
    ranSinceStop_ = !stopped;
    Sync([this, stopped, justStopped] {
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

void TThreadMain::StepUnitIdLatch(bool stopped, bool activated, bool saveOnlyActivated)
{
    if (!stopped) {
        if (activated) unitIdSavePending_ = true;
        return;
    }
    if (!unitIdSavePending_ || (saveOnlyActivated && !activated)) return;
    unitIdSavePending_ = false;
    Sync([this] {
        if (host_.RefreshUnitIdCounters) host_.RefreshUnitIdCounters();
    });
}

void TThreadMain::FinishCycle()
{
    Sync([this] { CheckYieldAlert(); });
    Sync([this] {
        if (host_.RefreshPLCCounterLabels) host_.RefreshPLCCounterLabels();
    });
    const bool manual = host_.PCPLC->ManualExecute;
    Sync([this, manual] { display_.chkManExe = manual; });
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
    Sync([this] { display_.chkSoftPLC = false; });
    if (host_.GlobalVar) host_.GlobalVar->TestProgramVerified = false;
    for (std::atomic<bool>* enable : {&link.EnableTest1, &link.EnableTest2, &link.EnableTest3,
                                      &link.EnableTest4, &link.EnableTest5, &link.EnableTest6})
        *enable = false;
    link.MachineStopped = true;
    Sync([this] { ShowMachineStopped(); });
}

// While the soft PLC keeps DBX0.1 set the cycles alternate: raise the error-seen flag (it reaches
// the PLC with the next exchange), then scan DB2, which clears the flag again.
void TThreadMain::ErrorHandshake()
{
    TPCPLC& link = *host_.PCPLC;
    const bool errors = link.ErrorUpdated;
    Sync([this, errors] { display_.chkErrorUpdated = errors; });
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
        Sync([this, number] {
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
        Sync([this] {
            if (host_.ResetErrorIfVisible) host_.ResetErrorIfVisible();
        });
}

bool TThreadMain::ReadSortBinBlock()
{
    TPCPLC& link = *host_.PCPLC;
    if (sortBins_.Read([&](void* b) { return link.ReadBinCounters(b); })) return true;
    vcl::Dialogs::MessageBox("Error in extracting bins counters! Pls exit program.", "Main Thread",
                             vcl::MB_OK);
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
