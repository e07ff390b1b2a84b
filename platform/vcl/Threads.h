#pragma once
#include <functional>
#include <string>

// Crossing from worker threads to the GUI thread, the way synchronised calls and posted window
// messages do in the class library.
//
// Shutdown never deadlocks: once the program terminates (Application->Terminate(), the end of
// Application->Run(), the application object going away, or ShutdownThreads()), a worker
// waiting in Synchronize is released and its call is dropped, and workers can no longer
// synchronise or queue. The GUI thread itself is never refused.
namespace vcl {

// Runs fn on the GUI thread and waits for it; on the GUI thread (or without an application
// object) it runs fn at once. Returns true when fn ran, false when the program terminated
// before it could run. An exception thrown by fn is raised again in the calling thread.
bool Synchronize(const std::function<void()>& fn);

// Posts fn to the GUI thread and returns at once. Returns false when refused (a worker after
// shutdown). Without an application object fn runs at once. An exception fn throws is logged.
bool Queue(std::function<void()> fn);

// Posts fn unless a call with the same key is still pending or running (a box raised from a
// fast loop is queued once and not again while it is showing). Returns true when posted.
bool QueueOnce(const std::string& key, std::function<void()> fn);

bool IsGuiThread();

// Called on the GUI thread once the application object exists: from then on a worker's post
// wakes the GUI thread without taking Qt's lock of the posted events. Until then (and without
// it, at the first post from the GUI thread) the first post from a worker wakes it through Qt.
void WatchPostsFromWorkers();

// Releases every waiting Synchronize and refuses later ones from workers.
void ShutdownThreads();
bool ThreadsShutDown();
// Undoes ShutdownThreads, for tests that terminate and then carry on in the same process.
void RestartThreads();
// Forgets every posted call not yet taken, and the keys of QueueOnce with them, for tests that
// carry on in the same process: a call a finished test posted never runs in the next one.
void DropPostedForTests();

// Number of Synchronize calls waiting for the GUI thread (for tests and diagnostics).
int PendingSynchronizeCalls();

}  // namespace vcl
