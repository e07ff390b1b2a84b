#pragma once
#include "model/BinSet.h"
#include "model/HandlerBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// The 82 handler bins and the feature's settings (HKEY_LOCAL_MACHINE CHandlerBin::RegistryKey +
// "\Settings"). Exactly one exists, owned by the tester form; used on the GUI thread only.
class CHandlerBinSorter : public CBinSet<CHandlerBinSorter, CHandlerBin> {
public:
    // Builds bins 1 to count (each loads itself), gives the soft PLC their words
    // (SendPlcWords), then loads the settings.
    explicit CHandlerBinSorter(int count);

    // Every bin's stored count into DB94 (only where the soft PLC holds it lower) and its results
    // into DB11: one read of each block, one write of DB94 for each run of neighbouring counts to
    // raise and one write of DB11, so the blocks end as the bins' own writes one after the other
    // would leave them, at a few calls instead of some seven hundred (a slow link answers each
    // call). A block that cannot be read, or is too short, on a link that answers shows each
    // bin's box, as a bin's own write would; a link that does not answer (the start beside a soft
    // PLC whose link is down) shows nothing and leaves the words owed: false, and the next call
    // sends them. True once sent (or refused with the boxes).
    bool SendPlcWords();
    bool PlcWordsOwed() const { return plcWordsOwed_; }
    // A soft PLC started again has lost the words: SendPlcWords gives them to it.
    void OwePlcWordsAgain() { OweBins(true); }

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
    void OweBins(bool owed);

    bool plcWordsOwed_ = true;
    bool registerMissing_ = false;  // owed since a start whose link could not register the blocks
};
