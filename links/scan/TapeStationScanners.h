#pragma once
#include "platform/rtl/Types.h"

// What the main window's tape-station panels ask of the reel scanners of tape stations 1 to 6:
// whether a station's Microscan or Honeywell reader has its port open, whether the station has
// a reel-label process, a manual scan of that process, the group number of the reel label it
// expects, and the scans the machine cycle's taped counts start. The scanner window implements it
// over its readers and processes and hands it to the main window; until it does, the panels treat
// every reader as closed. GUI thread only.
class ITapeStationScanners {
public:
    virtual ~ITapeStationScanners() = default;

    virtual bool IsReaderPortOpen(int station, bool honeywell) const = 0;
    virtual bool HasReelLabelProcess(int station) const = 0;
    // CProcessBarcode::TriggerManualScan and TriggerManualScanWithRequiredQty of the station.
    virtual bool TriggerManualScan(int station, unsigned tapedQty) = 0;
    virtual bool TriggerManualScanWithRequiredQty(int station, unsigned tapedQty,
                                                  int requiredQty) = 0;
    // The grouping field of the station's expected label (CProcessBarcode::GetMatchLabel viewed
    // as ILabelInfo); false when there is no expected label or it carries no label information.
    virtual bool GetMatchLabelGroup(int station, AnsiString& group) const = 0;
    // The machine cycle's taped count of the station, on the GUI thread: a new reel's label scan
    // (TfrmScanner::TriggerTapeStationScan) and the periodic scans by quantity
    // (CProcessBarcode::UpdateScanByIndex). Nothing when the station has no reel-label process.
    virtual void TriggerTapeStationScan(unsigned station, int tapedCount) = 0;
    virtual void UpdateScanByIndex(int station, unsigned tapedQty) = 0;
};
