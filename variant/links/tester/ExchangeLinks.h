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
// answer from atomics or values fixed at start; the actions (sends, reports, records, lines) are
// carried to the GUI thread by the thread itself through synchronised calls.
struct TExchangeLinks {
    // ---- GUI thread ----
    std::function<void(ExchangeLine, const AnsiString& source, const AnsiString& text)> Line;
    // Vision PC link: unit-ID histories shifted at the table index; camera 0 TopVisionA,
    // 1 TopVisionB, 2 5SVision.
    std::function<void()> ShiftUnitIDHistory;
    std::function<void(int camera)> ClearVisionResult;
    std::function<AnsiString(int side, int slot)> UnitID;  // side 0 A, 1 B
    // Machine data log: drive 0 table A1, 1 table B1, 2 turret A1.
    std::function<void(int drive)> ShiftUnitRecords;
    std::function<void(int side)> CopyTransferInRecord;  // 0 A, 1 B
    // One station's report to the SECS/GEM host and the QM combine datalog (station 0
    // TopVisionA1, 1 TopVisionA2, 2 TopVisionB1, 3 TopVisionB2, 4 BinSort, 5 5SVision, 6 Tape1,
    // 7 Tape2); the last text of the channel for the diagnostic line.
    std::function<void(int station)> StationReport;
    // The same station's unit result to the SECS/GEM host (event 104), same station numbers.
    std::function<void(int station)> SecsGemStationReport;
    std::function<AnsiString(int channel)> QMChannelText;  // 0 table, 1 turret
    // QM-host server: test datalog n (1 to 4), the combined datalog of two.
    std::function<void(int n)> ServerSendDatalog;
    std::function<void(int first, int second)> ServerSendCombinedDatalog;
    std::function<AnsiString()> ServerLastText;
    // Reel and detape reports.
    std::function<void(int tape, bool detape)> QMSendTapeReelReport;
    std::function<void(int tape)> SerialTapeReelReport;
    std::function<void(int tape)> SerialDetapeTapeReport;
    std::function<void(int detaper)> SendDetapeAbortReport;
    std::function<void(int tape)> SendReelCompletionEvent;
    std::function<void(int, int, int, int, int, int)> ProcessDetapeInfo;
    std::function<int(int detaper)> ReadDetapeQuantity;  // DB39 byte 44, 46, 48
    std::function<void(int detaper, int quantity)> WriteDetapeInputRecord;
    std::function<void(int tape)> WriteTapeStationLog;

    // ---- Hand-over thread ----
    std::function<bool(ExchangeLine)> Checked;  // the diagnostic check boxes
    std::function<bool()> MachineStopped;
    std::function<void()> StopRequest;
    std::function<int()> MachineType;
    std::function<bool()> ForceNewTapeReelScan;
    std::function<bool(int camera)> VisionResultReceived;
    std::function<int(int camera)> VisionResultCode;
    std::function<int()> FCBinNo;
    std::function<bool()> WriteFullBinMap;  // DB183 cleared, then DB182 written
    // QM combine datalog link (channel 0 table, 1 turret).
    std::function<bool()> QMCombineActive;
    std::function<bool(int channel)> QMReplyPending;
    std::function<bool(int channel)> QMAckReceived;
    std::function<void(int channel)> QMClearChannel;
    // QM-host server.
    std::function<bool()> ServerConnect;
    std::function<int()> ServerDatalogType;
    std::function<bool()> ServerReplyPending;
    std::function<bool()> ServerAckReceived;
    std::function<void()> ServerClearFlags;
    // QM TCP link: "Activate" and the tape and detape acknowledgement flags.
    std::function<bool()> QMTcpActive;
    std::function<bool(int tape)> QMTapeAck;
    std::function<void(int tape)> QMSetTapeAck;
    std::function<bool(int tape)> QMDetapeAck;
    std::function<void(int tape)> QMSetDetapeAck;
    // The tester form's settled flags of the serial reports.
    std::function<bool(int tape)> TapeReelReportSettled;
    std::function<void(int tape)> SetTapeReelReportSettled;
    std::function<bool(int tape)> DetapeTapeReportSettled;
    std::function<void(int tape)> SetDetapeTapeReportSettled;
    std::function<bool(int detaper)> DetapeAbortReportSettled;
    std::function<void(int detaper)> SetDetapeAbortReportSettled;
    // SECS/GEM link.
    std::function<bool()> SecsGemActive;
    std::function<bool()> SecsGemReelCompletionSummary;
    std::function<bool(int tape)> TapeUnitPlaced;
};
