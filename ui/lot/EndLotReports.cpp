// The end-lot reports from the report templates, the list of what the lot left in its bins and
// the bins still to be scanned.
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "model/HandlerBinSorter.h"
#include "reports/MachineData.h"
#include "model/DeviceRecipe.h"
#include "model/BinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/ReportTemplates.h"
#include "ui/lot/StartLot.h"

#include <exception>

namespace {

// Adapts the VCL message box to the two-text callback that WriteTemplateReports takes, with OK as
// its one button.
void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

}  // namespace

void TfrmStartLot::WriteGenericLotReports()
{
    // The reports' lot total is the PLC link's last yield read: read it now, so it is the
    // lot's count as the soft PLC holds it at its end, whether or not a bin window read it since
    // the last units. A failed read keeps the last values, as the quiet read leaves them.
    if (Plc) {
        // Machine type 4 takes the 256 read and the other types the plain one. The empty catch
        // lets the reports go on even when the link raises.
        try {
            (void)(MachineInfo.machineType == 4 ? Plc->ReadYieldData256Quiet()
                                                : Plc->ReadYieldDataQuiet());
        } catch (const std::exception&) {
        }
    }
    const TEndLotLinks& L = EndLotLinks;
    // The lot number comes from the ReportLotNo link when it is set, otherwise from the settings,
    // and is empty when neither exists.
    endlot::WriteTemplateReports({L.ReportLotNo ? L.ReportLotNo()
                                  : Settings    ? Settings->StartLotNo
                                                : AnsiString(),
                                  L.ParseTemplate, Box, L.OfferReportPrint, AnsiString()});
}

// Rebuilds the list from four sources in a fixed order: main sorter, high-yield bins, other-reject
// bins, vision-reject bins. A bin with nothing left in it is not listed, and a source whose sorter
// is absent or not activated for this is passed over.
void TfrmStartLot::WriteEndLotBinLists()
{
    const TEndLotLinks& L = EndLotLinks;
    // This check stands before the clearing, so without the add link the previous list stays as it
    // was instead of being emptied and not refilled.
    if (!L.AddPrevBinSorterBin) return;
    const bool debug = L.DebugMode && L.DebugMode();
    // In debug mode a few chosen bins per source pass as filled, so the list has entries without
    // any units sorted.
    const auto forced = [debug](std::initializer_list<unsigned> bins, unsigned n) -> bool {
        if (!debug) return false;
        for (unsigned b : bins)
            if (b == n) return true;
        return false;
    };
    // A forced bin reports its own number as its quantity: with {1, 10} in debug mode, bin 10
    // gives 10 even if its counter is 0. Otherwise the real counter is used.
    const auto quantity = [&](unsigned current, std::initializer_list<unsigned> debugBins,
                              unsigned n) { return forced(debugBins, n) ? n : current; };

    if (L.ClearPrevBinSorter) L.ClearPrevBinSorter();
    if (L.AddPrevBinSorterLine)
        L.AddPrevBinSorterLine("LotID :\t" + (Settings ? Settings->StartLotNo : AnsiString()));
    const int type = MachineInfo.machineType;
    const int split = L.TwinSplit ? L.TwinSplit() : 64;
    if (CBinSorter* s = L.BinSorter)
        for (unsigned n = 1; n <= s->GetBinCount(); ++n) {
            const unsigned q = quantity(s->GetBin(n)->CounterCurrent, {1, 10}, n);
            if (q > 0) L.AddPrevBinSorterBin(endlot::BinLabel(type, int(n), split), q, false);
        }
    // Bin numbers run from 1, and GetBin may give null for a number, which is skipped here and in
    // the loops below.
    if (L.HighYield && L.HighYield->Activated && L.HighYieldSorter)
        for (unsigned n = 1; n <= 40; ++n)
            if (const auto* bin = L.HighYieldSorter->GetBin(n)) {
                const unsigned q = quantity(bin->CounterCurrent, {1}, n);
                if (q > 0) L.AddPrevBinSorterBin("Can H" + IntToStr(int(n)), q, true);
            }
    const bool binSlip = L.BinSlipActivated && L.BinSlipActivated();
    // These bins are listed by their own caption, so this source also needs the named add link;
    // without it the source is left out and the others still appear.
    if (COtherRejectBinSorter* s = L.OtherRejectSorter;
        s && binSlip && s->Activated && s->ActivateBinScan && L.AddPrevBinSorterNamed)
        for (unsigned n = 1; n <= 400; ++n)
            if (const auto* bin = s->GetBin(n)) {
                const unsigned q = quantity(bin->CounterCurrent, {99, 100}, n);
                if (q > 0) L.AddPrevBinSorterNamed(bin->BinCaption, q);
            }
    if (CVisionRejectBinSorter* s = L.VisionRejectSorter;
        s && binSlip && s->Activated && s->ActivateBinScan)
        for (unsigned n = 1; n <= 40; ++n)
            if (const auto* bin = s->GetBin(n)) {
                const unsigned q = quantity(bin->CounterCurrent, {1, 2}, n);
                if (q > 0) L.AddPrevBinSorterBin("V" + IntToStr(int(n)), q, false);
            }
    // Saving comes last because it has to follow every add above; it depends on the bucket drawer
    // setting.
    if (Settings && Settings->ActivateBucketDrawer && L.SavePrevBinSorter) L.SavePrevBinSorter();
}

