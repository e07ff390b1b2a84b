#pragma once
#include <string>
#include <vector>

// What the program's real-time threads (rtl::ThisThreadIsRealTime) take at run time that cannot
// lend them their priority: a pthread mutex without priority inheritance (std::mutex, the mutex
// inside std::condition_variable_any), a reader-writer lock, and Qt's posting of an event or a
// queued call (QCoreApplication::postEvent and the queued QMetaObject::invokeMethod take Qt's lock
// of the posted events, which the GUI thread holds at normal priority). The test executable
// stands in front of the C library's and Qt's entries for the recorder's lifetime; nothing of it
// reaches a program. Under ThreadSanitizer, which has those entries itself, it records nothing.
namespace kvtest {

class RealTimeLockRecorder {
public:
    RealTimeLockRecorder();
    ~RealTimeLockRecorder();
    RealTimeLockRecorder(const RealTimeLockRecorder&) = delete;
    RealTimeLockRecorder& operator=(const RealTimeLockRecorder&) = delete;

    static bool Available();
    // Each take recorded so far: what was taken and the call stack that took it.
    std::vector<std::string> Takes() const;
};

}  // namespace kvtest
