#include "ui/setup/PLCUserSettingsValues.h"

namespace plcuser {

bool ParseWord(const AnsiString& text, int& value)
{
    size_t first = 0, last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    if (first == last) return false;
    long n = 0;
    for (size_t i = first; i < last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        if (n > 65535) return false;
    }
    value = int(n);
    return true;
}

std::array<int, HandshakeWords> DecodeWords(const S7Bytes& block, int base, bool& complete)
{
    std::array<int, HandshakeWords> words{};
    complete = base >= 0;
    for (int n = 0; n < HandshakeWords && base >= 0; ++n) {
        const size_t at = size_t(base) + 2 * size_t(n);
        if (at + 1 >= block.size()) {
            complete = false;
            break;
        }
        words[size_t(n)] = (block[at] << 8) | block[at + 1];  // S7 words are big-endian
    }
    return words;
}

std::array<bool, DisplayBits> DecodeBits(const S7Bytes& block, int base, bool& complete)
{
    std::array<bool, DisplayBits> bits{};
    complete = base >= 0;
    for (int n = 0; n < DisplayBits && base >= 0; ++n) {
        const size_t at = size_t(base) + size_t(n / 8);
        if (at >= block.size()) {
            complete = false;
            break;
        }
        bits[size_t(n)] = (block[at] >> (n % 8)) & 1;
    }
    return bits;
}

}  // namespace plcuser
