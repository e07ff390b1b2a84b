#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The station: the process-wide services that code below the windows reaches. The windows still
// create and free every object where they always did (the main window's FormCreate makes the
// settings object, the PLC link and the parameter blocks; the error window, the audit trail and
// the error history are forms made at start-up); each window's own file tells the station how to
// find the window (its global pointer), so a service exists exactly while the window's pointer is
// set. Only forward declarations of the higher types: this header includes nothing above the
// platform layers.

namespace vcl {
class TMainMenu;
class TMenuItem;
class TObject;
class TPanel;
class TLabel;
class TStaticText;
}  // namespace vcl
class CBase;
class CBinSlip;
class CColletOrClamperActivation;
class CCounterLifeSpan;
class CPLCHYBDB;
class CPLCLinkSettings;
class CPLCReadDB53;
class CPLCTape;
class CPLCTimersDB;
class CPLCUnitIDCounter;
class CPLCUserSettings;
class CPLCUserTimers;
class CQuelmMaster;
class CReportParser;
class CRetest;
class CSqlServerManager;
class CStringTable;
class TCommHandheldScanner;
class TGlobalVariable;
class TPCPLC;
class TThreadMain;
struct TCycleDisplay;

// One service of the station: the window that holds it gives a function reading its pointer
// (ui/main/MainForm.cpp: frmMainForm); null while there is no such window.
template <class T>
class TStationSlot {
public:
    using Source = T* (*)();
    constexpr TStationSlot() = default;
    T* operator()() const { return source_ ? source_() : nullptr; }
    void Provide(Source source) { source_ = source; }

private:
    Source source_ = nullptr;
};

// Who works at the station, as the main window's user panel shows it: every audit line quotes
// the staff ID and the operator's name. Each program's main window gives it.
class IStationUser {
public:
    virtual AnsiString StaffIDText() const = 0;
    virtual AnsiString OperatorText() const = 0;

protected:
    ~IStationUser() = default;
};

// The main window's process-wide objects and machine-wide values, and the few of its services
// that the other windows and the links use. The main window is one (TfrmMainForm derives from
// it), so frmMainForm->GlobalVar and StationMain()->GlobalVar are the same object.
class TMainServices : public IStationUser {
public:
    AnsiString VersionText = "5.4.1.01N10.25 ZN";
    AnsiString FullVersionText = "5.4.1.01N10.25.0.2 ZN";
    AnsiString StartDirectory;  // the working directory at construction
    // The switched-on features' tags ("+QM+FlexiTape..."), appended by the windows that own
    // them as they are made; shown in the status bar.
    AnsiString FeatureText;

    // Machine-wide values under HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\", read at
    // construction. MachineType 0 to 5 picks the bin layout of every window; CustomerID 1 turns on
    // the customer lot flow; the scanner time-out is the milliseconds a lot-traveller scan may
    // take. Atomic: the cycle's worker reads them while Module Setup reads the registry into
    // them on the GUI thread.
    std::atomic<int> MachineType = 0;
    std::atomic<int> CustomerID = 0;
    std::atomic<int> LotTravelerScannerTimeOut = 2000;
    // Each value that exists is read, a missing one is written from the member; false on a
    // registry failure (the members read so far keep what was read).
    virtual bool ReadMachineRegistry() = 0;
    virtual bool WriteMachineRegistry() = 0;
    bool IsTwinMachine() const { return MachineType == 1; }
    // The tester window's QM master-host options, set when the tester window builds them; not
    // owned.
    CQuelmMaster* QuelmMaster = nullptr;

    // Owned process-wide objects, made and freed by the main window (FormCreate,
    // FreeOwnedObjects).
    std::unique_ptr<CStringTable> StringTable;
    std::unique_ptr<TGlobalVariable> GlobalVar;
    std::unique_ptr<TPCPLC> PCPLC;
    // What the PLC link reads from the settings when it composes a block.
    std::unique_ptr<CPLCLinkSettings> PLCLinkHost;
    // The parameter blocks; each reads its data block and registry group when it is made.
    std::unique_ptr<CPLCTimersDB> PLCTimersDB;            // DB10
    std::unique_ptr<CPLCUserTimers> PLCUserTimers;        // DB50
    std::unique_ptr<CPLCTape> PLCTape;                    // DB51
    std::unique_ptr<CPLCUserSettings> PLCUserSettings;    // DB52, the PC-to-PLC handshake image
    std::unique_ptr<CPLCReadDB53> PLCReadDB53;            // the PLC-to-PC handshake image
    std::unique_ptr<CPLCHYBDB> PLCHYBDB;                  // DB84 to DB88
    std::unique_ptr<CCounterLifeSpan> CounterLifeSpan;    // DB18, the lifespan counters
    std::unique_ptr<CPLCUnitIDCounter> PLCUnitIDCounter;  // DB201, DB211, DB221
    std::unique_ptr<CColletOrClamperActivation> ColletOrClamper;  // DB107, DB117, DB127
    std::unique_ptr<CRetest> Retest;  // the machine-wide retest switches
    // The bin-slip settings and test print.
    std::unique_ptr<CBinSlip> BinSlipFeature;
    // The recipe-management database link (its login and the two recipe switches).
    std::unique_ptr<CSqlServerManager> SqlServerManager;
    // The end-of-lot summary templates' parser.
    std::unique_ptr<CReportParser> ReportParser;
    std::unique_ptr<CBase> Base;  // the utility helper

