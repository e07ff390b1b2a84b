#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kvfuzz {

// Takes values off the front of an input; what is left is the text.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next byte, 0 when none is left.
    std::uint8_t Byte()
    {
        if (!size_) return 0;
        --size_;
        return *data_++;
    }
    // The next eight bytes as a double (any bits: infinities and NaNs too), 0 when too few are
    // left.
    double Double()
    {
        double d = 0;
        if (size_ < sizeof d) return d;
        std::memcpy(&d, data_, sizeof d);
        data_ += sizeof d;
        size_ -= sizeof d;
        return d;
    }
    std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace kvfuzz
