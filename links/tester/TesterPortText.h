#pragma once
#include "core/ComPortSetting.h"
#include "platform/rtl/Types.h"

// The serial testers' texts both tester forms share: the ports' settings from a COMPORT
// setting, and the tester responses' texts.
namespace testerport {
// "19200,n,8,1": baud rate, parity letter, data bits, stop bits; an unknown parity is "n", an
// unknown stop-bit code "1".
AnsiString SettingsText(const ComPortSetting& s);
// The port number of "COM12" (12); anything but a number after "COM" raises EConvertError.
int PortNumber(const AnsiString& port);
// The text of a tester response code both builds know (0 to 9 and 255, "ZT upload failed");
// "" for any other.
AnsiString ResponseText(int code);
}  // namespace testerport
