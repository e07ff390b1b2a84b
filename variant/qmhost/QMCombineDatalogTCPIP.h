#pragma once
#include "machinelog/MachineDatalog.h"
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"
#include "qmhost/QMDatalog.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TGlobalVariable;

// The vision link's station and variable names, as the combined-datalog records carry them; the
// defaults are the vision link's own, for a program whose vision link is not bound.
struct TQMVisionNames {
    AnsiString TopVisionAVariableName = "TopVisionA";
    AnsiString TopVisionBVariableName = "TopVisionB";
    AnsiString TopVisionResultVariableName = "Op_VI_RESULT";
    AnsiString TopVisionDefectCodeVariableName = "Op_VI_DEFECT";
    AnsiString TopVisionUnitIDVariableName = "Tr_DEVICE_DMC";
    AnsiString Vision5SVariableName = "5SVision";
    AnsiString Vision5SResultVariableName = "Op_5S_VI_RESULT";
    AnsiString Vision5SDefectCodeVariableName = "Op_5S_VI_DEFECT";
};

// What the combined-datalog link reaches of the program; every hook may stay unbound.
struct TQMCombineLinks {
    std::function<void(const AnsiString& source, const AnsiString& text)> AddLogLine;
    // Shown while the tester window's "Datalog Diagnostic" box is ticked.
    std::function<void(const AnsiString& source, const AnsiString& text)> AddDiagnosticLine;
    std::function<void(const AnsiString& text, const AnsiString& detail, bool alarm,
                       bool stopRequest)>
        PostTcpIpError;
    std::function<void()> SetAlarm;
    // The machine-datalog window's three logs.
    std::function<CMachineDatalog*()> TableDriveA1, TableDriveB1, TurretA1;
    std::function<TQMVisionNames()> VisionNames;
    // The vision bin map's QM bin of a defect code (999 for 26 and above).
    std::function<int(int code)> GetQMBinNo;
    // DB12's pocket number of tape station 1 or 2, read afresh; none when DB12 cannot be read.
    std::function<std::optional<unsigned>(int tape)> PocketNumber;
    // The scanner window's reel-label text of tape station 1 or 2.
    std::function<AnsiString(int tape)> ReelLabelText;
    std::function<int()> AutoPurgeAfterDays;
    // The soft PLC's presence flag of position n on a drive (0 table drive A1 in DB100, 1 table
    // drive B1 in DB120, 2 turret A1 in DB110): 1 while a unit stands there. Unbound reads 0.
    std::function<int(int drive, std::uint16_t n)> PositionFlag;
};

// The QM host link, combined-datalog channel (default port 8895, settings under
// "\Software\Velmarke\Kavron\TCPClient\QMCombineDatalog"): one XML record <CDATALOG> per unit and
// station, each answered "ACK" or "NAK". Values are escaped, so every record is well-formed XML
// whatever a unit ID or lot ID holds.
//
// Threads: the senders run on the result hand-over thread (their frames reach the socket through
// the link's queue on the GUI thread); the replies are dispatched on the GUI thread. The reply
// flags are atomics written by one side and cleared by the other.
class TQMCombineDatalogTCPIP {
public:
    TQMCombineDatalogTCPIP(const AnsiString& name, TGlobalVariable* globals, TQMCombineLinks links,
                           std::unique_ptr<net::ILinkTimer> reconnectTimer = nullptr);
    ~TQMCombineDatalogTCPIP();
    TQMCombineDatalogTCPIP(const TQMCombineDatalogTCPIP&) = delete;
    TQMCombineDatalogTCPIP& operator=(const TQMCombineDatalogTCPIP&) = delete;

    static constexpr const char* RegistryBase = "\\Software\\Velmarke\\Kavron\\TCPClient";
    const AnsiString DatalogDir = "Datalog\\QMCombineDatalog\\";
    static constexpr off_t DatalogLimit = 4194304;

    static std::atomic<int> NumberOfRetry;
    static std::atomic<int> TCPMessageTimeout;  // stored and edited; no wait of this link uses it

    net::TTcpClientLink Link;
    std::atomic<bool>& Connected;
    std::atomic<bool>& Activate;
    std::atomic<bool>& ActivateCombineDatalogLogOption;
    int& LinkState;
    AnsiString& StatusText;
    const AnsiString Name;
    std::atomic<int> TestDatalogType{5};
    std::atomic<bool> ActivateMainTurnerStationIDAssignment{false};
    AnsiString CombineDatalogFileName;
    int LastFileIndexNo = 1;

