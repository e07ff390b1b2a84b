#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// One argument of Format, remembered with its kind so that a pattern that does not fit its
// argument raises EConvertError instead of reading the wrong bytes as printf would.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Float, String, Pointer };

    template <std::integral T>
    FormatArg(T v)  // NOLINT: implicit on purpose, Format's arguments convert silently
        : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          bits_(std::uint64_t(std::int64_t(v))),
          size_(sizeof(T))
    {
        if constexpr (!std::is_signed_v<T>) bits_ = std::uint64_t(v);
    }
    template <std::floating_point T>
    FormatArg(T v) : kind_(Kind::Float), float_(double(v))
    {
    }
    FormatArg(const char* s) : kind_(Kind::String), text_(s ? s : "") {}
    FormatArg(const std::string& s) : kind_(Kind::String), text_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::String), text_(s) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), pointer_(p) {}
    FormatArg(std::nullptr_t) : kind_(Kind::Pointer) {}

    Kind kind() const { return kind_; }
    std::int64_t asSigned() const { return std::int64_t(bits_); }
    // The value's bits at its own width, as printf shows a negative int with %x.
    std::uint64_t asBits() const
    {
        return size_ >= 8 ? bits_ : bits_ & ((std::uint64_t(1) << (size_ * 8)) - 1);
    }
    double asFloat() const { return float_; }
    std::string_view asString() const { return text_; }
    const void* asPointer() const { return pointer_; }

private:
    Kind kind_;
    std::uint64_t bits_ = 0;
    std::size_t size_ = 8;
    double float_ = 0;
    std::string_view text_;
    const void* pointer_ = nullptr;
};

AnsiString FormatArgs(std::string_view pattern, const FormatArg* args, std::size_t count);

}  // namespace rtl

// printf patterns ("%d", "%5.2f", "%-10s", "%04X", "%*d", "%%"); std::string arguments fit "%s".
// Length modifiers in the pattern (l, ll, h, z, I64, ...) are accepted and ignored: the argument's
// own type decides. A pattern without its argument, or one that does not fit it, raises
// EConvertError; "%n" is refused.
template <typename... Args>
AnsiString Format(std::string_view pattern, const Args&... args)
{
    const std::array<rtl::FormatArg, sizeof...(Args)> list{rtl::FormatArg(args)...};
    return rtl::FormatArgs(pattern, list.data(), list.size());
}

// The class library's FormatFloat: "0" digit or zero, "#" digit if any, "." decimal point, ","
// thousands, "E+0"/"E-0" exponent, quoted literal text, up to three sections "pos;neg;zero".
// Rounds half away from zero on the decimal value; a value that rounds to zero has no minus sign.
AnsiString FormatFloat(std::string_view format, double value);
