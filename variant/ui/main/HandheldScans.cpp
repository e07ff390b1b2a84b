// The variant main window's handheld scans. A label goes out before anything is cleared, and a
// label that did not print clears nothing; the soft PLC's own refusal of a clear is told in its
// box by the PLC link and the scan ends as it would have.
#include "ui/main/HandheldScans.h"

#include "core/StringTable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/CommHandheldScanner.h"
#include "links/scan/ScanLineFramer.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "ui/main/BinScanCalls.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr const char* kCommandRefused = "Send command unsuccessful !";

using binscans::Box;
using binscans::Call;

constexpr const char* kNotFull = "Cannot print: Requested bin qty < bin full limit";
constexpr const char* kPreviousLotPrinter =
    "Problem with printer connection!\nPlease check with the printer's setting and the printer";

// One scan's shared steps: the bin display's lines, the printer choice, the boxes.
class Scan {
public:
    explicit Scan(const THandheldScanLinks& l) : l_(l), bb_(Call(l.BinBarcode)) {}

    CBinBarcode* Barcode() const { return bb_; }
    bool Running() const
    {
        const TPCPLC* plc = Call(l_.PLCLink);
        return plc && !plc->MachineStopped;
    }
    void Condition(const AnsiString& text) const { Call(l_.SetCondition, text); }
    void Panel(const AnsiString& binNo, const AnsiString& group, const AnsiString& qty) const
    {
        Call(l_.ShowLastScan, TLastScan{DateTimeToStr(Now()), binNo, group, qty});
    }
    AnsiString Message(AnsiString (CStringTable::*m)() const) const
    {
        const CStringTable* t = Call(l_.Messages);
        return t ? (t->*m)() : AnsiString();
    }
    // Side B's labels go to printer B when it is named; every label else to printer A. False
    // when no printer is named: the scan then goes on without a label.
    bool Printer(bool sideB, bool& printer2) const
    {
        printer2 = sideB && !bb_->PrinterName2.empty();
        return printer2 || !bb_->PrinterName.empty();
    }
    // The failed label's box and condition; a label refused for its fields said why in its own
    // box, so the printer is not blamed.
    void PrintFailed(const AnsiString& text, const AnsiString& caption,
                     const AnsiString& condition) const
    {
        if (bb_->LabelRefused()) return Condition("Label refused");
        Box(text, caption);
        Condition(condition);
    }
    void PrinterProblem(const AnsiString& caption, const AnsiString& condition) const
    {
        PrintFailed(Message(&CStringTable::GetMsgPrinterConnectionProblem), caption, condition);
    }
    // The refusal of a scan while the machine runs: its box (no icon) and its condition.
    void RefuseRunning(AnsiString (CStringTable::*m)() const, const AnsiString& caption,
                       const AnsiString& condition) const
    {
        Box(Message(m), caption);
        Condition(condition);
    }
    // An end-lot scan's bin off the lists; the print-bin dialog closes with the last one.
    void StrikeOff(const AnsiString& key, bool reject) const
    {
        vcl::TMemo* memo = Call(l_.PendingMemo);
        if (bb_->DisplayBinCategoryInfoAtEndLotBinScan)
            bb_->RemoveScannedGroupBin(key, memo, reject);
        else
            bb_->RemoveScannedBin(key, memo, false);
        if (bb_->IsScanListEmpty()) Call(l_.ClosePrintBinDialog);
    }
    // The bag's label (print null: no printer), made durable before it goes out; false when
    // it did not print (failed has told why).
    bool Label(const AnsiString& bag, uint32_t current, int accumulated, binscans::BagTurn turn,
               const std::function<bool()>& print, const std::function<void()>& failed) const
    {
        return binscans::LabelBag(
            *bb_, bag, current, accumulated, turn, "Bin Bag Label",
            [this](const AnsiString& t) { Condition(t); }, print, failed);
    }
    bool GoodBinsWaiting() const
    {
        return bb_->DisplayBinCategoryInfoAtEndLotBinScan &&
               bb_->AreGroupBinsScanned(Call(l_.PendingMemo)) == 0;
    }

private:
    const THandheldScanLinks& l_;
    CBinBarcode* bb_;
};

// A count or number as unsigned decimal.
AnsiString Dec(unsigned value) { return AnsiString(std::to_string(value)); }

bool IsSideB(const char* letter) { return letter[0] == 'B' || letter[0] == 'D'; }

}  // namespace

