#include "plc/PCPLC.h"

#include "core/BuildTraits.h"

#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

constexpr int kErrorDB = 2;
constexpr uint32_t kErrorBlockMaxWords = build::kErrorBlockMaxWords;

}  // namespace

// The scan clears only the bits it has read, in one call under the soft PLC's lock, and queues
// their numbers only once that call has succeeded: a bit the soft PLC sets meanwhile, in any word,
// stays set for the next scan, and a failed clear does not queue the same numbers again at the
// next scan.
int TPCPLC::ScanErrorBlock()
{
    if (ErrorBlockWords == 0 && !LearnErrorBlockLength()) return 1;
    const int words = int(std::min(ErrorBlockWords.load(), kErrorBlockMaxWords));

    uint16_t db2[kErrorBlockMaxWords] = {};
    if (!ReadVals('D', 0, kErrorDB, words, db2)) return 1;

    const bool any = std::any_of(db2, db2 + words, [](uint16_t w) { return w != 0; });
    if (any && !ClearBits('D', 0, kErrorDB, words, db2)) return 1;
    for (int w = 0; w < words; ++w) {
        if (db2[w] == 0) continue;
        // DBB 2w is the word's high byte: its bits come first.
        const uint8_t bytes[2] = {uint8_t(db2[w] >> 8), uint8_t(db2[w] & 0xFF)};
        for (int half = 0; half < 2; ++half)
            for (int bit = 0; bit < 8; ++bit)
                if (bytes[half] >> bit & 1)
                    ErrorQueue->PushMessage(IntToStr(16 * w + 8 * half + bit + 1));
    }
    ErrorAcknowledge = false;
    return 0;
}
