#include "platform/plc32/CallGate.h"

#include "platform/plc32/Image.h"

namespace plc32::test {

CallGate::CallGate(Image& image) : image_(image) { image_.gate_.store(this); }

CallGate::~CallGate()
{
    Open();
    image_.gate_.store(nullptr);
}

void CallGate::Pass(int calls)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        allowed_ += calls;
    }
    changed_.notify_all();
}

void CallGate::Open()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

bool CallGate::WaitForArrivals(int calls, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return arrived_ >= calls; });
}

void CallGate::Arrive()
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || passed_ < allowed_; });
    ++passed_;
}

}  // namespace plc32::test