THandheldScans::Case THandheldScans::Trolley(const CBinBarcode& bb, const char* letter,
                                             int side) const
{
    if (!bb.ActivateScanner) return Case::Ignored;
    if (!bb.ActivateTrolleyExchange || bb.GetTrolleyID(side) == letter) return Case::CurrentLot;
    if (bb.GetPrevLotTrolleyID(side) == letter) return Case::PreviousLot;
    return Case::Ignored;
}

void THandheldScans::SortBin(const char* letter, bool sideB, const AnsiString& text)
{
    Scan s(Links);
    CBinBarcode* bb = s.Barcode();
    if (!bb) return;
    const Case c = Trolley(*bb, letter, sideB ? 1 : 0);
    if (c == Case::PreviousLot) return PreviousLotBin(letter, sideB, text);
    if (c == Case::Ignored) return;

    const AnsiString L = letter;
    const unsigned n = ScannedBinNumber(text);
    const int type = Call(Links.MachineType);
    unsigned x = n, definition = n;
    AnsiString lotNo, requery = "mainform->scanner";
    if (!sideB) {
        lotNo = Call(Links.HostLotID, 1);
    } else if (type == 1) {
        const int perSorter = Links.NoOfBinPerTwinRVSorter ? Links.NoOfBinPerTwinRVSorter() : 64;
        x = n + unsigned(perSorter);
        lotNo = Call(Links.HostLotID, 2);
        requery += L;
    } else if (type == 2) {
        x = definition = n + 64;
        lotNo = Call(Links.MainLotNumber);
        requery += L + "/R61AB";
    } else {
        return;
    }
    CBinSorter* sorter = Call(Links.BinSorter);
    CBin* named = sorter && n ? sorter->GetBin(definition) : nullptr;
    if (!named) return;
    CBin* bin = sorter->GetBin(x);
    const AnsiString prefix = (sideB ? "Bin" + L : AnsiString("Bin")) + " Barcode Scanner - ";
    if (s.Running()) {
        if (bb->IsManualScanBin(x))
            return s.RefuseRunning(&CStringTable::GetMsgManualScanNeedsStop, prefix + "Manual Scan",
                                   "Cannot scan: Machine not stopped!");
        if (named->BinName.empty())
            return s.RefuseRunning(&CStringTable::GetMsgRequeryTesterNeedsStop,
                                   prefix + "Bin Definition Missing",
                                   "Cannot scan: Machine not stopped, requery!");
        if (bb->EndLotScan)
            return s.RefuseRunning(&CStringTable::GetMsgEndLotScanNeedsStop, prefix + "End Lot",
                                   "Cannot scan: Machine not stopped, endlot!");
    }
    const AnsiString bag = CBinBarcode::SortBag(x);
    const binscans::BagHold hold(*bb, bag);
    if (!hold) return;
    const binscans::BagTurn turn =
        bin ? binscans::TakeBag(*bb, bag, bin->CounterCurrent, bin->CounterAccumulated, L + Dec(n),
                                prefix + "Label")
            : binscans::BagTurn::Label;
    if (turn == binscans::BagTurn::Leave) return;
    if (named->BinName.empty()) {
        if (!Call(Links.QmHostActivated))
            Call(Links.IssueDadudoCommand, requery);
        else if (Call(Links.DunmirFormat))
            Call(Links.IssueTcpDunmirCommand, requery);
        else
            Call(Links.IssueTcpDadudoCommand, requery);
    }
    if (!bin) return;

    const AnsiString name = named->BinName;
    const uint32_t current = bin->CounterCurrent;
    const int q = bb->PrintAccumulatedQty ? bin->GetTotal() : int(current);
    const AnsiString qty = Dec(unsigned(q));
    CFlexiBin* flexi = Call(Links.FlexiBin);
    const bool programBins = flexi && flexi->SorterActivated;
    const bool lettered = sideB || type == 1 || type == 2;
    const AnsiString key = lettered ? L + Dec(n) : Dec(n);
    AnsiString binText = key;
    if (programBins) {
        const int p = sideB ? flexi->GetLocationBinPgmBinDrawerB(int(n))
                            : flexi->GetLocationBinPgmBin(int(n));
        binText = (lettered ? L : AnsiString()) + "P" + IntToStr(p);
    }
    const int loc = programBins && flexi->PrintLocBin ? int(n) : 0;
    const bool printable = current >= uint32_t(sorter->BinQtyLimit) || bb->IsManualScanBin(x);
    if (!printable) s.Condition(kNotFull);
    const bool endLot = bb->EndLotScan;
    if (!endLot && !printable) return;

    if (endLot && bb->DisplayBinCategoryInfoAtEndLotBinScan && bin->BinType > 1 &&
        s.GoodBinsWaiting()) {
        const char* caption = !sideB                  ? "Bin Scan A"
                              : L == "D" && type == 1 ? "Bin Scan D"
                                                      : "Bin Scan B";
        Box("Good Bin still exist in list !!\r\nPlease proceed to scan good bin first before scan "
            "reject bin !!",
            caption, vcl::MB_ICONWARNING);
        return;
    }
    bool printer2 = false;
    std::function<bool()> print;
    if (s.Printer(sideB, printer2))
        print = [&] {
            return bb->PrintScannedBinLabel(printer2, !endLot, Call(Links.MachineID),
                                            Call(Links.ChipType), binText, q, name, lotNo, loc);
        };
    const auto failed = [&] {
        s.PrinterProblem(
            printer2 && L == "B" ? "Barcode Printer B Connection" : "Barcode Printer Connection",
            endLot ? "Ready" : "Printing problem");
    };
    if (!s.Label(bag, current, bin->CounterAccumulated, turn, print, failed)) return;
    s.Panel(binText, name, qty);
    // A clear the soft PLC refused (its box has said so) leaves the bag labelled and on the
    // lists: its rescan only clears it. The clear takes what the label counted, so a unit the
    // soft PLC put into the bin meanwhile stays in it for the next bag.
    TPCPLC* plc = Call(Links.PLCLink);
    if (!plc || !plc->SendClearSortBinQty(int(x), current)) return s.Condition(kCommandRefused);
    bb->NoteBagCleared(bag, current, bin->CounterAccumulated);
    if (endLot) {
        s.StrikeOff(key, bin->BinType == 2);
        return s.Condition("Ready");
    }
    s.Condition("Ready");
    bb->SetManualScanBin(x, false);
    Call(Links.CloseReassignment, sideB ? 1 : 0, int(x));
}

