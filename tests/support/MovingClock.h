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
