#pragma once

// The kind of a bin: one 8-bit value for every bin class of the model.
namespace BinKind {
inline constexpr unsigned char Undefined = 0;
inline constexpr unsigned char Good = 1;
inline constexpr unsigned char Reject = 2;
}  // namespace BinKind
