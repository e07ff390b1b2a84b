#pragma once
#include <string>
#include <string_view>

namespace rtl {

// Windows-1252 bytes to UTF-16. The five bytes 1252 leaves undefined map to the same code point
// (as Windows' converter does), so every byte string survives a round trip.
std::u16string Cp1252ToUtf16(std::string_view text);

// UTF-16 to Windows-1252; characters 1252 cannot hold become '?'.
std::string Utf16ToCp1252(std::u16string_view text);

}  // namespace rtl
