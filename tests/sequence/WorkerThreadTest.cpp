#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/sequence/CycleFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LockRecorder.h"
#include "tests/support/TextFiles.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class WorkerThread : public CycleFixture {};

}  // namespace

TEST_F(WorkerThread, TerminationDuringTheFirstWaitRunsNoCycle)
{
    rtl::ScopedFakeClock clock;
    link_->ThreadRunning = true;
    Thread().Start();
    ASSERT_TRUE(clock.WaitForSleepers(1));
    Thread().Terminate();
    clock.Advance(50ms);
    Thread().WaitFor();
    EXPECT_EQ(Thread().Cycles(), 0u);
    EXPECT_FALSE(link_->ThreadRunning);
    EXPECT_TRUE(display_.labelMachineStatus.empty());
}

// The real thread against the soft PLC scanning on its own thread: counts reach the model
// through the calls this (the GUI) thread runs, and neither real-time thread takes a lock that
// cannot lend it its priority meanwhile.
TEST_F(WorkerThread, RealThreadCarriesCountsToTheModel)
{
    kvtest::RealTimeLockRecorder recorder;
    std::atomic<bool> stop{false};
    std::thread scanner([&] { plc_.Run(stop); });
    Thread().Start();
    Sim("BIN 3 5");
    const bool counted = kvtest::SpinUntil([&] { return Bin(3).CounterCurrent == 5; }, 10s);
    Sim("BIN 3 2");
    const bool again = kvtest::SpinUntil([&] { return Bin(3).CounterCurrent == 7; }, 10s);
    const std::vector<std::string> takes = recorder.Takes();
    Thread().Terminate();
    Thread().WaitFor();
    stop = true;
    scanner.join();
    EXPECT_TRUE(counted);
    EXPECT_TRUE(again);
    EXPECT_FALSE(link_->ThreadRunning);
    EXPECT_EQ(display_.labelMachineStatus, "STOP");
    EXPECT_GE(LogCount("MAILBOX UB 0"), 1u);
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
}

// A step that raises ends only itself (on the worker, its cycle; on the GUI thread, its call); the
// thread goes on with the next. Its line reaches the application log without the thread taking
// the log file's lock.
TEST_F(WorkerThread, AnExceptionEndsOnlyItsCycle)
{
    kvtest::RealTimeLockRecorder recorder;
    std::atomic<bool> stop{false};
    std::thread scanner([&] { plc_.Run(stop); });
    int calls = 0;
    TMainThreadHost host = Host();
    host.RefreshPLCCounterLabels = [&] {
        if (++calls == 1) throw std::runtime_error("a failing step");
    };
    TThreadMain thread(host, display_);
    thread.Start();
    const bool goesOn = kvtest::SpinUntil([&] { return calls >= 3; }, 10s);
    const std::vector<std::string> takes = recorder.Takes();
    thread.Terminate();
    thread.WaitFor();
    stop = true;
    scanner.join();
    EXPECT_TRUE(goesOn);
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
    EXPECT_NE(kvtest::AppLogLineWith("TThreadMain.Execute: a failing step"), "");
}

// While the machine stands the cycle posts "UB" every cycle, and the operator's commands go
// through the same mailbox: posted from the GUI thread as the operator's are, "UB" never fills
// the mailbox under an operator's command, so no error reset is refused.
TEST_F(WorkerThread, StandingCyclesRefuseNoOperatorCommand)
{
    vcl::ScriptedDialogs dialogs;
    std::atomic<bool> stop{false};
    std::thread scanner([&] { plc_.Run(stop); });
    Thread().Start();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return LogCount("MAILBOX UB 0") >= 1; }, 10s));
    constexpr int kResets = 40;
    for (int n = 0; n < kResets; ++n) {
        link_->SendClearErrorCommand();
        // The operator's next click comes after a cycle or so.
        const size_t posted = LogCount("MAILBOX UB 0");
        kvtest::SpinUntil([&] { return LogCount("MAILBOX UB 0") > posted; }, 1s);
    }
    const bool taken =
        kvtest::SpinUntil([&] { return LogCount("MAILBOX AC 0") == size_t(kResets); }, 10s);
    Thread().Terminate();
    Thread().WaitFor();
    stop = true;
    scanner.join();
    EXPECT_TRUE(taken) << LogCount("MAILBOX AC 0") << " of " << kResets << " resets taken";
    EXPECT_EQ(dialogs.count(), 0u) << (dialogs.count() ? dialogs.last().text : AnsiString());
}

