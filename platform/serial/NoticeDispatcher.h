#pragma once
#include <functional>

// How a port's reader thread hands a notice to the GUI thread.
//
// The default posts through Qt: the notice runs from the event loop of the QCoreApplication's
// thread. The forms layer may install its own dispatcher (its posted-call queue) instead; it
// must be installed before the first port opens and outlive every open port.
namespace serial {

class NoticeDispatcher {
public:
    virtual ~NoticeDispatcher() = default;

    // Queues fn to run later on the GUI thread; called from reader threads, must not block.
    // False when the notice cannot be delivered (no application, or it is shutting down).
    virtual bool Post(std::function<void()> fn) = 0;
};

// The dispatcher readers use now.
NoticeDispatcher& CurrentNoticeDispatcher();

// Installs a dispatcher; nullptr restores the Qt one.
void SetNoticeDispatcher(NoticeDispatcher* dispatcher);

// From now on no notice is posted, and every reader waiting for the GUI thread to finish a
// notice is let go (it then only waits for its port to close). The Qt dispatcher calls this when
// the application is about to quit or is destroyed; a forms layer with its own dispatcher calls
// it at its shutdown.
void ShutdownNotices();
bool NoticesShutDown();

// Readers register to be let go by ShutdownNotices. The callback runs on the thread that shuts
// down, with the registry locked: it must only flag and wake its reader.
int AddShutdownListener(std::function<void()> release);
void RemoveShutdownListener(int token);

}  // namespace serial
