#pragma once
#include "plc/PLCImageAccess.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An image of a byte range of the process image: inputs 'E', outputs 'A' or flags 'M', in S7
// byte order. The accessors take absolute byte addresses of the area, from StartAddress on.
class CPLCMemoryBlock : public TPLCImageAccess<CPLCMemoryBlock> {
public:
    // Another area raises code 102.
    CPLCMemoryBlock(char area, int startAddress, int lengthBytes);
    ~CPLCMemoryBlock() override;
    CPLCMemoryBlock(const CPLCMemoryBlock&) = delete;
    CPLCMemoryBlock& operator=(const CPLCMemoryBlock&) = delete;

    // The accessors (TPLCImageAccess): outside StartAddress to the width's limit each raises
    // code 104 with that limit as value.

    bool Read() override;
    bool Write() override;

    // The image and its length in bytes.
    void GetBuffer(const uint8_t*& buffer, int& lengthBytes) const;

    const char Area;
    const int StartAddress;
    const int LengthBytes;
    std::vector<uint8_t> Buffer;
    int LastResult = 0;
    const int MaxByteAddress;
    const int MaxWordAddress;
    const int MaxDwordAddress;

private:
    friend class TPLCImageAccess<CPLCMemoryBlock>;
    size_t ByteIndex(int address) const { return size_t(address - StartAddress); }
    int LowestAddress() const { return StartAddress; }
    int HighestAddress(PLCWidth width) const
    {
        return width == PLCWidth::Word    ? MaxWordAddress
               : width == PLCWidth::Dword ? MaxDwordAddress
                                          : MaxByteAddress;
    }
    [[noreturn]] void RaiseOutside(int address, int highest, bool set, PLCWidth width,
                                   EnumPLCBit mask) const;
};
