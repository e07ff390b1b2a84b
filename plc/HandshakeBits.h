#pragma once
#include <cstdint>

// One handshake bit of DB52 or DB53 as the blocks' objects address it: its bit group (the byte
// after the block's first handshake byte: DB52 byte 150 + group, DB53 byte group) and its mask.
struct HandshakeBit {
    int Group;
    std::uint8_t Mask;
};

// The bits by name (plc/HandshakeBits.def).
namespace db52 {
// The bit at DB52.DBX<byte>.<bit>, for code that walks the bits by their addresses.
constexpr HandshakeBit At(int byte, int bit) { return {byte - 150, std::uint8_t(1u << bit)}; }

#define KV_DB52_BIT(name, byte, bit) \
    inline constexpr HandshakeBit name{(byte)-150, std::uint8_t(1u << (bit))};
#define KV_DB53_BIT(name, byte, bit)
#include "plc/HandshakeBits.def"
#undef KV_DB52_BIT
#undef KV_DB53_BIT

// The reel-loaded bit of detaper 1 to 3 (DB52.DBX154.2 to 154.4): bit detaper + 1 of the byte.
constexpr HandshakeBit DetaperReelLoaded(int detaper)
{
    return {Detaper1ReelLoaded.Group,
            std::uint8_t((unsigned(Detaper1ReelLoaded.Mask) << detaper) >> 1)};
}
}  // namespace db52

namespace db53 {
// The bit at DB53.DBX<byte>.<bit>.
constexpr HandshakeBit At(int byte, int bit) { return {byte, std::uint8_t(1u << bit)}; }
#define KV_DB52_BIT(name, byte, bit)
#define KV_DB53_BIT(name, byte, bit) \
    inline constexpr HandshakeBit name{(byte), std::uint8_t(1u << (bit))};
#include "plc/HandshakeBits.def"
#undef KV_DB52_BIT
#undef KV_DB53_BIT
}  // namespace db53
