#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <functional>

class CBinSorter;
class CCFTVarianceCount;
class CHandlerBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CPLCHYBDB;
class CPLCReadDB53;
class CPLCSeqResetButton;
class CPLCUserSettings;
class CVisionRejectBinSorter;
class TGlobalVariable;
class TPCPLC;

// Everything the machine cycle reaches besides itself: the PLC link and parameter blocks, the
// bin model, the count engine, and the operations of other windows and of the lot model as
// callbacks. The main window fills it before it starts the thread. A null pointer or an empty
// callback stands for a part that does not exist (yet): the cycle skips what needs it, and a
// question it cannot ask is answered "no".
//
// The pointers and flags are read on the worker thread as they stand (each a plain switch set on
// the GUI thread); the objects behind them are used only inside synchronised calls, except the
// PLC link, whose counter and handshake calls are the worker's.
struct TMainThreadHost {
    // ---- PLC link and blocks ----
    TPCPLC* PCPLC = nullptr;  // required
    TGlobalVariable* GlobalVar = nullptr;
    CPLCHYBDB* PLCHYBDB = nullptr;
    CPLCReadDB53* PLCReadDB53 = nullptr;
    CPLCUserSettings* PLCUserSettings = nullptr;
    CPLCSeqResetButton* ResetButton = nullptr;  // the PLC I/O monitor's reset push-button

    // ---- Bin model and counts (GUI thread) ----
    CBinSorter* BinSorter = nullptr;
    COtherRejectBinSorter* OtherRejectBinSorter = nullptr;
    CVisionRejectBinSorter* VisionRejectBinSorter = nullptr;
    CHandlerBinSorter* HandlerBinSorter = nullptr;
    CLotInfo* LotInfo = nullptr;
    CCFTVarianceCount* VarianceCount = nullptr;

    // ---- Switches read by the cycle ----
    std::function<int()> MachineType;       // "MachineType"; 0 when empty
    std::function<bool()> DebugMode;        // CBase "DebugMode_OnOff"
    std::function<bool()> DetapeActivated;  // detape station 1's "DetapeActivated"
    std::function<bool()> LotPrerunActive;  // side 1's "LotPrerunActive"

    // ---- Error window ----
    std::function<void(const AnsiString&)> PostProgramError;
    std::function<void(int)> ShowPlcError;  // the settings' current PLC error number
    std::function<void()> ResetErrorIfVisible;

    // ---- Pre-run watcher and QM pre-run end ----
    std::function<bool()> LotManagementActive;     // CLotManagement "ActivateLotManagement"
    std::function<bool()> LotManagementAllowsRun;  // CLotManagement "AllowMachineToRun"
    std::function<bool()> Side1AllowsRun;          // COrvoNet side 1 "AllowMachineToRun"
    std::function<bool()> Side2AllowsRun;
    std::function<void()> StartLot;          // TfrmMainForm::mnuStartLotClick
    std::function<void()> RunEndLotModule;   // TfrmStartLot::RunEndLotModule, no confirmation
    std::function<void()> EndLotButton;      // TfrmStartLot::btnEndLotClick
    std::function<void()> StepperReference;  // TfrmMainForm::btnStepperRefClick
    // TMC300B::AckLotFunctionCmd on the link that received the "PE".
    std::function<bool(const AnsiString& command, const AnsiString& data)> AckLotFunction;

    // ---- Bin-full threshold alarm (the flexible bin assignment and the QM host's link) ----
    std::function<bool()> SmartBinActivated;
    std::function<uint32_t()> BinFullReachThreshold;
    std::function<bool(int bin)> GetSendBinFullReachCommand;
    std::function<void(int bin)> SetSendBinFullReachCommand;
    std::function<bool()> HasFreeLocationBinDualDrawer;
    std::function<int(int bin)> LocationBinPgmBin;
    // Chooses the QM host's link and sends "FR" with the data; false when there is no link or
    // the send failed.
    std::function<bool(const AnsiString& data)> SendBinFullReach;
    std::function<void(const AnsiString& source, const AnsiString& line)> AddTesterLogLine;

    // ---- Bin display ----
    // TfrmDisplayBinsQty::RefreshYieldPages: true with the text when a yield alert is exceeded.
    std::function<bool(AnsiString& alert)> RefreshYieldPages;
    std::function<void()> RefreshPLCCounterLabels;
    std::function<void()> RefreshHighYieldBinPages;
    std::function<void()> RefreshHighYieldBinResultMapping;
    std::function<void()> PostHighYieldBinMessage;

    // ---- Tape stations (CTapeStation 1 to 10 and the scanners) ----
    // Applies the counter rule to tape station n and answers its total; empty: the value is
    // taken as the total.
    std::function<int(int station, uint32_t value)> TapeStationCounter;
    // Tape station n's fixed scanner is activated and its port open.
    std::function<bool(int station)> TapeScannerReady;
    std::function<void(int station, uint32_t count)> TriggerTapeStationScan;
    std::function<void(int station, uint32_t count)> UpdateScanByIndex;
    std::function<bool()> PartialOrFullReelAbortFeature;               // CQuelmMaster
    std::function<bool()> TapeAbortQASampleAutoCut;                    // CPLCTape
    std::function<void(int byte, uint8_t mask, bool on)> SetTapeFlag;  // DB51
    std::function<void(int station)> ShowSamplingReached;              // TfrmQAResultForm
    std::function<void(int station)> EnableSamplingButton;             // btnTS<n>Sampling
    // The machine data setup's QA tape-sample request of station n, raised by its button.
    std::function<bool(int station)> TapeSampleRequested;
    // Each tape panel's colour is red (a reel-label mismatch).
    std::function<bool(int station)> TapePanelRed;

    // ---- Detape, unit-ID counters, machine data ----
    // CDetape::SetCurrentCounter of detaper d; answers its current count to show.
    std::function<uint32_t(int detaper, uint32_t value)> DetapeCounter;
    std::function<bool()> UnitIdActivated;
    std::function<void()> RefreshUnitIdCounters;
    // CMachineData report counts: which ("ClearBinTurret", "TurretRetest", "VisionRejectBin", ...),
    // side or bin, and the total.
    std::function<void(const char* which, int sideOrBin, int total)> MachineDataCount;
};
