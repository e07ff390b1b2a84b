/*
 * Applies bin map texts to the location bins, either as a full map or one location at a time. Each
 * text is checked by binmap first, and its error code is passed on with nothing changed. Single
 * maps then weigh the present mapping and the unit counters: the location is either written at
 * once or left alone, with the re-assignment window filled and a flag raised for the caller. A
 * return of 0 therefore does not mean that the bin was mapped; the flags have to be looked at too.
 */
#include "links/tester/SingleBinMap.h"

#include "links/tester/BinMapText.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/PgmBin.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/rtl/Strings.h"

#include <vector>

namespace {

constexpr int kDrawerBins = binmap::DrawerBins;

// A null form is skipped silently; the caller's flag is raised all the same.
template <class Form>
void PrepareReassignment(Form* form, bool diagnostics, int pb, int lb, int oldPb)
{
    if (!form) return;
    form->DiagnosticsMode = diagnostics;
    form->PgmBin = pb;
    form->LocBin = lb;
    form->PrevPgmBin = oldPb;
}

template <class Form>
void ShowMapping(Form* form, int pb, int lb)
{
    if (!form) return;
    form->edPB->setText(IntToStr(pb));
    form->edLB->setText(IntToStr(lb));
}
}  // namespace

// The whole map is checked before the first record is applied, so a refused map applies none of
// its records; the caller then clears the location map.
unsigned short TSingleBinMap::FullMap(const AnsiString& mapText, bool dualDrawer, bool smartBin)
{
    if (!FlexiBin || FlexiBin->HasLocationMap()) return 11;
    std::vector<binmap::Entry> entries;
    if (const unsigned short rc =
            binmap::CheckFullMap(mapText, SorterBinCount, dualDrawer, entries))
        return rc;
    for (const binmap::Entry& e : entries) {
        FlexiBin->SetLocationBinPgmBin(e.lb, e.pb);
        if (dualDrawer) FlexiBin->SetLocationBinPgmBinDrawerB(e.lb, e.pb);
    }
    // An unset callback counts as a refusal. The result is 0 either way, so the log line is all
    // that tells of it.
    if (smartBin && (!StartFullBinMapTransfer || !StartFullBinMapTransfer()))
        AddLogLine("Tester2", "Cannot start executing RemoteFullBinMap exchange with PLC.");
    return 0;
}

// The sign is tested before the cast, which would turn a negative bin into a huge index. A missing
// sorter or bin counts as empty, so in SingleMap the mapping alone then decides.
unsigned TSingleBinMap::BinQuantity(int bin) const
{
    const CBin* b = BinSorter && bin > 0 ? BinSorter->GetBin(unsigned(bin)) : nullptr;
    return b ? b->CounterCurrent : 0;
}

unsigned short TSingleBinMap::SingleMap(const AnsiString& mapText, bool& needsReassignment,
                                        bool smartBin)
{
    if (!FlexiBin) return 11;
    binmap::Entry entry;
    // On an error return the caller's flag keeps whatever value it had.
    if (const unsigned short rc = binmap::CheckSingleMap(mapText, SorterBinCount, entry)) return rc;
    const int pb = entry.pb, lb = entry.lb;
    const int mapped = FlexiBin->GetLocationBinPgmBin(lb);
    const unsigned quantity = BinQuantity(lb);
    // Either one is enough: a location with no program bin but 3 units left in it still has to go
    // through the window.
    if (mapped != 0 || quantity != 0) {
        needsReassignment = true;
        PrepareReassignment(frmReassignBin, DiagnosticsMode, pb, lb, mapped);
    } else {
        needsReassignment = false;
        FlexiBin->SetLocationBinPgmBin(lb, pb);
        if (smartBin) FlexiBin->SetLocationMapWordDB182(lb, pb);
    }
    // The mapping is read again after the branch, while the quantity is the one the decision was
    // based on.
    if (DiagnosticsMode)
        InsertTrimmedLogLine(
            "ProcessRMS: LBtoPBMap = " + IntToStr(FlexiBin->GetLocationBinPgmBin(lb)) +
            ", Bin Qty = " + IntToStr(quantity) + " !");
    ShowMapping(frmReassignBin, pb, lb);
    return 0;
}

