/*
 * Keeps a list of data-block words and raises each in the PLC image at its own pace: Command adds,
 * replaces or drops entries, and Scan counts them down and writes the words that are due.
 */
#include "sim/softplc/CountingWords.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace softplc {

namespace {

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string CountingWords::Command(const std::vector<std::string>& w)
{
    if (w.size() == 2 && Upper(w[1]) == "OFF") {
        words_.clear();
        return "OK";
    }
    Address a;
    if (w.size() < 2 || w.size() > 3 || !Address::Parse(w[1], a) || a.area != 'D' || a.width != 2)
        return "ERR COUNT takes a data-block word (DBn.DBWm), then a scan count or OFF";
    auto same = [&](const Word& x) { return x.address.db == a.db && x.address.byte == a.byte; };
    // Any entry for this word goes first, so a word is listed at most once and OFF has nothing
    // more to do.
    words_.erase(std::remove_if(words_.begin(), words_.end(), same), words_.end());
    if (w.size() == 3 && Upper(w[2]) == "OFF") return "OK";
    long every = 1;
    if (w.size() == 3) {
        char* end = nullptr;
        every = std::strtol(w[2].c_str(), &end, 10);
        if (w[2].empty() || *end || every < 1 || every > 100000)
            return "ERR COUNT scan count \"" + w[2] + "\" outside 1 to 100000";
    }
    words_.push_back({a, every, every});
    return "OK";
}

void CountingWords::Scan(plc32::Image& image)
{
    for (Word& w : words_) {
        // With every at 3, left goes 3, 2, 1, 0 and the word rises on the third scan.
        if (--w.left > 0) continue;
        w.left = w.every;
        auto bytes = image.Bytes('D', w.address.db);
        const size_t at = size_t(w.address.byte);
        if (at + 2 > bytes.size()) continue;
        // The high byte comes first: 00 FF becomes 01 00, and FF FF wraps to 00 00.
        const unsigned v = ((unsigned(bytes[at]) << 8 | bytes[at + 1]) + 1) & 0xFFFF;
        bytes[at] = uint8_t(v >> 8);
        bytes[at + 1] = uint8_t(v);
    }
}

}  // namespace softplc
