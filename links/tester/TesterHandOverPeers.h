#pragma once
#include "links/tester/HandOverPeers.h"

class TfrmTester;

// The hand-over engine's peers as the tester form binds them. Bound so far: the PLC link (its
// machine-stopped state; the stop request of a stopping line) and the form's reel-report flags and
// end-lot flag. The tester window's log writers,
// the TCP tester links, the QM-host server, the unit-ID tester, the reel reports, the detape
// window, the data loggers and the bin map are bound as they come; until then they answer as
// not configured.
class TTesterHandOverPeers : public IHandOverPeers {
public:
    // The form outlives the thread that calls the peers.
    explicit TTesterHandOverPeers(TfrmTester* form = nullptr) : form_(form) {}

    // Hand-over thread: the PLC link's flags are atomics.
    bool MachineStopped() override;
    // GUI thread.
    void ReportLine(HandOverLine line, const AnsiString& source, const AnsiString& text) override;

    // Hand-over thread: the form's flags are atomics. Tape 1 to 6, detape tape 1 and 2, detaper
    // 1 to 3; any other number reads as settled and sets nothing.
    bool TapeReportAcknowledged(int tape) override;
    void SetTapeReportAcknowledged(int tape) override;
    bool DetapeTapeReportAcknowledged(int tape) override;
    void SetDetapeTapeReportAcknowledged(int tape) override;
    bool DetapeAbortAcknowledged(int detaper) override;
    void SetDetapeAbortAcknowledged(int detaper) override;
    bool EndLotConfirmed() override;
    void ClearEndLotConfirmed() override;

private:
    TfrmTester* form_;
};
