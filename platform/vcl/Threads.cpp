#include "platform/vcl/Threads.h"

#include "platform/vcl/Internal.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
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
// reach all of them at once.
std::mutex g_mutex;
std::condition_variable g_changed;
bool g_shutdown = false;
int g_pending = 0;

std::mutex g_onceMutex;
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
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_shutdown) return false;
        ++g_pending;
    }
    // fn stays on the caller's stack: the GUI side touches it only while the caller waits for
    // Done, and never once the caller has abandoned the call.
    const std::function<void()>* target = &fn;
    QMetaObject::invokeMethod(
        app,
        [call, target] {
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                if (call->state == SyncCall::Abandoned) return;
                call->state = SyncCall::Running;
            }
            std::exception_ptr error;
            try {
                (*target)();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(g_mutex);
            call->error = error;
            call->state = SyncCall::Done;
            g_changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(g_mutex);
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
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_shutdown) return false;
    }
    QMetaObject::invokeMethod(
        app, [fn = std::move(fn)] { RunLogged(fn); }, Qt::QueuedConnection);
    return true;
}

bool QueueOnce(const std::string& key, std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(g_onceMutex);
        if (!g_onceKeys.insert(key).second) return false;
    }
    auto release = [key] {
        std::lock_guard<std::mutex> lock(g_onceMutex);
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
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shutdown = true;
    g_changed.notify_all();
}

bool ThreadsShutDown()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_shutdown;
}

void RestartThreads()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shutdown = false;
}

int PendingSynchronizeCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_pending;
}

}  // namespace vcl
