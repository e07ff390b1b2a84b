#pragma once
#include "sim/unitid/LineSimSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace unitidsim {

// The unit-ID tester at the far end of a serial line: it takes each identifier the station sends
// ("ID" and a CR), logs it and answers with a NUL-ended reply made from its reply template. Fault
// knobs garble replies, split them across writes or drop them. Control commands (Execute) come
// from the program's control socket or straight from a test; README.md lists them.
class UnitIdTester {
public:
    static constexpr std::size_t MaxLine = 4096;  // an identifier longer is dropped, and logged
    static constexpr std::size_t MaxLog = 10000;

    // Serves the line on farFd (not owned, non-blocking) on a thread of its own.
    explicit UnitIdTester(int farFd);
    ~UnitIdTester();
    UnitIdTester(const UnitIdTester&) = delete;
    UnitIdTester& operator=(const UnitIdTester&) = delete;

    // One control command; the reply starts with "OK" or "ERR". LOG answers its entries first,
    // one a line. Safe from any thread.
    std::string Execute(const std::string& line);

    std::vector<std::string> Log() const;
    // Waits (in real time, up to timeout) until the log holds at least count entries.
    bool WaitForLog(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // QUIT was asked for.
    bool QuitRequested() const { return quit_; }

    // "\0", "\r", "\n", "\t", "\\" and "\xHH" in text give their bytes; false for a bad escape.
    static bool Unescape(const std::string& text, std::string& bytes);
    // Bytes outside printable ASCII (and the backslash) as escapes.
    static std::string Escape(const std::string& bytes);

private:
    void Loop();
    void Received(const std::string& id);
    void WriteReply(std::string reply, std::size_t split, int gapMs);
    bool WriteAll(const char* data, std::size_t size);
    void AddLogLocked(const std::string& entry);
    std::string ExecuteLocked(const std::string& upperVerb, const std::vector<std::string>& args,
                              const std::string& rest);

    const int fd_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};

    mutable std::mutex mutex_;
    unitidsim::BoundedLog log_{MaxLog};
    std::string pending_;  // bytes of the identifier under way
    bool overlong_ = false;
    std::string replyTemplate_ = "{id}";
    bool garble_ = false;
    std::size_t split_ = 0;  // 0: whole replies
    int splitGapMs_ = 20;
    long dropNext_ = 0;  // replies still to drop; -1 all
    unsigned long received_ = 0;
    unsigned long replies_ = 0;
    unsigned long dropped_ = 0;
    std::mutex writeMutex_;  // one reply, or one SEND, goes out whole before the next

    std::thread thread_;
};

}  // namespace unitidsim
