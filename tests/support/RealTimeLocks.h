#pragma once
#include "core/Exception.h"
#include "core/LogLine.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/RealTimeThread.h"
#include "platform/vcl/Threads.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LockRecorder.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The audit of a program's real-time locks: its test defines rtl::RealTimeLockAudit (the friend
// of each class whose lock a real-time thread shares) with a static Locks() listing them, each as
// KV_REALTIME_LOCK(Class, member), and expects every one of them to inherit priority.
namespace kvtest {

struct RealTimeLock {
    const char* name;
    bool inherits;
};

inline void ExpectEveryLockInherits(const std::vector<RealTimeLock>& locks)
{
    for (const RealTimeLock& lock : locks)
        EXPECT_TRUE(lock.inherits) << lock.name << " is a plain lock";
}

// A thread marked real-time, as the worker and the hand-over mark themselves, does what those
// threads do towards the log and the GUI thread: logs a line ("cycle late", a failure streak's),
// posts calls, posts one once and waits for a synchronised call, while the GUI thread deals with
// them. None of it may take a lock that cannot lend the thread its priority, and every call and
// line still arrives.
inline void ExpectRealTimeCallsTakeNoPlainLock()
{
    if (!RealTimeLockRecorder::Available()) GTEST_SKIP() << "no lock recorder under this build";
    RealTimeLockRecorder recorder;
    std::atomic<int> ran{0};
    std::atomic<bool> done{false}, judged{false};
    bool synchronised = false;
    std::thread worker([&] {
        rtl::MarkThisThreadRealTime();
        EException(0, 3, "TThreadMain.Execute: cycle late", __FILE__, "Worker", __LINE__);
        vcl::Queue([&] { ++ran; });
        vcl::QueueOnce("real-time lock test", [&] { ++ran; });
        synchronised = vcl::Synchronize([&] { ++ran; });
        done = true;
        // Qt ends its record of a thread it was asked about as the thread ends, under a lock of
        // its own: after the passes, so not what is judged here.
        while (!judged.load()) std::this_thread::yield();
    });
    EXPECT_TRUE(SpinUntil([&] { return done.load() && ran.load() == 3; }));
    const std::vector<std::string> takes = recorder.Takes();
    judged = true;
    worker.join();
    EXPECT_TRUE(synchronised);
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks taken, the first:\n"
                               << (takes.empty() ? "" : takes.front());
    EXPECT_NE(AppLogLineWith("TThreadMain.Execute: cycle late"), "") << AppLogText();
}

}  // namespace kvtest

#define KV_REALTIME_LOCK(Class, member) \
    kvtest::RealTimeLock { #Class "::" #member, rtl::kInheritsPriority < decltype(Class::member)> }
