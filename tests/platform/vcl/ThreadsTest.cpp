#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"
#include "tests/platform/vcl/Pump.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

TEST(Threads, SynchronizeRunsOnTheGuiThreadAndCarriesExceptions)
{
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> done{false};
    bool ok = false;
    bool threw = false;
    std::thread worker([&] {
        ok = Synchronize([&] { ranOn = std::this_thread::get_id(); });
        try {
            Synchronize([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        done = true;
    });
    const bool finished = vcltest::PumpUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ranOn, gui);
    EXPECT_TRUE(threw);

    bool direct = false;
    EXPECT_TRUE(Synchronize([&] { direct = true; }));  // on the GUI thread: at once
    EXPECT_TRUE(direct);
}

TEST(Threads, SynchronizeReturnsWhenTheProgramTerminates)
{
    std::atomic<bool> ran{false};
    // The GUI thread is busy (it runs no events): the worker waits in Synchronize.
    auto waiting = std::async(std::launch::async, [&] { return Synchronize([&] { ran = true; }); });
    while (PendingSynchronizeCalls() == 0) std::this_thread::yield();

    Application->Terminate();
    const bool returned = waiting.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    ASSERT_TRUE(returned) << "Synchronize hung at shutdown";
    EXPECT_FALSE(waiting.get());

    // The dropped call never runs later, and workers are refused from now on.
    Application->ProcessMessages();
    EXPECT_FALSE(ran);
    auto late = std::async(std::launch::async, [&] { return Synchronize([&] { ran = true; }); });
    EXPECT_FALSE(late.get());
    EXPECT_FALSE(ran);

    Application->ClearTerminated();
    EXPECT_FALSE(ThreadsShutDown());
}

// A wait on the GUI thread that serves the events meanwhile (End Lot waiting for the machine to
// stand, served by the worker's synchronised calls) begins in a posted call, the operator's click.
// A call posted just after that click, before the loop took either, must be served by the wait:
// left for the loop the wait was started from, it stalled the wait to its end.
TEST(Threads, AWaitInAPostedCallServesTheCallsPostedRightAfterIt)
{
    bool second = false;
    bool servedInside = false;
    ASSERT_TRUE(Queue([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!second && std::chrono::steady_clock::now() < deadline)
            Application->ProcessMessages();
        servedInside = second;
    }));
    ASSERT_TRUE(Queue([&] { second = true; }));
    Application->ProcessMessages();
    EXPECT_TRUE(servedInside) << "the call posted after the waiting one ran only after the wait";
    EXPECT_TRUE(second);
}

// A worker's posts wake the GUI thread through its own notifier, not Qt's posted events: its
// calls still run in the order posted, before a call the GUI thread posts after them, and a wait
// in one of them (a box from the hand-over) still serves the calls behind it.
TEST(Threads, AWorkersCallsRunInOrderAndAWaitInOneServesTheRest)
{
    std::vector<std::string> ran;
    bool servedInside = false;
    std::thread worker([&] {
        EXPECT_TRUE(Queue([&] {
            ran.push_back("first");
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ran.size() < 2 && std::chrono::steady_clock::now() < deadline)
                Application->ProcessMessages();
            servedInside = ran.size() >= 2;
        }));
        EXPECT_TRUE(Queue([&] { ran.push_back("second"); }));
    });
    worker.join();
    ASSERT_TRUE(Queue([&] { ran.push_back("third"); }));
    const bool finished = vcltest::PumpUntil([&] { return ran.size() == 3; });
    ASSERT_TRUE(finished);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(servedInside) << "a call behind the waiting one ran only after the wait";
}

TEST(Threads, QueueOnceDoesNotQueueTheSameBoxTwice)
{
    int shown = 0;
    EXPECT_TRUE(QueueOnce("handover-late", [&] { ++shown; }));
    EXPECT_FALSE(QueueOnce("handover-late", [&] { ++shown; }));
    EXPECT_TRUE(QueueOnce("other", [&] { ++shown; }));
    Application->ProcessMessages();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(QueueOnce("handover-late", [&] { ++shown; }));  // done: may come again
    Application->ProcessMessages();
    EXPECT_EQ(shown, 3);
}

TEST(Threads, ScreenCursorGuard)
{
    EXPECT_EQ(Screen->Cursor(), crDefault);
    {
        TCursorGuard busy;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
