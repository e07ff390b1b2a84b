#include "core/Exception.h"

#include "core/LogLine.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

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

namespace {

AnsiString AppLogText(TDateTime when, int code, int value, const AnsiString& message,
                      const AnsiString& file, const AnsiString& function, int line)
{
    AnsiString text = DateTimeToStr(when);
    text += '|';
    text += std::to_string(code);
    text += ',';
    text += std::to_string(value);
    text += '|';
    text += core::OneLine(file);
    text += '|';
    text += core::OneLine(function);
    text += '(';
    text += std::to_string(line);
    text += ")|";
    text += core::OneLine(message);
    text += ";\r\n";
    return text;
}

void WriteAppLogText(int code, int value, const AnsiString& message, const AnsiString& file,
                     const AnsiString& function, int line)
{
    // One moment names the file and dates the line, so a line never lands in the wrong day.
    const TDateTime now = rtl::CurrentClock().Now();
    const std::string folder = rtl::NativePath("AppLog");
    const std::string path =
        rtl::NativePath("AppLog\\AppLog-" + FormatDateTime("yyyymmdd", now) + ".log");
    const AnsiString text = AppLogText(now, code, value, message, file, function, line);

    // The folder is made by the write itself, so a real-time thread's line does no file I/O here.
    core::AppendToFile(path, text, folder);
}

}  // namespace

AnsiString EException::AppLogLine(TDateTime when) const
{
    return AppLogText(when, code_, value_, message_, file_, function_, line_);
}

void EException::WriteAppLog() const
{
    WriteAppLogText(code_, value_, message_, file_, function_, line_);
}

std::function<void(const AnsiString& line)> AppLogLines(AnsiString file, AnsiString function,
                                                        int line)
{
    return [file = std::move(file), function = std::move(function), line](const AnsiString& text) {
        try {
            WriteAppLogText(0, 0, text, file, function, line);
        } catch (...) {
            // A log line that cannot be written is lost, as the exception's own.
        }
    };
}
