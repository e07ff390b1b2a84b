#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"

#include <functional>

// The windows the main window's first showing brings up, each by its global pointer.
enum class TStartWindow {
    ErrorMsg,
    ErrHistory,
    ManualMode,
    LifespanCounter,
    Tester,
    Scanner,
    Vision,
    MachineDataSetup,
    SystemLog,
    TestBinSummaryLog,
    VisionBinSummaryLog,
    DisplayBinsQty,
    Detape,
};

// What the main window's start-up, master timer and close reach of the other windows and device
// links. The composition root binds each to the window that does it
// (app/bindings/MainFormDevicesBinding.cpp); an
// operation whose window does not have it yet stays empty, and the step that calls it keeps its
// place in the order and does nothing (for an open: the device stays closed and no box is shown).
// Tests bind their own to see the order of the calls.
//
// Opens answer whether the device opened; an exception out of one is shown by the start in the
// device's box. All are called on the GUI thread.
struct TMainFormDevices {
    // Shows the window in the given state (wsNormal: hidden). A window that does not exist is
    // skipped.
    std::function<void(TStartWindow window, vcl::TWindowState state)> ShowWindow;

    // Testers 1 to 6 and the unit-ID tester (the tester window).
    std::function<bool(int tester)> OpenTesterPort;
    std::function<bool()> UnitIDTesterActivated;
    std::function<bool()> OpenUnitIDTesterPort;
    // Tape scanners 1 to 6 and the reel changer (the scanner window).
    std::function<bool(int station)> SetupTapeStationScanner;
    std::function<bool()> OpenReelChangerPort;
    // The tape-motor link of the manual mode window, its connection set-up after an open, and the
    // visibility of its reference button.
    std::function<bool()> OpenIXEPort;
    std::function<void()> SetIXEConnection;
    std::function<void(bool visible)> ShowIXEReferenceButton;
    // Vision 1 and 2 (the vision window).
    std::function<bool(int vision)> OpenVisionPort;
    std::function<void(const AnsiString& folder)> SetVision1LogFolder;
    // The detape feature and its scanners 1 to 3 (the detape window).
    std::function<bool()> DetapeActivated;
    std::function<bool(int scanner)> DetapeScannerActivated;
    std::function<bool(int scanner)> OpenDetapeScannerPort;
    std::function<void(bool visible)> ShowDetapeButton;

    // The module setup's station check boxes into the PLC link, and manual mode's station groups
    // from them.
    std::function<void()> ApplyTestStationFlags;
    std::function<void()> ApplyModuleFlags;
    std::function<void()> UpdateTestStationControls;
    std::function<void()> UpdateModuleControls;
    // The machine data setup's sends of the delayed PLC initialisation.
    std::function<bool()> SendAllTapeSettings;
    std::function<bool()> SendBinLimit;
    std::function<bool()> SendTubeBinNumbers;
    // The tester form's handler bins' words, when the start could not give them.
    std::function<bool()> SendHandlerBinWords;
    // A restarted soft PLC is owed the handler bins' words again.
    std::function<void()> OweHandlerBinWords;

    // Switches of the hand-over thread that other windows own.
    std::function<bool()> TcpResultWithIOEOT;        // module setup
    std::function<bool()> PartialReelRemoval;        // machine data
    std::function<bool()> TestBinLoggerActivated;    // tester 1's data logger
    std::function<bool()> VisionBinLoggerActivated;  // vision's data logger
    // The host file link's side 1.
    std::function<bool()> LotPrerunActive;
    std::function<bool()> IsRestartRequested;
    // The machine statistics window's timer.
    std::function<void()> StartStatsTimer;
    // The machine data's identity.
    std::function<void(const AnsiString& machineId, const AnsiString& version)> SetMachineIdentity;

    // The master timer's duties of other windows.
    std::function<bool()> ErrorWindowVisible;
    std::function<void()> BlinkCategoryPicture;
    std::function<void(char shift)> AutoSaveErrorHistory;
    std::function<void()> UpdateTestClamperStatus;
    std::function<bool()> ReassignBinWindowVisible;
    std::function<bool()> LifespanActivated;
    std::function<void()> RefreshLifespanCounters;
    std::function<void()> CheckLifespanWarnings;
    std::function<void()> CheckLifespanLimits;
    std::function<void()> UpdateCriteriaLabels;
    std::function<bool()> BinSlipActivated;
    // The audit-trail window's line writer, where the change audits of every form go.
    std::function<void(const AnsiString& line)> AddAuditLine;
};

// Whether the lifespan window's list holds a latched lifespan alarm (false without the window).
bool AnyLifespanLimitReached();