void THandheldScans::PreviousLotBin(const char* letter, bool sideB, const AnsiString& text)
{
    Scan s(Links);
    CBinBarcode* bb = s.Barcode();
    const unsigned index = ScannedBinNumber(text) + (sideB ? 64 : 0);
    if (index >= bb->PrevBins.size()) return;
    const CBinBarcode::stPrevBinBarcode& r = bb->PrevBins[index];
    CFlexiBin* flexi = Call(Links.FlexiBin);
    const bool programBins = flexi && flexi->SorterActivated;
    bool printer2 = false;
    if (s.Printer(sideB, printer2)) {
        s.Condition("Printing...");
        const int loc = programBins && flexi->PrintLocBin ? int(index) : 0;
        if (!bb->PrintScannedBinLabel(printer2, false, Call(Links.MachineID), bb->PrevChipType,
                                      programBins ? r.N : r.BinLabel, StrToIntDef(r.Qty, 0), r.G,
                                      bb->PrevLotNo, loc))
            return s.PrintFailed(kPreviousLotPrinter, "Printer", "Printing problem");
    }
    s.Panel(r.BinLabel, r.G, r.Qty);
    bb->RemoveBinEntry("Bin " + AnsiString(letter) + text, Call(Links.PrevLotMemo));
    s.Condition("Ready");
}

