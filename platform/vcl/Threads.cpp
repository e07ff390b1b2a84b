#include "platform/vcl/Threads.h"

#include "platform/vcl/Internal.h"
#include "platform/rtl/PiMutex.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
// takers the GUI thread: the lock lends a waiting caller's priority to the GUI side holding it,
// and the GUI side tells a finished call without taking any other lock.
rtl::PiMutex g_mutex;
rtl::PiCondition g_changed;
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

// Calls posted to the GUI thread wait here in order. The calls cross under this lock rather than
// inside Qt's events: the order is the same, and a thread checker sees the hand-over, which it
// cannot see through the locks inside Qt. A post from the GUI thread wakes it with a posted call
// to the application object; a post from another thread counts up an eventfd that a socket
// notifier of the GUI thread watches, so a real-time worker never takes Qt's lock of the posted
// events, which the GUI thread holds at normal priority. Each wake-up runs the oldest waiting
// call; the calls run in the order of their posts, whichever way they were woken.
rtl::PiMutex g_postMutex;
std::deque<std::function<void()>> g_posted;
QCoreApplication* g_postHooked = nullptr;
QSocketNotifier* g_wakeNotifier = nullptr;  // the GUI thread's, for g_postHooked
const int g_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

// The application object is going: its wake-ups go with it, and so do the calls they were for.
void DropPosted()
{
    std::deque<std::function<void()>> dropped;
    std::lock_guard<rtl::PiMutex> lock(g_postMutex);
    dropped.swap(g_posted);
    g_postHooked = nullptr;
    g_wakeNotifier = nullptr;  // a child of the application object, going with it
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

void WakeFromWorker(std::uint64_t count = 1)
{
    ssize_t n;
    do {
        n = ::write(g_wakeFd, &count, sizeof count);
    } while (n < 0 && errno == EINTR);
}

// On the GUI thread: runs one call, as a posted event would, and leaves the rest of the wake-ups
// counted, so a call that shows a box does not hold back the calls behind it.
void RunWokenPosted()
{
    std::uint64_t count = 0;
    if (::read(g_wakeFd, &count, sizeof count) != sizeof count || count == 0) return;
    if (count > 1) WakeFromWorker(count - 1);
    RunOldestPosted();
}

QSocketNotifier* MakeWakeNotifier(QCoreApplication* app)
{
    if (g_wakeFd < 0) return nullptr;
    auto* notifier = new QSocketNotifier(g_wakeFd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { RunWokenPosted(); });
    return notifier;
}

// Under g_postMutex. The notifier is made on the GUI thread; a worker's post that comes first
// wakes it through Qt until it is there.
void HookPosts(QCoreApplication* app, bool gui)
{
    g_postHooked = app;
    g_wakeNotifier = nullptr;
    qAddPostRoutine(&DropPosted);
    if (gui) {
        g_wakeNotifier = MakeWakeNotifier(app);
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [app] {
            std::lock_guard<rtl::PiMutex> lock(g_postMutex);
            if (g_postHooked == app && !g_wakeNotifier) g_wakeNotifier = MakeWakeNotifier(app);
        },
        Qt::QueuedConnection);
}

void Post(QCoreApplication* app, std::function<void()> fn)
{
    const bool gui = IsGuiThread();
    std::lock_guard<rtl::PiMutex> lock(g_postMutex);
    if (g_postHooked != app) HookPosts(app, gui);
    g_posted.push_back(std::move(fn));
    // The wake-up is made under the lock, so the GUI side takes the call only after the post has
    // finished.
    if (!gui && g_wakeNotifier)
        WakeFromWorker();
    else
        QMetaObject::invokeMethod(app, &RunOldestPosted, Qt::QueuedConnection);
}

}  // namespace

bool IsGuiThread() { return detail::IsGuiThread(); }

void WatchPostsFromWorkers()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !IsGuiThread()) return;
    std::lock_guard<rtl::PiMutex> lock(g_postMutex);
    if (g_postHooked != app) HookPosts(app, true);
}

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

void DropPostedForTests()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<rtl::PiMutex> lock(g_postMutex);
        dropped.swap(g_posted);
    }
    std::lock_guard<rtl::PiMutex> lock(g_onceMutex);
    g_onceKeys.clear();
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
