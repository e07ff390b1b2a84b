// The control-code texts of the code table: combinations an operator types (judged before they
// are stored) and a lot's control codes from a control file, expanded by the table's two
// commands. Input: two length bytes, row 1's and row 2's combination, then the control codes.
#include "model/ControlCodes.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string Take(std::string_view& rest, std::size_t n)
{
    n = std::min(n, rest.size());
    std::string taken(rest.substr(0, n));
    rest.remove_prefix(n);
    return taken;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::size_t length1 = in.Byte() % 32;
    const std::size_t length2 = in.Byte() % 32;
    std::string_view rest = in.Rest();
    const std::string row1 = Take(rest, length1);
    const std::string row2 = Take(rest, length2);
    const std::string codes(rest);

    for (const std::string& row : {row1, row2, codes}) {
        const bool valid = controlcodes::IsValidCombination(row);
        kvfuzz::Check(valid == controlcodes::IsValidCombination(Upper(row)),
                      "a combination's case changed its verdict", row);
        kvfuzz::Check(!valid || row.find('#') != std::string::npos,
                      "a combination without '#' was accepted", row);
    }

    std::string expanded = codes;
    controlcodes::AppendIfCommanded(expanded, "#C1", row1);
    const std::string afterRow1 = expanded;
    controlcodes::AppendIfCommanded(expanded, "#C2", row2);
    kvfuzz::Check(expanded.compare(0, codes.size(), codes) == 0,
                  "the expansion changed the control codes themselves", codes);
    const bool has1 = codes.find("#C1") != std::string::npos;
    const bool has2 = afterRow1.find("#C2") != std::string::npos;
    const std::string expected = codes + (has1 ? row1 : "") + (has2 ? row2 : "");
    kvfuzz::Check(expanded == expected, "the expansion appended something else", codes);
    return 0;
}
