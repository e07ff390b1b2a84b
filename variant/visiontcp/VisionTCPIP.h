#pragma once
#include "platform/net/LinkDatalog.h"
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/UITypes.h"
#include "visiontcp/VisionReplies.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CMachineDatalog;

struct TVisionLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "visiontcp/VisionLinks.def"
#undef KV_HOOK
};

// The wait window of the lot commands (new lot, end lot, bin summary): the program's shared
// modal message box. The link prepares it, writes its countdown and verdict, and shows it.
class IVisionWaitWindow {
public:
    virtual ~IVisionWaitWindow() = default;
    // Caption empty, the message line empty and shown, the tape lines, the seconds and both
    // buttons hidden.
    virtual void Prepare() = 0;
    virtual void SetCaption(const AnsiString& caption) = 0;
    virtual void SetMessage(const AnsiString& text, vcl::TColor colour) = 0;
    virtual void ShowOKButton() = 0;
    virtual void ShowCancelButton() = 0;
    // Modal: the message loop (and the link's socket events and wait timer) runs until the
    // window closes; true when it closed with OK.
    virtual bool ShowModal() = 0;
    // Closes the window with OK at once.
    virtual void PressOK() = 0;
};

// The vision PC link: the handler is the TCP client of the vision PC (default port 3000,
// settings under "\Software\Velmarke\Kavron\VisionTCPClient"), which runs the top visions of both
// turn tables and the 5S vision of the turret. Lot commands, retest notices and the bottom-vision
// switch go out; each unit's result per vision station comes back, is kept as the station's
// result for the hand-over thread and its unit ID in a 41-slot register that follows the units
// along the turret.
//
// Replies are read by their fields: a frame is what its first item says it is (a lot verdict
// "NEWLOT"/"ENDLOT" then "OK"/"NAK", "BinSummary?", a station's result VisionID="<station>", a
// retest request "<station>Retest"), not what a text anywhere inside it reads.
//
// Threads. The socket, both timers, the commands, the parser and the datalog run on the GUI
// thread. The result hand-over thread uses only the hand-over interface below.
class TVisionTCPIP {
public:
    // links: the program's hooks; wait: the wait window (nullptr: the link's own); the two timers
    // (nullptr: GUI timers of 1000 ms).
    explicit TVisionTCPIP(TVisionLinks links, IVisionWaitWindow* wait = nullptr,
                          std::unique_ptr<net::ILinkTimer> reconnectTimer = nullptr,
                          std::unique_ptr<net::ILinkTimer> waitTimer = nullptr);
    ~TVisionTCPIP();
    TVisionTCPIP(const TVisionTCPIP&) = delete;
    TVisionTCPIP& operator=(const TVisionTCPIP&) = delete;

    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\VisionTCPClient";
    static constexpr int kPositions = 41;
    static constexpr int kNoResult = 99;
    const AnsiString DatalogDir = "Datalog\\VisionDatalog\\";

    // One value each for the class.
    static std::atomic<int> NumberOfRetry;
    static std::atomic<int> TCPMessageTimeout;  // ms, the reply waits

    // ---- The connection ----
    net::TTcpClientLink Link;
    int ConnectionState() const { return Link.LinkState; }
    bool Connected() const { return Link.Connected; }
    bool ConnectVision() const { return Link.Activate; }
    const AnsiString& StatusText() const { return Link.StatusText; }
    const AnsiString& LinkName() const { return Link.LinkName; }
    bool Connect() { return Link.Connect(); }
    bool Disconnect() { return Link.Disconnect(); }
    void SetIPAddress(const AnsiString& address) { Link.SetIPAddress(address); }
    AnsiString GetIPAddress() { return Link.GetIPAddress(); }

    // ---- Settings (GUI thread; the setters store and save a changed value only) ----
    int TopVisionAPosition = 0, TopVisionARejectBinPosition = 0, TopVisionARejectBin2Position = 0,
        TopVisionBPosition = 0, TopVisionBRejectBinPosition = 0, TopVisionBRejectBin2Position = 0,
        Vision5SPosition = 0, Vision5SRejectBinPosition = 0;
    AnsiString TopVisionAVariableName = "TopVisionA", TopVisionBVariableName = "TopVisionB",
               Vision5SVariableName = "5SVision", TopVisionResultVariableName = "Op_VI_RESULT",
               TopVisionDefectCodeVariableName = "Op_VI_DEFECT",
               TopVisionUnitIDVariableName = "Tr_DEVICE_DMC",
               Vision5SResultVariableName = "Op_5S_VI_RESULT",
               Vision5SDefectCodeVariableName = "Op_5S_VI_DEFECT";
    AnsiString VisionDatalogFileName;
    int LastFileIndexNo = 1;
    bool ActivateBottomVisionStation = false;
    bool ActivateVisionDatalogLogOption() const { return Link.ActivateDatalog; }

