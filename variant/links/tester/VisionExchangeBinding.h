#pragma once
#include "links/tester/ExchangeLinks.h"

#include <functional>

class TVisionTCPIP;

// The hand-over thread's hooks of the vision PC link bound to a link: each camera's result flag
// and handler bin (camera 0 TopVisionA, 1 TopVisionB, 2 5SVision), its clear, the unit-ID
// registers of both top visions (side 0 A, 1 B) and their shift at the table index. `link` is
// asked at each call; nullptr answers as a link that is not there: no result, bin 99, no unit ID.
void BindVisionExchange(TExchangeLinks& links, std::function<TVisionTCPIP*()> link);
