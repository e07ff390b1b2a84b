#pragma once
#include "platform/rtl/Types.h"

#include <functional>

// The exception the system's own service classes raise. Constructing one appends its line to the
// day's application log at once, so a failure leaves a trace even where the caller catches it and
// only returns false. Copies (throw and catch by value) write nothing.
//
// A plain class on purpose, without a base: handlers catch it by its own type.
class EException {
public:
    EException(int code, int value, AnsiString message, AnsiString file, AnsiString function,
               int line);
    EException(const EException&) = default;
    EException& operator=(const EException&) = default;
    ~EException() = default;

    // Appends this exception's line to "AppLog\AppLog-yyyymmdd.log" under the working directory,
    // creating the folder when it is missing. Never fails: a line that cannot be written is lost.
    void WriteAppLog() const;

    // The line WriteAppLog writes for the moment `when`, line end included.
    AnsiString AppLogLine(TDateTime when) const;

    int Code() const { return code_; }
    int Value() const { return value_; }
    const AnsiString& Message() const { return message_; }
    const AnsiString& File() const { return file_; }
    const AnsiString& Function() const { return function_; }
    int Line() const { return line_; }

private:
    int code_;
    int value_;
    AnsiString message_;
    AnsiString file_;
    AnsiString function_;
    int line_;
};

// Raises an EException naming the raising source file, function and line.
#define KV_THROW_EEXCEPTION(code, value, message, function) \
    throw EException((code), (value), (message), __FILE__, (function), __LINE__)

// A handler for the lines a link hands on from a callback (receive faults counted, and the like):
// each line goes to the application log, code and value 0, under the function that made the
// handler. Written where the callback is set, KV_APP_LOG_LINES() names that function; a lambda's
// own __func__ would name "operator()" for every link alike.
std::function<void(const AnsiString& line)> AppLogLines(AnsiString file, AnsiString function,
                                                        int line);
#define KV_APP_LOG_LINES() AppLogLines(__FILE__, __func__, __LINE__)
