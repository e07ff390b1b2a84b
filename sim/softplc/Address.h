#pragma once
#include <string>

namespace softplc {

// An S7 address as the control channel takes it: "DB12.DBW340", "DB1.DBX0.3", "DB3.DBD84",
// "DB9.DBB14", "E4.3", "EB4", "MW10", "AD0" (upper or lower case).
struct Address {
    char area = 'D';  // 'D', 'E', 'A' or 'M'
    int db = 0;       // area 'D' only
    int width = 1;    // bytes: 1, 2 or 4; 0 for a bit
    int byte = 0;
    int bit = 0;

    static bool Parse(const std::string& text, Address& address);
    std::string Text() const;
};

}  // namespace softplc
