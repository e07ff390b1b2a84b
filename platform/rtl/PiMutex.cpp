#include "platform/rtl/PiMutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace rtl {

void PiCondition::notify_all()
{
    generation_.fetch_add(1, std::memory_order_acq_rel);
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&generation_), FUTEX_WAKE_PRIVATE, INT_MAX,
            nullptr, nullptr, 0);
}

void PiCondition::Sleep(std::uint32_t seen, long long ns)
{
    timespec limit{};
    if (ns >= 0) {
        limit.tv_sec = time_t(ns / 1'000'000'000);
        limit.tv_nsec = long(ns % 1'000'000'000);
    }
    // A spurious or interrupted return only sends the waiter round its predicate again.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&generation_), FUTEX_WAIT_PRIVATE, seen,
            ns >= 0 ? &limit : nullptr, nullptr, 0);
}

}  // namespace rtl
