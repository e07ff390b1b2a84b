/*
 * Converts between bit masks and bit numbers, binary and BCD, and S5TIME words and their parts,
 * using static functions that keep no state. The S5TIME functions build on the BCD pair.
 */
#include "plc/PLCDataExchange.h"

#include "core/Exception.h"

#include <algorithm>

namespace {

constexpr int kConversionCode = 105;

}  // namespace

unsigned IPLCDataExchange::ConvertEnumPLCBitToUInt(uint8_t mask)
{
    // A mask of 32 gives 5; 0, or a mask with two bits set such as 3, matches no pass and reaches
    // the exception.
    for (unsigned bit = 0; bit < 8; ++bit)
        if (mask == 1u << bit) return bit;
    KV_THROW_EEXCEPTION(kConversionCode, mask, "Invalid conversion of PLCBit into UInt",
                        "IPLCDataExchange::ConvertEnumPLCBitToUInt");
}

EnumPLCBit IPLCDataExchange::ConvertUIntToEnumPLCBit(unsigned bit)
{
    if (bit > 7)
        KV_THROW_EEXCEPTION(kConversionCode, int(bit), "Invalid conversion of UInt into PLCBit",
                            "IPLCDataExchange::ConvertUIntToEnumPLCBit");
    return EnumPLCBit(1u << bit);
}

unsigned IPLCDataExchange::DecimalToBCD(unsigned v)
{
    // Each term adds the gap between a digit's hexadecimal and decimal weight, such as 256 - 100 =
    // 156 for the hundreds: 246 + 2 * 156 + 4 * 6 = 582, which is 0x246.
    return v + 55536 * (v / 10000) + 3096 * ((v % 10000) / 1000) + 156 * ((v % 1000) / 100) +
           6 * ((v % 100) / 10);
}

unsigned IPLCDataExchange::BCDToDecimal(unsigned bcd)
{
    unsigned result = 0;
    unsigned scale = 1;
    for (; bcd != 0; bcd >>= 4, scale *= 10) result += (bcd & 0xF) * scale;
    return result;
}

uint16_t IPLCDataExchange::MakeS5Time(unsigned count, uint16_t timeBase)
{
    // The cap keeps the BCD count within bits 0 to 11, clear of the time-base bits.
    return uint16_t(DecimalToBCD(std::min(count, 999u)) | timeBase);
}

unsigned IPLCDataExchange::S5TimeToMilliseconds(uint16_t s5time)
{
    static const unsigned base[] = {10, 100, 1000, 10000};
    // 0x1246 gives 246 * 100 = 24600 ms.
    return BCDToDecimal(s5time & 0x0FFF) * base[(s5time >> 12) & 3];
}

bool IPLCDataExchange::DecodeS5Time(uint16_t s5time, unsigned& count, uint16_t& timeBase)
{
    for (int shift = 0; shift < 12; shift += 4)
        if (((s5time >> shift) & 0xF) > 9) return false;
    count = BCDToDecimal(s5time & 0x0FFF);
    timeBase = uint16_t(s5time & 0x3000);
    return true;
}
