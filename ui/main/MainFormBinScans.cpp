// The main window's handheld bin-container scans: a full sorter bin, reject bin or high-yield
// container gets its EPL2 label and its count cleared in the soft PLC; a multi-bin barcode clears
// that multi-bin. Everything runs on the GUI thread inside the scanner's events.
//
// A label is printed before the count is cleared, and a failed print clears nothing. A clear the
// soft PLC refuses leaves the bin as it was too (its manual-scan flag, its place in the end-of-lot
// scan list) and shows no "Ready", so the operator scans it again.
#include "ui/main/MainFormBinScans.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinBarcode.h"
#include "dblink/BinSlip.h"
#include "links/scan/ScanLineFramer.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/ReassignBin.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"
#include "model/CFTVarianceCount.h"
#include "reports/VarianceCount.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/BinScanCalls.h"
#include "ui/main/MainForm.h"
#include "ui/main/PrintBin.h"
#include "ui/setup/SystemSetupForm.h"

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr const char* kNotFull = "Cannot print: Requested bin qty < bin full limit";
constexpr const char* kCommandRefused = "Send command unsuccessful !";

unsigned ScannedNumber(const AnsiString& text) { return ScannedBinNumber(text); }

using binscans::Box;
using binscans::Call;

// What one label scan of a sorter bin prints and where.
struct SortScan {
    unsigned n = 0;    // the scanned number
    unsigned bin = 0;  // the physical bin
    bool drawerB = false;
    AnsiString captionPrefix;  // "Bin" or "BinB"
    AnsiString requery;
    AnsiString L, E;
    AnsiString lotNo;
    AnsiString scanned;  // the text the scanner handed over
};

// A bin that the barcode does not name is told on the condition line, with the scanned text
// as printable characters only.
AnsiString Printable(const AnsiString& scanned)
{
    AnsiString shown;
    for (const char c : scanned)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) shown.push_back(c);
    return shown;
}

AnsiString UnknownBin(const AnsiString& scanned)
{
    return "Cannot scan: Unknown bin (" + Printable(scanned) + ")";
}

}  // namespace

namespace {

class Scans {
public:
    explicit Scans(TfrmMainForm& f) : f_(f), l_(f.BinScanLinks), bb_(Call(l_.BinBarcode)) {}

    CBinBarcode* Barcode() const { return bb_; }
    bool Running() const { return f_.PCPLC && !f_.PCPLC->MachineStopped; }
    void Condition(const AnsiString& text) { Call(l_.SetCondition, text); }
    AnsiString Messages(AnsiString (CStringTable::*m)() const) const
    {
        return f_.StringTable ? ((*f_.StringTable).*m)() : AnsiString();
    }
    void Panel(const AnsiString& binNo, const AnsiString& group, const AnsiString& qty)
    {
        Call(l_.ShowLastScan, TLastScan{DateTimeToStr(Now()), binNo, group, qty});
    }
    void PrinterProblem(const AnsiString& caption, int icon)
    {
        // A label refused for its fields has said why in its own box; the printer is not at fault.
        if (bb_->LabelRefused()) return Condition("Label refused");
        Box(Messages(&CStringTable::GetMsgPrinterConnectionProblem), caption, icon);
        Condition("Printing problem");
    }
    void RemoveFromScanList(const AnsiString& key, bool entryGiven)
    {
        bb_->RemoveScannedBin(key, Call(l_.PendingMemo), entryGiven);
        if (bb_->IsScanListEmpty()) Call(l_.ClosePrintBinDialog);
    }
    AnsiString ChipType() const { return f_.GlobalVar ? f_.GlobalVar->ChipType : AnsiString(); }

    // The bag's label, made durable before it goes out, then the caller's panel and clear.
    // print is null without a printer; false when the scan ends (the label did not print).
    struct Bag {
        AnsiString name;
        uint32_t current = 0;
        int accumulated = 0;
        binscans::BagTurn turn = binscans::BagTurn::Label;
    };
    bool Label(const Bag& bag, const std::function<bool()>& print,
               const std::function<void()>& failed)
    {
        return binscans::LabelBag(
            *bb_, bag.name, bag.current, bag.accumulated, bag.turn, "Bin Bag Label",
            [this](const AnsiString& t) { Condition(t); }, print, failed);
    }
    // The clear takes what the bag's word counted (`labelled`, the bag's count unless given), so
    // a unit the soft PLC put into the bin since stays in it for the next bag.
    using Send = bool (TPCPLC::*)(int, uint32_t);
    bool Cleared(const Bag& bag, Send send, int value, std::optional<uint32_t> labelled = {})
    {
        if (!f_.PCPLC || !((*f_.PCPLC).*send)(value, labelled.value_or(bag.current))) {
            Condition(kCommandRefused);
            return false;
        }
        bb_->NoteBagCleared(bag.name, bag.current, bag.accumulated);
        return true;
    }

