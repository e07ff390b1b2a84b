#pragma once
#include <cstddef>
#include <cstdint>

// What the IXE controller answered to one frame, gathered over the polls of its time limit. The
// answer counts once STX ACK ETX has come, wherever it lies and however the polls cut it (a
// reply split over two reads counts; bytes before it, a NAK or noise, do not spoil it). Only the
// first Limit bytes of an exchange are looked at, so a line that chatters costs nothing more.
class CIXEReplyAccumulator {
public:
    static constexpr std::size_t Limit = 4096;

    void Add(const std::uint8_t* data, std::size_t size);
    bool AckSeen() const { return acked_; }
    std::size_t Taken() const { return taken_; }  // bytes looked at, at most Limit

private:
    std::uint8_t tail_[2] = {0, 0};  // the last two bytes looked at
    std::size_t taken_ = 0;
    bool acked_ = false;
};
