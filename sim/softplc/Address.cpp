/*
 * Converts between the text of an S7 address and its area, block, width, byte and bit. Parse
 * upper-cases the text, reads it left to right with one position that Number advances, and hands
 * over the result only once the whole text has matched. Text writes the same form back, in upper
 * case.
 */
#include "sim/softplc/Address.h"

#include <cctype>

namespace softplc {

namespace {

// A decimal number of at most `digits` digits at `pos`; advances `pos`.
bool Number(const std::string& s, size_t& pos, int digits, int& value)
{
    size_t start = pos;
    long v = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) &&
           pos - start < size_t(digits))
        v = v * 10 + (s[pos++] - '0');
    // A digit left over after the limit fails the number instead of being cut off: with five
    // digits allowed, "123456" is refused. The limit also keeps v far from overflow.
    if (pos == start || (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))))
        return false;
    value = int(v);
    return true;
}

int WidthOf(char letter)
{
    switch (letter) {
        case 'B':
            return 1;
        case 'W':
            return 2;
        case 'D':
            return 4;
        case 'X':
            return 0;
        default:
            return -1;
    }
}

}  // namespace

bool Address::Parse(const std::string& text, Address& address)
{
    std::string s;
    for (char c : text) s += char(std::toupper(static_cast<unsigned char>(c)));
    Address a;
    size_t pos = 0;
    if (s.rfind("DB", 0) == 0) {
        pos = 2;
        if (!Number(s, pos, 5, a.db) || a.db < 1 || a.db > 65535) return false;
        if (s.compare(pos, 3, ".DB") != 0 || pos + 3 >= s.size()) return false;
        pos += 3;
        a.area = 'D';
        a.width = WidthOf(s[pos++]);
        if (a.width < 0) return false;
    } else if (!s.empty() && (s[0] == 'E' || s[0] == 'A' || s[0] == 'M')) {
        a.area = s[0];
        pos = 1;
        a.width = 0;
        if (pos < s.size() && !std::isdigit(static_cast<unsigned char>(s[pos]))) {
            a.width = WidthOf(s[pos++]);
            // X is refused here: a bit in these areas is written without a letter, as in E4.3.
            if (a.width <= 0) return false;
        }
    } else {
        return false;
    }
    if (!Number(s, pos, 5, a.byte) || a.byte > 65535) return false;
    if (a.width == 0) {
        if (pos >= s.size() || s[pos] != '.') return false;
        ++pos;
        if (!Number(s, pos, 1, a.bit) || a.bit > 7) return false;
    }
    if (pos != s.size()) return false;
    address = a;
    return true;
}

std::string Address::Text() const
{
    // Indexed by the width in bytes, 0 for a bit; 3 is no width, so a filler stands at that place.
    static const char widths[] = {'X', 'B', 'W', '?', 'D'};
    std::string t;
    if (area == 'D') {
        t += "DB";
        t += std::to_string(db);
        t += ".DB";
        t += widths[width];
    } else {
        t += area;
        if (width != 0) t += widths[width];
    }
    t += std::to_string(byte);
    if (width == 0) {
        t += '.';
        t += std::to_string(bit);
    }
    return t;
}

}  // namespace softplc
