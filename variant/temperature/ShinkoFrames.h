#pragma once
#include <string>
#include <string_view>

// The frames of the tape stations' temperature controllers: commands built, replies read.
// Pure functions, so the reply reader is fuzzed on its own.
namespace shinko {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

// The data items the station writes and reads.
constexpr const char* kItemSetValue = "0001";
constexpr const char* kItemHighLimit = "0003";
constexpr const char* kItemLowLimit = "0004";
constexpr const char* kItemPresentValue = "0100";

// The range a controller value or limit takes.
constexpr int kMinValue = 0;
constexpr int kMaxValue = 9999;

// The two's complement of the low byte of the characters' sum, as two upper-case hex digits.
std::string Checksum(std::string_view chars);

// "0708" for 1800: upper-case hexadecimal, at least four digits; a negative value as the eight
// digits of its 32-bit two's complement.
std::string Hex4(int value);

// Address character of station n: 0x20 + n.
inline char AddressChar(int station) { return static_cast<char>(0x20 + station); }

// The set command: STX, address, sub-address 0x20, "P", item, data, checksum, ETX.
std::string SetFrame(int station, const std::string& item, const std::string& data,
                     const std::string& checksum);
// The read command: STX, address, 0x20, 0x20, item, checksum, ETX.
std::string ReadFrame(int station, const std::string& item, const std::string& checksum);
// The checksums of those two frames, by the rule above.
std::string SetChecksum(int station, const std::string& item, const std::string& data);
std::string ReadChecksum(int station, const std::string& item);

struct Reply {
    enum Kind {
        Ack,        // a set command's acknowledgement: ACK, address, checksum, ETX
        Answer,     // a read command's answer: ACK, address, 0x20, 0x20, item, data, checksum, ETX
        Refusal,    // NAK, address, code "1" to "5", checksum, ETX
        OtherCode,  // a well-formed NAK whose code is not 1 to 5: nothing is done with it
        Invalid,    // anything else, also a reply whose checksum or shape is wrong
    };
    Kind kind = Invalid;
    int address = 0;   // the second character's code minus 32
    std::string item;  // Answer: its data item
    std::string data;  // Answer: the four data characters; Refusal/OtherCode: the code
};

// Reads one reply, ETX included.
Reply ReadReply(std::string_view reply);

// The text of a refusal code "1" to "5"; "" for any other.
const char* RefusalText(const std::string& code);

}  // namespace shinko