    void SortBinLabel(SortScan s);
    void SortBinWhileRunning(unsigned n, unsigned bin, bool drawerB, const AnsiString& scanned);
    void RejectBinLabel(bool vision, const AnsiString& text);
    void ContainerLabel(const AnsiString& text);

private:
    TfrmMainForm& f_;
    TBinScanLinks& l_;
    CBinBarcode* bb_;
};

void Scans::SortBinLabel(SortScan s)
{
    CBinSorter* sorter = Call(l_.BinSorter);
    CBin* bin = sorter ? sorter->GetBin(s.bin) : nullptr;
    const AnsiString prefix = s.captionPrefix + " Barcode Scanner - ";
    if (Running()) {
        if (bb_->IsManualScanBin(s.bin)) {
            Box(Messages(&CStringTable::GetMsgManualScanNeedsStop), prefix + "Manual Scan");
            return Condition("Cannot scan: Machine not stopped!");
        }
        if (!bin) return Condition(UnknownBin(s.scanned));
        if (bin->BinName.empty()) {
            Box(Messages(&CStringTable::GetMsgRequeryTesterNeedsStop),
                prefix + "Bin Definition Missing");
            return Condition("Cannot scan: Machine not stopped, requery!");
        }
        if (bb_->EndLotScan) {
            Box(Messages(&CStringTable::GetMsgEndLotScanNeedsStop), prefix + "End Lot");
            return Condition("Cannot scan: Machine not stopped, endlot!");
        }
    }
    if (!bin) return Condition(UnknownBin(s.scanned));
    Bag bag{CBinBarcode::SortBag(s.bin), bin->CounterCurrent, bin->CounterAccumulated};
    const binscans::BagHold hold(*bb_, bag.name);
    if (!hold) return;
    bag.turn =
        binscans::TakeBag(*bb_, bag.name, bag.current, bag.accumulated, s.L, prefix + "Label");
    if (bag.turn == binscans::BagTurn::Leave) return;
    if (bin->BinName.empty()) Call(l_.IssueDadudoCommand, s.requery);
    const AnsiString name = bin->BinName;
    const uint32_t current = bin->CounterCurrent;
    const int q = bb_->PrintAccumulatedQty ? bin->GetTotal() : int(current);
    const bool manual = bb_->IsManualScanBin(s.bin);
    const bool full = current >= uint32_t(sorter->BinQtyLimit) || manual;
    if (!full) Condition(kNotFull);
    const bool endLot = bb_->EndLotScan;
    if (!full && !endLot) return;

    // The printer: drawer B's own when it has one.
    bool usePrinter2 = false;
    AnsiString printerCaption = "Barcode Printer Connection";
    if (s.drawerB && !bb_->PrinterName2.empty()) {
        usePrinter2 = true;
        printerCaption = "Barcode Printer B Connection";
    }
    std::function<bool()> print;
    if (usePrinter2 || !bb_->PrinterName.empty())
        print = [&] {
            CFlexiBin* flexi = Call(l_.FlexiBin);
            const int loc = flexi && flexi->SorterActivated && flexi->PrintLocBin ? int(s.n) : 0;
            return bb_->PrintScannedBinLabel(usePrinter2, !endLot, Call(l_.MachineID), ChipType(),
                                             s.L, q, name, s.lotNo, loc);
        };
    if (!Label(bag, print, [&] { PrinterProblem(printerCaption, 0); })) return;
    Panel(s.L, name, IntToStr(q));
    if (!Cleared(bag, &TPCPLC::SendClearSortBinQty, int(s.bin))) return;
    if (endLot) {
        RemoveFromScanList(s.E, false);
    } else {
        bb_->SetManualScanBin(s.bin, false);
        Call(l_.CloseReassignment, int(s.bin));
    }
    Condition("Ready");
}

void Scans::SortBinWhileRunning(unsigned n, unsigned bin, bool drawerB, const AnsiString& scanned)
{
    Call(l_.ShowSortBinPage, int(bin));
    CBinSorter* sorter = Call(l_.BinSorter);
    CBin* b = sorter ? sorter->GetBin(bin) : nullptr;
    if (!b) return Condition(UnknownBin(scanned));
    const Bag bag{CBinBarcode::SortBag(bin), b->CounterCurrent, b->CounterAccumulated};
    const binscans::BagHold hold(*bb_, bag.name);
    if (!hold) return;
    // No label is printed here: only a bag already cleared or in another scan's hand is left.
    const CBinBarcode::BagStep step = bb_->BagScan(bag.name, bag.current, bag.accumulated);
    if (step == CBinBarcode::BagStep::Cleared || step == CBinBarcode::BagStep::InHand) return;
    const int type = f_.MachineType;
    const bool drawers = type == 1 || type == 2 || type == 5;
    const AnsiString L = drawerB ? "B" + IntToStr(n) : drawers ? "A" + IntToStr(n) : IntToStr(n);
    const int q = bb_->PrintAccumulatedQty ? b->GetTotal() : int(b->CounterCurrent);
    Panel(L, b->BinName, IntToStr(q));
    if (!Cleared(bag, &TPCPLC::SendClearSortBinQty, int(bin))) return;
    if (bb_->EndLotScan) RemoveFromScanList(L, false);
    Condition("Ready");
}

void Scans::RejectBinLabel(bool vision, const AnsiString& text)
{
    COtherRejectBinSorter* other = vision ? nullptr : Call(l_.OtherRejectBinSorter);
    CVisionRejectBinSorter* visionSorter = vision ? Call(l_.VisionRejectBinSorter) : nullptr;
    if (!binscans::RejectBinScanAllowed(bb_->ActivateScanner, vision, other, visionSorter)) return;
    const unsigned n = ScannedNumber(text);
    const AnsiString L = (vision ? "V" : "RA") + IntToStr(n);
    if (Running()) {
        if (bb_->EndLotScan) {
            Box(Messages(&CStringTable::GetMsgEndLotScanNeedsStop),
                vision ? "Vision Reject Bin Scan - End Lot" : "Bin Barcode Scanner - End Lot",
                vcl::MB_ICONWARNING);
            return Condition("Cannot scan: Machine not stopped, endlot!");
        }
        Box(Messages(&CStringTable::GetMsgManualScanNeedsStop),
            vision ? "Vision Reject Bin Scan - Manual Scan" : "Bin Barcode Scanner - Manual Scan",
            vcl::MB_ICONWARNING);
        return Condition("Cannot scan: Machine not stopped!");
    }
    AnsiString name;
    uint32_t current = 0;
    int total = 0, accumulated = 0;
    if (vision) {
        CVisionRejectBin* b = visionSorter->GetBin(n);
        if (!b) return Condition(UnknownBin(text));
        name = b->BinName, current = b->CounterCurrent, total = b->GetTotal();
        accumulated = b->CounterAccumulated;
    } else {
        COtherRejectBin* b = other->GetBin(n);
        if (!b) return Condition(UnknownBin(text));
        name = b->BinName, current = b->CounterCurrent, total = b->GetTotal();
        accumulated = b->CounterAccumulated;
    }
    Bag bag{(vision ? "V" : "R") + std::to_string(n), current, accumulated};
    const binscans::BagHold hold(*bb_, bag.name);
    if (!hold) return;
    bag.turn = binscans::TakeBag(*bb_, bag.name, current, accumulated, L,
                                 vision ? "Vision Reject Bin Scan" : "Bin Scan RA");
    if (bag.turn == binscans::BagTurn::Leave) return;
    const int limit = f_.PLCUserSettings ? f_.PLCUserSettings->GetLabelWord(11) : 0;
    const int q = bb_->PrintAccumulatedQty ? total : int(current);
    const bool full = limit >= 0 && current >= uint32_t(limit);
    if (!full) Condition(kNotFull);
    const bool endLot = bb_->EndLotScan;
    if (!endLot && !full) return;
    if (endLot && bb_->DisplayBinCategoryInfoAtEndLotBinScan &&
        bb_->AreGroupBinsScanned(Call(l_.PendingMemo)) == 0) {
        Box("Good Bin exists in list !!\r\nPlease finish scan Good Bin first before proceed to "
            "reject bin scan!!",
            vision ? "Vision Reject Bin Scan" : "Bin Scan RA", vcl::MB_ICONWARNING);
        return;
    }
    std::function<bool()> print;
    if (!bb_->PrinterName.empty())
        print = [&] {
            const AnsiString header = Call(l_.MachineID);
            const AnsiString lot = Call(l_.HostLotID, 1);
            return endLot ? bb_->PrintBinLabel(false, header, ChipType(), L, q, name, lot, 0)
                          : bb_->PrintBinBagLabel(false, header, ChipType(), L, q, name, lot, 0);
        };
    if (!Label(bag, print, [&] {
            PrinterProblem(vision ? "Vision Reject Bin Scan - Barcode Printer Connection"
                                  : "Barcode Printer Connection",
                           vcl::MB_ICONWARNING);
        }))
        return;
    Panel(L, name, IntToStr(q));
    const Send send = vision ? Send(&TPCPLC::SendClearVisionRejectBinQty)
                             : Send(&TPCPLC::SendClearOtherRejectBinQty);
    if (!Cleared(bag, send, int(n))) return;
    if (endLot) {
        if (bb_->DisplayBinCategoryInfoAtEndLotBinScan) {
            bb_->RemoveScannedGroupBin(L, Call(l_.PendingMemo), true);
            if (bb_->IsScanListEmpty()) Call(l_.ClosePrintBinDialog);
        } else {
            RemoveFromScanList(L, false);
        }
    }
    Condition("Ready");
}

void Scans::ContainerLabel(const AnsiString& text)
{
    CPLCHYBDB* hyb = f_.PLCHYBDB.get();
    if (!bb_->ActivateScanner || !hyb || !hyb->Activated) return;
    Call(l_.ShowHighYieldPage);
    const unsigned n = ScannedNumber(text);
    const AnsiString L = "Can H" + IntToStr(n);
    if (n == 0 || n > 32) {
        Box("Problem with container barcode (=0 or >32)!\nPlease check container barcode.",
            "Printer");
        return Condition("HYB Barcode problem (1)");
    }
    const int q = hyb->GetDB84Word(int(n));
    const AnsiString G = L + " map Bin " + IntToStr(hyb->GetDB88Word(int(n)));
    // The bag is known by the program's copy of the container's counts, which a clear moves
    // as it moves a sorter bin's.
    CHighYieldBinSorter* cans = Call(l_.HighYieldBinSorter);
    const CHighYieldBin* can = cans ? cans->GetBin(n) : nullptr;
    Bag bag{"H" + std::to_string(n), can ? can->CounterCurrent : uint32_t(q < 0 ? 0 : q),
            can ? can->CounterAccumulated : 0};
    const binscans::BagHold hold(*bb_, bag.name);
    if (!hold) return;
    bag.turn = binscans::TakeBag(*bb_, bag.name, bag.current, bag.accumulated, L, "Printer");
    if (bag.turn == binscans::BagTurn::Leave) return;
    std::function<bool()> print;
    if (!bb_->PrinterName.empty())
        print = [&] {
            const AnsiString lot = f_.txtLotNo ? f_.txtLotNo->Caption() : AnsiString();
            return bb_->PrintContainerBagLabel(L, IntToStr(q), G, lot, 0);
        };
    if (!Label(bag, print, [&] { PrinterProblem("Barcode Printer Connection", 0); })) return;
    Panel(L, G, IntToStr(q));
    // The label counted the container's word as read.
    if (!Cleared(bag, &TPCPLC::SendClearHYBBinQty, int(n), uint32_t(q < 0 ? 0 : q))) return;
    RemoveFromScanList(L, true);
    Condition("Ready");
}

}  // namespace

