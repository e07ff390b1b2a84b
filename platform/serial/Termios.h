#pragma once
#include "platform/serial/CommTypes.h"

#include <cstdint>
#include <string>

#include <termios.h>

// How a settings record becomes a termios line and back.
namespace serial {

// Sets t's speed, character format and flow control from dcb; the rest of t stays. Refuses
// (false, *error) what a termios line cannot do: see CheckLineFormat, equal XON and XOFF
// characters with XON/XOFF flow, RTS toggling, dropping NUL bytes. Hardware flow control becomes
// RTS/CTS; DSR/DTR flow, the error character, abort-on-error and the XON/XOFF limits have no
// termios form and are ignored. Parity checking (fParity) makes a byte with a parity or framing
// error read as NUL.
bool DcbToTermios(const DCB& dcb, termios& t, std::string* error = nullptr);

// Whether a termios line takes this baud rate (the standard rates from 50 to 4000000).
bool IsSupportedBaudRate(std::uint32_t baud);

// Reads the speed, character format and flow control of t over dcb; the other fields stay.
void TermiosToDcb(const termios& t, DCB& dcb);

// Binary mode: no echo, no line editing, no signals, no translation of any byte; the receiver
// on and the modem's carrier ignored. The character format and speed are left as they are.
void MakeBinaryLine(termios& t);

}  // namespace serial
