#include "platform/serial/Termios.h"

#include <gtest/gtest.h>

namespace serial {
namespace {

struct FormatCase {
    std::uint32_t baud;
    std::uint8_t parity, dataBits, stopBits;
    tcflag_t cflags;  // expected among CSIZE, PARENB, PARODD, CMSPAR, CSTOPB
};

TEST(Termios, FormatsBecomeControlFlagsAndReadBack)
{
    const tcflag_t kFormat = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    const FormatCase cases[] = {
        {9600, NOPARITY, 8, ONESTOPBIT, CS8},
        {19200, EVENPARITY, 7, TWOSTOPBITS, CS7 | PARENB | CSTOPB},
        {2400, ODDPARITY, 7, ONESTOPBIT, CS7 | PARENB | PARODD},
        {4800, MARKPARITY, 8, ONESTOPBIT, CS8 | PARENB | CMSPAR | PARODD},
        {115200, SPACEPARITY, 6, ONESTOPBIT, CS6 | PARENB | CMSPAR},
        {300, NOPARITY, 5, ONE5STOPBITS, CS5 | CSTOPB},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.baud);
        DCB dcb;
        dcb.BaudRate = c.baud;
        dcb.Parity = c.parity;
        dcb.ByteSize = c.dataBits;
        dcb.StopBits = c.stopBits;
        dcb.fParity = true;
        termios t{};
        t.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB;  // all replaced
        ASSERT_TRUE(DcbToTermios(dcb, t));
        EXPECT_EQ(t.c_cflag & kFormat, c.cflags);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != NOPARITY);

        DCB back;
        TermiosToDcb(t, back);
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.ByteSize, c.dataBits);
        EXPECT_EQ(back.StopBits, c.stopBits);
    }
}

TEST(Termios, FlowControl)
{
    DCB dcb;
    dcb.fOutX = dcb.fInX = true;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    termios t{};
    ASSERT_TRUE(DcbToTermios(dcb, t));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);

    DCB hardware;
    hardware.fOutxCtsFlow = hardware.fOutxDsrFlow = true;
    hardware.fRtsControl = RTS_CONTROL_HANDSHAKE;
    hardware.fDtrControl = DTR_CONTROL_HANDSHAKE;
    ASSERT_TRUE(DcbToTermios(hardware, t));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    DCB back;
    TermiosToDcb(t, back);
    EXPECT_TRUE(back.fOutxCtsFlow);
    EXPECT_EQ(back.fRtsControl, RTS_CONTROL_HANDSHAKE);
}

TEST(Termios, RefusesWhatALineCannotDo)
{
    DCB sameChars;
    sameChars.fOutX = true;
    sameChars.XonChar = sameChars.XoffChar = '0';
    DCB toggle;
    toggle.fRtsControl = RTS_CONTROL_TOGGLE;
    DCB dropNul;
    dropNul.fNull = true;
    DCB oddRate;
    oddRate.BaudRate = 14400;
    DCB fourBits;
    fourBits.ByteSize = 4;
    for (const DCB& dcb : {sameChars, toggle, dropNul, oddRate, fourBits}) {
        termios t{};
        t.c_cflag = CS7;
        std::string error;
        EXPECT_FALSE(DcbToTermios(dcb, t, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.c_cflag, tcflag_t(CS7));  // untouched
    }
}

}  // namespace
}  // namespace serial