void TfrmMainForm::ScanBinLabel(const AnsiString& text)
{
    Scans s(*this);
    if (!s.Barcode() || !s.Barcode()->ActivateScanner) return;
    SortScan scan;
    scan.n = scan.bin = ScannedNumber(text);
    scan.captionPrefix = "Bin";
    scan.requery = "mainform->scanner";
    const bool drawers = MachineType == 1 || MachineType == 2 || MachineType == 5;
    CFlexiBin* flexi = Call(BinScanLinks.FlexiBin);
    const AnsiString n = IntToStr(scan.n);
    if (flexi && flexi->SorterActivated) {
        const AnsiString pgm = IntToStr(flexi->GetLocationBinPgmBin(int(scan.n)));
        scan.L = (drawers ? "AP" : "P") + pgm;
        scan.E = drawers ? "A" + n : n;
    } else {
        scan.L = scan.E = drawers ? "A" + n : n;
    }
    scan.lotNo = Call(BinScanLinks.HostLotID, 1);
    scan.scanned = text;
    s.SortBinLabel(scan);
}

void TfrmMainForm::ScanBinLabelDrawerB(const AnsiString& text)
{
    Scans s(*this);
    if (!s.Barcode() || !s.Barcode()->ActivateScanner) return;
    SortScan scan;
    scan.n = ScannedNumber(text);
    scan.drawerB = true;
    scan.captionPrefix = "BinB";
    const AnsiString n = IntToStr(scan.n);
    if (MachineType == 1) {
        // Both routes of the twin machine put drawer B behind its own sorter's bins.
        const int perSorter =
            BinScanLinks.NoOfBinPerTwinRVSorter ? BinScanLinks.NoOfBinPerTwinRVSorter() : 64;
        scan.bin = scan.n + unsigned(perSorter);
        scan.requery = "mainform->scannerB";
        scan.lotNo = Call(BinScanLinks.HostLotID, 2);
    } else if (MachineType == 2) {
        scan.bin = scan.n + 64;
        scan.requery = "mainform->scannerB/R61AB";
        scan.lotNo = txtLotNo ? txtLotNo->Caption() : AnsiString();
    } else if (MachineType == 5) {
        scan.bin = scan.n + 128;
        scan.requery = "mainform->scannerB/RP85DuplicateAB";
        scan.lotNo = txtLotNo ? txtLotNo->Caption() : AnsiString();
    } else {
        return;
    }
    scan.scanned = text;
    if (scan.n == 0) return Call(BinScanLinks.SetCondition, UnknownBin(text));
    CFlexiBin* flexi = Call(BinScanLinks.FlexiBin);
    if (flexi && flexi->SorterActivated && MachineType != 5)
        scan.L = "BP" + IntToStr(flexi->GetLocationBinPgmBinDrawerB(int(scan.n)));
    else
        scan.L = "B" + n;
    // Type 5's drawer B is written like types 1 and 2 in every case.
    scan.E = "B" + n;
    s.SortBinLabel(scan);
}

