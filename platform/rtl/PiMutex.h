#pragma once
#include <pthread.h>

namespace rtl {

// A lock with priority inheritance. A thread under SCHED_FIFO (the hand-over, the worker cycle,
// the soft PLC's scan) that waits for a lock held by a thread of normal priority lends that
// holder its priority until the lock is released, so a loaded machine that preempts the holder
// cannot keep the real-time thread past its handshake windows. Takes the place of std::mutex with
// std::lock_guard and std::unique_lock (with std::condition_variable_any where one waits on it).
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

}  // namespace rtl
