/*
 * Notes the locks that real-time threads take, by defining the C library's and Qt's entry points
 * in the test executable itself. Each entry calls Record, which keeps a reason and a call stack in
 * a fixed table, and then goes on to the real function that Next looks up. RealTimeLockRecorder
 * switches the recording on and off, and Takes turns the table into text. The table and its
 * counter are shared by the whole process, so a new recorder starts them over for everyone.
 */
#include "tests/support/LockRecorder.h"

#include "platform/rtl/RealTimeThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(KAVRON_THREAD_SANITIZER) || defined(__SANITIZE_THREAD__)
#define KAVRON_LOCK_RECORDER 0
#else
#define KAVRON_LOCK_RECORDER 1
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out, size_t size);
#endif

namespace {

constexpr int kMaxTakes = 64;
constexpr int kMaxFrames = 14;

// One slot of the table. It holds a pointer to a string literal and raw return addresses, so that
// recording needs no string; names are looked up later, in Takes.
struct Take {
    const char* what;
    int depth;
    void* frames[kMaxFrames];
};

std::atomic<bool> g_recording{false};
std::atomic<int> g_takes{0};
Take g_take[kMaxTakes];
thread_local bool t_inRecorder = false;

void Record(const char* what)
{
    if (!g_recording.load(std::memory_order_relaxed) || t_inRecorder ||
        !rtl::ThisThreadIsRealTime())
        return;
    // Locks taken by backtrace itself come back through the entries below; the flag keeps them
    // from being recorded and from recursing.
    t_inRecorder = true;
    // The atomic add gives each thread a slot of its own. The counter runs on past the table's
    // end, so Takes can tell how many did not fit.
    const int i = g_takes.fetch_add(1);
    if (i < kMaxTakes) {
        g_take[i].what = what;
        g_take[i].depth = backtrace(g_take[i].frames, kMaxFrames);
    }
    t_inRecorder = false;
}

// The entry the recorder stands in front of. Resolved at the first call without a guard of a
// local static: the first calls come from other libraries' initialisers, before main and before
// the sanitizer's own entries are ready.
template <class Fn>
Fn Next(std::atomic<Fn>& cache, const char* name)
{
    Fn fn = cache.load(std::memory_order_acquire);
    if (fn) return fn;
    fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    if (!fn) {
        std::fprintf(stderr, "lock recorder: no %s\n", name);
        std::abort();
    }
    // Threads that race here look up the same address, so storing it twice changes nothing.
    cache.store(fn, std::memory_order_release);
    return fn;
}

using MutexLock = int (*)(pthread_mutex_t*);
using RwLock = int (*)(pthread_rwlock_t*);
using PostEvent = void (*)(QObject*, QEvent*, int);
using InvokeMethod = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
std::atomic<MutexLock> g_mutexLock{nullptr};
std::atomic<RwLock> g_readLock{nullptr};
std::atomic<RwLock> g_writeLock{nullptr};
std::atomic<PostEvent> g_postEvent{nullptr};
std::atomic<InvokeMethod> g_invokeMethod{nullptr};

}  // namespace

#if KAVRON_LOCK_RECORDER

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    // glibc's kinds: 32 inherits priority, 64 raises to a ceiling; either bounds the wait.
    if ((mutex->__data.__kind & (32 | 64)) == 0) Record("a mutex without priority inheritance");
    return Next(g_mutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    Record("a reader-writer lock");
    return Next(g_readLock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    Record("a reader-writer lock");
    return Next(g_writeLock, "pthread_rwlock_wrlock")(lock);
}

}  // extern "C"

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    Record("Qt's lock of the posted events (QCoreApplication::postEvent)");
    // dlsym knows a C++ function only by its mangled name, so the string must match the signature
    // defined here; if it does not, Next aborts the program.
    Next(g_postEvent, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi")(receiver, event,
                                                                            priority);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret)
{
    // A direct call runs the slot in place and posts nothing, so it passes unrecorded.
    if (type != Qt::DirectConnection)
        Record("Qt's lock of the posted events (a queued QMetaObject::invokeMethod)");
    return Next(g_invokeMethod,
                "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15"
                "QSlotObjectBaseEN2Qt14ConnectionTypeEPv")(object, slot, type, ret);
}

#endif

namespace kvtest {

RealTimeLockRecorder::RealTimeLockRecorder()
{
    void* prime[1];
    backtrace(prime, 1);  // its first call loads the unwinder, which allocates and locks
    // Cleared before recording is switched on, so that no new take is wiped out.
    g_takes = 0;
    g_recording = true;
}

RealTimeLockRecorder::~RealTimeLockRecorder() { g_recording = false; }

bool RealTimeLockRecorder::Available() { return KAVRON_LOCK_RECORDER != 0; }

std::vector<std::string> RealTimeLockRecorder::Takes() const
{
    std::vector<std::string> takes;
    const int n = std::min(g_takes.load(), kMaxTakes);
    for (int i = 0; i < n; ++i) {
        const Take& t = g_take[i];
        std::string text = t.what;
        // Frame 0 is the recorder, frame 1 its entry.
#if defined(__SANITIZE_ADDRESS__)
        for (int f = 2; f < t.depth; ++f) {
            char line[512];
            __sanitizer_symbolize_pc(t.frames[f], "%f %L", line, sizeof line);
            text += std::string("\n    ") + line;
        }
#else
        // backtrace_symbols returns all names in one malloc'd block, freed as a whole. If it
        // returns null, the take is listed without its stack.
        std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(t.frames, t.depth),
                                                           &std::free);
        for (int f = 2; names && f < t.depth; ++f) text += std::string("\n    ") + names.get()[f];
#endif
        takes.push_back(text);
    }
    // With 70 takes, the first 64 are listed and the last entry reads "and 6 more".
    if (g_takes.load() > kMaxTakes)
        takes.push_back("and " + std::to_string(g_takes.load() - kMaxTakes) + " more");
    return takes;
}

}  // namespace kvtest
