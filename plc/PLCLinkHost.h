#pragma once

// What the PLC link reads from the rest of the program when it composes a block or decides on a
// start: settings values, the main window's state and the lifespan counters. The main window
// implements it over the settings object and its own windows and hands it to the link; every
// answer is read at the moment the link needs it. Without a host the link sees the values the
// settings object has before any group is loaded.
//
// Called on the thread of the link operation that asks (the worker thread for the handshake
// exchange, the GUI thread for everything else).
class IPLCLinkHost {
public:
    virtual ~IPLCLinkHost() = default;

    // The lot start has verified the test program ("Continue Lot" or "New Lot").
    virtual bool TestProgramVerified() const { return false; }
    // One of the main window's six tape-station panels shows red.
    virtual bool AnyTapeStationPanelRed() const { return false; }
    // "ActivateAdvancedLifespanCounter", and whether any lifespan counter has reached its limit.
    virtual bool ActivateAdvancedLifespanCounter() const { return false; }
    virtual bool AnyLifespanLimitReached() const { return false; }
    // "UseTapeConsecutiveEmptyPocket", sent as DB1.DBX23.2 at every exchange.
    virtual bool UseTapeConsecutiveEmptyPocket() const { return false; }
    // The module-timer object's "ActivateReadMcCycleTestTime": the machine cycle and test times
    // come from DB98 (the worker's module-timer refresh sets them), not from DB1.
    virtual bool ReadCycleTimesFromModuleTimers() const { return false; }
    // The main window's machine type ("MachineType", 0 to 5); 4 and 5 have 256 sorter bins.
    virtual int MachineType() const { return 0; }

    // Tape station n (1 to 6) in use ("ActivatedTS1" to "ActivatedTS6") and the tape-motor
    // controller in use ("ActivateIXE").
    virtual bool ActivatedTS(int /*station*/) const { return false; }
    virtual bool ActivateIXE() const { return false; }
    // Station n's "TapenSizeSet", "TapenLeaderSet", "TapenTrailerSet" and
    // "MCBinForTapenMCResult1".
    virtual int TapeSizeSet(int /*station*/) const { return 0; }
    virtual int TapeLeaderSet(int /*station*/) const { return 0; }
    virtual int TapeTrailerSet(int /*station*/) const { return 0; }
    virtual int MCBinForTapeMCResult1(int /*station*/) const { return 0; }
    // The retest bins "1stBinNo" and "2ndBinNo".
    virtual int FirstRetestBinNo() const { return 0; }
    virtual int SecondRetestBinNo() const { return 0; }
};
