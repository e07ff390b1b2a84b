#pragma once
#include "links/tester/HandOverPeers.h"

// The hand-over engine's peers as the tester form binds them. Bound so far: the PLC link (its
// machine-stopped state; the stop request of a stopping line). The tester window's log writers,
// the TCP tester links, the QM-host server, the unit-ID tester, the reel reports, the detape
// window, the data loggers and the bin map are bound as they come; until then they answer as
// not configured.
class TTesterHandOverPeers : public IHandOverPeers {
public:
    // Hand-over thread: the PLC link's flags are atomics.
    bool MachineStopped() override;
    // GUI thread.
    void ReportLine(HandOverLine line, const AnsiString& source, const AnsiString& text) override;
};
