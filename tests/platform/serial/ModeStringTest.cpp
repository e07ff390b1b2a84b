#include "platform/serial/ModeString.h"

#include <gtest/gtest.h>

#include <ostream>

namespace serial {
namespace {

struct ModeCase {
    const char* text;
    bool ok;
    std::uint32_t baud = 0;
    std::uint8_t parity = 0;
    std::uint8_t dataBits = 0;
    std::uint8_t stopBits = 0;
    char flow = 'n';  // 'n' none, 'x' XON/XOFF, 'h' hardware, '?' as it was
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ModeStringTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeStringTest, ParsesOverTheRecordOrRefuses)
{
    const ModeCase& c = GetParam();
    DCB start;
    start.BaudRate = 1200;
    start.Parity = SPACEPARITY;
    start.ByteSize = 7;
    start.StopBits = TWOSTOPBITS;
    DCB dcb = start;
    std::string error;
    ASSERT_EQ(BuildCommDCB(c.text, dcb, &error), c.ok) << c.text << ": " << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(dcb.BaudRate, start.BaudRate);  // untouched
        EXPECT_EQ(dcb.ByteSize, start.ByteSize);
        return;
    }
    EXPECT_EQ(dcb.BaudRate, c.baud);
    EXPECT_EQ(dcb.Parity, c.parity);
    EXPECT_EQ(dcb.ByteSize, c.dataBits);
    EXPECT_EQ(dcb.StopBits, c.stopBits);
    if (c.flow == '?') return;  // keyword form without flow keywords: left as it was
    EXPECT_EQ(dcb.fOutX && dcb.fInX, c.flow == 'x');
    EXPECT_EQ(dcb.fOutxCtsFlow && dcb.fRtsControl == RTS_CONTROL_HANDSHAKE, c.flow == 'h');
    EXPECT_EQ(dcb.fDtrControl, c.flow == 'h' ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeStringTest,
    ::testing::Values(ModeCase{"9600,n,8,1", true, 9600, NOPARITY, 8, ONESTOPBIT, 'n'},
                      ModeCase{" 19200 , E , 7 , 2 ", true, 19200, EVENPARITY, 7, TWOSTOPBITS, 'n'},
                      ModeCase{"96,o,8,1", true, 9600, ODDPARITY, 8, ONESTOPBIT, 'n'},
                      ModeCase{"4800,m,8,1", true, 4800, MARKPARITY, 8, ONESTOPBIT, 'n'},
                      ModeCase{"115200,S,6,1", true, 115200, SPACEPARITY, 6, ONESTOPBIT, 'n'},
                      ModeCase{"300,n,5,1.5", true, 300, NOPARITY, 5, ONE5STOPBITS, 'n'},
                      ModeCase{"COM3:9600,n,8,1", true, 9600, NOPARITY, 8, ONESTOPBIT, 'n'},
                      ModeCase{"9600,n,8,1,x", true, 9600, NOPARITY, 8, ONESTOPBIT, 'x'},
                      ModeCase{"9600,n,8,1,P", true, 9600, NOPARITY, 8, ONESTOPBIT, 'h'},
                      ModeCase{"2400", true, 2400, SPACEPARITY, 7, TWOSTOPBITS, 'n'},  // rest kept
                      ModeCase{"2400,,8", true, 2400, SPACEPARITY, 8, TWOSTOPBITS, 'n'},
                      ModeCase{"baud=57600 parity=e data=8 stop=1", true, 57600, EVENPARITY, 8,
                               ONESTOPBIT, '?'},
                      ModeCase{"baud=9600 xon=on", true, 9600, SPACEPARITY, 7, TWOSTOPBITS, 'x'},
                      ModeCase{"9600,n,8,1.5", false},  // 1.5 stop bits need 5 data bits
                      ModeCase{"9600,n,5,2", false},    // the UART would send 1.5
                      ModeCase{"9600,n,4,1", false},    // fewer than 5 data bits
                      ModeCase{"9600,n,9,1", false},
                      ModeCase{"14400,n,8,1", false},  // not a rate a termios line takes
                      ModeCase{"9600,q,8,1", false}, ModeCase{"9600,n,8,3", false},
                      ModeCase{"9600,n,8,1,z", false}, ModeCase{"9600,n,8,1,x,1", false},
                      ModeCase{"fast,n,8,1", false}, ModeCase{"", false}, ModeCase{"COM1", false},
                      ModeCase{"baud=9600 speed=fast", false},
                      ModeCase{"baud=9600 xon=maybe", false}));

}  // namespace
}  // namespace serial
