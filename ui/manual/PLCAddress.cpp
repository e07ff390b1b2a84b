#include "ui/manual/PLCAddress.h"

#include <cctype>

namespace plcaddress {
namespace {

std::string Trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

char ImageArea(char c) { return c == 'I' ? 'E' : c == 'Q' ? 'A' : c == 'M' ? 'M' : 0; }

// "byte.bit" with both parts plain numbers and the bit 0 to 7.
bool ParseBit(const std::string& text, int& byte, int& bit)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot + 1 >= text.size()) return false;
    return IsUnsignedNumber(text.substr(0, dot), &byte) &&
           IsUnsignedNumber(text.substr(dot + 1), &bit) && bit <= 7;
}

}  // namespace

bool IsUnsignedNumber(const AnsiString& text, int* value)
{
    if (text.empty() || text.size() > 9) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (value) *value = n;
    return true;
}

bool ParseGroupAddress(const AnsiString& text, int& area, int& byteAddress)
{
    if (text.size() < 2 || !IsUnsignedNumber(text.substr(1), &byteAddress)) return false;
    area = text[0] == 'I' ? 1 : text[0] == 'Q' ? 2 : text[0] == 'M' ? 3 : 0;
    return true;
}

bool ParseViewerAddress(const AnsiString& raw, TViewerAddress& out)
{
    std::string text = raw;
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    text = Trim(text);
    out = TViewerAddress{};
    if (text.size() < 2) return false;
    if (const char area = ImageArea(text[0])) {
        out.Area = area;
        const char type = text[1];
        if (type == 'B' || type == 'W' || type == 'D') {
            out.Type = type;
            if (!IsUnsignedNumber(Trim(text.substr(2)), &out.Byte)) return false;
        } else {
            out.Type = 'X';
            if (!ParseBit(text.substr(1), out.Byte, out.Bit)) return false;
        }
        return out.Byte + out.Width() <= kImageBytes;
    }
    if (text.compare(0, 2, "DB") != 0) return false;
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot < 3) return false;
    if (!IsUnsignedNumber(Trim(text.substr(2, dot - 2)), &out.DB) || out.DB < 1) return false;
    out.DataBlock = true;
    if (text.compare(dot + 1, 2, "DB") != 0 || dot + 3 >= text.size()) return false;
    out.Type = text[dot + 3];
    const std::string rest = text.substr(dot + 4);
    if (out.Type == 'B' || out.Type == 'W' || out.Type == 'D')
        return IsUnsignedNumber(rest, &out.Byte);
    if (out.Type == 'X') return ParseBit(Trim(rest), out.Byte, out.Bit);
    return false;
}

AnsiString ToBinaryText(unsigned value)
{
    AnsiString out(32, '0');
    for (int i = 0; i < 32; ++i)
        if (value & (1u << (31 - i))) out[std::size_t(i)] = '1';
    return out;
}

}  // namespace plcaddress