void THandheldScans::RejectBin(const char* prefix, const AnsiString& text)
{
    COtherRejectBinSorter* others = Call(Links.OtherRejectBinSorter);
    if (!others || !others->Activated) {
        Box("Other Reject Bin Label feature not activated !!", "Other Reject Bin Scan",
            vcl::MB_ICONWARNING);
        return;
    }
    Scan s(Links);
    CBinBarcode* bb = s.Barcode();
    if (!bb) return;
    const AnsiString letter(1, prefix[1]);
    const bool sideB = IsSideB(letter.c_str());
    const unsigned n = ScannedBinNumber(text);
    const unsigned number = n + (sideB ? 200 : 0);
    const Case c = Trolley(*bb, letter.c_str(), sideB ? 1 : 0);
    if (c == Case::Ignored) return;
    bool printer2 = false;
    if (c == Case::PreviousLot) {
        if (number >= bb->PrevRejectBins.size()) return;
        const AnsiString entry = "Bin " + AnsiString(prefix) + text;
        const CBinBarcode::stPrevRejectBinBarcode& r = bb->PrevRejectBins[number];
        if (s.Printer(sideB, printer2)) {
            s.Condition("Printing...");
            if (!bb->PrintScannedBinLabel(printer2, false, Call(Links.MachineID), bb->PrevChipType,
                                          entry, StrToIntDef(r.Qty, 0), "", bb->PrevLotNo, 0))
                return s.PrintFailed(kPreviousLotPrinter, "Printer", "Printing problem");
        }
        s.Panel(entry, "", r.Qty);
        bb->RemoveBinEntry(entry, Call(Links.PrevLotMemo));
        return s.Condition("Ready");
    }

    COtherRejectBin* bin = others->GetBin(number);
    if (!bin) return;
    const uint32_t quantity = bin->CounterCurrent;
    const AnsiString name = bin->BinName;
    const AnsiString code = AnsiString(prefix) + Dec(n);
    const bool endLot = bb->EndLotScan;
    if (s.Running()) {
        if (endLot)
            return s.RefuseRunning(&CStringTable::GetMsgEndLotScanNeedsStop,
                                   "Bin Barcode Scanner - End Lot",
                                   "Cannot scan: Machine not stopped, endlot!");
        return s.RefuseRunning(&CStringTable::GetMsgManualScanNeedsStop,
                               "Bin Barcode Scanner - Manual Scan",
                               "Cannot scan: Machine not stopped!");
    }
    const AnsiString bag = "R" + Dec(number);
    const binscans::BagHold hold(*bb, bag);
    if (!hold) return;
    const binscans::BagTurn turn = binscans::TakeBag(*bb, bag, quantity, bin->CounterAccumulated,
                                                     code, "Bin Scan " + AnsiString(prefix));
    if (turn == binscans::BagTurn::Leave) return;
    if (!endLot && turn == binscans::BagTurn::Label) {
        if (vcl::Dialogs::MessageBox("Are you sure want to retest Bin " + code + " " + name + " ?",
                                     "Reject Bin Scan",
                                     vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
            return;
    } else if (s.GoodBinsWaiting()) {
        Box("Good Bin exists in list !!\r\nPlease finish scan Good Bin first before proceed to "
            "reject bin scan!!",
            "Bin Scan " + AnsiString(prefix), vcl::MB_ICONWARNING);
        return;
    }
    std::function<bool()> print;
    if (s.Printer(sideB, printer2))
        print = [&] {
            return bb->PrintScannedBinLabel(printer2, !endLot, Call(Links.MachineID),
                                            Call(Links.ChipType), code, int(quantity), name,
                                            Call(Links.HostLotID, 1), 0);
        };
    if (!s.Label(bag, quantity, bin->CounterAccumulated, turn, print, [&] {
            s.PrinterProblem("Barcode Printer Connection", endLot ? "Ready" : "Printing problem");
        }))
        return;
    s.Panel(code, name, Dec(quantity));
    // The retest goes with the label: a bag whose label was out already had it booked.
    if (!endLot && turn == binscans::BagTurn::Label)
        Call(Links.RetestRejectBinByScan, code, letter);
    // The clear takes what the label counted, as a sort bin's does.
    TPCPLC* plc = Call(Links.PLCLink);
    if (!plc || !plc->SendClearOtherRejectBinQty(int(number), quantity))
        return s.Condition(kCommandRefused);
    bb->NoteBagCleared(bag, quantity, bin->CounterAccumulated);
    if (endLot) s.StrikeOff(code, true);
    s.Condition("Ready");
}

void THandheldScans::HandheldScannerBinHBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    Scan s(Links);
    CBinBarcode* bb = s.Barcode();
    CPLCHYBDB* hyb = Call(Links.HighYieldBlock);
    if (!bb || !bb->ActivateScanner || !hyb || !hyb->Activated) return;
    const unsigned n = ScannedBinNumber(vString);
    const AnsiString container = "Can H" + Dec(n);
    if (n == 0 || n > 32) {
        Box("Problem with container barcode (=0 or >32)!\nPlease check container barcode.",
            "Printer");
        return s.Condition("HYB Barcode problem (1)");
    }
    const uint32_t count = unsigned(hyb->GetDB84Word(int(n))) & 0xFFFF;
    const AnsiString qty = Dec(count);
    const AnsiString map =
        container + " map Bin " + Dec(unsigned(hyb->GetDB88Word(int(n))) & 0xFFFF);
    // The scan zeroes the program's copy of the count itself: a container read again with
    // nothing counted since is the bag just labelled.
    const AnsiString bag = "H" + Dec(n);
    const binscans::BagHold hold(*bb, bag);
    if (!hold) return;
    if (bb->BagCleared(bag)) {
        if (count == 0) return;
        bb->ForgetBag(bag);
    }
    // The container's bag is known by its count alone: one read lower since its bag was recorded
    // was emptied since, so the units in it now are a new bag even where they count as many.
    const int lowest = hyb->LowestDB84Word(int(n));
    const uint32_t since = lowest >= 0 ? std::min(count, uint32_t(lowest) & 0xFFFF) : count;
    const binscans::BagTurn turn = binscans::TakeBag(*bb, bag, since, 0, container, "Printer");
    if (turn == binscans::BagTurn::Leave) return;
    hyb->WatchContainer(int(n), int(count));
    std::function<bool()> print;
    if (!bb->PrinterName.empty())
        print = [&] {
            return bb->PrintContainerBagLabel(container, qty, map, Call(Links.MainLotNumber), 0);
        };
    if (!s.Label(bag, count, 0, turn, print,
                 [&] { s.PrinterProblem("Barcode Printer Connection", "Printing problem"); }))
        return;
    s.Panel(container, map, qty);
    // A reset the soft PLC did not take leaves the bag labelled: its rescan only resets it. The
    // reset takes what the label counted: a unit counted into the container since stays in it.
    if (hyb->TakeDB84Count(int(n), int(count))) bb->NoteBagCleared(bag, count, 0);
    s.Condition("Ready");
    bb->SetManualScanBin(n, false);
}

// clang-format off
void THandheldScans::HandheldScannerBinBarcodeRcv(vcl::TObject*, AnsiString t) { SortBin("A", false, t); }
void THandheldScans::HandheldScannerBinBBarcodeRcv(vcl::TObject*, AnsiString t) { SortBin("B", true, t); }
void THandheldScans::HandheldScannerBinCBarcodeRcv(vcl::TObject*, AnsiString t) { SortBin("C", false, t); }
void THandheldScans::HandheldScannerBinDBarcodeRcv(vcl::TObject*, AnsiString t) { SortBin("D", true, t); }
void THandheldScans::HandheldScannerBinRABarcodeRcv(vcl::TObject*, AnsiString t) { RejectBin("RA", t); }
void THandheldScans::HandheldScannerBinRBBarcodeRcv(vcl::TObject*, AnsiString t) { RejectBin("RB", t); }
void THandheldScans::HandheldScannerBinRCBarcodeRcv(vcl::TObject*, AnsiString t) { RejectBin("RC", t); }
void THandheldScans::HandheldScannerBinRDBarcodeRcv(vcl::TObject*, AnsiString t) { RejectBin("RD", t); }
// clang-format on

void THandheldScans::HandheldScanner64TrolleyBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    // The trolley window holds the gate (exchange on, not yet registered, scanner on).
    Call(Links.TrolleyBarcodeReceived, vString);
}

