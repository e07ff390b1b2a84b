#pragma once
#include "model/BinSet.h"
#include "model/OtherRejectBin.h"
#include "platform/rtl/Types.h"

// The 400 other-reject bins and the feature's settings (HKEY_LOCAL_MACHINE
// COtherRejectBin::RegistryKey + "\Settings"). Exactly one exists, owned by the tester form;
// used on the GUI thread only.
class COtherRejectBinSorter : public CBinSet<COtherRejectBinSorter, COtherRejectBin> {
public:
    // Loads the settings, then builds bins 1 to binCount (each loads itself).
    explicit COtherRejectBinSorter(unsigned binCount);

    int GetTotalCount() const { return RangeTotal(1, int(GetBinCount())); }
    int GetTotalRetestCount() const { return RangeRetest(1, int(GetBinCount())); }
    int GetRangeTotalCount(unsigned first, int count) const { return RangeTotal(first, count); }
    int GetRangeRetestCount(unsigned first, int count) const { return RangeRetest(first, count); }

    // A different value is stored and the settings saved; an equal one writes nothing.
    void SetActivated(bool on) { ChangeSetting(Activated, on); }
    void SetActivateBinScan(bool on) { ChangeSetting(ActivateBinScan, on); }
    void SetVisionRejectBinRetestQtyLimit(int limit)
    {
        ChangeSetting(VisionRejectBinRetestQtyLimit, limit);
    }
    void SetVisionRejectBinRetestPercentageLimit(int limit)
    {
        ChangeSetting(VisionRejectBinRetestPercentageLimit, limit);
    }
    void SetPurgeBinRetestQtyLimit(int limit) { ChangeSetting(PurgeBinRetestQtyLimit, limit); }
    void SetPurgeBinRetestPercentageLimit(int limit)
    {
        ChangeSetting(PurgeBinRetestPercentageLimit, limit);
    }
    void SetActivateVisionRejectBinRetest(bool on)
    {
        ChangeSetting(ActivateVisionRejectBinRetest, on);
    }
    void SetActivatePurgeBinRetest(bool on) { ChangeSetting(ActivatePurgeBinRetest, on); }

    // RA001 to RA400 as name and groupings.
    void NameBins() { NameAll("RA%0.3d"); }
    void ResetBinNaming(int bin) { ResetLabel(bin, "RA%0.3d"); }
    // One grouping of bin n; its name becomes its first grouping.
    void SetBinGrouping(int bin, unsigned index, const AnsiString& text)
    {
        GroupAndName(bin, index, text);
    }

    bool Activated = false;
    int BinQtyLimit = 1000;
    int VisionRejectBinRetestQtyLimit = 0;
    int VisionRejectBinRetestPercentageLimit = 0;
    int PurgeBinRetestQtyLimit = 0;
    int PurgeBinRetestPercentageLimit = 0;
    bool ActivateBinScan = false;
    bool ActivateVisionRejectBinRetest = false;
    bool ActivatePurgeBinRetest = false;

private:
    friend class CBinSet<COtherRejectBinSorter, COtherRejectBin>;
    CRegistryRecord SettingsRecord();
};
