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
#include <vector>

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

// The condition a real-time thread tells without taking a lock: every waiter whose predicate the
// change made true wakes, one whose predicate it left false sleeps on until its time is up, and
// a change made just before a waiter goes to sleep is not missed.
TEST(PiCondition, AChangeWakesItsWaitersAndATimedWaitEndsWithItsPredicateFalse)
{
    rtl::PiMutex mutex;
    rtl::PiCondition changed;
    int value = 0;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            std::unique_lock<rtl::PiMutex> lock(mutex);
            changed.wait(lock, [&] { return value == 1; });
            ++woken;
        });
    bool late = true;
    std::thread timed([&] {
        std::unique_lock<rtl::PiMutex> lock(mutex);
        late = changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return value == 2; });
    });
    {
        std::lock_guard<rtl::PiMutex> lock(mutex);
        value = 1;
    }
    changed.notify_all();  // once: a waiter that missed it sleeps on
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (woken.load() < 3 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(woken.load(), 3) << "a waiter missed the change";
    changed.notify_all();  // lets a waiter that missed it end, so the test can
    for (std::thread& t : waiters) t.join();
    timed.join();
    EXPECT_FALSE(late) << "a wait whose predicate stayed false did not time out";
}
