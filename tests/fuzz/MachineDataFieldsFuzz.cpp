// Texts that reach the machine data setup window's number edits: the text put through the edit's
// mask (the masks the window uses, or one from the input) comes back as an edit text and a stored
// text of the mask's length rules, and the number reader either refuses a text or gives the
// number it prints as, within 32 bits. Input: a mask selector byte, then the text; a selector
// above the fixed masks takes the text up to the first NUL as the mask.
#include "platform/vcl/Mask.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "ui/setup/MachineDataFields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckNumber(const std::string& text)
{
    const auto n = mdfields::ReadNumber(text);
    if (!n) return;
    kvfuzz::Check(mdfields::ReadNumber(std::to_string(*n)) == n, "reads otherwise", text);
    const mdfields::Checked c = mdfields::Check(text, 0, 65535);
    const bool inside = *n >= 0 && *n <= 65535;
    kvfuzz::Check((c.verdict == mdfields::Verdict::Ok) == inside, "a word range misjudged", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const char* const masks[] = {"9999;1;0", "99999;1;0", "9999;0; ", "999;0; "};
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string mask;
    if (data[0] < 4) {
        mask = masks[data[0]];
    } else {
        const size_t nul = text.find('\0');
        mask = text.substr(0, nul);
        text = nul == std::string::npos ? std::string() : text.substr(nul + 1);
    }
    CheckNumber(text);
    vcl::TEditMask edit(mask);
    edit.setText(text);
    const AnsiString shown = edit.EditText();
    if (edit.IsMasked())
        kvfuzz::Check(int(shown.size()) == edit.Length(), "an edit text off the mask", text);
    CheckNumber(shown);
    CheckNumber(edit.Text());
    edit.setEditText(text);
    CheckNumber(edit.EditText());
    return 0;
}
