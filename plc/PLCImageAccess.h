#pragma once
#include "plc/PLCDataExchange.h"

#include <cstdint>

// The width an accessor reads or writes.
enum class PLCWidth { Byte, Word, Dword, Bit };

// The checked accessors the soft-PLC images share, a data block's and a process-image range's:
// an access first has its address checked for its width, then reads or writes the S7 bytes
// wherever the image keeps them; a word is its two bytes high first, a double word its two words
// high first. Image gives its `Buffer`, `ByteIndex(address)` (where S7 byte `address` lies in the
// buffer), its `LowestAddress()` and `HighestAddress(width)` for an access of that width, and
// `RaiseOutside(address, highest, set, width, mask)`, which raises the image's own error.
template <class Image>
class TPLCImageAccess : public IPLCDataExchange {
public:
    uint8_t GetDataByte(int address) const override
    {
        Check(address, false, PLCWidth::Byte, PLCBit0);
        return Byte(address);
    }
    void SetDataByte(int address, uint8_t value) override
    {
        Check(address, true, PLCWidth::Byte, PLCBit0);
        Byte(address) = value;
    }
    uint16_t GetDataWord(int address) const override
    {
        Check(address, false, PLCWidth::Word, PLCBit0);
        return uint16_t(Byte(address) << 8 | Byte(address + 1));
    }
    void SetDataWord(int address, uint16_t value) override
    {
        Check(address, true, PLCWidth::Word, PLCBit0);
        Byte(address) = uint8_t(value >> 8);
        Byte(address + 1) = uint8_t(value & 0xFF);
    }
    uint32_t GetDataDword(int address) const override
    {
        Check(address, false, PLCWidth::Dword, PLCBit0);
        return uint32_t(GetDataWord(address)) << 16 | GetDataWord(address + 2);
    }
    void SetDataDword(int address, uint32_t value) override
    {
        Check(address, true, PLCWidth::Dword, PLCBit0);
        SetDataWord(address, uint16_t(value >> 16));
        SetDataWord(address + 2, uint16_t(value & 0xFFFF));
    }
    bool GetDataBit(int address, EnumPLCBit mask) const override
    {
        Check(address, false, PLCWidth::Bit, mask);
        return (Byte(address) & mask) != 0;
    }
    void SetDataBit(int address, EnumPLCBit mask, bool value) override
    {
        Check(address, true, PLCWidth::Bit, mask);
        uint8_t& byte = Byte(address);
        byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }

private:
    const Image& Self() const { return static_cast<const Image&>(*this); }
    void Check(int address, bool set, PLCWidth width, EnumPLCBit mask) const
    {
        const int highest = Self().HighestAddress(width);
        if (address < Self().LowestAddress() || address > highest)
            Self().RaiseOutside(address, highest, set, width, mask);
    }
    uint8_t Byte(int address) const { return Self().Buffer[Self().ByteIndex(address)]; }
    uint8_t& Byte(int address)
    {
        Image& self = static_cast<Image&>(*this);
        return self.Buffer[self.ByteIndex(address)];
    }
};
