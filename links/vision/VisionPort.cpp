/*
 * Turns one vision's stored settings into a port number and a settings string, then opens only the
 * link the provider selects.
 */
#include "links/vision/VisionPort.h"

#include "core/GlobalVariable.h"

namespace {

AnsiString ParityLetter(int parity)
{
    // The stored parity number is the index, so the order must stay; outside 0 to 4 gives "N".
    static const char* const letters[] = {"N", "O", "E", "M", "S"};
    return parity >= 0 && parity <= 4 ? letters[parity] : "N";
}

}  // namespace

bool OpenVisionPort(const TGlobalVariable& g, int vision, CommDeviceRS232::TCommRS232& vitrox,
                    CommDeviceRS232::TCommRS232& visdynamic)
{
    const bool two = vision == 2;
    // Baud "9600", parity 2, data bits "8" and stop bits "1" give "9600,E,8,1".
    const AnsiString settings = (two ? g.VisionBaudRate2 : g.VisionBaudRate) + "," +
                                ParityLetter(two ? g.VisionParity2 : g.VisionParity) + "," +
                                (two ? g.VisionDataBits2 : g.VisionDataBits) + "," +
                                (two ? g.VisionStopBits2 : g.VisionStopBits);
    const unsigned port = unsigned((two ? g.VisionComPort2 : g.VisionComPort) + 1);
    CommDeviceRS232::TCommRS232& link = g.VisionProvider != 0 ? vitrox : visdynamic;
    return link.OpenConnection(port, settings, CommDeviceRS232::fcKeep);
}
