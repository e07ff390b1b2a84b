#pragma once
#include "platform/serial/NoticeDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kvtest {

// Counts the notices serial readers post to the GUI thread and passes them on to the dispatcher
// it replaces, so a test knows a notice is queued without running the event loop that would
// deliver it. Installed for its lifetime; install it before the ports of the test open.
class NoticeCounter final : public serial::NoticeDispatcher {
public:
    NoticeCounter() : next_(serial::CurrentNoticeDispatcher())
    {
        serial::SetNoticeDispatcher(this);
    }
    ~NoticeCounter() override { serial::SetNoticeDispatcher(nullptr); }
    NoticeCounter(const NoticeCounter&) = delete;
    NoticeCounter& operator=(const NoticeCounter&) = delete;

    bool Post(std::function<void()> fn) override
    {
        const bool posted = next_.Post([this, fn = std::move(fn)] {
            fn();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++handled_;
            }
            changed_.notify_all();
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted) ++posted_;
        }
        changed_.notify_all();
        return posted;
    }

    // Notices posted so far.
    int Posts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return posted_;
    }

    // Notices the GUI thread has handled so far: a test that moves a fake clock past a wait for an
    // answer waits for this, not for the post, or the answer may still be unparsed when the
    // wait runs out.
    int Handled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return handled_;
    }

    // Waits until `count` notices in all have been posted; false after `timeout`.
    bool WaitForPosts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return posted_ >= count; });
    }

private:
    serial::NoticeDispatcher& next_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int posted_ = 0;
    int handled_ = 0;
};

}  // namespace kvtest