void TfrmMainForm::ScanBinWhileRunning(const AnsiString& text)
{
    Scans s(*this);
    if (!s.Barcode() || !s.Barcode()->ActivateScanner) return;
    const unsigned n = ScannedNumber(text);
    s.SortBinWhileRunning(n, n, false, text);
}

void TfrmMainForm::ScanBinWhileRunningDrawerB(const AnsiString& text)
{
    Scans s(*this);
    if (!s.Barcode() || !s.Barcode()->ActivateScanner) return;
    const unsigned n = ScannedNumber(text);
    if (n == 0) return Call(BinScanLinks.SetCondition, UnknownBin(text));
    if (MachineType == 1) {
        const int perSorter =
            BinScanLinks.NoOfBinPerTwinRVSorter ? BinScanLinks.NoOfBinPerTwinRVSorter() : 64;
        s.SortBinWhileRunning(n, n + unsigned(perSorter), true, text);
    } else if (MachineType == 2) {
        s.SortBinWhileRunning(n, n + 64, true, text);
    } else if (MachineType == 5) {
        s.SortBinWhileRunning(n, n + 128, true, text);
    }
}

bool binscans::RejectBinScanAllowed(bool scanner, bool vision, const COtherRejectBinSorter* other,
                                    const CVisionRejectBinSorter* visionSorter)
{
    const AnsiString kind = vision ? "Vision Reject Bin" : "Other Reject Bin";
    const AnsiString caption = kind + " Scan";
    const bool activated =
        vision ? visionSorter && visionSorter->Activated : other && other->Activated;
    const bool binScan =
        vision ? visionSorter && visionSorter->ActivateBinScan : other && other->ActivateBinScan;
    AnsiString refusal;
    if (!scanner)
        refusal = "Bin Handheld Scanner is not activated !";
    else if (!activated)
        refusal = kind + " Label feature not activated !";
    else if (!binScan)
        refusal = kind + (vision ? " Label Bin Scan feature is not activated !"
                                 : " Label Bin Scan feature is not activated !!");
    if (refusal.empty()) return true;
    Box(refusal, caption, vcl::MB_ICONWARNING);
    return false;
}

