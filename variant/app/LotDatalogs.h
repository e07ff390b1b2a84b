#pragma once
#include "platform/rtl/Types.h"

#include <array>

class TTestTCPIP;
class TQMCombineDatalogTCPIP;
class TQMTCPIP;
class TSecsGemTHDataClientTCPIP;
class TVisionTCPIP;

// The TCP links whose traffic each lot keeps in datalogs of its own (any may be missing).
struct TLotDatalogLinks {
    std::array<TTestTCPIP*, 6> testers{};
    TQMCombineDatalogTCPIP* combine = nullptr;
    TQMTCPIP* qm = nullptr;
    TSecsGemTHDataClientTCPIP* secsGem = nullptr;
    TVisionTCPIP* vision = nullptr;
};

// A new lot's first datalog file on each link that is activated and keeps its datalog, in this
// order: testers 1 to 6, the QM combined datalog, the QM host, the SECS/GEM host, the vision PC.
// Each link names its file from the time stamp and lot number and reports its own failures.
void StartLotLinkDatalogs(const TLotDatalogLinks& links, const AnsiString& timeStamp,
                          const AnsiString& lotNo);
