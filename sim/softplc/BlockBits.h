#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace softplc {

// Bits and words of a data block in S7 byte order; what lies beyond the block reads 0 and is not
// written.
inline bool Bit(std::span<const uint8_t> block, int byte, int bit)
{
    return size_t(byte) < block.size() && (block[size_t(byte)] >> bit) & 1;
}

inline void Put(std::span<uint8_t> block, int byte, int bit, bool on)
{
    if (size_t(byte) >= block.size()) return;
    const uint8_t mask = uint8_t(1 << bit);
    block[size_t(byte)] = uint8_t(on ? block[size_t(byte)] | mask : block[size_t(byte)] & ~mask);
}

// The big-endian word at byte `byte`.
inline int Word(std::span<const uint8_t> block, int byte)
{
    if (size_t(byte) + 2 > block.size()) return 0;
    return block[size_t(byte)] << 8 | block[size_t(byte) + 1];
}

inline void PutWord(std::span<uint8_t> block, int byte, uint32_t value)
{
    if (size_t(byte) + 2 > block.size()) return;
    block[size_t(byte)] = uint8_t(value >> 8);
    block[size_t(byte) + 1] = uint8_t(value);
}

}  // namespace softplc
