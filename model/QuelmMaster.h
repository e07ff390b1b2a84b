#pragma once
#include "platform/rtl/Types.h"

#include <atomic>
#include <functional>

class CRegistryRecord;
class IQMHostLink;

// The switches of the QM master-host mode, in which the customer's host controls the lots over a
// tester link, and the link currently used to reach the host. Kept in HKEY_LOCAL_MACHINE
// RegistryKey itself. Exactly one exists, owned by the tester form; the main window keeps a
// second reference. GUI thread only; no box.
class CQuelmMaster {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\QuelmMaster";

    // No link, every switch off; then loads the switches.
    CQuelmMaster();
    CQuelmMaster(const CQuelmMaster&) = delete;
    CQuelmMaster& operator=(const CQuelmMaster&) = delete;

    bool LoadSettings();
    bool SaveSettings();

    // Kept only while Activated; otherwise there is no link.
    void SetLink(IQMHostLink* link);
    // A changed value drops the link, is stored and saved; an equal one changes nothing.
    void SetActivated(bool on);
    // The lot commands at the end of a lot. Not activated: true and nothing else. Otherwise
    // CombinedLot is set (combine) or cleared (end) in memory; without a link or with its port
    // closed the answer is false and nothing is saved; else the command is sent, the settings
    // saved, and the answer is whether the command went out. The end's `out` runs as the link's
    // (IQMHostLink::EndLot) once the command has left.
    bool CombineLot();
    bool EndLot(const std::function<void()>& out = {});
    // The acknowledgement of the last lot command, cleared by the reading.
    bool TakeCommandAcknowledged();

    // Store and save on every call.
    void SetPreRunEndHandlerClear(bool on);
    void SetPreRunEndWtZNStartLot(bool on);
    void SetPartialOrFullReelAbortFeature(bool on);
    // Stores and saves only a changed value.
    void SetActivateQMBinSummaryReport(bool on);
    // Variant build only, where SetPartialOrFullReelAbortFeature too saves only a changed value.
    void SetActivateDunmirFormat(bool on);
    void SetPartialOrFullReelAbortFeatureWithUnitIDInTape(bool on);
    void SetForceNewTapeReelScan(bool on);

    // Read directly by the tester form, which sends its QM messages through it.
    IQMHostLink* Link = nullptr;
    bool Activated = false;
    bool CombinedLot = false;
    bool PreRunEndHandlerClear = false;
    bool PreRunEndWtZNStartLot = false;
    bool PartialOrFullReelAbortFeature = false;
    // Variant build only: the host's bin table in the Dunmir format, reel aborts with the unit
    // IDs in the tape, a new tape-reel scan forced. Read by the lot, tester and QM host links.
    bool ActivateDunmirFormat = false;
    bool PartialOrFullReelAbortFeatureWithUnitIDInTape = false;
    bool ForceNewTapeReelScan = false;
    bool ActivateQMBinSummaryReport = false;
    // PartialOrFullReelAbortFeature as the result hand-over thread reads it while the reel
    // reports wait for the host: kept equal to it by the loading and the setter.
    std::atomic<bool> ReelAbortFeatureNow{false};

private:
    CRegistryRecord Record();
    bool SendLotCommand(bool combine, const std::function<void()>& out);

    bool commandAcknowledged_ = false;
};
