#pragma once
#include "platform/rtl/PiMutex.h"

#include <gtest/gtest.h>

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

}  // namespace kvtest

#define KV_REALTIME_LOCK(Class, member) \
    kvtest::RealTimeLock { #Class "::" #member, rtl::kInheritsPriority < decltype(Class::member)> }
