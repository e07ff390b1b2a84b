/*
 * Converts text between Windows-1252, UTF-16 and UTF-8 by way of the code point of each character.
 * CodePointOf and ByteOf are the two directions of the 1252 table; AppendUtf8 writes a code point
 * and NextUtf8 reads one. Input that cannot be converted raises no error: broken UTF-8 becomes
 * kReplacement, which ByteOf turns into '?' as it does a character outside the code page.
 */
#include "platform/rtl/Encoding.h"

#include <array>

namespace rtl {
namespace {

// Code points of bytes 0x80..0x9F; undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

char32_t CodePointOf(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

// The 1252 byte of a code point, '?' when the code page has none.
char ByteOf(char32_t u)
{
    // 0x80 to 0x9F are left to the table: U+20AC is found at index 0 and gives byte 0x80, while
    // U+0080 is not in it and gives '?'.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
    for (size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == u) return char(0x80 + k);
    }
    return '?';
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        // Every 1252 character lies in the basic plane.
        out.push_back(char(0xE0 | (c >> 12)));
        // For U+20AC the three bytes are E2, 82 and AC.
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::u16string Cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text) out.push_back(char16_t(CodePointOf(c)));
    return out;
}

std::string Utf16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A surrogate pair is one character: one '?'.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
            u = kReplacement;
        }
        out.push_back(ByteOf(u));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char c : text) AppendUtf8(out, CodePointOf(c));
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // NextUtf8 moves i by at least one byte, so the loop ends.
    for (size_t i = 0; i < text.size();) out.push_back(ByteOf(NextUtf8(text, i)));
    return out;
}

// `i` must be below text.size() on entry, since the lead byte is read unchecked.
char32_t NextUtf8(std::string_view text, std::size_t& i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra;
    // The range the first continuation byte must lie in, which rules out overlong forms,
    // surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    // The mask leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size()) return kReplacement;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The offending byte is not consumed, so it is read next as a lead: E2 41 gives U+FFFD and
        // then 'A'.
        if (c < (k == 0 ? low : 0x80) || c > (k == 0 ? high : 0xBF)) return kReplacement;
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace rtl
