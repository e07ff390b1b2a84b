#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plc32 {
class Image;
}

namespace plc32::test {

// Holds the data-exchange calls made on one image of this process, so a test lets an operation on
// another thread make exactly its first calls and acts on the image between two of them, however
// fast or slow the machine runs. The soft PLC's own access (Image::Lock, Bytes) does not pass the
// gate. Threads that make calls must have finished them before the gate goes.
class CallGate {
public:
    // Installs the gate closed: every call waits at it.
    explicit CallGate(Image& image);
    // Opens and removes the gate.
    ~CallGate();
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // Lets `calls` more calls through.
    void Pass(int calls = 1);
    // Lets every call through from now on.
    void Open();
    // Waits (in real time, up to `timeout`) until `calls` calls in all have reached the gate;
    // false on time-out. A call that has reached it after the ones let through shows that those
    // have finished.
    bool WaitForArrivals(int calls, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    friend class plc32::Image;
    void Arrive();

    Image& image_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int passed_ = 0;
    int allowed_ = 0;
    bool open_ = false;
};

}  // namespace plc32::test
