#pragma once
#include "model/BinSet.h"
#include "model/HighYieldBin.h"
#include "platform/rtl/Types.h"

// The 40 high-yield cans, the feature switch and the can-full limit (HKEY_LOCAL_MACHINE
// CHighYieldBin::RegistryKey + "\Settings"). Exactly one exists, owned by the tester form; used
// on the GUI thread only.
class CHighYieldBinSorter : public CBinSet<CHighYieldBinSorter, CHighYieldBin> {
public:
    // Builds cans 1 to count (each loads itself), then loads the settings.
    explicit CHighYieldBinSorter(unsigned count);

    int GetTotalCount() const { return RangeTotal(1, int(GetBinCount())); }

    // A different value is stored and the settings saved; an equal one writes nothing.
    void SetBinQtyLimit(int limit) { ChangeSetting(BinQtyLimit, limit); }
    void SetActivated(bool on) { ChangeSetting(Activated, on); }

    // HY01 to HY40 as name and groupings.
    void NameBins() { NameAll("HY%0.2d"); }
    void ResetBinNaming(int n) { ResetLabel(n, "HY%0.2d"); }
    // One grouping of can n; its name becomes its first grouping.
    void SetBinGrouping(int n, unsigned index, const AnsiString& text)
    {
        GroupAndName(n, index, text);
    }

    int BinQtyLimit = 1000;
    bool Activated = false;

private:
    friend class CBinSet<CHighYieldBinSorter, CHighYieldBin>;
    CRegistryRecord SettingsRecord();
};
