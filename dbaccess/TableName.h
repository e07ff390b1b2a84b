#pragma once
// Table names reach a statement's text (a table cannot be a parameter), so only plain
// identifiers are accepted: one or more parts separated by single dots, each part one or more
// ASCII letters, digits and underscores.
#include <string_view>

namespace quindle {

bool IsPlainIdentifier(std::string_view name);

// The status message of a refused table name.
inline constexpr const char* TableNameRefused =
    "Table name refused: only ASCII letters, digits and underscores, in parts separated by "
    "single dots, are accepted; nothing was sent.";

}  // namespace quindle
