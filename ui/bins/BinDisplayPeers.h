#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <memory>

class CBinSorter;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CPLCHYBDB;
class CPLCReadDB53;
class CPLCUserSettings;
class TGlobalVariable;
class TPCPLC;
struct TCycleDisplay;

// The bin-slip wait the yield refresh may start: the bin-slip object's switches and the main
// window's bin-slip timer as they stand.
struct TBinSlipWait {
    bool Activated = false;   // "ActivateBinSlip"
    bool TimerOnOff = false;  // a wait is armed
    uint32_t UnitCount = 0;   // "UnitCount"
    bool TimerEnabled = false;
};

// What the yield alert check is given after a refresh with a positive total.
struct TYieldAlertInput {
    const std::array<int32_t, 257>* BinCounts = nullptr;  // entry b: sorter bin b
    int32_t Total = 0;
    const std::array<int32_t, 6>* TapeCounts = nullptr;
};

// Everything the bin display reaches outside itself: the PLC link and blocks the main window
// owns, the bin model the tester form owns, the cycle's display state, and the operations of
// windows and objects that other rooms hold. Each is looked up at the call, so a window made
// after the bin display is found all the same, and a missing one (null, or the default answer
// below) makes the bin display skip what needs it.
class IBinDisplayPeers {
public:
    virtual ~IBinDisplayPeers() = default;

    virtual TPCPLC* PCPLC() const = 0;
    // Login state (PasswordOk, AccessLevel), ActivateBucketDrawer, the lot number.
    virtual TGlobalVariable* GlobalVar() const = 0;
    virtual int MachineType() const = 0;
    virtual CBinSorter* BinSorter() const = 0;
    virtual CHandlerBinSorter* HandlerBinSorter() const = 0;
    virtual CPLCHYBDB* PLCHYBDB() const = 0;
    virtual CPLCReadDB53* PLCReadDB53() const = 0;
    // What the worker cycle last handed to the screens; null before the cycle exists.
    virtual const TCycleDisplay* CycleDisplay() const = 0;

    // The handheld bin scanner (the bin-barcode object): "ActivateScanner",
    // "EnableBinScanWhenMCRunning", the setup form's scanner status text and the per-bin
    // manual-scan flags.
    virtual bool BinScannerActivated() const { return false; }
    virtual bool BinScanWhenMachineRunning() const { return false; }
    virtual AnsiString BinScannerStatusText() const { return AnsiString(); }
    virtual void SetManualScanBin(unsigned /*bin*/, bool /*on*/) {}

    // The bin-slip object and the main window's bin-slip timer.
    virtual TBinSlipWait BinSlipWait() const { return {}; }
    virtual void EnableBinSlipTimer() {}

    // A line at the top of the error history.
    virtual void AddHistoryLine(const AnsiString& /*line*/) {}
    // The yield alert limits: true with the alert text when a limit is exceeded.
    virtual bool CheckAlert(const TYieldAlertInput& /*input*/, AnsiString& /*alert*/)
    {
        return false;
    }
    // An alert raised by the refresh button's yield refresh: stop, alarm and the error window,
    // as the worker cycle posts its own.
    virtual void PostYieldAlert(const AnsiString& /*alert*/) {}

    // ---- The high-yield result mapping ----
    // The 40 cans of the bin model, and DB52 (the pre-run and mapping bits).
    virtual CHighYieldBinSorter* HighYieldBinSorter() const { return nullptr; }
    virtual CPLCUserSettings* PLCUserSettings() const { return nullptr; }
    // The machine data's first bin of the good-bin range.
    virtual uint16_t GoodBinRangeFrom() const { return 5; }
    // A line of the daily high-yield mapping log ("MachineLog\HYBMapping\").
    virtual void WriteHYBMappingLog(const AnsiString& /*text*/) {}
    // The error window: a program message, and a machine error of the catalogue.
    virtual void PostProgramError(const AnsiString& /*text*/) {}
    virtual void PostErrorByNumber(short /*errorNo*/, bool /*stopRequest*/) {}
};
