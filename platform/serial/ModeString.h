#pragma once
#include "platform/serial/CommTypes.h"

#include <cstdint>
#include <string>

namespace serial {

// Parses a mode text over the settings record, as the system writes them:
//   "9600,n,8,1"            baud, parity (n e o m s), data bits, stop bits (1, 1.5, 2)
//   "COM1:96,e,7,2,x"       optional port prefix, short baud forms (96 = 9600), a fifth field
//                           for flow control: x = XON/XOFF, p = hardware, none = no flow control
//   "baud=9600 parity=n data=8 stop=1 xon=on octs=off odsr=off dtr=on rts=hs idsr=off"
// Positional fields left empty or missing keep the record's values; the flow-control bits are
// set by the positional form always, by the keyword form only for the keywords given.
// Returns false, with dcb untouched and *error saying why, for text that does not parse or a
// format this system cannot put on a line (see CheckLineFormat).
bool BuildCommDCB(const std::string& text, DCB& dcb, std::string* error = nullptr);

// Whether a line can be set to dcb's baud rate, data bits, parity and stop bits here. Linux
// serial drivers take 5 to 8 data bits and the standard baud rates; 1.5 stop bits exist only
// with 5 data bits (the UART's second stop bit becomes a half one), so 2 stop bits with 5 data
// bits and 1.5 with 6 to 8 cannot be set.
bool CheckLineFormat(const DCB& dcb, std::string* error = nullptr);

}  // namespace serial
