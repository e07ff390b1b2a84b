#include "core/Exception.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

// A log line is one line: a line break inside a key or a peer's text would split it.
AnsiString OneLine(AnsiString text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// Threads of this process take turns, and each line goes out in one append-mode write, so two
// writers (or two processes sharing the home) never interleave or lose a line.
std::mutex& AppLogMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

EException::EException(int code, int value, AnsiString message, AnsiString file,
                       AnsiString function, int line)
    : code_(code),
      value_(value),
      message_(std::move(message)),
      file_(std::move(file)),
      function_(std::move(function)),
      line_(line)
{
    try {
        WriteAppLog();
    } catch (...) {
        // The exception must be complete whatever happens to its log line.
    }
}

AnsiString EException::AppLogLine(TDateTime when) const
{
    AnsiString line = DateTimeToStr(when);
    line += '|';
    line += std::to_string(code_);
    line += ',';
    line += std::to_string(value_);
    line += '|';
    line += OneLine(file_);
    line += '|';
    line += OneLine(function_);
    line += '(';
    line += std::to_string(line_);
    line += ")|";
    line += OneLine(message_);
    line += ";\r\n";
    return line;
}

void EException::WriteAppLog() const
{
    // One moment names the file and dates the line, so a line never lands in the wrong day.
    const TDateTime now = rtl::CurrentClock().Now();
    const std::string folder = rtl::NativePath("AppLog");
    const std::string path =
        rtl::NativePath("AppLog\\AppLog-" + FormatDateTime("yyyymmdd", now) + ".log");
    const AnsiString line = AppLogLine(now);

    std::lock_guard<std::mutex> lock(AppLogMutex());
    if (!DirectoryExists(folder)) CreateDir(folder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t n;
    do {
        n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
}
