/*
 * Builds the set and read commands as strings and sorts the controllers' replies into kinds,
 * keeping no state between calls. The two frame builders do not work out a checksum: the caller
 * gets it from the matching checksum function, with the same station, item and data, and passes it
 * in. ReadReply sums the received characters again and leaves the reply Invalid unless start
 * character, length and checksum all fit.
 */
#include "temperature/ShinkoFrames.h"

#include <cstdio>

namespace shinko {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool ChecksumMatches(std::string_view body, std::string_view checksum)
{
    return checksum.size() == 2 && IsHexDigit(checksum[0]) && IsHexDigit(checksum[1]) &&
           Checksum(body) == checksum;
}

}  // namespace

std::string Checksum(std::string_view chars)
{
    unsigned sum = 0;
    for (char c : chars) sum += static_cast<unsigned char>(c);
    // The outer mask matters when the low byte is 0: 256 would print as three digits, but becomes
    // "00". Reading item "0100" at station 1 sums to 0x122, low byte 0x22, so the checksum is
    // "DE".
    const unsigned complement = (256u - (sum & 0xFFu)) & 0xFFu;
    char text[3];
    std::snprintf(text, sizeof text, "%02X", complement);
    return text;
}

std::string Hex4(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

std::string SetFrame(int station, const std::string& item, const std::string& data,
                     const std::string& checksum)
{
    return std::string{STX, AddressChar(station), ' ', 'P'} + item + data + checksum + ETX;
}

std::string ReadFrame(int station, const std::string& item, const std::string& checksum)
{
    return std::string{STX, AddressChar(station), ' ', ' '} + item + checksum + ETX;
}

std::string SetChecksum(int station, const std::string& item, const std::string& data)
{
    return Checksum(std::string{AddressChar(station), ' ', 'P'} + item + data);
}

std::string ReadChecksum(int station, const std::string& item)
{
    return Checksum(std::string{AddressChar(station), ' ', ' '} + item);
}

Reply ReadReply(std::string_view r)
{
    Reply out;
    if (r.size() < 2 || r.back() != ETX) return out;
    // Set before the checks below, so an Invalid reply can carry an address too; trust it only
    // with another kind.
    out.address = static_cast<unsigned char>(r[1]) - 32;
    // The checksum covers what lies between the start character and the checksum itself: of a
    // 15-character answer, the 11 characters from the address to the data.
    const std::string_view body = r.substr(1, r.size() >= 4 ? r.size() - 4 : 0);
    const std::string_view checksum = r.size() >= 4 ? r.substr(r.size() - 3, 2) : "";
    if (r[0] == ACK && r.size() == 5 && ChecksumMatches(body, checksum)) {
        out.kind = Reply::Ack;
    } else if (r[0] == ACK && r.size() == 15 && r[2] == ' ' && r[3] == ' ' &&
               ChecksumMatches(body, checksum)) {
        out.kind = Reply::Answer;
        out.item = std::string(r.substr(4, 4));
        out.data = std::string(r.substr(8, 4));
    } else if (r[0] == NAK && r.size() == 6 && ChecksumMatches(body, checksum)) {
        out.data = std::string(1, r[2]);
        out.kind = RefusalText(out.data)[0] != '\0' ? Reply::Refusal : Reply::OtherCode;
    }
    return out;
}

const char* RefusalText(const std::string& code)
{
    if (code == "1") return "Non-existent command";
    if (code == "2") return "Not used";
    if (code == "3") return "Setting outside the setting range";
    if (code == "4") return "Status unable to be written (e.g. AT is performing.)";
    if (code == "5") return "During setting mode by keypad operation";
    return "";
}

}  // namespace shinko
