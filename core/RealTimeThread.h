#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// One thread whose body is the object's Execute. The body polls Terminated and returns when it is
// set; Terminate only asks.
//
// The thread is made by Start, which the creator calls once the object is fully built (a thread
// made in the base's constructor could reach Execute, or touch the subclass's members, while the
// subclass is still being built). Created suspended, the started thread runs Execute only after
// Resume; created running, it runs Execute as soon as it is started. Resume on an object not yet
// started starts it.
//
// The destructor asks the body to stop and joins the thread, so the object is never freed while
// its body runs. A subclass whose body uses its own members, or waits on something that only the
// subclass can wake, wakes it and calls WaitFor in its own destructor, before those members go.
class CRealTimeThread {
public:
    explicit CRealTimeThread(bool createSuspended);
    virtual ~CRealTimeThread();
    CRealTimeThread(const CRealTimeThread&) = delete;
    CRealTimeThread& operator=(const CRealTimeThread&) = delete;

    // Makes the thread; nothing when it has been made before. Terminated is set when it cannot be.
    void Start();
    // Lets a suspended thread run its body (starting it first when it has not been); nothing when
    // it already runs or has been waited for.
    void Resume();
    // Sets Terminated; the body is expected to leave its loop when it sees it.
    void Terminate();
    // Sets Terminated and waits for the thread to end (a thread never resumed ends without running
    // its body). Nothing when there is no thread or it has been waited for. Called from the body
    // itself it only lets the thread go; the object must then outlive the body's return.
    void WaitFor();

    // True from Start until the thread has been waited for; false when it could not be created
    // (Terminated is then set).
    bool HasThread() const { return thread_.joinable(); }

    // Stop request and end mark: set by Terminate, when the body has returned, when creating the
    // thread failed, and by the destructor.
    std::atomic<bool> Terminated{false};
    // The thread's exit code; 0 unless the body sets it.
    std::atomic<std::uint32_t> ReturnValue{0};

protected:
    virtual void Execute() = 0;

private:
    void Run();

    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool resumed_ = false;
    bool started_ = false;
    bool closing_ = false;
    std::thread thread_;
};
