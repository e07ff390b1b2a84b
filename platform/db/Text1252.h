#pragma once
#include <string>
#include <string_view>

// Text helpers of the table engine: the storage file holds UTF-8, the program 8-bit
// Windows-1252 text; comparisons without case fold the 1252 letters as Windows does.
namespace db::detail {

std::string Cp1252ToUtf8(std::string_view text);
// Characters 1252 cannot hold, and bytes that are no UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

// One 1252 byte folded to lower case (A-Z, the accented capitals, Š Œ Ž Ÿ).
char FoldCase(char c);
std::string FoldCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 comparing the folded texts byte by byte.
int CompareNoCase(std::string_view a, std::string_view b);

// The collation that the case-insensitive indexes of the storage file use, on UTF-8 text.
int CompareUtf8NoCase(std::string_view a, std::string_view b);

}  // namespace db::detail
