#pragma once
#include "links/tester/HandOverPeers.h"

#include <atomic>
#include <functional>

class TfrmTester;
class TTestTCPIP;

// The hand-over engine's peers as the tester form binds them: the tester window's log writers and
// its diagnostic boxes, the PLC link, the TCP tester links, the QM-host server, the unit-ID tester
// and the bin map's DB182/183/184 writes, the form's reel reports to the QM host with their flags,
// the QM reel option, the end-lot flag and the tape stations' switches. Not bound yet, so
// answering as not configured: the module setup's station switches, the error window's lines, the
// detape window, the machine statistics' reel checks and the data loggers.
//
// Each member says on which thread the engine calls it and what serialises it there. A link the
// form has already freed (shut-down) answers as not configured: the engine is stopped first, and
// its queued calls are dropped once it is.
class TTesterHandOverPeers : public IHandOverPeers {
public:
    explicit TTesterHandOverPeers(TfrmTester& form);

    // GUI thread (queued or synchronised by the engine): the form's writers, which own the log.
    void ReportLine(HandOverLine line, const AnsiString& source, const AnsiString& text) override;
    // GUI thread: the links' kept frames, under each link's own lock.
    AnsiString TCPLastDataRequest(int link) override;
    AnsiString TCPLastSetVar(int link) override;
    AnsiString QMLastDatalog() override;

    // Hand-over thread: mirrors of the boxes, written by their OnClick on the GUI thread.
    bool TCPIPDiagnosticChecked() override;
    bool DatalogDiagnosticChecked() override;

    // Hand-over thread: the PLC link's flags are atomics.
    bool MachineStopped() override;
    // The PLC link's station flags (the module setup's "Station No" boxes, atomics): test
    // stations 1 to 6, vision station 1 as 7; any other number reads as not fitted.
    bool StationActivated(int station) override;

    // The statistics window's partial-reel check at a reel's end (bound by the main window).
    std::function<void(int tape)> TapeReelEnd;
    void CheckTapeReelEnd(int tape) override
    {
        if (TapeReelEnd) TapeReelEnd(tape);
    }

    // Hand-over thread: the links' flags are atomics; SETVARType is the links' shared atomic.
    bool TCPConnectTester(int link) override;
    bool TCPConnected(int link) override;
    bool TCPSETVARSent(int link) override;
    bool TCPSETVARAcknowledged(int link) override;
    void SetTCPSETVARSent(int link, bool on) override;
    void SetTCPSETVARAcknowledged(int link, bool on) override;
    int TCPPositionTester(int link) override;
    int SETVARType() override;
    // GUI thread (inside the engine's synchronised send): the bin assignment's setting.
    int FCBinNo() override;
    // GUI thread (posted): the reel-end record of tape station 1 in the scanner window.
    void WriteReelTapedQuantity(int tape) override;
    // GUI thread (synchronised): the register and the senders take each link's lock.
    void TCPShiftResults(int link) override;
    int TCPGetResultBin(int link, int slot) override;
    void TCPSendFTBin(int link, int bin) override;
    void TCPSendSplitTestBin(int link, int bin) override;
    void TCPSendSplitTestAndFTBin(int link, int bin, int fcBin) override;
    void TCPSendDataRequest(int link) override;

    // Hand-over thread: the server's flags are atomics.
    bool QMConnectServer() override;
    int QMDatalogType() override;
    bool QMReplyPending() override;
    bool QMAckReceived() override;
    void SetQMReplyPending(bool on) override;
    void SetQMAckReceived(bool on) override;
    // GUI thread (synchronised): the datalog texts are under the server's lock.
    void QMSendDatalog(int link) override;
    void QMSendCombinedDatalog(int first, int second) override;

    // Hand-over thread: the unit-ID tester's switches are atomics.
    bool UnitIDActivated() override;
    bool UnitIDVisionBarcodeInspection() override;
    // GUI thread (synchronised): the register's slots under its lock, the send under its port
    // lock.
    void UnitIDShift() override;
    AnsiString UnitIDAtTestPosition() override;
    bool UnitIDSend(const AnsiString& id) override;

    // Hand-over thread: the bin assignment takes its own lock for the three blocks, and queues
    // its failure boxes.
    bool WriteFullBinMap() override;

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
    // Hand-over thread: the master-host options' reel abort feature, through its atomic mirror.
    bool QMReelOption() override;
    // GUI thread (the end-lot job's arming): the settings object's "ActivatedTS1" to 6.
    bool TapeStationActivated(int tape) override;
    // GUI thread (synchronised): the form's reel reports.
    void SendTapeReelReport(int tape) override;
    void SendDetapeTapeReelReport(int tape) override;
    void SendDetapeAbortReport(int detaper) override;
    // GUI thread (synchronised): the detape window's records and group boxes.
    void ProcessDetapeInfo(int detaper, int runningId, int splice, int quantity, int tape,
                           int abortStatus) override;
    void WriteDetapeInputRecord(int detaper, const AnsiString& detapedQuantity) override;
    void RestoreDetapeGroupBox(int detaper) override;
    // GUI thread (queued): the summary-log windows' loggers, which only queue the unit.
    void AddTestBinRecord(int station, uint32_t unitId, int testBin) override;
    void AddVisionBinRecord(int finalResult, int secondResult) override;

private:
    TTestTCPIP* Link(int link) const;

    TfrmTester& form_;
};
