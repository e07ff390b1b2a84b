#pragma once
#include <optional>

class TQMTCPIP;
class TQMCombineDatalogTCPIP;
struct TQMLinks;
struct TQMCombineLinks;

// The QM host's two links, made, connected and owned by the tester window; nullptr before it
// exists and once it has freed them.
TQMTCPIP* QmHostLink();
TQMCombineDatalogTCPIP* QmCombineDatalogLink();

// What the tester window makes the two links with (the start-up census walks them).
TQMLinks QmHostProgramLinks();
TQMCombineLinks QmCombineProgramLinks();

// A word of DB12 read afresh; none when the block is not registered or cannot be read.
std::optional<unsigned> Db12Word(int address);
