#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One manual request operation of the PLC link: it asks the soft PLC for one movement by setting
// one request bit of DB9. The rows live in plc/ManualRequests.def.
struct TManualRequest {
    const char* Name;     // the operation, "RequestTurntableSingleStep" (its TManualRequestId)
    uint8_t Byte;         // DB9 byte: 0 to 11 or 20 to 47
    uint8_t Bit;          // 0 (least significant) to 7
    const char* Code;     // two characters, shown when the request cannot be sent
    const char* Caption;  // caption of that failure box
};

// The operations in table order (the order of their bits).
enum class TManualRequestId : uint16_t {
#define KV_MANUAL_REQUEST(name, byte, bit, code, caption) name,
#include "plc/ManualRequests.def"
#undef KV_MANUAL_REQUEST
    Count
};

// The request table and the rule its failure codes follow.
//
// Request bits form groups of four DB9 bytes, each with a letter: 0 "M", 4 "E", 8 "N", 20 "F",
// 24 "P", 28 "G", 32 "Q", 36 "H", 40 "R", 44 "I" (bytes 12 to 19 are the command mailbox). A code
// is the group's letter and the bit's position in the group, (byte - first byte) * 8 + bit,
// written as one of "123456789ABCDEFGHIJKLMNOPQRSTUVW". DBX24.0 is the one exception: "O1".
class TManualRequestTable {
public:
    static constexpr size_t Size = size_t(TManualRequestId::Count);

    static std::span<const TManualRequest> Rows();
    static const TManualRequest& Row(TManualRequestId id);
    // nullptr when no operation has that name or bit.
    static const TManualRequest* Find(std::string_view name);
    static const TManualRequest* FindBit(int db9Byte, int bit);

    // True for DB9 bytes that hold request bits (0 to 11 and 20 to 47).
    static constexpr bool IsRequestByte(int db9Byte)
    {
        return (db9Byte >= 0 && db9Byte <= 11) || (db9Byte >= 20 && db9Byte <= 47);
    }

    // The group letter of a request byte; '\0' for any other byte.
    static constexpr char GroupLetter(int db9Byte)
    {
        constexpr char kLetters[] = "MEN??FPGQHRI";  // one per group of four bytes
        if (!IsRequestByte(db9Byte)) return '\0';
        return kLetters[db9Byte / 4];
    }

    // The symbol of a position in a group, 0 to 31; '\0' outside.
    static constexpr char PositionSymbol(int position)
    {
        constexpr char kSymbols[] = "123456789ABCDEFGHIJKLMNOPQRSTUVW";
        return position >= 0 && position < 32 ? kSymbols[position] : '\0';
    }

    // The code the rule gives a bit, both characters; '\0' twice for a bit that is no request bit.
    static constexpr std::array<char, 2> DerivedCode(int db9Byte, int bit)
    {
        if (!IsRequestByte(db9Byte) || bit < 0 || bit > 7) return {'\0', '\0'};
        if (db9Byte == 24 && bit == 0) return {'O', '1'};
        return {GroupLetter(db9Byte), PositionSymbol((db9Byte % 4) * 8 + bit)};
    }

    // The same as text; "" for a bit that is no request bit.
    static AnsiString CodeOf(int db9Byte, int bit);
};
