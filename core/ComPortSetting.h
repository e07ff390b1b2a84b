#pragma once
#include "platform/rtl/Types.h"

// One serial port as the COMPORT group keeps it.
struct ComPortSetting {
    AnsiString Port;   // "COM1" to "COM15"
    int BaudRate = 0;  // bits per second
    int DataBits = 0;  // number of data bits less four: 3 seven bits, 4 eight
    int Parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int StopBits = 0;  // 0 one, 1 one and a half, 2 two
};
