#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class CPLCUserSettings;
class TPCPLC;

// What the tester window's QM-host handlers (lot functions, remote control, records and
// summaries) reach beyond the tester window and the model it owns. The windows and objects behind
// most of these are bound by the program once they exist; an unbound call does what its comment
// says, so a handler never acts on a window that is not there.
struct TTesterQMBindings {
    // DB52 and the PLC link's request flags; the main window's when left empty.
    CPLCUserSettings* UserSettings = nullptr;
    TPCPLC* PLCLink = nullptr;

    // The machine type (1 the twin machine, 2 dual drawer); unbound: the main window's.
    std::function<int()> MachineType;

    // ---- The host file link of side "1" (pre-run lot state and its lot data) ----
    // Unbound: the pre-run state is held here (PrerunActive) so "PB" and "PE" still pair up.
    // False when the side could not keep the mark (the host then gets "01").
    std::function<bool(bool on)> SetLotPrerunActive;
    std::function<bool()> LotPrerunActive;
    bool PrerunActive = false;
    std::function<void()> ClearLotData;         // also clears the pre-run flag
    std::function<void()> ResetTesterCounters;  // also clears the pre-run flag
    std::function<void()> SendLotProtocol;
    // The host file link window's new-lot processing (with bin-counter reset when true).
    std::function<void(bool resetBins)> RunLotStart;

    // ---- The lot start: 0 on success, else its error number; unbound answers kNoLotStart ----
    static constexpr int kNoLotStart = 1;
    std::function<int(const AnsiString& chipType)> RemotePreRunBeginLot;
    std::function<int(const AnsiString& chipType, const AnsiString& lot, const AnsiString& side)>
        RemoteNewLot;
    std::function<int(const AnsiString& chipType, const AnsiString& side)> RemoteReRegisterChipType;

    // ---- The host's bin maps: 0 on success, else the map's error number; unbound answers
    // kNoMapProcessing, which the host gets as a refusal ----
    static constexpr int kNoMapProcessing = 99;
    using FullMap = std::function<int(const AnsiString& data)>;
    using SingleMap = std::function<int(const AnsiString& data, bool& needsReassignment)>;
    using SingleMapAB = std::function<int(const AnsiString& data, bool& needsReassignmentA,
                                          bool& needsReassignmentB)>;
    FullMap ProcessRMF, ProcessRMFR61AB, ProcessRMFSmartBin, ProcessRMFR61ABSmartBin;
    SingleMap ProcessRMS, ProcessRMSSmartBin;
    SingleMapAB ProcessRMSR61AB, ProcessRMSR61ABSmartBin;
    // Hands a pending single mapping and the tester that must answer it to the re-assignment
    // window of drawer A (0, or the only sorter) or B (1), which it then shows. Unbound: the
    // window is only shown.
    std::function<void(int drawer, const AnsiString& data, const AnsiString& tester)>
        OpenReassignment;

    // ---- Ports: purge the input and output queues of tester 1 or 3 (unbound: nothing) ----
    std::function<void(int tester)> ResetTesterPort;

    // ---- Records and summaries to the host file link of side "1" or "2" ----
    // Unbound stores fail, as a side that is not recording does.
    std::function<bool(int side, const AnsiString& header, int testerNo)> LogDatalogHeader;
    std::function<bool(int side, const AnsiString& record, int testerNo)> LogDatalog;
    std::function<bool(int side, const AnsiString& summary, int testerNo)> LogSummary;
    std::function<bool(int side)> HasTester1;
    std::function<bool(int side)> HasTester2;
    // The host file link's online log window (newest on top); unbound: dropped.
    std::function<void(const AnsiString& line)> AddOnlineLogLine;
    // The lot's test mode text ("+#PA" for the parallel test mode); unbound: empty.
    std::function<AnsiString()> TestModeText;
    // Whether side 1 or 2 of the host file link records (its "ActivateOrvoNet"); unbound: no.
    std::function<bool(int side)> SideActivated;
    // The host file link's request of the bin definitions of named-less bins holding units, on
    // side 1 (it sends the Dadudo requests); unbound: nothing is asked.
    std::function<void()> QueryBinDefinitions;

    // ---- The reel reports to the QM host: what they read of other windows (GUI thread, where
    // the reports run). Unbound, a report finds nothing to report or nothing to read ----
    // The main window's tape panel of station 1 to 6: the product's BAU number (empty: no product
    // on the station) and the reel label's required quantity, as their labels show them.
    std::function<AnsiString(int station)> TapeBauNo;
    std::function<AnsiString(int station)> TapeRequiredQuantity;
    // "ActivateScanner1" to "ActivateScanner6"; unbound: the main window's settings object.
    std::function<bool(int station)> TapeScannerActivated;
    // The lot start's "#BS, BarcodeScan" option; unbound: off.
    std::function<bool()> BarcodeScanOption;
    // The last accepted reel label of the station ("ScannedLabelData" of its label processor).
    std::function<AnsiString(int station)> ScannedLabelData;
    // The detape window: the detape-taped record of tape station 1 or 2 and its emptying (memory
    // and file); of detaper 1 to 3 the texts of the current running-ID record, the total reel
    // quantity and the detaped quantity as their controls show them.
    std::function<AnsiString(int station)> DetapeTapedRecord;
    std::function<void(int station)> ClearDetapeTapedRecord;
    std::function<std::vector<AnsiString>(int detaper)> DetapeRunningRecord;
    std::function<AnsiString(int detaper)> DetapeTotalReelQty;
    std::function<AnsiString(int detaper)> DetapedQty;
    // The error window's program error; unbound: the text goes to the tester log.
    std::function<void(const AnsiString& text)> PostProgramError;
};
