/*
 * Holds the registry rows and the load-time range checks that TCP client links share, so that a
 * bad stored number never replaces a working one.
 */
#include "platform/net/LinkSettings.h"

#include "platform/net/TcpClientLink.h"
#include "platform/registry/RegistryRecord.h"

namespace net {

CRegistryRecord& AddressRows(CRegistryRecord& r, TTcpClientLink& link, const AnsiString& portName,
                             int& port)
{
    return r.String("IPAddressA", link.IPAddressA)
        .String("IPAddressB", link.IPAddressB)
        .String("IPAddressC", link.IPAddressC)
        .String("IPAddressD", link.IPAddressD)
        .Integer(portName, port);
}

void TakeLoadedNumbers(TTcpClientLink& link, int port, std::atomic<int>& numberOfRetry, int retry,
                       std::atomic<int>& messageTimeout, int timeout)
{
    // Each number is judged alone: a port of 70000 is dropped while a retry count of 0 beside it
    // is still taken.
    if (UsablePort(port)) link.IPPort = port;
    if (retry >= 0) numberOfRetry = retry;
    if (timeout >= 0) messageTimeout = timeout;
}

}  // namespace net
