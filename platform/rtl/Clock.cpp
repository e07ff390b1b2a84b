/*
 * Answers Now, Date and Time from one process-wide clock pointer, which can be swapped for a clock
 * that is moved by hand. The fake clock keeps wall time, monotonic time and a sleeper count under
 * one mutex. A sleeper counts itself, notifies, then waits on the same condition variable that
 * Advance and Interrupt signal, so a test waits for its sleepers first and advances afterwards.
 */
#include "platform/rtl/Clock.h"

#include "platform/rtl/DateTime.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace rtl {
namespace {

// Null stands for the system clock.
std::atomic<Clock*> g_clock{nullptr};

constexpr double kNsPerDay = 86400e9;

}  // namespace

TDateTime SystemClock::Now() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToDateTime(ts.tv_sec, ts.tv_nsec);
}

MonoTime SystemClock::Monotonic() const { return std::chrono::steady_clock::now(); }

void SystemClock::SleepUntil(MonoTime deadline)
{
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    // Such a deadline has already passed, and a negative count would give a negative tv_nsec,
    // which clock_nanosleep rejects.
    if (ns <= 0) return;
    timespec ts{};
    ts.tv_sec = time_t(ns / 1000000000);
    ts.tv_nsec = long(ns % 1000000000);
    // The deadline is absolute, so retrying with the same ts after a signal adds no delay.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

SystemClock& SystemClock::Instance()
{
    static SystemClock clock;
    return clock;
}

FakeClock::FakeClock(TDateTime now)
    : wallBase_(now), mono_(MonoTime() + std::chrono::hours(24 * 1000))
{
}

TDateTime FakeClock::Now() const
{
    std::lock_guard lock(mutex_);
    // The offset stays in whole nanoseconds until here, so many small advances add up exactly; 12
    // hours give 0.5.
    return wallBase_ + double(wallOffset_.count()) / kNsPerDay;
}

MonoTime FakeClock::Monotonic() const
{
    std::lock_guard lock(mutex_);
    return mono_;
}

void FakeClock::SleepUntil(MonoTime deadline)
{
    std::unique_lock lock(mutex_);
    if (mono_ >= deadline) return;
    ++sleepers_;
    // Wakes WaitForSleepers, which waits on this same variable for the count.
    changed_.notify_all();
    changed_.wait(lock, [&] { return mono_ >= deadline; });
    --sleepers_;
}

bool FakeClock::SleepUntil(MonoTime deadline, const std::atomic<bool>& cancel)
{
    std::unique_lock lock(mutex_);
    if (cancel.load()) return false;
    if (mono_ >= deadline) return true;
    ++sleepers_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return mono_ >= deadline || cancel.load(); });
    --sleepers_;
    // Cancellation wins even if the deadline was reached as well.
    return !cancel.load();
}

void FakeClock::Interrupt()
{
    // Taken so a sleeper between its flag test and its wait cannot miss the wake.
    {
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

void FakeClock::Advance(std::chrono::nanoseconds d)
{
    {
        std::lock_guard lock(mutex_);
        mono_ += d;
        wallOffset_ += d;
    }
    changed_.notify_all();
}

void FakeClock::SetNow(TDateTime now)
{
    std::lock_guard lock(mutex_);
    wallBase_ = now;
    // Otherwise earlier advances would be added on top of the new wall time.
    wallOffset_ = std::chrono::nanoseconds(0);
}

std::size_t FakeClock::Sleepers() const
{
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool FakeClock::WaitForSleepers(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sleepers_ >= count; });
}

Clock& CurrentClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : SystemClock::Instance();
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
    return previous ? previous : &SystemClock::Instance();
}

ScopedFakeClock::ScopedFakeClock(TDateTime now) : FakeClock(now), previous_(SetClock(this)) {}

// Runs before the FakeClock base is destroyed, so the global pointer lets go of this clock while
// its mutex still exists. Nested clocks must end in reverse order.
ScopedFakeClock::~ScopedFakeClock() { SetClock(previous_); }

}  // namespace rtl

TDateTime Now() { return rtl::CurrentClock().Now(); }

TDateTime Date()
{
    TDateTime now = Now();
    rtl::DateTimeParts p = rtl::DecodeDateTime(now);
    TDateTime day = 0;
    TryEncodeDate(Word(p.year), Word(p.month), Word(p.day), day);
    return day;
}

TDateTime Time()
{
    rtl::DateTimeParts p = rtl::DecodeDateTime(Now());
    return EncodeTime(Word(p.hour), Word(p.minute), Word(p.second), Word(p.millisecond));
}
