#pragma once
#include "platform/rtl/Types.h"

// The addresses an engineer types into the PLC I/O monitor.
//
// A group address: "I", "Q" or "M" (upper case) and a byte number, nothing between ("I0", "Q12").
// A viewer address, upper-cased and trimmed first: "IB0", "QW2", "MD10", "I4.3" in the process
// image; "DB12.DBW4", "DB10.DBX3.5" in a data block. Numbers are plain decimal digits; a bit is 0
// to 7. Process-image values lie within bytes 0 to 3999.
namespace plcaddress {

constexpr int kImageBytes = 4000;
constexpr int kMaxNumber = 999999999;  // a longer number is refused, never wrapped

struct TViewerAddress {
    bool DataBlock = false;
    char Area = 0;  // process image: 'E', 'A' or 'M'
    int DB = 0;     // data block: its number, 1 or more
    char Type = 0;  // 'B', 'W', 'D' or 'X' (a bit)
    int Byte = 0;
    int Bit = 0;
    int Width() const { return Type == 'W' ? 2 : Type == 'D' ? 4 : 1; }
};

// The area code (1 inputs, 2 outputs, 3 flags, 0 a first character that is none of them) and
// the byte; false when the byte part is empty, no number or too long (the group stays off).
bool ParseGroupAddress(const AnsiString& text, int& area, int& byteAddress);

// False for a text that is no address, a bad number, a bit above 7 or a process-image value
// outside its 4000 bytes.
bool ParseViewerAddress(const AnsiString& text, TViewerAddress& out);

// Decimal digits only, at most kMaxNumber.
bool IsUnsignedNumber(const AnsiString& text, int* value = nullptr);

// 32 characters "0" or "1", bit 31 first.
AnsiString ToBinaryText(unsigned value);

}  // namespace plcaddress
