// Texts typed into the system setup window's number edits, and audit lines built from captions
// and texts: a whole number is either refused with the conversion error or read back as the
// number it prints as; a filled pattern holds every value whole and nothing a value's own "%s"
// or "%d" could add; the text cut as an address gives four dot-free parts in order. Input: the
// text, split at the first NUL into the edit's text and a value.
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "ui/setup/SetupAudit.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string text = input.substr(0, nul);
    const std::string value = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    try {
        const int n = setupaudit::ToInt(text, "Field");
        kvfuzz::Check(setupaudit::ToInt(std::to_string(n), "Field") == n, "reads otherwise", text);
    } catch (const EConvertError& e) {
        kvfuzz::Check(
            std::string(e.what()).find("is not a valid integer value (Field)") != std::string::npos,
            "a refusal that does not name the field", text);
    }
    // The same text as a stored address: four parts, none with a dot, the pieces in order.
    const std::vector<AnsiString> parts = setupaudit::AddressParts(text);
    kvfuzz::Check(parts.size() == 4, "not four address parts", text);
    size_t from = 0;
    for (const AnsiString& p : parts) {
        kvfuzz::Check(p.find('.') == AnsiString::npos, "a dot inside an address part", text);
        if (p.empty()) continue;
        const size_t at = text.find(p, from);
        kvfuzz::Check(at != std::string::npos, "an address part out of order", text);
        from = at + p.size();
    }
    const AnsiString line = setupaudit::Fill("[%s|%d]", {value, text});
    kvfuzz::Check(line == "[" + value + "|" + text + "]", "a value changed the line", input);
    return 0;
}
