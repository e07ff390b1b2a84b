#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

// Where a line of the hand-over thread goes (the tester window's writers and the error window).
enum class HandOverLine {
    Status,            // the hand-over log line, always shown
    StatusAndStop,     // the same, and the PLC link's stop request is raised
    DiagnosticsMode,   // shown only in the tester window's diagnostics mode
    ResultDiagnostic,  // while "TCPIP Comm. Diagnostic" or "RS232 Comm. Diagnostic" is checked
    TCPIPDiagnostic,   // while "TCPIP Comm. Diagnostic" is checked
    RS232Diagnostic,   // while "RS232 Comm. Diagnostic" is checked
    DatalogDiagnostic,
    ProgramError,  // the error window: source followed directly by the text
    TcpIpError,
    RS232Error,
};

// Everything the result hand-over engine reaches outside DB52 and DB53: the tester window, the PLC
// link, the TCP tester links and the QM-host server, the unit-ID tester, the reel reports, the
// detape window, the data loggers and the flexible bin assignment. The tester form binds it; a
// peer that is not there answers as "not configured" (the defaults below), and the job then
// behaves as it does with nothing to send.
//
// Three kinds of call, each serialised its own way:
// - Queries and flag writes, called on the hand-over thread in any pass: they must answer from
//   atomics (or from values fixed at start) and never block or take a lock another thread holds
//   across a slow call.
// - Actions on objects the GUI thread owns (sends, reel reports, detape records, lines): the
//   engine posts every one of them to the GUI thread itself, in order (vcl::HandedCalls), and
//   never waits: a step that needs a call's answer or effect looks again in a later pass until
//   it has run; so they run on the GUI thread, serialised with that thread's own use of the
//   objects.
//   Called on the GUI thread, the engine calls them at once.
// - The full bin map write, called on the hand-over thread and waited for: the bin assignment
//   takes its own lock against the GUI thread's use, and its failure boxes are queued
//   (plcmsg::ShowFailure), so the write never stalls the loop behind a box.
class IHandOverPeers {
public:
    virtual ~IHandOverPeers() = default;

    // The questions, grouped by peer, each with the answer of a peer that is not there.
#define KV_PEER(name, result, parameters, ...) virtual result name parameters __VA_ARGS__
#include "links/tester/HandOverPeers.def"
#undef KV_PEER
};
