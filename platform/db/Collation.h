#pragma once
#include <string_view>

// The order of the engine's case-insensitive indexes. Letters fold to lower case (Windows-1252
// letters included), so '_' sorts before 'a' as it does in the indexes' files; a changed fold
// would leave the indexes of existing files out of order.
namespace db::detail {

// <0, 0, >0 comparing two 1252 texts folded byte by byte.
int CompareNoCase(std::string_view a, std::string_view b);

// The same fold on the UTF-8 text of the storage file, by code point: the collation the
// case-insensitive indexes of the file are built with.
int CompareUtf8NoCase(std::string_view a, std::string_view b);

}  // namespace db::detail
