// Lists read from files, frames and settings as lines (Text) or as comma text (CommaText, and
// DelimitedText with another delimiter or quote): parsing what the list wrote gives the same
// items back. Input: a byte choosing the form (and delimiter and quote), then the text.
#include "platform/rtl/StringList.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<AnsiString> Items(const TStringList& l) { return {l.begin(), l.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::uint8_t form = in.Byte();
    TStringList list, back;
    switch (form % 3) {
        case 0: {
            list.setText(in.Rest());
            back.setText(list.Text());
            break;
        }
        case 1: {
            list.setCommaText(in.Rest());
            back.setCommaText(list.CommaText());
            break;
        }
        default: {
            const char delimiter = char(in.Byte());
            const char quote = char(in.Byte());
            for (TStringList* l : {&list, &back}) {
                l->setDelimiter(delimiter);
                l->setQuoteChar(quote);
            }
            list.setDelimitedText(in.Rest());
            // Blanks separate items too, so a blank or control delimiter cannot carry an empty
            // item, and a quote that is a blank or the delimiter cannot carry anything: only
            // other pairs must read back.
            const AnsiString text = list.DelimitedText();
            back.setDelimitedText(text);
            const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
            if (quote == delimiter || blank(quote) || blank(delimiter)) return 0;
            break;
        }
    }
    kvfuzz::Check(Items(back) == Items(list), "the list does not read back what it wrote");
    return 0;
}
