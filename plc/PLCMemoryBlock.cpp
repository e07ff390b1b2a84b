#include "plc/PLCMemoryBlock.h"

#include "core/Exception.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

constexpr int kTypeCode = 102;
constexpr int kIndexCode = 104;

bool ValidArea(char area) { return area == 'E' || area == 'A' || area == 'M'; }

}  // namespace

CPLCMemoryBlock::CPLCMemoryBlock(char area, int startAddress, int lengthBytes)
    : Area(area),
      StartAddress(startAddress),
      LengthBytes(std::max(lengthBytes, 0)),
      MaxByteAddress(startAddress + LengthBytes - 1),
      MaxWordAddress(startAddress + LengthBytes - 2),
      MaxDwordAddress(startAddress + LengthBytes - 4)
{
    if (!ValidArea(area))
        KV_THROW_EEXCEPTION(kTypeCode, static_cast<unsigned char>(area),
                            "CPLCMemoryBlock.Type [" + AnsiString(1, area) + "]",
                            "CPLCMemoryBlock::CPLCMemoryBlock");
    Buffer.assign(size_t(LengthBytes), 0);
}

CPLCMemoryBlock::~CPLCMemoryBlock() = default;

bool CPLCMemoryBlock::Read()
{
    if (LengthBytes == 0) return false;
    LastResult = ReadVals(Area, StartAddress, 0, LengthBytes, Buffer.data());
    return LastResult != 0;
}

bool CPLCMemoryBlock::Write()
{
    if (LengthBytes == 0) return false;
    LastResult = WriteVals(Area, StartAddress, 0, LengthBytes, Buffer.data());
    return LastResult != 0;
}

void CPLCMemoryBlock::GetBuffer(const uint8_t*& buffer, int& lengthBytes) const
{
    buffer = Buffer.empty() ? nullptr : Buffer.data();
    lengthBytes = LengthBytes;
}

void CPLCMemoryBlock::CheckAddress(int address, int limit, const char* head, char width,
                                   const char* function) const
{
    if (address >= StartAddress && address <= limit) return;
    KV_THROW_EEXCEPTION(kIndexCode, limit,
                        AnsiString(head) + Area + width + IntToStr(address) + "]", function);
}

void CPLCMemoryBlock::CheckBitAddress(int address, EnumPLCBit mask, const char* head,
                                      const char* function) const
{
    if (address >= StartAddress && address <= MaxByteAddress) return;
    const unsigned bit = ConvertEnumPLCBitToUInt(mask);
    KV_THROW_EEXCEPTION(kIndexCode, MaxByteAddress,
                        AnsiString(head) + Area + IntToStr(address) + "." + IntToStr(bit) + "]",
                        function);
}

uint8_t CPLCMemoryBlock::GetDataByte(int address) const
{
    CheckAddress(address, MaxByteAddress, "CPLCMemoryBlock.GetMemoryByte.Index [", 'B',
                 "CPLCMemoryBlock::GetDataByte");
    return Buffer[Index(address)];
}

void CPLCMemoryBlock::SetDataByte(int address, uint8_t value)
{
    CheckAddress(address, MaxByteAddress, "CPLCMemoryBlock.SetMemoryByte.Index [", 'B',
                 "CPLCMemoryBlock::SetDataByte");
    Buffer[Index(address)] = value;
}

uint16_t CPLCMemoryBlock::GetDataWord(int address) const
{
    CheckAddress(address, MaxWordAddress, "CPLCMemoryBlock.GetMemoryWord.Index [", 'W',
                 "CPLCMemoryBlock::GetDataWord");
    return uint16_t(Buffer[Index(address)] << 8 | Buffer[Index(address) + 1]);
}

void CPLCMemoryBlock::SetDataWord(int address, uint16_t value)
{
    CheckAddress(address, MaxWordAddress, "CPLCMemoryBlock.SetMemoryWord.Index [", 'W',
                 "CPLCMemoryBlock::SetDataWord");
    Buffer[Index(address)] = uint8_t(value >> 8);
    Buffer[Index(address) + 1] = uint8_t(value & 0xFF);
}

uint32_t CPLCMemoryBlock::GetDataDword(int address) const
{
    CheckAddress(address, MaxDwordAddress, "CPLCMemoryBlock.GetMemoryDword.Index [", 'D',
                 "CPLCMemoryBlock::GetDataDword");
    return uint32_t(GetDataWord(address)) << 16 | GetDataWord(address + 2);
}

void CPLCMemoryBlock::SetDataDword(int address, uint32_t value)
{
    CheckAddress(address, MaxDwordAddress, "CPLCMemoryBlock.SetMemoryDword.Index [", 'D',
                 "CPLCMemoryBlock::SetDataDword");
    SetDataWord(address, uint16_t(value >> 16));
    SetDataWord(address + 2, uint16_t(value & 0xFFFF));
}

bool CPLCMemoryBlock::GetDataBit(int address, EnumPLCBit mask) const
{
    CheckBitAddress(address, mask, "CPLCMemoryBlock.GetMemoryBit.Index [",
                    "CPLCMemoryBlock::GetDataBit");
    return (Buffer[Index(address)] & mask) != 0;
}

void CPLCMemoryBlock::SetDataBit(int address, EnumPLCBit mask, bool value)
{
    CheckBitAddress(address, mask, "CPLCMemoryBlock.SetMemoryBit.Index [",
                    "CPLCMemoryBlock::SetDataBit");
    uint8_t& byte = Buffer[Index(address)];
    byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}
