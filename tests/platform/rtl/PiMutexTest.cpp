#include "platform/rtl/PiMutex.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The kernel's priority of a thread of this process (the 18th field of its stat): 20 for a
// normal thread at nice 0, below 0 while it runs at a real-time priority, its own or lent.
int KernelPriority(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 18 && fields >> field; ++i) {
    }
    return std::stoi(field);
}

// A thread of normal priority holds the lock (`hold` takes it as that holder does); a SCHED_FIFO
// thread then waits to take it whole. While it waits, the holder runs at the waiter's priority, so
// a busy machine cannot keep it (and with it the real-time thread) off the processor.
template <class Mutex, class Hold>
void ExpectHolderLentTheWaitersPriority(Hold hold)
{
    Mutex mutex;
    std::atomic<bool> waiting{false};
    std::atomic<int> refused{0};
    auto held = hold(mutex);
    const pid_t holder = pid_t(syscall(SYS_gettid));
    ASSERT_EQ(KernelPriority(holder), 20 + nice(0)) << "the test runs at a normal priority";

    std::thread waiter([&] {
        sched_param param{};
        param.sched_priority = 10;
        if (const int e = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param)) {
            refused = e;
            return;
        }
        waiting = true;
        std::lock_guard<Mutex> taken(mutex);
    });
    // Waits for the waiter's boost in real time; a lock without inheritance never gives it.
    int lent = 20;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (refused == 0 && std::chrono::steady_clock::now() < deadline) {
        if (waiting && (lent = KernelPriority(holder)) < 0) break;
        std::this_thread::yield();
    }
    held.unlock();
    waiter.join();
    if (refused != 0) GTEST_SKIP() << "this machine gives no SCHED_FIFO (error " << refused << ")";
    // SCHED_FIFO 10 is the kernel's priority 89, shown as 89 - 100.
    EXPECT_EQ(lent, -11) << "the holder was not lent the waiter's priority";
    EXPECT_EQ(KernelPriority(holder), 20 + nice(0)) << "the priority lent is given back";
}

TEST(PiMutex, AHolderRunsAtTheRealTimeWaitersPriority)
{
    ExpectHolderLentTheWaitersPriority<rtl::PiMutex>(
        [](rtl::PiMutex& m) { return std::unique_lock<rtl::PiMutex>(m); });
}

// The blocks' image lock: the GUI thread reads under a shared lock while the hand-over thread
// waits to refresh the image.
TEST(PiSharedMutex, AReaderRunsAtTheRealTimeWritersPriority)
{
    ExpectHolderLentTheWaitersPriority<rtl::PiSharedMutex>(
        [](rtl::PiSharedMutex& m) { return std::shared_lock<rtl::PiSharedMutex>(m); });
}

// The lock serves std::lock_guard and std::unique_lock, and try_lock refuses while it is held.
TEST(PiMutex, IsALockForTheStandardGuards)
{
    rtl::PiMutex mutex;
    {
        std::unique_lock<rtl::PiMutex> held(mutex);
        bool other = true;
        std::thread([&] { other = mutex.try_lock(); }).join();
        EXPECT_FALSE(other);
    }
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
}

}  // namespace
