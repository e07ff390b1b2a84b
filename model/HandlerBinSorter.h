#pragma once
#include "model/BinSet.h"
#include "model/HandlerBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// The 82 handler bins and the feature's settings (HKEY_LOCAL_MACHINE CHandlerBin::RegistryKey +
// "\Settings"). Exactly one exists, owned by the tester form; used on the GUI thread only.
class CHandlerBinSorter : public CBinSet<CHandlerBinSorter, CHandlerBin> {
public:
    // Builds bins 1 to count (each loads itself and writes its soft-PLC words), then loads the
    // settings.
    explicit CHandlerBinSorter(int count);

    int GetTotalCount() const { return RangeTotal(1, int(GetBinCount())); }
    int GetTotalRetestCount() const { return RangeRetest(1, int(GetBinCount())); }

    // A different value is stored and the settings saved; an equal one writes nothing.
    void SetBinQtyLimit(int limit) { ChangeSetting(BinQtyLimit, limit); }
    void SetReAssignedBinQty(int qty) { ChangeSetting(ReAssignedBinQty, qty); }
    void SetActivated(bool on) { ChangeSetting(Activated, on); }
    void SetActivateMultiResult(bool on) { ChangeSetting(ActivateMultiResult, on); }

    // Every bin cleared, then no re-assigned units; the soft PLC's words are not touched.
    void ClearAll();
    // M001 to M082 as name and groupings.
    void NameBins() { NameAll("M%0.3d"); }

    bool Activated = false;
    bool ActivateRetest = false;
    bool ActivateBinScan = false;
    bool ActivateMultiResult = false;
    int BinQtyLimit = 3000;
    int ReAssignedBinQty = 0;
    int BinRetestQtyLimit = 0;
    int BinRetestPercentageLimit = 0;

private:
    friend class CBinSet<CHandlerBinSorter, CHandlerBin>;
    CRegistryRecord SettingsRecord();
};
