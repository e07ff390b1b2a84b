// What the PLC user settings form converts: a text typed into a five-digit word edit (through
// its mask) or a special-feature cell is either refused or read as the PLC word it prints as;
// the read-only pages' decoding of DB52 and DB53 bytes never reads past the block and says so
// when the block is short. Input: the first byte picks the base address, the rest is both the
// typed text and the block's bytes.
#include "platform/vcl/Mask.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "ui/setup/PLCUserSettingsValues.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckWord(const std::string& text)
{
    int value = -1;
    if (!plcuser::ParseWord(text, value)) return;
    kvfuzz::Check(value >= 0 && value <= 65535, "a word outside 0-65535", text);
    int again = -1;
    kvfuzz::Check(plcuser::ParseWord(std::to_string(value), again) && again == value,
                  "reads otherwise", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckWord(text);

    // The word edits: whatever is typed, the mask leaves five digit positions.
    vcl::TEditMask mask("99999;1;0");
    mask.setEditText(text);
    const AnsiString stored = mask.Text();
    kvfuzz::Check(stored.size() == 5, "a word edit not five characters", text);
    int word = -1;
    if (plcuser::ParseWord(stored, word))
        kvfuzz::Check(word <= 65535, "the edit gave a word outside 0-65535", text);
    else
        kvfuzz::Check(std::stol(stored) > 65535, "five digits refused below 65536", text);

    const plcuser::S7Bytes block(data + 1, data + size);
    const int base = data[0] * 2;
    bool complete = false;
    const auto words = plcuser::DecodeWords(block, base, complete);
    kvfuzz::Check(complete == (size_t(base) + 2 * plcuser::HandshakeWords <= block.size()),
                  "words complete otherwise than the block's length", text);
    for (int n = 0; n < plcuser::HandshakeWords; ++n) {
        const size_t at = size_t(base) + 2 * size_t(n);
        const int want = at + 1 < block.size() ? (block[at] << 8 | block[at + 1]) : 0;
        kvfuzz::Check(words[size_t(n)] == want || (!complete && words[size_t(n)] == 0),
                      "a word decoded otherwise", text);
    }
    const auto bits = plcuser::DecodeBits(block, base, complete);
    kvfuzz::Check(complete == (size_t(base) + 3 <= block.size()),
                  "bits complete otherwise than the block's length", text);
    for (int n = 0; complete && n < plcuser::DisplayBits; ++n)
        kvfuzz::Check(bits[size_t(n)] == bool((block[size_t(base + n / 8)] >> (n % 8)) & 1),
                      "a bit decoded otherwise", text);
    return 0;
}
