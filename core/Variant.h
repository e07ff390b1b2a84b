#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <string_view>
#include <variant>

// The class library's variant as the observers receive it: empty, a bool, an integer, a floating
// value or a text. Reading it as another kind converts the way the class library does (a number
// as its decimal text, a numeric text as its number); a text that is no number raises
// EConvertError.
class Variant {
public:
    enum Kind { varEmpty, varBoolean, varInteger, varDouble, varString };

    Variant() = default;
    Variant(bool v) : value_(v) {}
    Variant(int v) : value_(std::int64_t(v)) {}
    Variant(unsigned v) : value_(std::int64_t(v)) {}
    Variant(long v) : value_(std::int64_t(v)) {}
    Variant(unsigned long v) : value_(std::int64_t(v)) {}
    Variant(long long v) : value_(std::int64_t(v)) {}
    Variant(double v) : value_(v) {}
    Variant(const char* v) : value_(AnsiString(v)) {}
    Variant(std::string_view v) : value_(AnsiString(v)) {}
    Variant(AnsiString v) : value_(std::move(v)) {}

    Kind VarType() const { return Kind(value_.index()); }
    bool IsEmpty() const { return VarType() == varEmpty; }

    // Empty reads as "", 0, 0.0 and false.
    AnsiString AsString() const;
    std::int64_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;

    bool operator==(const Variant& other) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, AnsiString> value_;
};
