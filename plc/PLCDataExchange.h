#pragma once
#include <cstdint>

// A bit of a byte, given as its mask.
enum EnumPLCBit : uint8_t {
    PLCBit0 = 1,
    PLCBit1 = 2,
    PLCBit2 = 4,
    PLCBit3 = 8,
    PLCBit4 = 16,
    PLCBit5 = 32,
    PLCBit6 = 64,
    PLCBit7 = 128,
};

// Typed access to an image of soft-PLC memory at S7 addresses: a word at a is byte a (high) and
// byte a+1 (low), a double word the word at a (high) and the word at a+2 (low). Read fetches the
// range into the image, Write sends the whole image back. An address outside the image raises
// EException. No lock: each owner uses its images on one thread or guards them itself.
class IPLCDataExchange {
public:
    virtual uint8_t GetDataByte(int address) const = 0;
    virtual void SetDataByte(int address, uint8_t value) = 0;
    virtual uint16_t GetDataWord(int address) const = 0;
    virtual void SetDataWord(int address, uint16_t value) = 0;
    virtual uint32_t GetDataDword(int address) const = 0;
    virtual void SetDataDword(int address, uint32_t value) = 0;
    virtual bool GetDataBit(int address, EnumPLCBit mask) const = 0;
    virtual void SetDataBit(int address, EnumPLCBit mask, bool value) = 0;
    virtual ~IPLCDataExchange() = default;
    virtual bool Read() = 0;
    virtual bool Write() = 0;

    // The bit number 0 to 7 of a one-bit mask; any other value raises code 105.
    static unsigned ConvertEnumPLCBitToUInt(uint8_t mask);
    // The mask 1 << n of bit n = 0 to 7; any other number raises code 105.
    static EnumPLCBit ConvertUIntToEnumPLCBit(unsigned bit);
    // The BCD form of 0 to 99999 (246 gives 0x246).
    static unsigned DecimalToBCD(unsigned value);
    // The nibbles as decimal digits, each at its value (0x1A gives 20).
    static unsigned BCDToDecimal(unsigned bcd);
    // An S5TIME word: the count (at most 999) in BCD with the time-base bits (0x0000 10 ms,
    // 0x1000 100 ms, 0x2000 1 s, 0x3000 10 s).
    static uint16_t MakeS5Time(unsigned count, uint16_t timeBase);
    static unsigned S5TimeToMilliseconds(uint16_t s5time);
    // The count and time-base code of an S5TIME word; false, with both unchanged, when one of
    // its three digits is no decimal digit (bits 14 and 15 are not part of the value).
    static bool DecodeS5Time(uint16_t s5time, unsigned& count, uint16_t& timeBase);
};
