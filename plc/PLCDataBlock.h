#pragma once
#include "platform/rtl/Types.h"
#include "plc/PLCImageAccess.h"

#include <cstdint>
#include <vector>

// An image of one S7 data block. Created with a fixed length, or with fixed words 0 to learn the
// block's length (up to MaxWords) at its first successful Read. The image is kept in PLC32 word
// order (S7 byte n at index n XOR 1); the accessors take S7 byte addresses from 0.
class CPLCDataBlock : public TPLCImageAccess<CPLCDataBlock> {
public:
    // DB number 0 raises code 101.
    CPLCDataBlock(int dbNumber, int maxWords, unsigned fixedWords);
    ~CPLCDataBlock() override;
    CPLCDataBlock(const CPLCDataBlock&) = delete;
    CPLCDataBlock& operator=(const CPLCDataBlock&) = delete;

    // The accessors (TPLCImageAccess): outside 0 to the width's limit each raises code 103 with
    // that limit as its value.

    // False on failure, with the image as it was.
    bool Read() override;
    bool Write() override;
    // Writes only the words of the image that hold S7 bytes address to address + bytes - 1. In
    // a block the soft PLC also writes (its counters), a whole-block write would put back the
    // image's stale copy of every other word. False for a range outside the block as read.
    bool WriteRange(int address, int bytes);

    // "DB52.DBW10" gives 'W', 52, mask 0, address 10; "DB3.DBX12.5" gives 'X', 3, mask 32,
    // address 12. False for anything else (no bit, DB 0, a missing or surplus ".").
    static bool ParseAddress(const AnsiString& text, char& type, int& dbNumber, uint8_t& mask,
                             int& address);

    const char Area = 'D';
    const int DBNumber;
    const int MaxWords;
    int LengthWords = 0;  // 0 until the length is learned
    std::vector<uint8_t> Buffer;
    int LastResult = 0;
    int MaxByteIndex = -1;
    int MaxWordIndex = -2;
    int MaxDwordIndex = -4;

private:
    friend class TPLCImageAccess<CPLCDataBlock>;
    void ComputeLimits();
    static size_t ByteIndex(int address) { return size_t(address ^ 1); }
    static int LowestAddress() { return 0; }
    int HighestAddress(PLCWidth width) const
    {
        return width == PLCWidth::Word    ? MaxWordIndex
               : width == PLCWidth::Dword ? MaxDwordIndex
                                          : MaxByteIndex;
    }
    [[noreturn]] void RaiseOutside(int address, int highest, bool set, PLCWidth width,
                                   EnumPLCBit mask) const;
};
