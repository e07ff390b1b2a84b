#pragma once
#include "platform/rtl/Types.h"

#include <functional>

// Where a line of the hand-over thread goes: the tester log's writers and the error window.
enum class ExchangeLine {
    Status,               // TfrmTester::AddStatusLine, always
    SystemDiagnostic,     // while "System Diagnostic" is checked
    BinResultDiagnostic,  // while "Bin Result Diagnostic" is checked
    TcpDataDiagnostic,    // while "Tcp Data Diagnostic" is checked
    DatalogDiagnostic,    // while "Datalog Diagnostic" is checked
    ProgramError,         // error window, 1676, with the stop and the second request
    TcpIpError,           // error window, 1677, with the stop and the second request
};

// What the variant hand-over thread reaches beyond DB52, DB53 and the six tester links: the
// tester form and its log, the error window, the PLC link, the QM host links, the vision PC link,
// the SECS/GEM link, the machine data log, the detape and scanner windows and the flexible bin
// assignment. The composition root binds it; an empty member answers as a peer that is not there.
//
// Threads: the queries (flags, settings, check boxes) are called on the hand-over thread and must
// answer from atomics or values fixed at start; the actions (sends, reports, records, lines) and
// the questions of the GUI thread's objects (unit IDs, texts, the detaped quantity) are posted to
// the GUI thread by the thread itself, in order, and never waited for.
struct TExchangeLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/tester/ExchangeLinks.def"
#undef KV_HOOK
};