void THandheldScans::Bind(TCommHandheldScanner& h)
{
    using Handler = void (THandheldScans::*)(vcl::TObject*, AnsiString);
    const auto to = [this](Handler m) {
        return [this, m](vcl::TObject* sender, AnsiString text) { (this->*m)(sender, text); };
    };
    h.OnBinBarcodeRcv = to(&THandheldScans::HandheldScannerBinBarcodeRcv);
    h.OnBinBBarcodeRcv = to(&THandheldScans::HandheldScannerBinBBarcodeRcv);
    h.OnBinCBarcodeRcv = to(&THandheldScans::HandheldScannerBinCBarcodeRcv);
    h.OnBinDBarcodeRcv = to(&THandheldScans::HandheldScannerBinDBarcodeRcv);
    h.On64TrolleyBarcodeRcv = to(&THandheldScans::HandheldScanner64TrolleyBarcodeRcv);
    h.OnBinRABarcodeRcv = to(&THandheldScans::HandheldScannerBinRABarcodeRcv);
    h.OnBinRBBarcodeRcv = to(&THandheldScans::HandheldScannerBinRBBarcodeRcv);
    h.OnBinRCBarcodeRcv = to(&THandheldScans::HandheldScannerBinRCBarcodeRcv);
    h.OnBinRDBarcodeRcv = to(&THandheldScans::HandheldScannerBinRDBarcodeRcv);
    h.OnBinHBarcodeRcv = to(&THandheldScans::HandheldScannerBinHBarcodeRcv);
}
