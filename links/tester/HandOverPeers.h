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
//   engine carries every one of them to the GUI thread itself, with vcl::Synchronize when it needs
//   the answer or the order against its next step, with vcl::Queue for lines and data-logger
//   records; so they run on the GUI thread, serialised with that thread's own use of the objects.
//   Called on the GUI thread, the engine calls them at once.
// - The full bin map write, called on the hand-over thread and waited for: the bin assignment
//   takes its own lock against the GUI thread's use, and its failure boxes are queued
//   (plcmsg::ShowFailure), so the write never stalls the loop behind a box.
class IHandOverPeers {
public:
    virtual ~IHandOverPeers() = default;

    // ---- Lines (GUI thread) ----
    virtual void ReportLine(HandOverLine, const AnsiString& /*source*/, const AnsiString& /*text*/)
    {
    }
    // The frames last sent, for the diagnostic lines (GUI thread); "" when none.
    virtual AnsiString TCPLastDataRequest(int /*link*/) { return ""; }
    virtual AnsiString TCPLastSetVar(int /*link*/) { return ""; }
    virtual AnsiString QMLastDatalog() { return ""; }
    // Machine statistics' end-of-reel check and the reel scan file's taped quantity (GUI thread).
    virtual void CheckTapeReelEnd(int /*tape*/) {}
    virtual void WriteReelTapedQuantity(int /*tape*/) {}

    // ---- Tester window check boxes (hand-over thread) ----
    virtual bool TCPIPDiagnosticChecked() { return false; }
    virtual bool DatalogDiagnosticChecked() { return false; }

    // ---- PLC link (hand-over thread) ----
    // The machine-stopped state of the last DB1 exchange.
    virtual bool MachineStopped() { return true; }
    // Test stations 1 to 6, vision station 1 as 7 (the module setup's check boxes).
    virtual bool StationActivated(int /*station*/) { return false; }

    // ---- TCP tester links 1 to 4 ----
    // Hand-over thread.
    virtual bool TCPConnectTester(int /*link*/) { return false; }
    virtual bool TCPConnected(int /*link*/) { return false; }
    virtual bool TCPSETVARSent(int /*link*/) { return false; }
    virtual bool TCPSETVARAcknowledged(int /*link*/) { return false; }
    virtual void SetTCPSETVARSent(int /*link*/, bool /*on*/) {}
    virtual void SetTCPSETVARAcknowledged(int /*link*/, bool /*on*/) {}
    virtual int TCPPositionTester(int /*link*/) { return 0; }
    // The shared "SETVARType" and the flexible bin assignment's "FCBinNo".
    virtual int SETVARType() { return 0; }
    virtual int FCBinNo() { return 0; }
    // GUI thread.
    virtual void TCPShiftResults(int /*link*/) {}
    virtual int TCPGetResultBin(int /*link*/, int /*slot*/) { return 0; }
    virtual void TCPSendFTBin(int /*link*/, int /*bin*/) {}
    virtual void TCPSendSplitTestBin(int /*link*/, int /*bin*/) {}
    virtual void TCPSendSplitTestAndFTBin(int /*link*/, int /*bin*/, int /*fcBin*/) {}
    virtual void TCPSendDataRequest(int /*link*/) {}

    // ---- QM-host datalog server ----
    // Hand-over thread.
    virtual bool QMConnectServer() { return false; }
    virtual int QMDatalogType() { return -1; }
    virtual bool QMReplyPending() { return false; }
    virtual bool QMAckReceived() { return false; }
    virtual void SetQMReplyPending(bool /*on*/) {}
    virtual void SetQMAckReceived(bool /*on*/) {}
    // GUI thread.
    virtual void QMSendDatalog(int /*link*/) {}
    virtual void QMSendCombinedDatalog(int /*first*/, int /*second*/) {}

    // ---- Unit-ID tester ----
    // Hand-over thread: "Activated" and "VisionBarcodeInspectionActivated".
    virtual bool UnitIDActivated() { return false; }
    virtual bool UnitIDVisionBarcodeInspection() { return false; }
    // GUI thread.
    virtual void UnitIDShift() {}
    virtual AnsiString UnitIDAtTestPosition() { return ""; }
    virtual bool UnitIDSend(const AnsiString& /*id*/) { return false; }

    // ---- Reel reports to the QM host, detape (tester form, detape window) ----
    // Hand-over thread: the acknowledgement flags, the end-lot flag and the QM reel option
    // ("PartialOrFullReelAbortFeature", current value). The caller's thread (the GUI thread, when
    // the end-lot tape datalog is armed): "ActivatedTS1" to "ActivatedTS6".
    virtual bool TapeReportAcknowledged(int /*tape*/) { return true; }
    virtual void SetTapeReportAcknowledged(int /*tape*/) {}
    virtual bool DetapeTapeReportAcknowledged(int /*tape*/) { return true; }
    virtual void SetDetapeTapeReportAcknowledged(int /*tape*/) {}
    virtual bool DetapeAbortAcknowledged(int /*detaper*/) { return true; }
    virtual void SetDetapeAbortAcknowledged(int /*detaper*/) {}
    virtual bool EndLotConfirmed() { return false; }
    virtual void ClearEndLotConfirmed() {}
    virtual bool QMReelOption() { return false; }
    virtual bool TapeStationActivated(int /*tape*/) { return false; }
    // GUI thread.
    virtual void SendTapeReelReport(int /*tape*/) {}
    virtual void SendDetapeTapeReelReport(int /*tape*/) {}
    virtual void SendDetapeAbortReport(int /*detaper*/) {}
    virtual void ProcessDetapeInfo(int /*detaper*/, int /*runningId*/, int /*splice*/,
                                   int /*quantity*/, int /*tape*/, int /*abortStatus*/)
    {
    }
    virtual void WriteDetapeInputRecord(int /*detaper*/, const AnsiString& /*detapedQuantity*/) {}
    // The detaper's group box back to the normal face colour, repainted.
    virtual void RestoreDetapeGroupBox(int /*detaper*/) {}

    // ---- Data loggers (GUI thread, queued) ----
    virtual void AddTestBinRecord(int /*station*/, uint32_t /*unitId*/, int /*testBin*/) {}
    virtual void AddVisionBinRecord(int /*finalResult*/, int /*secondResult*/) {}

    // ---- Flexible bin assignment (hand-over thread, see above) ----
    // Clears DB183, then DB184, then writes the location map to DB182, each only after the one
    // before succeeded; true when all three did. Without a bin assignment there is nothing to
    // write.
    virtual bool WriteFullBinMap() { return true; }
};
