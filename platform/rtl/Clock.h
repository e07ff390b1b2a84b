#pragma once
#include "platform/rtl/Types.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace rtl {

// Monotonic instants: CLOCK_MONOTONIC, which is what steady_clock reads on Linux.
using MonoTime = std::chrono::steady_clock::time_point;

// Where the program's time comes from. Periodic loops sleep to absolute deadlines on it so that
// lateness does not accumulate, and tests replace it to cross midnight or a time-out at once.
class Clock {
public:
    virtual ~Clock() = default;
    // Local wall time.
    virtual TDateTime Now() const = 0;
    virtual MonoTime Monotonic() const = 0;
    // Returns once Monotonic() has reached `deadline` (at once if it already has).
    virtual void SleepUntil(MonoTime deadline) = 0;

    void SleepFor(std::chrono::nanoseconds d) { SleepUntil(Monotonic() + d); }

    // A sleep a stopping thread can cut short: returns false at once when `cancel` is set, or as
    // soon as it is set and Interrupt() is called; true once the deadline was reached. Loops that
    // are joined on shut-down sleep so, since a fake clock may never reach their deadline.
    virtual bool SleepUntil(MonoTime deadline, const std::atomic<bool>& cancel)
    {
        if (cancel.load()) return false;
        SleepUntil(deadline);
        return true;
    }
    // Wakes the cancellable sleepers so they look at their flag again.
    virtual void Interrupt() {}
};

class SystemClock final : public Clock {
public:
    TDateTime Now() const override;
    MonoTime Monotonic() const override;
    // clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME), resumed after signals.
    void SleepUntil(MonoTime deadline) override;

    static SystemClock& Instance();
};

// A clock that moves only when a test moves it. Threads sleeping on it wake when the test
// advances past their deadline. Thread-safe.
class FakeClock : public Clock {
public:
    // Starts at `now` (default 2026-01-01 00:00) with an arbitrary monotonic origin.
    explicit FakeClock(TDateTime now = 46023.0);

    TDateTime Now() const override;
    MonoTime Monotonic() const override;
    void SleepUntil(MonoTime deadline) override;
    bool SleepUntil(MonoTime deadline, const std::atomic<bool>& cancel) override;
    void Interrupt() override;

    // Moves wall and monotonic time forward together and wakes sleepers whose deadline passed.
    void Advance(std::chrono::nanoseconds d);
    // Sets the wall time only (a clock change); monotonic time does not jump.
    void SetNow(TDateTime now);

    // Threads now blocked in SleepUntil.
    std::size_t Sleepers() const;
    // Waits (in real time, up to `timeout`) until at least `count` threads sleep on this clock, so
    // a test advances only once the thread under test is waiting. False on time-out.
    bool WaitForSleepers(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    TDateTime wallBase_;
    std::chrono::nanoseconds wallOffset_{0};
    MonoTime mono_;
    std::size_t sleepers_ = 0;
};

// The process-wide clock; the system clock unless a test installed another.
Clock& CurrentClock();
// Installs `clock` (nullptr: the system clock) and returns the one it replaces. The clock must
// outlive its installation.
Clock* SetClock(Clock* clock);

// A fake clock installed for the lifetime of the object, the previous clock restored after.
class ScopedFakeClock : public FakeClock {
public:
    explicit ScopedFakeClock(TDateTime now = 46023.0);
    ~ScopedFakeClock() override;
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace rtl

// The class library's clock functions, read from rtl::CurrentClock().
TDateTime Now();
TDateTime Date();
TDateTime Time();