namespace endlot {

// Queues one scan record per filled bin, using the same four sources, conditions and debug bins as
// WriteEndLotBinLists. The two have to be changed together, or the printed list and the scans
// asked for would no longer agree.
void ListPendingBinScans(const TEndLotLinks& L, int machineType)
{
    CBinBarcode* barcode = L.BinBarcode;
    if (!barcode || !barcode->ActivateScanner) return;
    const bool debug = L.DebugMode && L.DebugMode();
    const auto quantity = [debug](int counted, std::initializer_list<unsigned> debugBins,
                                  unsigned n) {
        if (debug)
            for (unsigned b : debugBins)
                if (b == n) return int(n);
        return counted;
    };
    // Category -1: never a good or reject grouping bin, so these records do not hold back the
    // bin-slip grouping scans.
    const auto add = [barcode](bool entryGiven, const AnsiString& entry, int qty,
                               const AnsiString& text) {
        stBinBarcode r;
        r.BinName = entry;
        r.Qty = qty;
        r.BinInfo = text;
        r.Category = -1;
        barcode->AddPendingBin(entryGiven, r);
    };
    const int split = L.TwinSplit ? L.TwinSplit() : 64;
    if (CBinSorter* s = L.BinSorter)
        for (unsigned n = 1; n <= s->GetBinCount(); ++n) {
            const auto* bin = s->GetBin(n);
            // With PrintAccumulatedQty the main sorter counts the bin's total instead of its
            // current counter, so a bin with current 0 and total 250 is still queued, with 250.
            // The other three sources use the current counter in both cases.
            const int counted =
                barcode->PrintAccumulatedQty ? bin->GetTotal() : int(bin->CounterCurrent);
            if (const int q = quantity(counted, {1, 10}, n); q > 0)
                add(false, BinLabel(machineType, int(n), split), q, bin->BinName);
        }
    if (L.HighYield && L.HighYield->Activated && L.HighYieldSorter)
        for (unsigned n = 1; n <= 40; ++n)
            if (const auto* bin = L.HighYieldSorter->GetBin(n))
                if (const int q = quantity(int(bin->CounterCurrent), {1}, n); q > 0)
                    add(true, "Can H" + IntToStr(int(n)), q, bin->BinName);
    const bool binSlip = L.BinSlipActivated && L.BinSlipActivated();
    if (COtherRejectBinSorter* s = L.OtherRejectSorter;
        s && binSlip && s->Activated && s->ActivateBinScan)
        for (unsigned n = 1; n <= 400; ++n)
            if (const auto* bin = s->GetBin(n))
                if (const int q = quantity(int(bin->CounterCurrent), {99, 100}, n); q > 0)
                    add(true, bin->BinCaption, q, bin->BinName);
    if (CVisionRejectBinSorter* s = L.VisionRejectSorter;
        s && binSlip && s->Activated && s->ActivateBinScan)
        for (unsigned n = 1; n <= 40; ++n)
            if (const auto* bin = s->GetBin(n))
                if (const int q = quantity(int(bin->CounterCurrent), {1, 2}, n); q > 0)
                    add(false, "V" + IntToStr(int(n)), q, bin->BinName);
    // Set once all records are queued, and set even when there are none; the scan window opens
    // only if something is waiting.
    barcode->SetEndLotState();
    if (!barcode->IsScanListEmpty() && L.ShowBinScanList) L.ShowBinScanList();
}

// Copies the handler sorter's module names into the machine data. If either is absent or the
// sorter is not activated, nothing is written and the names already there stay.
void PublishHandlerBinModuleNames(const TEndLotLinks& L)
{
    CMachineData* data = CMachineData::Existing();
    const CHandlerBinSorter* s = L.HandlerSorter;
    if (!data || !s || !s->Activated) return;
    // The smaller of 82 and the sorter's own bin count ends the loop: 64 bins stop it at 64, 100
    // bins at 82. Names above that point are left untouched.
    for (unsigned n = 1; n <= 82 && n <= s->GetBinCount(); ++n)
        if (const auto* bin = s->GetBin(n))
            data->SetHandlerBinModuleName(short(n), bin->BinModuleName);
}

}  // namespace endlot
