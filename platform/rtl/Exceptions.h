#pragma once
#include <stdexcept>
#include <string>

// The class library's exception family. Everything the text, time and file helpers raise derives
// from Exception, which is a std::runtime_error, so callers may catch either.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Text that is not a number or a date where one is required, or an invalid Format pattern.
// Exception is a virtual base so that another layer's error can be a conversion error as well
// with one message inside (the table engine's field conversions are its own errors too).
class EConvertError : public virtual Exception {
public:
    explicit EConvertError(const std::string& message) : Exception(message) {}
};

// A list index out of range, a duplicate refused, an operation a sorted list does not allow.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};
