#pragma once
#include <cstdint>

// The line-settings and time-out records of a COM port, with the field names, constants and
// error flags the system's serial code is written against.
namespace serial {

// Parity
constexpr std::uint8_t NOPARITY = 0;
constexpr std::uint8_t ODDPARITY = 1;
constexpr std::uint8_t EVENPARITY = 2;
constexpr std::uint8_t MARKPARITY = 3;
constexpr std::uint8_t SPACEPARITY = 4;

// Stop bits
constexpr std::uint8_t ONESTOPBIT = 0;
constexpr std::uint8_t ONE5STOPBITS = 1;
constexpr std::uint8_t TWOSTOPBITS = 2;

// fDtrControl
constexpr std::uint8_t DTR_CONTROL_DISABLE = 0;
constexpr std::uint8_t DTR_CONTROL_ENABLE = 1;
constexpr std::uint8_t DTR_CONTROL_HANDSHAKE = 2;

// fRtsControl
constexpr std::uint8_t RTS_CONTROL_DISABLE = 0;
constexpr std::uint8_t RTS_CONTROL_ENABLE = 1;
constexpr std::uint8_t RTS_CONTROL_HANDSHAKE = 2;
constexpr std::uint8_t RTS_CONTROL_TOGGLE = 3;

// Line-error flags, as a status query reports them.
constexpr unsigned long CE_RXOVER = 0x0001;    // input queue overflow: bytes were dropped
constexpr unsigned long CE_OVERRUN = 0x0002;   // the UART's own buffer overran
constexpr unsigned long CE_RXPARITY = 0x0004;  // parity error
constexpr unsigned long CE_FRAME = 0x0008;     // framing error
constexpr unsigned long CE_BREAK = 0x0010;     // break condition

// Line settings. Bit fields of the original record are plain members here.
struct DCB {
    std::uint32_t DCBlength = 28;
    std::uint32_t BaudRate = 9600;
    bool fBinary = true;
    bool fParity = false;  // check the parity of received bytes
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    std::uint8_t fDtrControl = DTR_CONTROL_ENABLE;
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    std::uint8_t fRtsControl = RTS_CONTROL_ENABLE;
    bool fAbortOnError = false;
    std::uint16_t wReserved = 0;
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 0;
    std::uint8_t ByteSize = 8;
    std::uint8_t Parity = NOPARITY;
    std::uint8_t StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

// Time-outs in milliseconds. Total time-out of a write of n bytes:
// WriteTotalTimeoutMultiplier * n + WriteTotalTimeoutConstant; both 0 means no time-out.
struct COMMTIMEOUTS {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

}  // namespace serial
