/*
 * Keeps a local copy of a byte range of inputs, outputs or flags and moves it to and from the PLC
 * as a whole. The constructor fixes the range and the highest address for each access width, which
 * the accessor base class gets through HighestAddress. Read and Write transfer the whole buffer
 * and keep the driver's result in LastResult, zero meaning failure. An access outside the range
 * ends in RaiseOutside.
 */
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

// A negative length counts as 0. Start 10 with length 4 gives limits 13 for bytes, 12 for words
// and 10 for double words, so a value never runs past the last byte. With length 0 every limit
// lies below StartAddress and no address fits.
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
    // An empty range counts as a failed read without a driver call, and LastResult keeps its
    // earlier value.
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
    // The pointer refers to Buffer itself, so it must not outlive this object.
    buffer = Buffer.empty() ? nullptr : Buffer.data();
    lengthBytes = LengthBytes;
}

namespace {
// By width: the letter of the S7 address and the accessor's name.
const char* const kWidthLetter[] = {"B", "W", "D", ""};
const char* const kWidthName[] = {"Byte", "Word", "Dword", "Bit"};
}  // namespace

// PLCWidth indexes both name tables, so their order must follow the enum. Setting word 12 of the
// flags reports "SetMemoryWord" and "MW12"; a bit has no width letter and reads like "E4.3".
void CPLCMemoryBlock::RaiseOutside(int address, int highest, bool set, PLCWidth width,
                                   EnumPLCBit mask) const
{
    const AnsiString get = set ? "Set" : "Get";
    const int w = int(width);
    AnsiString where = AnsiString(1, Area) + kWidthLetter[w] + IntToStr(address);
    if (width == PLCWidth::Bit) where += "." + IntToStr(ConvertEnumPLCBitToUInt(mask));
    KV_THROW_EEXCEPTION(
        kIndexCode, highest,
        "CPLCMemoryBlock." + get + "Memory" + kWidthName[w] + ".Index [" + where + "]",
        "CPLCMemoryBlock::" + get + "Data" + kWidthName[w]);
}