unsigned short TSingleBinMap::SingleMapDualDrawer(const AnsiString& mapText, bool& needsA,
                                                  bool& needsB, bool smartBin)
{
    if (!FlexiBin || !BinSorter) return 11;
    binmap::Entry entry;
    if (const unsigned short rc = binmap::CheckSingleMap(mapText, SorterBinCount, entry)) return rc;
    const int pb = entry.pb, lb = entry.lb;
    // The sorter numbers drawer B's bins right after drawer A's, so B's counter for a location is
    // at lb + kDrawerBins. The totals take in whole drawers, not just the location being mapped.
    unsigned totalA = 0, totalB = 0;
    for (int b = 1; b <= kDrawerBins; ++b) {
        totalA += BinQuantity(b);
        totalB += BinQuantity(b + kDrawerBins);
    }
    // A map names a location within one drawer; a larger number would already be one of drawer B's
    // counters, and adding kDrawerBins would lead past them.
    if (lb > kDrawerBins) return 16;
    const auto lineA = [&] {
        AddLogLine("ProcessRMSR61AB",
                   "Drawer A: LBtoPBMap = " + IntToStr(FlexiBin->GetLocationBinPgmBin(lb)) +
                       ", Bin Qty = " + IntToStr(BinQuantity(lb)) + " !");
    };
    const auto lineB = [&] {
        AddLogLine("ProcessRMSR61AB",
                   "Drawer B: LBtoPBMap = " + IntToStr(FlexiBin->GetLocationBinPgmBinDrawerB(lb)) +
                       ", Bin Qty = " + IntToStr(BinQuantity(lb + kDrawerBins)) + " !");
    };
    const auto mapBoth = [&] {
        needsA = needsB = false;
        FlexiBin->SetLocationBinPgmBin(lb, pb);
        lineA();
        FlexiBin->SetLocationBinPgmBinDrawerB(lb, pb);
        lineB();
        if (smartBin) FlexiBin->SetLocationMapWordDB182(lb, pb);
    };
    // The program bin that loses its location in a forced re-map.
    const auto unassign = [&](int oldPb) {
        // 0 means that the location had no program bin, so there is nothing to release.
        if (CPgmBin* old = oldPb > 0 ? BinSorter->GetPgmBin(unsigned(oldPb)) : nullptr)
            old->AssignedLocationBin = 0;
    };
    const bool inUse = FlexiBin->GetLocationBinPgmBin(lb) != 0 || BinQuantity(lb) != 0;
    // A mapped location is still overwritten without asking as long as no bin of either drawer
    // holds a unit.
    if (!inUse || (totalA == 0 && totalB == 0)) {
        mapBoth();
        return 0;
    }
    // From here each drawer is settled by its own total. With A empty and 5 units in B, A is
    // re-mapped at once and only B waits for its window.
    if (totalA != 0) {
        needsA = true;
        PrepareReassignment(frmReassignBin, DiagnosticsMode, pb, lb,
                            FlexiBin->GetLocationBinPgmBin(lb));
        ShowMapping(frmReassignBin, pb, lb);
    } else {
        needsA = false;
        CBin* bin = BinSorter->GetBin(unsigned(lb));
        if (!bin) return 17;
        // Read before the new mapping overwrites it, as the release and the plate replacement
        // below need the old program bin. It cannot be 0 here: the location is in use and drawer A
        // holds no units, so it must be mapped.
        const int oldPb = FlexiBin->GetLocationBinPgmBin(lb);
        bin->Clear();
        unassign(oldPb);
        FlexiBin->SetLocationBinPgmBin(lb, pb);
        // SmartBin plates carry program bins, the plain ones location bins.
        FlexiBin->ReplaceTestPlateBin(smartBin ? oldPb : lb, 1);
        lineA();
    }
    if (totalB != 0) {
        needsB = true;
        // The previous program bin comes from drawer B's own map, which may differ from drawer
        // A's.
        PrepareReassignment(frmReassignBinR61AB, DiagnosticsMode, pb, lb,
                            FlexiBin->GetLocationBinPgmBinDrawerB(lb));
        ShowMapping(frmReassignBinR61AB, pb, lb);
        return 0;
    }
    // Reached only when drawer A holds units, since two empty drawers were dealt with above; A's
    // window is thus already filled while B is re-mapped directly.
    needsB = false;
    CBin* binB = BinSorter->GetBin(unsigned(lb + kDrawerBins));
    if (!binB) return 18;
    const int oldPbB = FlexiBin->GetLocationBinPgmBinDrawerB(lb);
    binB->Clear();
    unassign(oldPbB);
    FlexiBin->SetLocationBinPgmBinDrawerB(lb, pb);
    // An empty drawer-B location has no program bin on any plate: replacing 0 would turn every
    // empty plate position into bin 1.
    if (!smartBin)
        FlexiBin->ReplaceTestPlateBin(lb, 1);
    else if (oldPbB != 0)
        FlexiBin->ReplaceTestPlateBin(oldPbB, 1);
    lineB();
    return 0;
}
