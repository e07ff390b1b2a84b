#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// AnsiString helpers with the class library's names and behaviour. Positions are 1-based as the
// class library counts them; 0 means "not found".

namespace rtl {
// Windows-1252 letter case (ASCII plus the accented letters of the code page).
char UpperChar1252(char c);
char LowerChar1252(char c);
}  // namespace rtl

template <std::integral T>
AnsiString IntToStr(T value)
{
    return std::to_string(value);
}

// Decimal text with optional blanks before it and a sign; "$1F" and "0x1F" are hexadecimal.
// Anything else, trailing blanks included, or a value beyond the type raises EConvertError.
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);
bool TryStrToInt(std::string_view text, int& value);

// Decimal text with "." as the decimal point and an optional exponent, blanks around it allowed.
double StrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& value);

// Shortest general form with 15 significant digits: "0.1", "100", "1.5E-5", "1E20".
AnsiString FloatToStr(double value);

// Upper-case hexadecimal of the value's bits, at least `digits` wide: IntToHex(-1, 4) is
// "FFFFFFFF" for an int.
AnsiString IntToHexBits(std::uint64_t bits, int digits);
template <std::integral T>
AnsiString IntToHex(T value, int digits)
{
    return IntToHexBits(std::uint64_t(std::make_unsigned_t<T>(value)), digits);
}

// Blanks and control characters (everything up to ' ') removed from the ends.
AnsiString Trim(std::string_view s);
AnsiString TrimLeft(std::string_view s);
AnsiString TrimRight(std::string_view s);

// ASCII letters only, as the class library's UpperCase/LowerCase; the Ansi forms also change the
// accented letters of Windows-1252.
AnsiString UpperCase(std::string_view s);
AnsiString LowerCase(std::string_view s);
AnsiString AnsiUpperCase(std::string_view s);
AnsiString AnsiLowerCase(std::string_view s);

// Comparisons without regard to case: <0, 0, >0. The Ansi forms fold Windows-1252 letters too.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// `s` between quotes with each quote inside doubled: QuotedStr("It's") is 'It''s'.
AnsiString QuotedStr(std::string_view s);
AnsiString AnsiQuotedStr(std::string_view s, char quote);

// `s` with backslash, quote, CR and LF written as \\, \", \r and \n: the quoting of registry
// files, and of log lines whose texts come from an operator, so no text can end its field or line.
AnsiString BackslashEscaped(std::string_view s);

// 1-based position of the first `sub` in `s`, 0 when absent or when `sub` is empty.
int Pos(std::string_view sub, std::string_view s);
// As Pos, starting the search at 1-based `offset`; 0 when offset is outside the text.
int PosEx(std::string_view sub, std::string_view s, int offset = 1);

// AnsiString::SubString(index, count): `count` characters from 1-based `index`. An index below 1
// counts as 1, an index past the end or a count below 1 gives "", a count past the end stops there.
AnsiString SubString(std::string_view s, int index, int count);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };

// The set of replace flags: TReplaceFlags() << rfReplaceAll, or rfReplaceAll | rfIgnoreCase.
class TReplaceFlags {
public:
    constexpr TReplaceFlags() = default;
    constexpr TReplaceFlags(TReplaceFlag flag) : bits_(flag) {}
    constexpr TReplaceFlags operator<<(TReplaceFlag flag) const { return Bits(bits_ | flag); }
    constexpr TReplaceFlags operator|(TReplaceFlag flag) const { return *this << flag; }
    constexpr bool Contains(TReplaceFlag flag) const { return (bits_ & flag) != 0; }

private:
    static constexpr TReplaceFlags Bits(unsigned bits)
    {
        TReplaceFlags f;
        f.bits_ = bits;
        return f;
    }
    unsigned bits_ = 0;
};

constexpr TReplaceFlags operator|(TReplaceFlag a, TReplaceFlag b) { return TReplaceFlags(a) << b; }

// The first (or with rfReplaceAll every) occurrence of `from` replaced by `to`; rfIgnoreCase
// matches Windows-1252 letters without regard to case. An empty `from` changes nothing.
AnsiString StringReplace(std::string_view s, std::string_view from, std::string_view to,
                         TReplaceFlags flags = TReplaceFlags());
