// The periodic threads' real-time scheduling: granted where the system permits it, asked for
// only by a thread on the system clock, and a refusal logged once per run.
#include "core/ThreadPriority.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/Priority.h"
#include "tests/core/FileText.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include <sched.h>

namespace {

namespace fs = std::filesystem;

// Runs fn on a thread of its own, so the test's thread keeps its scheduling.
template <class F>
void OnThread(F&& fn)
{
    std::thread t(std::forward<F>(fn));
    t.join();
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(ThreadPriority, AThreadOnTheSystemClockRunsUnderFifoWherePermitted)
{
    OnThread([] {
        const bool raised =
            RaiseThreadToRealTime("test", kCycleRealTimePriority, rtl::SystemClock::Instance());
        EXPECT_EQ(raised, win::CurrentThreadPolicy() == SCHED_FIFO);
        // Whether it is permitted is the machine's business; what it asked for is what it got.
        sched_param param{};
        int policy = 0;
        pthread_getschedparam(pthread_self(), &policy, &param);
        if (raised) EXPECT_EQ(param.sched_priority, kCycleRealTimePriority);
    });
}

TEST(ThreadPriority, AThreadOnAFakeClockStaysAtNormalPriority)
{
    rtl::FakeClock fake;
    OnThread([&] {
        EXPECT_FALSE(RaiseThreadToRealTime("test", kHandOverRealTimePriority, fake));
        EXPECT_EQ(win::CurrentThreadPolicy(), SCHED_OTHER);
    });
}

// A priority the system refuses (0 is no SCHED_FIFO priority, refused even to root): the thread
// goes on at normal priority and the application log has one line however often it is refused.
TEST(ThreadPriority, ARefusalIsLoggedOnce)
{
    const fs::path log = fs::path(kvtest::Home()) / "AppLog";
    std::error_code ec;
    fs::remove_all(log, ec);
    for (int i = 0; i < 3; ++i)
        OnThread([] {
            EXPECT_FALSE(RaiseThreadToRealTime("TThreadMain", 0, rtl::SystemClock::Instance()));
            EXPECT_EQ(win::CurrentThreadPolicy(), SCHED_OTHER);
        });
    std::string text;
    for (const auto& f : fs::directory_iterator(log, ec)) text += coretest::ReadFile(f.path());
    // Where real-time scheduling is not permitted at all, another test's thread may have been the
    // run's one refusal already.
    bool permitted = false;
    OnThread([&] { permitted = win::SetCurrentThreadRealTime(1).ok(); });
    if (permitted) {
        EXPECT_EQ(Count(text, "real-time scheduling refused"), 1u) << text;
        EXPECT_EQ(Count(text, "TThreadMain: "), 1u) << text;
    } else {
        EXPECT_LE(Count(text, "real-time scheduling refused"), 1u) << text;
    }
}

}  // namespace
