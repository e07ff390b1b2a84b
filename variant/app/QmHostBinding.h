#pragma once
#include <optional>

class TQMTCPIP;
class TQMCombineDatalogTCPIP;
struct TQMLinks;
struct TQMCombineLinks;

// The QM host's two links. Their owner, the tester window, is still a shell, so the program
// makes them here once its forms exist and connects each that is activated; they live until the
// application shuts down, gone before the forms are.
void MakeQmHostLinks();

// nullptr before MakeQmHostLinks and once the application has shut down.
TQMTCPIP* QmHostLink();
TQMCombineDatalogTCPIP* QmCombineDatalogLink();

// What the two links are made with (the start-up census walks them).
TQMLinks QmHostProgramLinks();
TQMCombineLinks QmCombineProgramLinks();

// A word of DB12 read afresh; none when the block is not registered or cannot be read.
std::optional<unsigned> Db12Word(int address);
