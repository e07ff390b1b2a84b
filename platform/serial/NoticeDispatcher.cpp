#include "platform/serial/NoticeDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace serial {
namespace {

std::atomic<bool> g_shutDown{false};
std::mutex g_listenersMutex;
std::map<int, std::function<void()>> g_listeners;
int g_nextToken = 1;

// Posts to the application object, which lives on the GUI thread. The mutex makes the check
// for a live application and the post one step against the application's destruction.
class QtNoticeDispatcher final : public NoticeDispatcher {
public:
    bool Post(std::function<void()> fn) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (NoticesShutDown()) return false;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return false;
        if (app != hooked_) {
            hooked_ = app;
            qAddPostRoutine(&QtNoticeDispatcher::ApplicationGone);
            QObject::connect(app, &QCoreApplication::aboutToQuit, &ShutdownNotices);
        }
        // The notice itself crosses in our own locked queue; Qt only carries a wake-up without
        // captures. A functor handed to Qt would be written by this thread and read by the GUI
        // thread under Qt's own lock, which the thread checker cannot see.
        {
            std::lock_guard<std::mutex> queued(queueMutex_);
            queue_.push_back(std::move(fn));
        }
        // With a live application a queued call is always taken; were it not, the notice stays
        // queued and runs at the next wake-up rather than being lost or run twice.
        QMetaObject::invokeMethod(
            app, [] { Instance().Drain(); }, Qt::QueuedConnection);
        return true;
    }

    static QtNoticeDispatcher& Instance()
    {
        static QtNoticeDispatcher instance;
        return instance;
    }

private:
    // Runs at the start of the application's destruction.
    static void ApplicationGone()
    {
        std::lock_guard<std::mutex> lock(Instance().mutex_);
        ShutdownNotices();
    }

    // Runs the queued notices in the order they were posted; each wake-up takes what is there,
    // so a notice whose own wake-up comes later finds the queue already served.
    void Drain()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                if (queue_.empty()) return;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            fn();
        }
    }

    std::mutex mutex_;
    QCoreApplication* hooked_ = nullptr;
    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
};

std::atomic<NoticeDispatcher*> g_dispatcher{nullptr};

}  // namespace

NoticeDispatcher& CurrentNoticeDispatcher()
{
    NoticeDispatcher* d = g_dispatcher.load();
    return d ? *d : QtNoticeDispatcher::Instance();
}

void SetNoticeDispatcher(NoticeDispatcher* dispatcher) { g_dispatcher.store(dispatcher); }

void ShutdownNotices()
{
    std::lock_guard<std::mutex> lock(g_listenersMutex);
    g_shutDown.store(true);
    for (auto& [token, release] : g_listeners) release();
}

bool NoticesShutDown() { return g_shutDown.load(); }

int AddShutdownListener(std::function<void()> release)
{
    std::lock_guard<std::mutex> lock(g_listenersMutex);
    const int token = g_nextToken++;
    g_listeners.emplace(token, std::move(release));
    return token;
}

void RemoveShutdownListener(int token)
{
    std::lock_guard<std::mutex> lock(g_listenersMutex);
    g_listeners.erase(token);
}

}  // namespace serial
