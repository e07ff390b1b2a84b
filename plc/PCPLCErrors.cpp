#include "plc/PCPLC.h"

#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

constexpr int kErrorDB = 2;
constexpr uint32_t kErrorBlockMaxWords = 300;

}  // namespace

// The scan clears only the words in which it found bits, and queues their numbers only once
// those zeros are in the soft PLC: a bit the soft PLC sets meanwhile in another word is neither
// overwritten nor lost, and a failed write does not queue the same numbers again at the next
// scan.
int TPCPLC::ScanErrorBlock()
{
    if (ErrorBlockWords == 0 && !LearnErrorBlockLength()) return 1;
    const int words = int(std::min(ErrorBlockWords.load(), kErrorBlockMaxWords));

    uint16_t db2[kErrorBlockMaxWords] = {};
    if (!ReadVals('D', 0, kErrorDB, words, db2)) return 1;

    static const uint16_t zeros[kErrorBlockMaxWords] = {};
    bool allWritten = true;
    int k = 0;
    while (k < words) {
        if (db2[k] == 0) {
            ++k;
            continue;
        }
        int end = k;
        while (end < words && db2[end] != 0) ++end;
        if (WriteVals('D', k, kErrorDB, end - k, zeros)) {
            for (int w = k; w < end; ++w) {
                // DBB 2w is the word's high byte: its bits come first.
                const uint8_t bytes[2] = {uint8_t(db2[w] >> 8), uint8_t(db2[w] & 0xFF)};
                for (int half = 0; half < 2; ++half)
                    for (int bit = 0; bit < 8; ++bit)
                        if (bytes[half] >> bit & 1)
                            ErrorQueue->PushMessage(IntToStr(16 * w + 8 * half + bit + 1));
            }
        } else {
            allWritten = false;
        }
        k = end;
    }
    if (!allWritten) return 1;
    ErrorAcknowledge = false;
    return 0;
}
