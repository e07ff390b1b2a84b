// The bins the operator scans after a lot: their labels by machine layout and form, their
// program bins, the normal list or the trolley exchange's previous-lot list.
#include "ui/lot/EndLotBinScan.h"

#include "dblink/BinBarcode.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/rtl/Strings.h"

namespace endlotscan {

namespace {

constexpr std::uint8_t kRejectBinType = 2;
// Applies to machine type 2 only; type 1 takes its split from the inputs, and other types have
// none.
constexpr int kDualDrawerSplit = 64;
constexpr int kOtherRejectBins = 400;
constexpr int kOtherRejectSplit = 200;

struct Layout {
    Form form = Form::None;
    AnsiString first, second;  // the drawer letters: "A"/"B", or "C"/"D" on trolley "C"
};

// The scanner switch is tested before the trolley one, so trolley exchange has no effect while the
// scanner is off.
Layout ChooseForm(const CBinBarcode& b)
{
    if (!b.ActivateScanner) return {};
    if (!b.ActivateTrolleyExchange) return {Form::Normal, "A", "B"};
    const AnsiString id = b.GetTrolleyID(0);
    if (id == "A") return {Form::Trolley, "A", "B"};
    if (id == "C") return {Form::Trolley, "C", "D"};
    return {};
}

// The category display setting counts in the normal form only; a trolley entry carries its reject
// state in entry.Category alone, as the reject argument is not passed on.
void Add(CBinBarcode& b, const Layout& layout, const stBinBarcode& entry, bool reject)
{
    if (layout.form == Form::Trolley)
        b.AddPendingBinWithDetails(entry);
    else if (b.DisplayBinCategoryInfoAtEndLotBinScan)
        b.AddPendingBinWithCategory(entry, reject);
    else
        b.AddPendingBin(entry);
}

// Sorter bin n's label and, where it has one, the drawer's location bin it stands for.
struct SorterLabel {
    AnsiString label, drawer;
    int location = 0;
    bool drawerB = false;
};

// Numbers restart on the second drawer: with a split of 64, bin 64 becomes "A64" and bin 65
// becomes "B1", location 1 with drawerB set. On trolley "C" the same two are "C64" and "D1".
SorterLabel LabelSorterBin(const Inputs& in, const Layout& l, int n)
{
    const int split = in.machineType == 1   ? in.twinBinsPerSide
                      : in.machineType == 2 ? kDualDrawerSplit
                                            : 0;
    // Without a split the label is the bare number and the drawer letter stays empty, so a program
    // bin 7 later reads "P7".
    if (split <= 0) return {IntToStr(n), "", n, false};
    if (n <= split) return {l.first + IntToStr(n), l.first, n, false};
    return {l.second + IntToStr(n - split), l.second, n - split, true};
}

AnsiString LabelOtherRejectBin(const Inputs& in, const Layout& l, int n)
{
    const bool twoSides = in.machineType == 1 || in.machineType == 2;
    // Single-sided layouts number straight through: bin 250 is "RA250", or "R250" in a trolley
    // form, where two-sided ones restart after 200 and give "RB50", or "RD50" on trolley "C".
    if (!twoSides) return (l.form == Form::Trolley ? "R" : "RA") + IntToStr(n);
    const bool trolleyC = l.form == Form::Trolley && l.first == "C";
    if (n <= kOtherRejectSplit) return (trolleyC ? "RC" : "RA") + IntToStr(n);
    return (trolleyC ? "RD" : "RB") + IntToStr(n - kOtherRejectSplit);
}

}  // namespace

// A null barcode object answers None, so a Normal result assures CloseLot that it may dereference
// the barcode pointer it passed in.
Form ListBinScans(const Inputs& in)
{
    if (!in.barcode) return Form::None;
    CBinBarcode& b = *in.barcode;
    const Layout layout = ChooseForm(b);
    if (layout.form == Form::None) return Form::None;

    // The program bin goes with the accumulated list of the normal form, or the trolley forms'
    // current counts: the quantities the program bin's label is printed for.
    const bool withPgmBin =
        in.flexiBin && in.flexiBin->SorterActivated &&
        (layout.form == Form::Normal ? b.PrintAccumulatedQty : !b.PrintAccumulatedQty);
    if (in.sorter) {
        for (unsigned n = 1; n <= in.sorter->GetBinCount(); ++n) {
            const CBin* bin = in.sorter->GetBin(n);
            if (!bin) continue;
            // The quantity chosen here also decides whether the bin is listed: with accumulated
            // printing off, a bin with a total but a current count of 0 is left out.
            const int qty = b.PrintAccumulatedQty ? bin->GetTotal() : int(bin->CounterCurrent);
            if (qty == 0) continue;
            const SorterLabel s = LabelSorterBin(in, layout, int(n));
            stBinBarcode entry;
            entry.BinName = s.label;
            entry.Qty = qty;
            entry.BinInfo = bin->BinName;
            const bool reject = bin->BinType == kRejectBinType;
            entry.Category = reject ? 2 : 0;
            if (withPgmBin) {
                // The side is chosen by drawerB, not by letter, so drawer "D" of trolley "C" uses
                // the drawer B lookup too.
                const int pgm = s.drawerB ? in.flexiBin->GetLocationBinPgmBinDrawerB(s.location)
                                          : in.flexiBin->GetLocationBinPgmBin(s.location);
                if (pgm > 0) entry.BinInfoN = s.drawer + "P" + IntToStr(pgm);
            }
            Add(b, layout, entry, reject);
        }
    }
    if (in.otherReject && in.otherReject->Activated && in.otherReject->ActivateBinScan) {
        for (int n = 1; n <= kOtherRejectBins; ++n) {
            const auto* bin = in.otherReject->GetBin(unsigned(n));
            // These bins go by their current count even when accumulated quantities are printed.
            if (!bin || bin->CounterCurrent == 0) continue;
            stBinBarcode entry;
            entry.BinName = LabelOtherRejectBin(in, layout, n);
            entry.Qty = std::int32_t(bin->CounterCurrent);
            entry.Category = 2;
            Add(b, layout, entry, true);
        }
    }
    // Reached even if no bin held units, and only after the last entry is added, because the
    // trolley call keeps the finished list under this lot.
    if (layout.form == Form::Normal)
        b.SetEndLotState();
    else
        b.EndLotTrolleyExchange(in.lotNo, in.chipType);
    return layout.form;
}

}  // namespace endlotscan