    bool LoadFromRegistry();
    bool SaveToRegistry();
    AnsiString RegistryKey() const { return AnsiString(RegistryBase) + "\\" + Name; }
    void SetIPAddress(const AnsiString& address) { Link.SetIPAddress(address); }
    AnsiString GetIPAddress() { return Link.GetIPAddress(); }
    bool SetPortNo(int port);
    bool SetNumberOfRetry(int value);
    bool SetTCPMessageTimeout(int value);
    void SetActivate(bool value);
    bool SetTestDatalogType(int value);
    void SetActivateCombineDatalogLogOption(bool value);
    void SetActivateMainTurnerStationIDAssignment(bool value);
    bool Connect() { return Link.Connect(); }
    // The hooks the link was made with (the start-up census walks them).
    const TQMCombineLinks& Links() const { return links_; }
    bool Disconnect() { return Link.Disconnect(); }

    bool WriteDatalog(const AnsiString& text);
    bool StartNewDatalogFile(const AnsiString& timeStamp, const AnsiString& lotNo);
    void CloseDatalogFile();
    void CloseDatalogHandle();
    void PurgeOldDatalogFiles();

    // ---- Reply state ----
    std::atomic<bool> ReplyPending{false}, AckReceived{false};
    std::atomic<bool> TableReplyPending{false}, TableAckReceived{false};
    std::atomic<bool> TurretReplyPending{false}, TurretAckReceived{false};
    bool SetAckReceived(bool v) { return AckReceived = v; }
    bool SetTableAckReceived(bool v) { return TableAckReceived = v; }
    bool SetTurretAckReceived(bool v) { return TurretAckReceived = v; }
    bool SetReplyPending(bool v) { return ReplyPending = v; }
    bool SetTableReplyPending(bool v) { return TableReplyPending = v; }
    bool SetTurretReplyPending(bool v) { return TurretReplyPending = v; }
    AnsiString GetLastTableDriveRecord() const;
    AnsiString GetLastTurretDriveRecord() const;

    // ---- Senders (hand-over thread); the position is the record's index ----
    void SendTopVisionA1Datalog(short position);
    void SendTopVisionA2Datalog(short position);
    void SendTopVisionB1Datalog(short position);
    void SendTopVisionB2Datalog(short position);
    void SendBinSortDatalog(short position);
    void Send5SVisionDatalog(short position);
    void SendTape1Datalog(short position);
    void SendTape2Datalog(short position);

    // ---- Station reports (GUI thread, called by the result hand-over thread) ----
    // Stations 0 TopVisionA1, 1 TopVisionA2, 2 TopVisionB1, 3 TopVisionB2, 4 BinSort, 5 5SVision,
    // 6 Tape1, 7 Tape2.
    // The unit's position on its drive: the station's position setting, + 1 for the vision-reject,
    // sort-bin and 5S-vision stations; false when there is no unit to report (their drive's
    // presence flag of that position is not 1, or the drive's log is not there).
    bool StationPosition(int station, short& position) const;
    // The record of the unit at that position, by the station's sender.
    void SendStationDatalog(int station, short position);
    // StationPosition, then SendStationDatalog; the tape stations only while activated. True when
    // a record was sent.
    bool ReportStation(int station);

    // ---- Record builders ----
    AnsiString BuildTopVisionStationRecord(const AnsiString& stationId, const AnsiString& chipType,
                                           const AnsiString& result, const AnsiString& defectCode,
                                           const AnsiString& unitId) const;
    AnsiString Build5SVisionStationRecord(const AnsiString& stationId, const AnsiString& chipType,
                                          const AnsiString& result,
                                          const AnsiString& defectCode) const;
    AnsiString BuildTapeStationRecord(int tape, const AnsiString& pocket, const AnsiString& batch,
                                      const AnsiString& lotId, const AnsiString& productNo) const;
    AnsiString BuildTestStationRecords(const CMachineDatalog::MCDatalog& record) const;
    short GetTHBin(const CMachineDatalog::MCDatalog& record) const;
    AnsiString GetTopVisionStationID(char table, const CMachineDatalog::MCDatalog& record) const;

    // ---- Replies (GUI thread) ----
    bool HandleFrame(int slot, const AnsiString& frame);

private:
    enum class Source { TableA1, TableB1, Turret };
    enum class Kind { TopVision, Vision5S, BinSort, Tape };
    void Send(Source source, Kind kind, int tableNo, char table, int tape, short position,
              const char* label);
    bool SyncSettings(bool save);
    void Log(const AnsiString& text);
    void Diagnostic(const AnsiString& text);
    AnsiString ChipType() const;

    TGlobalVariable* globals_;
    TQMCombineLinks links_;
    TQMDatalogFile datalog_;
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex recordsLock_;
    AnsiString lastTableRecord_, lastTurretRecord_;
};
