/*
 * Decodes an aligned little-endian word from the last good read, or none.
 */
#include "model/CounterBlock.h"

std::optional<std::uint16_t> CCounterBlock::Word(std::size_t offset) const
{
    if (!valid_ || offset % 2 != 0 || offset + 2 > buffer_.size()) return std::nullopt;
    return std::uint16_t(buffer_[offset] | (buffer_[offset + 1] << 8));
}
