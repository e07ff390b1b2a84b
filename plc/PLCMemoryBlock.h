#pragma once
#include "plc/PLCDataExchange.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An image of a byte range of the process image: inputs 'E', outputs 'A' or flags 'M', in S7
// byte order. The accessors take absolute byte addresses of the area, from StartAddress on.
class CPLCMemoryBlock : public IPLCDataExchange {
public:
    // Another area raises code 102.
    CPLCMemoryBlock(char area, int startAddress, int lengthBytes);
    ~CPLCMemoryBlock() override;
    CPLCMemoryBlock(const CPLCMemoryBlock&) = delete;
    CPLCMemoryBlock& operator=(const CPLCMemoryBlock&) = delete;

    // Outside StartAddress to the width's limit each raises code 104 with that limit as value.
    uint8_t GetDataByte(int address) const override;
    void SetDataByte(int address, uint8_t value) override;
    uint16_t GetDataWord(int address) const override;
    void SetDataWord(int address, uint16_t value) override;
    uint32_t GetDataDword(int address) const override;
    void SetDataDword(int address, uint32_t value) override;
    bool GetDataBit(int address, EnumPLCBit mask) const override;
    void SetDataBit(int address, EnumPLCBit mask, bool value) override;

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
    void CheckAddress(int address, int limit, const char* head, char width,
                      const char* function) const;
    void CheckBitAddress(int address, EnumPLCBit mask, const char* head,
                         const char* function) const;
    size_t Index(int address) const { return size_t(address - StartAddress); }
};
