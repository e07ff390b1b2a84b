#pragma once
#include "links/tester/ExchangeLinks.h"

#include <functional>

class TQMCombineDatalogTCPIP;

// The hand-over thread's hooks of the QM combine datalog bound to a link: its activation, the
// station records (each station's position on its drive and the drive's presence flag, then the
// record), the reply flags of the table and turret channels (one shared pair unless station-ID
// mode is on) and their last records. `link` is asked at each call; nullptr answers as a link that
// is not there.
void BindCombineDatalog(TExchangeLinks& links, std::function<TQMCombineDatalogTCPIP*()> link);
