#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// One thread whose body is the object's Execute. The body polls Terminated and returns when it is
// set; Terminate only asks.
//
// Created suspended, the thread runs Execute only after Resume; a subclass whose body uses its own
// members is created suspended and resumed once it is fully built (a thread created running may
// reach Execute before the subclass's constructor has finished).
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

    // Lets a suspended thread run its body; nothing when there is no thread or it already runs.
    void Resume();
    // Sets Terminated; the body is expected to leave its loop when it sees it.
    void Terminate();
    // Sets Terminated and waits for the thread to end (a thread never resumed ends without running
    // its body). Nothing when there is no thread or it has been waited for. Called from the body
    // itself it only lets the thread go; the object must then outlive the body's return.
    void WaitFor();

    // False when the thread could not be created (Terminated is then set) or has been waited for.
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
    bool closing_ = false;
    std::thread thread_;
};
