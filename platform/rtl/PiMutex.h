#pragma once
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <type_traits>

namespace rtl {

// A lock with priority inheritance. A thread under SCHED_FIFO (the hand-over, the worker cycle,
// the soft PLC's scan) that waits for a lock held by a thread of normal priority lends that
// holder its priority until the lock is released, so a loaded machine that preempts the holder
// cannot keep the real-time thread past its handshake windows. Takes the place of std::mutex with
// std::lock_guard and std::unique_lock (with rtl::PiCondition where one waits on it).
class PiMutex {
public:
    PiMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~PiMutex() { pthread_mutex_destroy(&mutex_); }
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

private:
    pthread_mutex_t mutex_;
};

// A PiMutex that also takes std::shared_lock. The C library's reader-writer locks cannot inherit
// priority, so a reader takes the lock whole: readers wait for each other, which costs nothing
// where every hold is a copy of a few cached words, and a real-time writer that waits for a
// reader of normal priority lends it its priority as it would any holder.
class PiSharedMutex {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void lock_shared() { mutex_.lock(); }
    void unlock_shared() { mutex_.unlock(); }
    bool try_lock_shared() { return mutex_.try_lock(); }

private:
    PiMutex mutex_;
};

// A condition to wait on under a PiMutex (or any lock) whose notify takes no lock at all: a
// real-time thread that tells a thread of normal priority that something changed must not wait
// for it, and std::condition_variable_any notifies under a plain mutex of its own that the waiter
// holds while it goes to sleep. A waiter reads the generation before it asks its predicate under
// the caller's lock, so a change made under that lock and told after it is never missed.
class PiCondition {
public:
    void notify_all();
    template <class Lock, class Predicate>
    void wait(Lock& lock, Predicate ready)
    {
        while (!ready()) {
            const std::uint32_t seen = generation_.load(std::memory_order_acquire);
            if (ready()) return;
            lock.unlock();
            Sleep(seen, -1);
            lock.lock();
        }
    }
    // False when the time ran out with `ready` still false.
    template <class Lock, class Predicate>
    bool wait_until(Lock& lock, std::chrono::steady_clock::time_point deadline, Predicate ready)
    {
        while (!ready()) {
            const std::uint32_t seen = generation_.load(std::memory_order_acquire);
            if (ready()) return true;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0)) return false;
            lock.unlock();
            Sleep(seen, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
            lock.lock();
        }
        return true;
    }
    template <class Lock, class Predicate>
    bool wait_for(Lock& lock, std::chrono::nanoseconds timeout, Predicate ready)
    {
        return wait_until(lock, std::chrono::steady_clock::now() + timeout, ready);
    }

private:
    // Sleeps while the generation is still `seen`, at most `ns` nanoseconds (-1: no limit).
    void Sleep(std::uint32_t seen, long long ns);
    std::atomic<std::uint32_t> generation_{0};
};

// True for the locks that inherit priority. A class whose lock a real-time thread takes names
// RealTimeLockAudit its friend, so the audit's tests can ask this of the lock's declared type and
// a lock turned back into a plain one fails them.
template <class Lock>
inline constexpr bool kInheritsPriority = std::is_same_v<std::remove_cv_t<Lock>, PiMutex> ||
                                          std::is_same_v<std::remove_cv_t<Lock>, PiSharedMutex>;

struct RealTimeLockAudit;

}  // namespace rtl
