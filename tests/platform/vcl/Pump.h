#pragma once
#include "platform/vcl/Forms.h"

#include <chrono>
#include <functional>
#include <thread>

namespace vcltest {

// Runs the GUI thread's events until done() holds; false when it does not within the limit
// (a hang then fails the test instead of stalling the run).
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        vcl::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vcltest
