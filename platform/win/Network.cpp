#include "platform/win/Network.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace win {

NetworkKind IsNetworkAlive()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkKind::None;
    bool lan = false;
    bool wan = false;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        const unsigned flags = i->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (flags & IFF_POINTOPOINT)
            wan = true;
        else
            lan = true;
    }
    freeifaddrs(list);
    if (lan) return NetworkKind::Lan;
    if (wan) return NetworkKind::Wan;
    return NetworkKind::None;
}

std::int16_t NetworkAliveCode(NetworkKind kind)
{
    switch (kind) {
        case NetworkKind::None:
            return -1;
        case NetworkKind::Lan:
            return 0;
        case NetworkKind::Wan:
            return 1;
    }
    return 2;
}

}  // namespace win