    bool LoadFromRegistry();
    bool SaveToRegistry();
    void SetIPPort(int port);
    void SetNumberOfRetry(int value);
    void SetTCPMessageTimeout(int value);
    void SetTopVisionAPosition(int v);
    void SetTopVisionARejectBinPosition(int v);
    void SetTopVisionARejectBin2Position(int v);
    void SetTopVisionBPosition(int v);
    void SetTopVisionBRejectBinPosition(int v);
    void SetTopVisionBRejectBin2Position(int v);
    void Set5SVisionPosition(int v);
    void Set5SVisionRejectBinPosition(int v);
    void SetConnectVision(bool on);
    void SetActivateVisionDatalogLogOption(bool on);
    void SetActivateBottomVisionStation(bool on);
    void SetTopVisionAVariableName(const AnsiString& v);
    void SetTopVisionBVariableName(const AnsiString& v);
    void Set5SVisionVariableName(const AnsiString& v);
    void SetTopVisionResultVariableName(const AnsiString& v);
    void SetTopVisionDefectCodeVariableName(const AnsiString& v);
    void SetTopVisionUnitIDVariableName(const AnsiString& v);
    void Set5SVisionResultVariableName(const AnsiString& v);
    void Set5SVisionDefectCodeVariableName(const AnsiString& v);

    // ---- Commands (GUI thread) ----
    // The three with a wait window answer true when the vision PC said OK in time (the bin
    // summary: sent a non-empty summary); false when the frame could not be sent, on NAK or
    // time-out. The others answer whether the frame was sent.
    bool SendNewLot(const AnsiString& lotNumber, const AnsiString& productNumber,
                    const AnsiString& chipType);
    bool SendEndLot();
    bool RequestBinSummary();
    void SendEndLotInProgress();
    bool SendRetest(const AnsiString& stationName, int bin, unsigned quantity);
    bool SendBottomVision(bool on);
    AnsiString BinSummary() const { return binSummary_; }
    bool BinSummaryReceived() const { return binSummaryReceived_; }
    bool NewLotOK() const { return newLotOK_; }
    bool NewLotNAK() const { return newLotNAK_; }
    bool EndLotOK() const { return endLotOK_; }
    bool EndLotNAK() const { return endLotNAK_; }
    int WaitKind() const { return waitKind_; }

    // ---- Hand-over (the result hand-over thread, concurrently with the GUI thread) ----
    // A station's result: ResultReady is read with acquire and, once seen, ResultBin is the bin
    // stored before it (bin published first, ready flag last with release). The parser stores no
    // new result of a station while its ResultReady is raised; ClearVisionResult (bin 99, then
    // ready false with release) gives the station back to it.
    bool ResultReady(VisionStation station) const;
    int ResultBin(VisionStation station) const;
    void ClearVisionResult(VisionStation station);
    // One unit per station between two of its indexes (the table's for the top visions, the
    // turret's for 5SVision), and one result per unit: a result that comes after its unit's has
    // been taken, or for a unit given up, is no result for the unit that follows. StationIndexed:
    // a new unit stands at the station; the result is cleared and the station takes the next one.
    // TakeVisionResult: the unit's end of vision was answered; the result is cleared and the
    // station takes no other until its next index. GiveUpVisionResult: the unit's end of vision
    // timed out without one; what came is cleared, and the first result to come after it, before
    // or after the next index, is taken for that unit's and refused (one result owed per give-up,
    // none by a give-up whose station refused one as owed since its index). A top vision's
    // result naming the unit ID last stored at its station is a repeat and refused at any time.
    void StationIndexed(VisionStation station);
    void TakeVisionResult(VisionStation station);
    void GiveUpVisionResult(VisionStation station);
    // The unit-ID registers, positions 0 to 40; each call is atomic with respect to the others
    // (one lock). A position outside 0 to 40 reads as empty.
    AnsiString GetTopVisionAUnitID(int position) const;
    AnsiString GetTopVisionBUnitID(int position) const;
    // Entry n := entry n - 1 for n from 40 down to 1, entry 0 empty, in both registers.
    void ShiftPositionRegisters();
    void ClearPositionRegisters();

