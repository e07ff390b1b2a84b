#pragma once
#include "platform/rtl/Changed.h"
#include "platform/rtl/Types.h"

#include <atomic>

class CRegistryRecord;

// The settings every TCP client link keeps and edits alike: the peer's address rows and the range
// rules of its port, retry count and reply time-out. Which key, which other values and in what
// order are the link's own.
namespace net {

class TTcpClientLink;

// The rows a link's settings begin with: the peer's four address parts ("IPAddressA" to
// "IPAddressD"), then its port under the link's own value name, read into or written from port.
CRegistryRecord& AddressRows(CRegistryRecord& r, TTcpClientLink& link, const AnsiString& portName,
                             int& port);

// After a load: a stored port, retry count or time-out the link cannot use keeps the value it had.
void TakeLoadedNumbers(TTcpClientLink& link, int port, std::atomic<int>& numberOfRetry, int retry,
                       std::atomic<int>& messageTimeout, int timeout);

inline bool UsablePort(int port) { return port >= 1 && port <= 65535; }

// The setters of the port and of a count (retries, a time-out): a value out of range is refused
// (false); otherwise rtl::StoreIfChanged, saving a new one.
template <class Field, class Save>
bool StorePort(Field& field, int port, Save&& save)
{
    if (!UsablePort(port)) return false;
    rtl::StoreIfChanged(field, port, std::forward<Save>(save));
    return true;
}

template <class Field, class Save>
bool StoreCount(Field& field, int value, Save&& save)
{
    if (value < 0) return false;
    rtl::StoreIfChanged(field, value, std::forward<Save>(save));
    return true;
}

}  // namespace net
