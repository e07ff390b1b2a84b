#include "platform/vcl/Threads.h"

#include "platform/vcl/Internal.h"
#include "platform/rtl/PiMutex.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>

namespace vcl {
namespace {

struct SyncCall {
    enum State { Pending, Running, Done, Abandoned };
    State state = Pending;
    std::exception_ptr error;
};

// One lock and one condition for every synchronised call: there are few, and shutdown must
// reach all of them at once. The callers are the real-time worker and hand-over threads, the
// takers the GUI thread: these locks lend a waiting caller's priority to the GUI side holding
// them.
rtl::PiMutex g_mutex;
std::condition_variable_any g_changed;
bool g_shutdown = false;
int g_pending = 0;

rtl::PiMutex g_onceMutex;
std::set<std::string> g_onceKeys;

void RunLogged(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("vcl: queued call failed: %s", e.what());
    } catch (...) {
        qWarning("vcl: queued call failed");
    }
}

// Calls posted to the GUI thread wait here in order; each post also posts one wake-up to the
// application object, which runs the oldest waiting call. The calls cross under this lock rather
// than inside Qt's events: the order is the same, and a thread checker sees the hand-over, which
// it cannot see through the locks inside Qt. The wake-up is posted under the lock too, so the GUI
// side takes the call only after the post has finished.
rtl::PiMutex g_postMutex;
std::deque<std::function<void()>> g_posted;
QCoreApplication* g_postHooked = nullptr;

// The application object is going: its wake-ups go with it, and so do the calls they were for.
void DropPosted()
{
    std::deque<std::function<void()>> dropped;
    std::lock_guard<rtl::PiMutex> lock(g_postMutex);
    dropped.swap(g_posted);
    g_postHooked = nullptr;
}

void RunOldestPosted()
{
    std::function<void()> fn;
    {
        std::lock_guard<rtl::PiMutex> lock(g_postMutex);
        if (g_posted.empty()) return;
        fn = std::move(g_posted.front());
        g_posted.pop_front();
    }
    fn();
}

void Post(QCoreApplication* app, std::function<void()> fn)
{
    std::lock_guard<rtl::PiMutex> lock(g_postMutex);
    if (g_postHooked != app) {
        g_postHooked = app;
        qAddPostRoutine(&DropPosted);
    }
    g_posted.push_back(std::move(fn));
    QMetaObject::invokeMethod(app, &RunOldestPosted, Qt::QueuedConnection);
}

}  // namespace

bool IsGuiThread() { return detail::IsGuiThread(); }

bool Synchronize(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || IsGuiThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<SyncCall>();
    {
        std::lock_guard<rtl::PiMutex> lock(g_mutex);
        if (g_shutdown) return false;
        ++g_pending;
    }
    // fn stays on the caller's stack: the GUI side touches it only while the caller waits for
    // Done, and never once the caller has abandoned the call.
    const std::function<void()>* target = &fn;
    Post(app, [call, target] {
        {
            std::lock_guard<rtl::PiMutex> lock(g_mutex);
            if (call->state == SyncCall::Abandoned) return;
            call->state = SyncCall::Running;
        }
        std::exception_ptr error;
        try {
            (*target)();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<rtl::PiMutex> lock(g_mutex);
        call->error = error;
        call->state = SyncCall::Done;
        g_changed.notify_all();
    });

    std::unique_lock<rtl::PiMutex> lock(g_mutex);
    g_changed.wait(lock, [&] {
        return call->state == SyncCall::Done || (g_shutdown && call->state == SyncCall::Pending);
    });
    --g_pending;
    if (call->state != SyncCall::Done) {
        call->state = SyncCall::Abandoned;
        return false;
    }
    if (call->error) {
        std::exception_ptr error = call->error;
        lock.unlock();
        std::rethrow_exception(error);
    }
    return true;
}

bool Queue(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        RunLogged(fn);
        return true;
    }
    if (!IsGuiThread()) {
        std::lock_guard<rtl::PiMutex> lock(g_mutex);
        if (g_shutdown) return false;
    }
    Post(app, [fn = std::move(fn)] { RunLogged(fn); });
    return true;
}

bool QueueOnce(const std::string& key, std::function<void()> fn)
{
    {
        std::lock_guard<rtl::PiMutex> lock(g_onceMutex);
        if (!g_onceKeys.insert(key).second) return false;
    }
    auto release = [key] {
        std::lock_guard<rtl::PiMutex> lock(g_onceMutex);
        g_onceKeys.erase(key);
    };
    const bool posted = Queue([fn = std::move(fn), release] {
        RunLogged(fn);
        release();
    });
    if (!posted) release();
    return posted;
}

void ShutdownThreads()
{
    std::lock_guard<rtl::PiMutex> lock(g_mutex);
    g_shutdown = true;
    g_changed.notify_all();
}

bool ThreadsShutDown()
{
    std::lock_guard<rtl::PiMutex> lock(g_mutex);
    return g_shutdown;
}

void RestartThreads()
{
    std::lock_guard<rtl::PiMutex> lock(g_mutex);
    g_shutdown = false;
}

int PendingSynchronizeCalls()
{
    std::lock_guard<rtl::PiMutex> lock(g_mutex);
    return g_pending;
}

}  // namespace vcl