void TfrmMainForm::ScanOtherRejectBinLabel(const AnsiString& text)
{
    Scans s(*this);
    if (s.Barcode()) s.RejectBinLabel(false, text);
}

void TfrmMainForm::ScanVisionRejectBinLabel(const AnsiString& text)
{
    Scans s(*this);
    if (s.Barcode()) s.RejectBinLabel(true, text);
}

void TfrmMainForm::ScanHighYieldContainerLabel(const AnsiString& text)
{
    Scans s(*this);
    if (s.Barcode()) s.ContainerLabel(text);
}

namespace {

bool BinSlip(const TBinScanLinks& l) { return Call(l.BinSlipActivated); }

}  // namespace

void TfrmMainForm::HandheldScannerBinBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    Call(BinScanLinks.BringBinDisplayForward);
    if (BinSlip(BinScanLinks)) return ScanBinSlip(vString);
    CBinBarcode* bb = Call(BinScanLinks.BinBarcode);
    if (bb && bb->EnableBinScanWhenMCRunning)
        ScanBinWhileRunning(vString);
    else
        ScanBinLabel(vString);
}

void TfrmMainForm::HandheldScannerBinBBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    Call(BinScanLinks.BringBinDisplayForward);
    if (BinSlip(BinScanLinks)) return ScanBinSlipDrawerB(vString);
    CBinBarcode* bb = Call(BinScanLinks.BinBarcode);
    if (bb && bb->EnableBinScanWhenMCRunning)
        ScanBinWhileRunningDrawerB(vString);
    else
        ScanBinLabelDrawerB(vString);
}