    // ---- Results (GUI thread; the parser calls it with non-empty texts) ----
    void StoreVisionResult(VisionStation station, const AnsiString& unitID,
                           const AnsiString& defectCode, const AnsiString& result);

    // ---- Reception (GUI thread) ----
    // One frame of receive slot 0 to 4; false stops the round (a retest during an end of lot).
    bool HandleFrame(int slot, const AnsiString& frame);
    void ResetReception() { Link.ResetReceiveState(); }
    void ClearReception() { Link.ResetReceiveState(); }

    // ---- Datalog (GUI thread) ----
    bool WriteLog(const AnsiString& text);
    bool StartLotLogFile(const AnsiString& timeStampNewLot, const AnsiString& startLotNo);
    void EndLotLogFile();
    void CloseLogFile();

    // The wait timer's tick (the link's own timer calls it).
    void WaitTimerTimer();
    net::ILinkTimer& WaitTimer() { return *waitTimer_; }

private:
    bool SyncSettings(bool save);
    template <class T>
    void StoreAndSave(T& member, const T& value);
    bool Wait(int kind, const AnsiString& caption);
    // True, with a log line, while a wait is open.
    bool WaitOpen(const AnsiString& caption);
    bool SendCommand(const AnsiString& payload, bool newLot = false);
    void ErrorLine(const AnsiString& text);
    void Diagnostic(const AnsiString& text);
    void TcpIpError(const AnsiString& text);
    void Datalog(const AnsiString& text);
    void HandleResult(VisionStation station, const AnsiString& frame);
    bool HandleRetest(VisionStation station, const AnsiString& frame);
    void HandleBinSummary(const AnsiString& frame);
    AnsiString DatalogName(const AnsiString& stamp, const AnsiString& lot, int index) const;
    bool OpenLogFile();
    void CloseHandle();
    void PurgeDatalogs();
    void MakeFolders();

    TVisionLinks links_;
    std::unique_ptr<IVisionWaitWindow> ownWait_;
    IVisionWaitWindow* wait_;
    std::unique_ptr<net::ILinkTimer> waitTimer_;

    // Lot-command replies and the bin summary (GUI thread).
    bool newLotOK_ = false, endLotOK_ = false, newLotNAK_ = false, endLotNAK_ = false;
    bool binSummaryReceived_ = false;
    AnsiString binSummary_;
    int waitRemaining_ = 0;
    int waitKind_ = 0;
    bool waiting_ = false;

    // The hand-over: per station, bin first, ready flag last.
    std::array<std::atomic<int>, kVisionStations> resultBin_;
    std::array<std::atomic<bool>, kVisionStations> resultReady_;
    // Per station, on the GUI thread: its unit's result was taken (or given up) since its index;
    // a result is still to come for a unit given up.
    std::array<bool, kVisionStations> resultClosed_{};
    std::array<bool, kVisionStations> resultOwed_{};
    // Per station, on the GUI thread: a result was refused as owed since the index; the unit ID
    // of the last result stored (the top visions).
    std::array<bool, kVisionStations> lateRefused_{};
    std::array<AnsiString, kVisionStations> lastUnitID_;
    // Per station, on the GUI thread: the refusal last told since the station's index or its
    // last stored result, with the unit ID the refused result named.
    std::array<std::optional<AnsiString>, kVisionStations> refusalTold_;
    // A result judged after the link has gone is judged by nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Unit-ID registers TopVisionA and TopVisionB.
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex registersLock_;
    std::array<std::array<AnsiString, kPositions>, 2> registers_;

    net::TLinkDatalogFile logFile_;
};

// The program's one vision link, for the result hand-over thread and the windows that reach it:
// set by its owner once it is made and cleared before it goes (any thread may read it; nullptr
// while there is none, and in tests that make their own).
TVisionTCPIP* VisionLink();
void SetVisionLink(TVisionTCPIP* link);
