#pragma once
#include "model/BinSet.h"
#include "model/VisionRejectBin.h"
#include "platform/rtl/Types.h"

// The 40 vision reject bins and the feature's switches (HKEY_LOCAL_MACHINE
// CVisionRejectBin::RegistryKey + "\Settings"). Exactly one exists, owned by the tester form;
// used on the GUI thread only. It keeps no total: users add the bins' totals themselves.
class CVisionRejectBinSorter : public CBinSet<CVisionRejectBinSorter, CVisionRejectBin> {
public:
    // Builds bins 1 to count (each loads itself), then loads the settings.
    explicit CVisionRejectBinSorter(unsigned count);

    // A different value is stored and the settings saved; an equal one writes nothing.
    void SetActivated(bool on) { ChangeSetting(Activated, on); }
    void SetActivateBinScan(bool on) { ChangeSetting(ActivateBinScan, on); }
    void SetActivatedVisionPusher(bool on) { ChangeSetting(ActivatedVisionPusher, on); }

    // V001 to V040 as name and groupings; the captions keep the default names.
    void NameBins() { NameAll("V%0.3d"); }
    void ResetBinNaming(int n) { ResetLabel(n, "V%0.3d"); }
    // One grouping of bin n; its name becomes its first grouping.
    void SetBinGrouping(int n, unsigned index, const AnsiString& text)
    {
        GroupAndName(n, index, text);
    }

    bool Activated = false;
    int BinQtyLimit = 1000;
    int VisionRejectBinRetestQtyLimit = 0;
    int VisionRejectBinRetestPercentageLimit = 0;
    bool ActivateBinScan = false;
    bool ActivateVisionRejectBinRetest = false;
    bool ActivatedVisionPusher = false;

private:
    friend class CBinSet<CVisionRejectBinSorter, CVisionRejectBin>;
    CRegistryRecord SettingsRecord();
};
