#pragma once
#include <cstdint>

// Area 'D' crosses PLC32 as 16-bit words in the PC's order, so a buffer of uint16_t holds the S7
// word DBW 2w at index w (relative to the first word read). These helpers reach S7 bytes and
// double words inside such a buffer; `s7Byte` counts from the buffer's first byte.
namespace plcwords {

inline uint8_t GetByte(const uint16_t* words, int s7Byte)
{
    const uint16_t w = words[s7Byte / 2];
    return s7Byte % 2 == 0 ? uint8_t(w >> 8) : uint8_t(w & 0xFF);
}

inline void SetByte(uint16_t* words, int s7Byte, uint8_t value)
{
    uint16_t& w = words[s7Byte / 2];
    w = s7Byte % 2 == 0 ? uint16_t((w & 0x00FF) | value << 8) : uint16_t((w & 0xFF00) | value);
}

inline bool GetBit(const uint16_t* words, int s7Byte, int bit)
{
    return (GetByte(words, s7Byte) >> bit) & 1;
}

// DINT i of the buffer: DBD 4i, high word first.
inline int32_t GetDint(const uint16_t* words, int i)
{
    return int32_t(uint32_t(words[2 * i]) << 16 | words[2 * i + 1]);
}

}  // namespace plcwords
