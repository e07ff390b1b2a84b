#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A range of the soft PLC's counter words exactly as one read brought it. A failed read hands
// on no word at all: counts of 0 from a cleared buffer would look like the soft PLC restarting
// every counter, and the counter rule would then count every unit twice. Nor are the words of an
// earlier read handed on after a failure. The buffer is allocated once, for a loop that reads
// the range again and again.
class CCounterBlock {
public:
    // A range of `bytes` bytes (two per counter word).
    explicit CCounterBlock(std::size_t bytes) : buffer_(bytes) {}

    // Clears the buffer and fills it through `read`, the PLC link's read of the range, which
    // takes the buffer and answers whether it succeeded. The answer is passed on.
    template <class ReadFn>
    bool Read(ReadFn&& read)
    {
        valid_ = false;
        std::fill(buffer_.begin(), buffer_.end(), std::uint8_t(0));
        valid_ = read(static_cast<void*>(buffer_.data()));
        return valid_;
    }

    bool IsValid() const { return valid_; }
    std::size_t Size() const { return buffer_.size(); }

    // The counter word at S7 byte `offset` from the start of the range (the range's word k in
    // the PC's byte order, as the data exchange delivers it); none when the last read failed or
    // the word lies beyond the range.
    std::optional<std::uint16_t> Word(std::size_t offset) const;

    // Hands the word at `offset` to bin.SetCurrentCounter; false, and the bin untouched, when
    // there is no word to hand.
    template <class Bin>
    bool HandTo(Bin& bin, std::size_t offset) const
    {
        const std::optional<std::uint16_t> word = Word(offset);
        if (!word) return false;
        bin.SetCurrentCounter(*word);
        return true;
    }

private:
    std::vector<std::uint8_t> buffer_;
    bool valid_ = false;
};
