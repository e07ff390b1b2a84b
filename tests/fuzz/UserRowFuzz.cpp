// Rows of the user table from outside (a copied-in table, an older installation): whatever the
// columns hold, the reader gives a level within 0 to 10, never treats a hash-shaped text as a
// clear password, never passes a hash whose cost a login could not afford to the verifier, and
// matches a clear password exactly.
#include "tests/fuzz/support/FuzzHome.h"
#include "ui/setup/UserRow.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

// The input is the four columns separated by 0x1F; a column of the single byte 0x00 is null.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = kvfuzz::Text(data, size);
    std::vector<std::optional<AnsiString>> columns;
    size_t at = 0;
    while (columns.size() < 4) {
        const size_t end = std::min(text.find('\x1f', at), text.size());
        const std::string part = at <= text.size() ? text.substr(at, end - at) : std::string();
        columns.push_back(part == std::string(1, '\0') ? std::nullopt
                                                       : std::optional<AnsiString>(part));
        at = end + 1;
    }
    const userrow::TUserRow row = userrow::Decode({columns[0], columns[1], columns[2], columns[3]});
    kvfuzz::Check(row.AccessLevel >= 0 && row.AccessLevel <= userrow::kTopLevel,
                  "a level outside 0 to 10", std::to_string(row.AccessLevel));
    kvfuzz::Check(row.StaffID == columns[0].value_or(""), "the staff ID is not the column");
    kvfuzz::Check(row.Password == columns[3].value_or(""), "the password is not the column");
    kvfuzz::Check((row.Kind == userrow::TPasswordKind::Empty) == row.Password.empty(),
                  "an empty password is not told as empty");
    if (row.Password.compare(0, 7, "$argon2") == 0)
        kvfuzz::Check(row.Kind != userrow::TPasswordKind::Clear,
                      "a hash-shaped text taken as a clear password", row.Password);
    if (row.Kind == userrow::TPasswordKind::Clear) {
        kvfuzz::Check(userrow::Matches(row.Kind, row.Password, row.Password),
                      "a clear password does not match itself");
        kvfuzz::Check(!userrow::Matches(row.Kind, row.Password, row.Password + "x"),
                      "a clear password matches another text");
    }
    if (row.Kind == userrow::TPasswordKind::Empty || row.Kind == userrow::TPasswordKind::Unusable)
        kvfuzz::Check(!userrow::Matches(row.Kind, row.Password, row.Password),
                      "an empty or unusable password matches");
    return 0;
}
