#include "platform/rtl/Clock.h"
#include "tests/sequence/CycleFixture.h"
#include "tests/support/EventLoop.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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
// through the synchronised calls this (the GUI) thread serves.
TEST_F(WorkerThread, RealThreadCarriesCountsToTheModel)
{
    std::atomic<bool> stop{false};
    std::thread scanner([&] { plc_.Run(stop); });
    Thread().Start();
    Sim("BIN 3 5");
    const bool counted = kvtest::SpinUntil([&] { return Bin(3).CounterCurrent == 5; }, 10s);
    Sim("BIN 3 2");
    const bool again = kvtest::SpinUntil([&] { return Bin(3).CounterCurrent == 7; }, 10s);
    Thread().Terminate();
    Thread().WaitFor();
    stop = true;
    scanner.join();
    EXPECT_TRUE(counted);
    EXPECT_TRUE(again);
    EXPECT_FALSE(link_->ThreadRunning);
    EXPECT_EQ(display_.labelMachineStatus, "STOP");
    EXPECT_GE(LogCount("MAILBOX UB 0"), 1u);
}

// A step that raises ends its cycle only; the thread goes on with the next.
TEST_F(WorkerThread, AnExceptionEndsOnlyItsCycle)
{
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
    thread.Terminate();
    thread.WaitFor();
    stop = true;
    scanner.join();
    EXPECT_TRUE(goesOn);
}
