#pragma once
#include "model/Bin.h"
#include "model/BinSet.h"
#include "model/PgmBin.h"
#include "platform/rtl/Types.h"

#include <vector>

// The sorter: its sort bins (128, or 256 on machine types 4 and 5), the tester's 10000 program
// bins and the sorter's settings (HKEY_LOCAL_MACHINE, RegistryKey + "\Settings"). Exactly one
// exists, owned by the tester form; used on the GUI thread only.
class CBinSorter : public CBinSet<CBinSorter, CBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinSorter";
    static constexpr unsigned PgmBinCount = 10000;

    // Builds bins 1 to binCount (each loads itself), loads the settings, then builds the
    // program bins.
    explicit CBinSorter(unsigned binCount);

    // The sort-bin count the sorter is built with on a machine type: 256 on types 4 and 5,
    // otherwise 128.
    static unsigned BinCountForMachineType(int machineType);

    // Bin n (GetBin), or null for 0 and numbers above the bin count; program bin n, or null for
    // 0 and numbers above 10000.
    CPgmBin* GetPgmBin(unsigned n);

    int GetTotalCount() const { return RangeTotal(1, int(GetBinCount())); }
    int GetTotalRetestCount() const { return RangeRetest(1, int(GetBinCount())); }
    // Sums over bins first to first + count - 1; numbers outside the bins add nothing, a count
    // of 0 or less gives 0.
    int GetRangeTotalCount(unsigned first, int count) const { return RangeTotal(first, count); }
    int GetRangeRetestCount(unsigned first, int count) const { return RangeRetest(first, count); }

    // A different value is stored and the settings saved; an equal one writes nothing.
    void SetBinQtyLimit(int limit) { ChangeSetting(BinQtyLimit, limit); }
    void SetReAssignedBinQty(int qty) { ChangeSetting(ReAssignedBinQty, qty); }
    void SetActivateTestRejectBinRetest(bool on) { ChangeSetting(ActivateTestRejectBinRetest, on); }
    void SetTestRejectBinRetestQtyLimit(int limit)
    {
        ChangeSetting(TestRejectBinRetestQtyLimit, limit);
    }
    void SetTestRejectBinRetestPercentageLimit(int limit)
    {
        ChangeSetting(TestRejectBinRetestPercentageLimit, limit);
    }

    // Every bin cleared in number order, every program bin cleared, then no re-assigned units.
    void ClearAll();
    // As ClearAll for one side's sorter of a twin machine's dual lot ('A' the first half of the
    // bins, 'B' the second): its bins frozen first at a lot start (freeze) and cleared, every
    // program bin cleared, no re-assigned units. The other half is left as it is.
    void ClearSide(char side, bool freeze);
    // Clears every program bin; returns their number (10000).
    int ClearPgmBins();

    // Default labels (name and all five groupings): A001.. on one sorter; A001-A064 and B001-B064
    // on two drawers of 64; A001-A128 and B001-B128 on two drawers of 128.
    void NameBinsSingle();
    void NameBinsDualDrawer();
    void NameBinsDualDrawer128();
    // The naming of the machine type: 1 and 2 two drawers of 64, 5 two drawers of 128, every
    // other type one sorter.
    void NameBinsForMachineType(int machineType);
    // Puts back the default label of bin n (and of its twin in the other drawer).
    void ResetBinNaming(int bin, int machineType);
    // Sets one grouping of bin n and of its twin in the other drawer; each bin's name becomes its
    // first grouping.
    void SetBinGrouping(int bin, int machineType, unsigned index, const AnsiString& text);

    // The tester's bin-definition summary: header of two lines, then one record per line of at
    // least 16 characters (letter G, R or N at 1, bin number at 2-4, kind mark "G/" or "R/" at
    // 15-16, name from 17). The sort-bin variants give sort bins their kind and name; the
    // program-bin variants give it to program bins and through them to their location bins.
    void ParseBinDefinition(AnsiString text);
    void ParseBinDefinitionDualDrawer(AnsiString text);
    void ParseBinDefinitionToPgmBins(AnsiString text);
    void ParseBinDefinitionToPgmBinsSmartBin(AnsiString text);
    // 0 when every line was read; 1 or 2 (the line's kind) when a program bin's location bin lies
    // in drawer B (65 and above): the parse stops at that line.
    int ParseBinDefinitionToPgmBinsDualDrawer(AnsiString text);
    int ParseBinDefinitionToPgmBinsDualDrawerSmartBin(AnsiString text);
    // Variant build only (its bins carry the host's names): the QM host's bin table, lines of
    // TAB-separated fields under a header naming "TYPE", "PRODUCT NO", "BRIGHTNESS GROUP",
    // "BINNING", "WENDIX-BINNAME" and "SAP-HUMAN" (any case). Each row gives the bin its
    // "BINNING" number its kind (good with a product number, else reject) and names; counters
    // stay. 0 done; 1 no TAB in the header, 2 a basic column missing, 3 "WENDIX-BINNAME" or 4
    // "SAP-HUMAN" missing while hostNamesRequired, each changing no bin.
    int ParseDunmirBinDefinition(AnsiString text, bool hostNamesRequired);

    int BinQtyLimit = 3000;
    int ReAssignedBinQty = 0;
    int TestRejectBinRetestQtyLimit = 0;
    int TestRejectBinRetestPercentageLimit = 0;
    bool ActivateTestRejectBinRetest = false;

private:
    friend class CBinSet<CBinSorter, CBin>;
    CRegistryRecord SettingsRecord();
    // Writes the label Format(letter + "%0.3d", number) into bin n, when there is one.
    void WriteLabel(unsigned bin, char letter, int number);
    // Drawer A gets A001.., drawer B (the next drawerBins bins) B001...
    void NameDrawers(unsigned drawerBins);
    // Bin n and, when the machine type has one, its twin in the other drawer; none when n is out
    // of the range of the machine type.
    std::vector<CBin*> BinAndTwin(int bin, int machineType) const;

    std::vector<CPgmBin> pgmBins_;
};
