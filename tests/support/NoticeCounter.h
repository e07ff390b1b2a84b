#pragma once
#include "platform/serial/NoticeDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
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
        // The counts outlive the counter: a notice posted in one test may be handled after it.
        const bool posted = next_.Post([counts = counts_, fn = std::move(fn)] {
            fn();
            {
                std::lock_guard<std::mutex> lock(counts->mutex);
                ++counts->handled;
            }
            counts->changed.notify_all();
        });
        {
            std::lock_guard<std::mutex> lock(counts_->mutex);
            if (posted) ++counts_->posted;
        }
        counts_->changed.notify_all();
        return posted;
    }

    // Notices posted so far.
    int Posts()
    {
        std::lock_guard<std::mutex> lock(counts_->mutex);
        return counts_->posted;
    }

    // Notices the GUI thread has handled so far: a test that moves a fake clock past a wait for an
    // answer waits for this, not for the post, or the answer may still be unparsed when the
    // wait runs out.
    int Handled()
    {
        std::lock_guard<std::mutex> lock(counts_->mutex);
        return counts_->handled;
    }

    // Waits until `count` notices in all have been posted; false after `timeout`.
    bool WaitForPosts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(counts_->mutex);
        return counts_->changed.wait_for(lock, timeout, [&] { return counts_->posted >= count; });
    }

private:
    struct Counts {
        std::mutex mutex;
        std::condition_variable changed;
        int posted = 0;
        int handled = 0;
    };
    serial::NoticeDispatcher& next_;
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace kvtest
