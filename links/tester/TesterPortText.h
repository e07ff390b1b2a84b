#pragma once
#include "core/ComPortSetting.h"
#include "platform/rtl/Types.h"

// The serial tester ports' texts both tester forms build from a COMPORT setting.
namespace testerport {
// "19200,n,8,1": baud rate, parity letter, data bits, stop bits; an unknown parity is "n", an
// unknown stop-bit code "1".
AnsiString SettingsText(const ComPortSetting& s);
// The port number of "COM12" (12); anything but a number after "COM" raises EConvertError.
int PortNumber(const AnsiString& port);
}  // namespace testerport
