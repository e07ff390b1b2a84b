#include "platform/db/Collation.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace db::detail {
namespace {

char32_t FoldCodePoint(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x160:
            return 0x161;  // S caron
        case 0x152:
            return 0x153;  // OE
        case 0x17D:
            return 0x17E;  // Z caron
        case 0x178:
            return 0xFF;  // Y diaeresis
        default:
            return c;
    }
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = rtl::LowerChar1252(a[i]), y = rtl::LowerChar1252(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CompareUtf8NoCase(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = FoldCodePoint(rtl::NextUtf8(a, i));
        char32_t y = FoldCodePoint(rtl::NextUtf8(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace db::detail
