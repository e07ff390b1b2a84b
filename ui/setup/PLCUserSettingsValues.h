#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The conversions behind the PLC user settings form, kept apart from its controls so that they
// can be fed any bytes: the numbers typed for a PLC word, and the display of a data block as
// the soft PLC holds it.
namespace plcuser {

// A number bound for a 16-bit PLC word: decimal digits (blanks around them allowed), 0 to 65535.
// Anything else (empty, a sign, letters, "99999") is refused rather than cut to 16 bits or read
// as 0, so the soft PLC never receives a value the operator did not type.
bool ParseWord(const AnsiString& text, int& value);

// A block's bytes in S7 order (byte n is DBB n), as far as the block was read.
using S7Bytes = std::vector<std::uint8_t>;

// The PC's handshake area of DB52: words DBW110 to DBW148 and bits DBX150.0 to DBX152.7.
constexpr int HandshakeWords = 20;
constexpr int HandshakeWordBase = 110;
constexpr int HandshakeBitBase = 150;
// The soft PLC's first acknowledge bits of DB53: DBX0.0 to DBX2.7.
constexpr int AcknowledgeBitBase = 0;
constexpr int DisplayBits = 24;

// Word n at base + 2n, bit n at byte base + n div 8, bit n mod 8; what lies beyond the bytes
// read shows 0 or clear, and `complete` says whether everything was there.
std::array<int, HandshakeWords> DecodeWords(const S7Bytes& block, int base, bool& complete);
std::array<bool, DisplayBits> DecodeBits(const S7Bytes& block, int base, bool& complete);

}  // namespace plcuser
