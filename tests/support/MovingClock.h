#pragma once
#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

// A fake clock that keeps moving while the test thread is blocked in a wait of the code under
// test (the window's settle pause), so the wait ends without real time passing.
class MovingClock {
public:
    MovingClock()
        : mover_([this] {
              while (!done_) {
                  clock_.Advance(std::chrono::milliseconds(50));
                  std::this_thread::yield();
              }
          })
    {
    }
    ~MovingClock()
    {
        done_ = true;
        mover_.join();
    }

private:
    rtl::ScopedFakeClock clock_;
    std::atomic<bool> done_{false};
    std::thread mover_;
};

// Moves a fake clock of the test's on by `step` each time a thread sleeps on it: a wait of the
// code under test that sleeps between its looks (serving the window's events meanwhile) goes
// round its loop without real time passing, one look a step.
class SleepStepper {
public:
    explicit SleepStepper(rtl::FakeClock& clock,
                          std::chrono::milliseconds step = std::chrono::milliseconds(5))
        : clock_(clock), step_(step), mover_([this] {
              while (!done_)
                  if (clock_.WaitForSleepers(1, std::chrono::milliseconds(20)))
                      clock_.Advance(step_);
          })
    {
    }
    ~SleepStepper()
    {
        done_ = true;
        mover_.join();
    }
    SleepStepper(const SleepStepper&) = delete;
    SleepStepper& operator=(const SleepStepper&) = delete;

private:
    rtl::FakeClock& clock_;
    const std::chrono::milliseconds step_;
    std::atomic<bool> done_{false};
    std::thread mover_;
};