    // The machine cycle and what it shows; made at the first showing, the worker ended and freed
    // before anything it uses.
    std::unique_ptr<TCycleDisplay> CycleDisplay;
    std::unique_ptr<TThreadMain> ThreadMain;

    AnsiString MachineLogFolder, SpcLogFolder, HybMappingLogFolder, PusherDownDegLogFolder,
        LifespanLogFolder;  // relative, each ending in "\"

    // What the commands reach of windows whose behaviour is still to come; an unbound call
    // answers "not activated" / "failed" or does nothing.
    struct TMenuLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "station/MenuLinks.def"
#undef KV_HOOK
#undef KV_FIELD
    };
    TMenuLinks MenuLinks;

    // ---- The main window's services ----
    virtual std::int16_t CheckNetworkAlive() = 0;
    virtual void WriteRtfLog(const AnsiString& folder, const AnsiString& text) = 0;
    virtual void CancelPrerun() = 0;
    // The one-second bin-slip wait timer.
    virtual void EnableBinSlipTimer(bool on) = 0;
    virtual bool BinSlipTimerEnabled() const = 0;
    virtual int GetProcessorCount() = 0;
    // The login state in one step: the settings' PasswordOk (logged in), AccessLevel and StaffID,
    // and the user panel's staff ID and operator name, which every change-audit line quotes.
    virtual void SetLoginState(bool loggedIn, std::int16_t level, const AnsiString& staffId,
                               const AnsiString& name) = 0;
    virtual void SetCommandStatus(const AnsiString& text) = 0;
    // The user panel's lot number, staff ID, time stamp and product as the settings object holds
    // them, after a lot start (the operator's or the host's).
    virtual void ShowLotIdentity() = 0;
    virtual void ApplyAccessLevel() = 0;
    virtual void ApplyMenuItemAccessLevels() = 0;
    virtual void mnuExitClick(vcl::TObject* Sender) = 0;
    // The main menu, and its Special menu's "&Tester" and the Edit menu's system-password item
    // (their tags are the least levels of their commands).
    virtual vcl::TMainMenu* MainMenu() const = 0;
    virtual vcl::TMenuItem* TesterOnlineItem() const = 0;
    virtual vcl::TMenuItem* SystemPasswordItem() const = 0;
    // The child windows re-arranged as the Window menu's ticks say (Cascade, then Tile).
    virtual void RearrangeChildren() = 0;
    // Closes the main window, and with it the program.
    virtual void CloseMainWindow() = 0;
    // The tape-station panels of the lower strip, index 0 to 5 for stations 1 to 6.
    enum class TTapeText { BauNo, Group, Qty, QtyTaped };
    virtual vcl::TStaticText* TapeText(TTapeText text, std::size_t index) const = 0;
    virtual vcl::TPanel* TapePanel(std::size_t index) const = 0;
    // The user panel's lifespan slots "LIFESPAN 1" to "LIFESPAN 3", index 0 to 2.
    virtual vcl::TLabel* LifespanSlot(std::size_t index) const = 0;
    virtual void LayoutPocketAndOrientation(int station) = 0;
    virtual void LayoutOrientationOnly(int station) = 0;
    // The handheld bin scanner, once the bin scans have made it.
    virtual TCommHandheldScanner* HandheldScannerLink() const = 0;
    // Gives the machine identity to the devices that show it; nothing while none is bound.
    virtual void SetMachineIdentity(const AnsiString& machineId, const AnsiString& version) = 0;

protected:
    TMainServices() = default;
    ~TMainServices() = default;
};

// The error window's postings (ui/main/ErrorMsg.h).
class IErrorPoster {
public:
    virtual void PostErrorByNumber(short errorNo, bool stopRequest) = 0;
    virtual void PostErrorWithText(short errorNo, const AnsiString& text, bool stopRequest) = 0;
    virtual void PostProgramError(const AnsiString& text) = 0;
    virtual void PostTcpIpError(const AnsiString& text) = 0;
    virtual void PostRs232Error(const AnsiString& text) = 0;

protected:
    ~IErrorPoster() = default;
};

// The audit trail's lines (ui/main/SystemLog.h).
class IAuditTrail {
public:
    virtual void AddLogLine(const AnsiString& line) = 0;

protected:
    ~IAuditTrail() = default;
};

// The error history's lines (ui/main/ErrHistory.h).
class IErrorHistory {
public:
    virtual void AddLine(const AnsiString& line) = 0;
    virtual void SaveLineToDailyFile(const AnsiString& line) = 0;

protected:
    ~IErrorHistory() = default;
};

// The main window, the error window, the audit trail and the error history, each while it exists.
inline constinit TStationSlot<TMainServices> StationMain;
inline constinit TStationSlot<IErrorPoster> StationErrors;
inline constinit TStationSlot<IAuditTrail> StationAuditTrail;
inline constinit TStationSlot<IErrorHistory> StationErrorHistory;
inline constinit TStationSlot<IStationUser> StationUser;
// The settings object of a main window that gives no TMainServices (the variant's).
inline constinit TStationSlot<TGlobalVariable> StationGlobalVar;
// The main window's message catalogue, whichever program's main window it is.
inline constinit TStationSlot<CStringTable> StationStrings;

// The user panel's staff ID and operator name; empty while no main window gives them.
inline AnsiString StationStaffID()
{
    const IStationUser* user = StationUser();
    return user ? user->StaffIDText() : AnsiString();
}
inline AnsiString StationOperator()
{
    const IStationUser* user = StationUser();
    return user ? user->OperatorText() : AnsiString();
}
