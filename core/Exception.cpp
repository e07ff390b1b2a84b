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

AnsiString EException::AppLogLine(TDateTime when) const
{
    AnsiString line = DateTimeToStr(when);
    line += '|';
    line += std::to_string(code_);
    line += ',';
    line += std::to_string(value_);
    line += '|';
    line += core::OneLine(file_);
    line += '|';
    line += core::OneLine(function_);
    line += '(';
    line += std::to_string(line_);
    line += ")|";
    line += core::OneLine(message_);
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

    if (!DirectoryExists(folder)) CreateDir(folder);
    core::AppendToFile(path, line);
}