void TfrmMainForm::HandheldScannerBinHBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    Call(BinScanLinks.BringBinDisplayForward);
    if (BinSlip(BinScanLinks)) return ScanHighYieldContainerBinSlip(vString);
    ScanHighYieldContainerLabel(vString);
}

void TfrmMainForm::HandheldScannerBinRABarcodeRcv(vcl::TObject*, AnsiString vString)
{
    Call(BinScanLinks.BringBinDisplayForward);
    if (BinSlip(BinScanLinks)) return ScanOtherRejectBinSlip(vString);
    ScanOtherRejectBinLabel(vString);
}

void TfrmMainForm::HandheldScannerBinVBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    Call(BinScanLinks.BringBinDisplayForward);
    if (BinSlip(BinScanLinks)) return ScanVisionRejectBinSlip(vString);
    ScanVisionRejectBinLabel(vString);
}

void TfrmMainForm::HandheldScannerBinMBarcodeRcv(vcl::TObject*, AnsiString vString)
{
    const AnsiString caption = "Bin Barcode Scanner - MultiBin";
    CBinBarcode* bb = Call(BinScanLinks.BinBarcode);
    if (!bb || !bb->ActivateScanner) {
        Box("Bin Handheld Scanner not activated !", caption, vcl::MB_ICONWARNING);
        return;
    }
    if (PCPLC && !PCPLC->MachineStopped) {
        Box("Please stop machine before perform scan bin action !", caption, vcl::MB_ICONWARNING);
        return;
    }
    unsigned m = 0, b = 0;
    if (!ParseMultiBinCode(vString, m, b)) {
        // A code that does not read is never taken for multi-bin 1: that would clear a bin
        // nobody scanned.
        Box("Invalid multi-bin barcode (" + vString +
                ") !\nThe barcode must be MBinA<multi-bin>-<bin>, each 1 to 9998.",
            caption, vcl::MB_ICONWARNING);
        return;
    }
    const unsigned code = (m & 0xFFFF) * 100 + (b & 0xFFFF);
    // One clear per full multi-bin. The scan needs a stopped machine: while the lot's sorted
    // total stands where it stood at the last clear, no unit can have gone in since, and a
    // repeated scan (or one arriving while the first is still sending) clears nothing.
    const AnsiString bag = "M" + std::to_string(code);
    const binscans::BagHold hold(*bb, bag);
    if (!hold) return;
    // The lot's sorted total as the soft PLC holds it now (DB3's total, which every machine
    // type's yield block holds): a program started again after a kill has no copy of it until
    // the worker reads the yield counts, and the bag's record of its clear would then not know
    // the bag.
    if (PCPLC) (void)PCPLC->ReadYieldDataQuiet();
    const int sorted = PCPLC ? PCPLC->TotalCount : 0;
    // A bin of the handler's five modules (handler bin module x 10 + bin + 22) has its count in
    // DB94: read now, it tells whether a clear asked before a stop was taken.
    const bool counted = m >= 1 && m <= 5 && b >= 1 && b <= 10;
    uint32_t current = code;
    if (counted) {
        uint16_t db94[TPCPLC::HandlerBinCounterWords] = {};
        if (!PCPLC || !PCPLC->ReadHandlerBinCounters(db94)) {
            Box("Fail to read the qty of Bin (" + IntToStr(code) +
                    ") from the PLC: it is not reset. Scan it again once the PLC link answers !",
                caption, vcl::MB_ICONWARNING);
            return;
        }
        current = db94[10 * m + b + 21];
    }
    if (bb->BagScan(bag, current, sorted) == CBinBarcode::BagStep::Cleared) return;
    // The clear noted on disk before it goes out, as the bag will be once the PLC has taken it
    // (empty, the total unmoved): after a stop, the rescan finds the record and a bin the PLC
    // emptied, and clears nothing; a bin still holding its units is a new bag, and is cleared.
    // Its count marked in the soft PLC's counts copy first: a power cut before the clear is
    // taken gives a fresh soft PLC none of the bag the record says cleared.
    if (counted && PCPLC) PCPLC->MarkBagLabelled('M', int(code), current);
    if (counted && !bb->NoteBagCleared(bag, 0, sorted)) {
        if (PCPLC) PCPLC->MarkBagLabelled('M', int(code), 0);
        bb->ForgetBag(bag);
        Box("The bag's record could not be stored in the settings file, so Bin (" + IntToStr(code) +
                ") is not reset.\r\nPlease check the settings file's disk, then scan the bin "
                "again.",
            caption, vcl::MB_ICONWARNING);
        return;
    }
    // The clear takes what was read: a unit the soft PLC put into the bin since stays in it.
    if (!PCPLC || !(counted ? PCPLC->SendClearMultiBinQty(int(code), current)
                            : PCPLC->SendClearMultiBinQty(int(code)))) {
        if (counted) bb->ForgetBag(bag);
        if (counted && PCPLC) PCPLC->MarkBagLabelled('M', int(code), 0);
        Box("Fail to send UM command to reset Bin (" + IntToStr(code) + ") qty action !", caption,
            vcl::MB_ICONWARNING);
        return;
    }
    if (!counted) bb->NoteBagCleared(bag, code, sorted);
}

