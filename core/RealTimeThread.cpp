#include "core/RealTimeThread.h"

#include <system_error>

CRealTimeThread::CRealTimeThread(bool createSuspended) : resumed_(!createSuspended) {}

void CRealTimeThread::Start()
{
    std::lock_guard<std::mutex> lock(gateMutex_);
    if (started_) return;
    started_ = true;
    try {
        thread_ = std::thread(&CRealTimeThread::Run, this);
    } catch (const std::system_error&) {
        Terminated = true;
    }
}

CRealTimeThread::~CRealTimeThread() { WaitFor(); }

void CRealTimeThread::Run()
{
    {
        std::unique_lock<std::mutex> lock(gateMutex_);
        gate_.wait(lock, [this] { return resumed_ || closing_; });
        if (!resumed_) {
            Terminated = true;
            return;
        }
    }
    Execute();
    Terminated = true;
}

void CRealTimeThread::Resume()
{
    Start();
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        if (closing_ || !thread_.joinable()) return;
        resumed_ = true;
    }
    gate_.notify_all();
}

void CRealTimeThread::Terminate() { Terminated = true; }

void CRealTimeThread::WaitFor()
{
    if (!thread_.joinable()) return;
    Terminated = true;
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        closing_ = true;
    }
    gate_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}
