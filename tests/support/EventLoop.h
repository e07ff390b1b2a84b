#pragma once
#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace kvtest {

// Lets the GUI thread (the test's) deal with posted calls until cond holds or time runs out;
// false when it ran out.
inline bool SpinUntil(const std::function<bool()>& cond,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the GUI thread (the test's) busy until cond holds or time runs out, dealing with no
// posted call meanwhile, as a long handler of its own would; false when it ran out.
inline bool WhileHeld(const std::function<bool()>& cond,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Deals with posted calls for the whole span.
inline void Spin(std::chrono::milliseconds span)
{
    SpinUntil([] { return false; }, span);
}

}  // namespace kvtest
