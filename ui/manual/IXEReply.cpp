/*
 * Finds STX ACK ETX in a byte stream that may arrive in pieces, carrying the last two bytes from
 * one Add to the next.
 */
#include "ui/manual/IXEReply.h"

namespace {
constexpr std::uint8_t STX = 0x02, ACK = 0x06, ETX = 0x03;
}

void CIXEReplyAccumulator::Add(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && taken_ < Limit && !acked_; ++i, ++taken_) {
        const std::uint8_t b = data[i];
        if (taken_ >= 2 && tail_[0] == STX && tail_[1] == ACK && b == ETX) acked_ = true;
        tail_[0] = tail_[1];
        tail_[1] = b;
    }
}