void TfrmMainForm::BindBinScans()
{
    if (!HandheldScanner) HandheldScanner = std::make_unique<TCommHandheldScanner>(this);
    using namespace std::placeholders;
    TCommHandheldScanner& h = *HandheldScanner;
    h.OnBinBarcodeRcv = [this](vcl::TObject* s, AnsiString t) {
        HandheldScannerBinBarcodeRcv(s, t);
    };
    h.OnBinBBarcodeRcv = [this](vcl::TObject* s, AnsiString t) {
        HandheldScannerBinBBarcodeRcv(s, t);
    };
    h.OnBinHBarcodeRcv = [this](vcl::TObject* s, AnsiString t) {
        HandheldScannerBinHBarcodeRcv(s, t);
    };
    h.OnBinRABarcodeRcv = [this](vcl::TObject* s, AnsiString t) {
        HandheldScannerBinRABarcodeRcv(s, t);
    };
    h.OnBinVBarcodeRcv = [this](vcl::TObject* s, AnsiString t) {
        HandheldScannerBinVBarcodeRcv(s, t);
    };
    h.OnBinMBarcodeRcv = [this](vcl::TObject* s, AnsiString t) {
        HandheldScannerBinMBarcodeRcv(s, t);
    };
    // A code the scanner's prefixes do not know (a scan glued to a fragment before it, "1Bin A7")
    // is told on the condition line instead of being dropped without a word.
    h.OnInvalidMsg = [this](vcl::TObject*, AnsiString t) {
        Call(BinScanLinks.SetCondition, "Cannot scan: Invalid barcode (" + Printable(t) + ")");
    };
}