// While the GUI thread deals with no event (a long handler of its own), the cycles go on: each
// posts its calls and waits for none, and every word travels with its call as its cycle read it.
// The switches a cycle goes by are the last the GUI thread answered, never an ask it has not run:
// the handler turns the count-variance switch off, yet the cycles meanwhile still read the
// variance words by the last answer, so a reject the soft PLC counted then reaches its place
// once the GUI thread is free (a cycle that took an unanswered ask for all switches off would
// drop it for good). The sort bin's units counted meanwhile arrive too.
TEST_F(WorkerThread, WhileTheGuiThreadIsBusyTheCyclesGoOnByTheSwitchesLastAnswered)
{
    kvtest::RealTimeLockRecorder recorder;
    counts_->ActivateCFT = true;
    const RunningWorker running(*this);
    Sim("BIN 3 5");
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return Bin(3).CounterCurrent == 5 && display_.RejectPlaceEdit[0] == "0"; }, 10s));

    counts_->ActivateCFT = false;
    Sim("REJECT 1 7");
    Sim("BIN 3 2");
    const uint64_t from = Thread().Cycles();
    ASSERT_TRUE(kvtest::WhileHeld([&] { return Thread().Cycles() >= from + 10; }))
        << "the cycle waited for the GUI thread";
    EXPECT_EQ(Bin(3).CounterCurrent, 5u);
    EXPECT_EQ(display_.RejectPlaceEdit[0], "0");

    EXPECT_TRUE(kvtest::SpinUntil(
        [&] { return Bin(3).CounterCurrent == 7 && display_.RejectPlaceEdit[0] == "7"; }, 10s))
        << "bin 3 at " << Bin(3).CounterCurrent << ", reject place 1 at \""
        << display_.RejectPlaceEdit[0] << "\"";
    const std::vector<std::string> takes = recorder.Takes();
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
}

// The machine runs and stops before the GUI thread first answers the switches (a long handler of
// its own from the start): the run is decided by the first answer, which comes at the stop, not by
// switches read as off before it. The unit-ID counters then are saved once at that stop, and not
// at all while they are off.
TEST_F(WorkerThread, ARunBeforeTheSwitchesAreFirstAnsweredIsDecidedByTheFirstAnswer)
{
    for (const bool activated : {true, false}) {
        SCOPED_TRACE(activated ? "activated" : "off");
        EXPECT_EQ(UnitIdRefreshesOfARunBeforeTheFirstAnswer(activated), activated ? 1 : 0);
    }
}

// The End Lot keeps the ended lot's counts right after its wait for fresh counters: the real
// worker has handed the insertions the soft PLC counted before the wait, and they have reached the
// count engine by the time the wait returns, not merely its queue. Each round counts more
// insertions just before the wait, as the last units of a lot come in just before its end.
TEST_F(WorkerThread, AWaitForFreshCountersReturnsWithTheCountsTakenThatTheWorkerHanded)
{
    counts_->ActivateCFT = true;
    const RunningWorker running(*this);
    ASSERT_TRUE(Served([&] { return display_.edtInsertion[0] == "0"; }));
    int inserted = 0;
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Sim("INSERTION A " + std::to_string(round));
        inserted += round;
        ASSERT_TRUE(link_->AwaitFreshCounters());
        EXPECT_EQ(counts_->GetInsertionQty(0), inserted);
    }
}
