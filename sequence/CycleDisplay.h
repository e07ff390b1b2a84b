#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/UITypes.h"

#include <array>

namespace vcl {
class TControl;
class TLabel;
class TStaticText;
}  // namespace vcl

// What the machine cycle shows, kept as plain state on the GUI thread: the cycle's targets write
// it inside the calls the worker hands the GUI thread and the screens that show it (manual mode's
// "PC<->PLC Global Object" group, the run buttons and status label of the main window, the bin
// display, the count screen, the module timer window, the detape window) read it on their timers.
// Touched by the GUI thread only.
struct TCycleDisplay {
    // Manual mode, "PC<->PLC Global Object".
    bool chkSoftPLC = false;      // "PLC System Activated"
    bool chkPLCActivity = false;  // "PC<->PLC Link"
    AnsiString lblStaticActivity;
    AnsiString lblCycleTime;
    AnsiString stxTesttime;
    bool chkMachineStop = false;
    bool chkErrorUpdated = false;
    bool chkQtyUpdated = false;
    bool chkManExe = false;
    AnsiString lblLastErrCode;
    AnsiString txtOSTestResult;  // manual test page, "OS Test Result"

    // The main window's run state.
    struct TRunButton {
        bool Enabled = true;
        int Tag = 0;
    };
    TRunButton btnStopRun, btnAutoRun, btnCycleRun;
    AnsiString labelMachineStatus;
    vcl::TColor MachineStatusColour = vcl::clWindowText;
    bool MachineStatusItalic = false;
    bool MachineStatusCentred = false;
    // The second panel of the main window's status bar.
    AnsiString StatusBarPanel1;

    // The bin display's per-bin fields (the soft PLC's present counter) and the count screen's
    // output counts, bins 1 to 256 at index bin - 1.
    std::array<AnsiString, 256> txtMEditSortBinQty;
    std::array<AnsiString, 256> lblBinQty;
    // Handler-bin page edits, bins 1 to 82 at index bin - 1.
    std::array<AnsiString, 82> HandlerBinEdit;

    // Count screen edits.
    std::array<AnsiString, 14> RejectPlaceEdit;     // in the order of the reject-place table
    std::array<AnsiString, 2> edtInsertion;         // A, B
    std::array<AnsiString, 8> edtEmptyPocket;       // edtEmptyPocket1 to 8
    std::array<AnsiString, 8> edtTS;                // edtTS1 to 8
    std::array<AnsiString, 4> TurretRetestEdit;     // turret A, B, turntable A, B
    std::array<AnsiString, 40> edtVisionRejectBin;  // A1 to A20, B1 to B20

    // Main window tape panels, stations 1 to 6 at index station - 1.
    std::array<AnsiString, 6> lblTapeQtyTaped;
    std::array<AnsiString, 6> lblEmptyPocketTP;
    AnsiString lblTapingBottomOrientation1;
    std::array<AnsiString, 6> lblTapeLengthTS;
    std::array<vcl::TColor, 6> TapeLengthColour{vcl::clBlue, vcl::clBlue, vcl::clBlue,
                                                vcl::clBlue, vcl::clBlue, vcl::clBlue};
    std::array<AnsiString, 6> lblCTBalQtyTS;
    std::array<vcl::TColor, 6> CTBalColour{vcl::clAqua, vcl::clAqua, vcl::clAqua,
                                           vcl::clAqua, vcl::clAqua, vcl::clAqua};

    // Module timer window: the overall timer and timers 1 to 120 with their colours.
    AnsiString txtOverallModuleTimer;
    std::array<AnsiString, 120> txtCurrentTimer;
    std::array<vcl::TColor, 120> CurrentTimerColour{};
    // The module timer block could not be read; shown on the status line until a read succeeds.
    AnsiString ModuleTimerStatus;

    // Detape window: the detapers' current counts.
    std::array<AnsiString, 3> lblDetapeDetapedQty;
};

// The main window's tape-station labels, bound where the window exists; the tape targets set
// them besides the display state. Null entries are skipped.
struct TTapePanelLabels {
    std::array<vcl::TStaticText*, 6> QtyTaped{};
    std::array<vcl::TStaticText*, 6> EmptyPocket{};
    vcl::TStaticText* BottomOrientation1 = nullptr;
    std::array<vcl::TStaticText*, 6> TapeLength{};
    std::array<vcl::TStaticText*, 6> CTBal{};
};

// The main window's run buttons and machine status label, bound where the window exists. The
// buttons' own Enabled and Tag are what the operator's clicks change, so the STOP and RUN
// displays take them first and give them back after. Null entries are skipped.
struct TRunControls {
    vcl::TControl* btnStopRun = nullptr;
    vcl::TControl* btnAutoRun = nullptr;
    vcl::TControl* btnCycleRun = nullptr;
    vcl::TLabel* labelMachineStatus = nullptr;
};