TBinScanLinks ProgramBinScanLinks()
{
    TBinScanLinks l;
    l.BinBarcode = []() -> CBinBarcode* {
        return frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
    };
    l.BinSorter = []() -> CBinSorter* { return frmTester ? frmTester->BinSorter : nullptr; };
    l.OtherRejectBinSorter = []() -> COtherRejectBinSorter* {
        return frmTester ? frmTester->OtherRejectBinSorter : nullptr;
    };
    l.VisionRejectBinSorter = []() -> CVisionRejectBinSorter* {
        return frmTester ? frmTester->VisionRejectBinSorter : nullptr;
    };
    l.HighYieldBinSorter = []() -> CHighYieldBinSorter* {
        return frmTester ? frmTester->HighYieldBinSorter : nullptr;
    };
    l.BinSlipActivated = [] { return frmMainForm && frmMainForm->BinSlipActive(); };
    l.BinSlipCountdown = []() -> vcl::TLabel* {
        return frmDisplayBinsQty ? frmDisplayBinsQty->lblBinSlipTimerDisplay : nullptr;
    };
    l.FlexiBin = []() -> CFlexiBin* { return frmTester ? frmTester->FlexiBin : nullptr; };
    l.MachineID = [] {
        return frmTester && frmTester->OrvoNet1 ? frmTester->OrvoNet1->MachineID : AnsiString();
    };
    l.HostLotID = [](int side) {
        if (!frmTester) return AnsiString();
        COrvoNet* link = side == 2 ? frmTester->OrvoNet2 : frmTester->OrvoNet1;
        return link ? link->LotID : AnsiString();
    };
    l.IssueDadudoCommand = [](const AnsiString& source) {
        if (frmTester) frmTester->IssueDadudoCommand(source);
    };
    l.NoOfBinPerTwinRVSorter = [] {
        return TfrmVarianceCount && TfrmVarianceCount->VarianceCount
                   ? TfrmVarianceCount->VarianceCount->NoOfBinPerTwinRVSorter
                   : 64;
    };
    l.CloseReassignment = [](int bin) {
        if (frmMainForm) CloseReassignmentForScannedBin(bin, frmMainForm->MachineType);
    };
    l.SetCondition = [](const AnsiString& text) {
        if (frmDisplayBinsQty) frmDisplayBinsQty->lblCondition->setCaption(text);
    };
    l.ShowLastScan = [](const TLastScan& s) {
        if (!frmDisplayBinsQty) return;
        frmDisplayBinsQty->lblTime->setCaption(s.Time);
        frmDisplayBinsQty->lblBinNo->setCaption(s.BinNo);
        frmDisplayBinsQty->lblGroup->setCaption(s.Group);
        frmDisplayBinsQty->lblQty->setCaption(s.Qty);
    };
    l.BringBinDisplayForward = [] {
        if (!frmDisplayBinsQty) return;
        if (frmDisplayBinsQty->WindowState() == vcl::wsMinimized)
            frmDisplayBinsQty->setWindowState(vcl::wsMaximized);
        frmDisplayBinsQty->Show();
    };
    l.ShowSortBinPage = [](int bin) {
        if (!frmDisplayBinsQty || bin < 1 || bin > 256) return;
        frmDisplayBinsQty->ctlPageControl->setActivePage(
            frmDisplayBinsQty->ctlTabBinsorter[size_t((bin - 1) / 32)]);
    };
    l.ShowHighYieldPage = [] {
        if (frmDisplayBinsQty && frmDisplayBinsQty->tsHighYieldBin1to20)
            frmDisplayBinsQty->ctlPageControl->setActivePage(
                frmDisplayBinsQty->tsHighYieldBin1to20);
    };
    l.PendingMemo = []() -> vcl::TMemo* {
        return TfrmPrintBin ? TfrmPrintBin->MemoBinInfo : nullptr;
    };
    l.ClosePrintBinDialog = [] {
        if (TfrmPrintBin) TfrmPrintBin->Close();
    };
    return l;
}
