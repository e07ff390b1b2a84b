#pragma once
#include <cstdint>

namespace win {

// What Windows' IsNetworkAlive reports: whether the machine has a working network connection,
// and of which kind. A LAN is any interface other than loopback that is up, running and has an
// address; a point-to-point link (ppp, tun) counts as WAN.
enum class NetworkKind { None, Lan, Wan };

// The kind of the first working connection found, LAN before WAN; None when there is none or the
// interfaces cannot be read.
NetworkKind IsNetworkAlive();

// The number the system's network checks compare: 0 a LAN, -1 none, 1 a WAN, 2 anything else.
std::int16_t NetworkAliveCode(NetworkKind kind);

}  // namespace win
