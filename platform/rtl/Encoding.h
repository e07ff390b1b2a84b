#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// Windows-1252 bytes to UTF-16. The five bytes 1252 leaves undefined map to the same code point
// (as Windows' converter does), so every byte string survives a round trip.
std::u16string Cp1252ToUtf16(std::string_view text);

// UTF-16 to Windows-1252; characters 1252 cannot hold become '?'.
std::string Utf16ToCp1252(std::u16string_view text);

// The same two for UTF-8, the form SQLite, file names and the print service take. Bytes that are
// no UTF-8 (a broken, overlong or surrogate sequence) become '?' like characters 1252 cannot hold.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

// The character that starts at byte `i` of UTF-8 text; `i` moves past it. A byte that starts no
// well-formed sequence reads as U+FFFD, and `i` moves past it and the continuation bytes that
// belonged to it, so decoding never stalls and never reads beyond the text.
char32_t NextUtf8(std::string_view text, std::size_t& i);

}  // namespace rtl
