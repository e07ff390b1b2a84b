/*
 * Builds the settings text a serial port is opened with, takes the number out of a port name and
 * words the testers' response codes.
 */
#include "links/tester/TesterPortText.h"

#include "platform/rtl/Strings.h"

namespace testerport {

AnsiString SettingsText(const ComPortSetting& s)
{
    static const char* const kParity[] = {"n", "o", "e", "m", "s"};
    static const char* const kStopBits[] = {"1", "1.5", "2"};
    // The range test comes before the lookup, so a stray code cannot index past the table.
    const char* parity = s.Parity >= 0 && s.Parity <= 4 ? kParity[s.Parity] : "n";
    const char* stopBits = s.StopBits >= 0 && s.StopBits <= 2 ? kStopBits[s.StopBits] : "1";
    // DataBits is a code 4 below the real count: 19200 with codes 0, 4 and 0 gives "19200,n,8,1".
    return IntToStr(static_cast<unsigned>(s.BaudRate)) + "," + parity + "," +
           IntToStr(s.DataBits + 4) + "," + stopBits;
}

int PortNumber(const AnsiString& port)
{
    // The first three characters are skipped unread; a shorter name becomes an empty text, which
    // StrToInt refuses.
    return StrToInt(port.size() > 3 ? port.substr(3) : AnsiString());
}

AnsiString ResponseText(int code)
{
    static const char* const kTexts[] = {"OK",
                                         "Transmission character failed",
                                         "File too long",
                                         "Checksum error",
                                         "Program function failed",
                                         "Transmission timeout",
                                         "File not exist",
                                         "Syntax error",
                                         "Wrong command",
                                         "Not Single Bias Testprogram"};
    if (code >= 0 && code <= 9) return kTexts[code];
    return code == 255 ? "ZT upload failed" : "";
}

}  // namespace testerport
