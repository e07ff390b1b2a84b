// The main window's bin slips: the one-second wait after the lot's unit count, which then fetches
// the tester's bin grouping of the lot (three attempts, then the lot ends), and the five
// bin-slip scans, which print a slip for a full container, keep its reprint record, store its
// row in the database (or keep it for the re-upload) and clear the container in the soft PLC.
// GUI thread only.
//
// A failed print clears nothing and takes the bag number back; a failed insert still clears the
// container (the slip is printed, its row waits in the re-upload file). A slip's row is queued
// in the re-upload file before the slip goes out, so that it is stored once whatever happens.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinBarcode.h"
#include "dblink/BinSlip.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "links/scan/ScanLineFramer.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"
#include "station/MotionHold.h"
#include "ui/lot/StartLot.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/BinScanCalls.h"
#include "ui/main/MainForm.h"

#include <functional>
#include <string>

namespace {

using binscans::Box;
using binscans::Call;

// One container's slip as the scan has found it.
struct Slip {
    AnsiString L, E;     // the label shown and named in the file; the end-lot scan entry
    AnsiString fileBin;  // what follows "_Bin." in the print file name
    AnsiString g1, g2;   // the container's groupings 0 and 1
    AnsiString hardBin;  // value 6: the sorter bin, "" for reject bins
    int q = 0;           // the quantity
    bool full = false;
    int debugQ = 0;      // the quantity of debug mode
    int* bag = nullptr;  // the bag number's owner and its save
    std::function<void(int)> setBag;
    AnsiString printerCaption = "Barcode Printer Connection";
    int printerIcon = 0;
    AnsiString bagName;  // the bag as the scans know it (CBinBarcode::BagScan)
    uint32_t current = 0;
    int accumulated = 0;
    std::function<bool()> clear;         // the PLC command; false when refused
    std::function<void()> normalTail;    // after "Ready" outside the end lot
    std::function<void()> endLotRemove;  // off the end-lot scan list
};

}  // namespace

bool TfrmMainForm::BinSlipActive() const
{
    return BinSlipFeature && BinSlipFeature->ActivateBinSlip;
}

void TfrmMainForm::EnableBinSlipTimer(bool on)
{
    if (binSlipTimer) binSlipTimer->setEnabled(on);
}

bool TfrmMainForm::BinSlipTimerEnabled() const { return binSlipTimer && binSlipTimer->Enabled(); }

void TfrmMainForm::binSlipTimerTimer(vcl::TObject*)
{
    CBinSlip* slip = BinSlipFeature.get();
    if (!slip) return;
    vcl::TLabel* countdown = Call(BinScanLinks.BinSlipCountdown);
    if (countdown) countdown->setCaption(IntToStr(slip->TotalWaitTime - slip->BinSlipTimerCounter));
    slip->SetBinSlipTimerCounter(slip->BinSlipTimerCounter + 1);
    if (unsigned(slip->BinSlipTimerCounter) < unsigned(slip->TotalWaitTime)) return;

    // The wait is over. The timer stops before the first box, so no tick comes in between.
    binSlipTimer->setEnabled(false);
    slip->SetBinSlipTimerCounter(0);
    slip->SetTimerOnOff(false);
    if (countdown) countdown->setCaption("");
    const AnsiString lotNo = GlobalVar ? GlobalVar->StartLotNo : AnsiString();
    slip->SetTestGroupingFilename(lotNo + ".txt");
    const AnsiString name = slip->TestGroupingFilename;
    const AnsiString path = CBase().JoinPath(slip->TestServerFilePath, name);
    if (FileExists(path)) {
        if (!slip->LoadTestGrouping(name)) {
            Box("Fail to initial Test Grouping data !", "Bin Slip - Initial Data");
            return;
        }
        slip->ApplyLoadedTestGrouping(MachineType);
        return;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int answer = Box("Attempt to retrieve Test Bin Grouping Failed.\r\nFile: " + path +
                                   "\r\nDo you want to retry? Retry Count : " + IntToStr(attempt),
                               "Retrieve Test Bin Grouping", vcl::MB_ICONERROR);
        if (answer == vcl::IDOK && FileExists(path) && slip->LoadTestGrouping(name)) {
            slip->ApplyLoadedTestGrouping(MachineType);
            return;
        }
    }
    slip->SetTestGroupingFilename(CSqlServerManager::TestGroupingFile);
    const AnsiString text =
        "Attempt to retrieve tester bin grouping has exceeded the maximum "
        "retry limit. Proceeding to end lot.";
    if (frmErrorMsg) frmErrorMsg->PostBinSlipStop(text);
    // Given up inside another step's wait (a bag's label), the end is owed until it is done: no
    // timer asks for it again.
    station::RunOrOwe("end lot", [] {
        if (frmStartLot) frmStartLot->RunEndLotModule(true);
    });
}

void TfrmMainForm::ShowLastScanInfo(const AnsiString& grouping1, const AnsiString& qty,
                                    const AnsiString& label)
{
    Call(BinScanLinks.ShowLastScan, TLastScan{DateTimeToStr(Now()), label, grouping1, qty});
}

void TfrmMainForm::ShowPrintedBinSlip(const AnsiString& grouping1, const AnsiString& qty,
                                      const AnsiString& printFile, const AnsiString& label)
{
    ShowLastScanInfo(grouping1, qty, label);
    CBinSlip* slip = BinSlipFeature.get();
    slip->AddBinSlipLabel(printFile);
    try {
        slip->WriteReprintFile(slip->BinSlipReprintFilename);
    } catch (const std::exception&) {
        Box("Fail to save the bin slip reprint file !\nPath: " + slip->BinSlipReprintFilename,
            "Bin Slip Feature - Reprint", vcl::MB_ICONWARNING);
    }
    if (frmReprintBinSlipLabel) frmReprintBinSlipLabel->RefreshReprintGrid();
}

int TfrmMainForm::SaveBinSlipToDatabase()
{
    CBinSlip* slip = BinSlipFeature.get();
    return slip->SaveBinSlipToDatabase(slip->GetSqlInfo());
}

namespace {

class SlipScans {
public:
    explicit SlipScans(TfrmMainForm& f)
        : f_(f), l_(f.BinScanLinks), bb_(Call(l_.BinBarcode)), slip_(f.BinSlipFeature.get())
    {
    }
    bool Ready() const { return bb_ && slip_; }
    CBinBarcode& Barcode() { return *bb_; }
    bool Running() const { return f_.PCPLC && !f_.PCPLC->MachineStopped; }
    bool Debug() const { return f_.Base && f_.Base->DebugMode_OnOff; }
    void Condition(const AnsiString& text) { Call(l_.SetCondition, text); }
    AnsiString Messages(AnsiString (CStringTable::*m)() const) const
    {
        return f_.StringTable ? ((*f_.StringTable).*m)() : AnsiString();
    }
    // Step 1: a customer-1 machine with the network check only warns without a network.
    void CheckNetwork()
    {
        if (f_.CustomerID != 1 || !f_.GlobalVar ||
            !f_.GlobalVar->ActivateCheckNetworkPresentAtNewOrEndLot)
            return;
        if (f_.CheckNetworkAlive() != 0)
            Box("No Network Connection Detected ! Please make sure network connection is "
                "available before scan bin!",
                "Scan Bi  - Network Connection", vcl::MB_ICONWARNING);
    }
    // The running machine's refusal of a sorter bin; false when the scan goes on.
    bool RefusedSortBin(const AnsiString& prefix, unsigned n, CBin* bin)
    {
        if (!Running()) return false;
        if (bb_->IsManualScanBin(n)) {
            Condition("Cannot scan: Machine not stopped!");
            Box(Messages(&CStringTable::GetMsgManualScanNeedsStop), prefix + "Manual Scan");
            return true;
        }
        if (!bin) return true;
        if (bin->BinName.empty()) {
            Condition("Cannot scan: Machine not stopped, requery!");
            Box(Messages(&CStringTable::GetMsgRequeryTesterNeedsStop),
                prefix + "Bin Definition Missing");
            return true;
        }
        if (bb_->EndLotScan) {
            Condition("Cannot scan: Machine not stopped, endlot!");
            Box(Messages(&CStringTable::GetMsgEndLotScanNeedsStop), prefix + "End Lot");
            return true;
        }
        return false;
    }
    // Containers and reject bins are never scanned while the machine runs.
    bool RefusedWhileRunning(const AnsiString& endLotCaption, const AnsiString& manualCaption)
    {
        if (!Running()) return false;
        if (bb_->EndLotScan) {
            Condition("Cannot scan: Machine not stopped, endlot!");
            Box(Messages(&CStringTable::GetMsgEndLotScanNeedsStop), endLotCaption,
                vcl::MB_ICONWARNING);
        } else {
            Condition("Cannot scan: Machine not stopped!");
            Box(Messages(&CStringTable::GetMsgManualScanNeedsStop), manualCaption,
                vcl::MB_ICONWARNING);
        }
        return true;
    }
    template <class B>
    void FromBin(Slip& s, B& bin, int limit, bool manual)
    {
        const uint32_t current = bin.CounterCurrent;
        s.g1 = bin.GetBinGrouping(0);
        s.g2 = bin.GetBinGrouping(1);
        s.q = bb_->PrintAccumulatedQty ? bin.GetTotal() : int(current);
        s.full = (limit >= 0 && current >= uint32_t(limit)) || manual;
        s.bag = &bin.BagNo;
        s.setBag = [&bin](int b) { bin.SetBagNo(b); };
        s.current = current;
        s.accumulated = bin.CounterAccumulated;
    }
    void Run(Slip& s);
    // The bag number, the slip and its reprint record and row; false when it did not print.
    // again: the bag's slip went to the printer before (the operator asked for it again).
    bool PrintSlip(Slip& s, bool debug, bool again);
    // The slip's values for that bag number in the bin slip's placeholders; the print file name.
    AnsiString FillSlip(const Slip& s, int bag);
    // Whether the row of the bag a scan finds marked printing is queued.
    bool RowQueued(const Slip& s, bool again);
    void SortBin(unsigned bin, bool drawerB, const AnsiString& L, const AnsiString& E);
    void RejectBin(bool vision, const AnsiString& text);
    void Container(const AnsiString& text);

private:
    TfrmMainForm& f_;
    TBinScanLinks& l_;
    CBinBarcode* bb_;
    CBinSlip* slip_;
};

// Steps 8 to 14, the same for every container.
void SlipScans::Run(Slip& s)
{
    if (!s.full) Condition("Cannot print: Requested bin qty < bin full limit");
    const bool debug = Debug();
    if (debug) {
        s.q = s.debugQ;
        s.full = true;
    }
    const bool endLot = bb_->EndLotScan;
    if ((!endLot && !s.full) || (endLot && s.q == 0)) return;
    // A bag's slip is printed and its row stored once: a repeated scan, or one after a refused
    // clear, only clears; a slip printed again on the operator's word keeps its bag number and
    // its row.
    const binscans::BagHold hold(*bb_, s.bagName);
    if (!hold) return;
    // A bag cut off before its slip was with the printer (Begun) keeps the number it took, as
    // one whose slip may have come out (Printing) does.
    const CBinBarcode::BagStep step = bb_->BagScan(s.bagName, s.current, s.accumulated);
    const bool again =
        step == CBinBarcode::BagStep::Printing || step == CBinBarcode::BagStep::Begun;
    // The row is queued before the slip goes out: a bag marked printing without its row was cut
    // off before that, so its slip never left and it is printed again without asking; so is a
    // bag whose slip was not yet with the printer (TakeBag: Begun).
    const binscans::BagTurn turn =
        again && !slip_->BinSlipBarcodePrinterName.empty() && !RowQueued(s, again)
            ? binscans::BagTurn::Label
            : binscans::TakeBag(*bb_, s.bagName, s.current, s.accumulated, s.L, s.printerCaption);
    if (turn == binscans::BagTurn::Leave) return;
    if (turn == binscans::BagTurn::Label && !PrintSlip(s, debug, again)) return;
    if (!s.clear()) return;
    bb_->NoteBagCleared(s.bagName, s.current, s.accumulated);
    if (endLot) Call(s.endLotRemove);
    Condition("Ready");
    if (!endLot) Call(s.normalTail);
}

bool SlipScans::RowQueued(const Slip& s, bool again)
{
    FillSlip(s, again && *s.bag > 0 ? *s.bag : *s.bag + 1);
    bool queued = false;
    slip_->QueuedRecord(slip_->GetSqlInfo(), &queued);
    return queued;
}

AnsiString SlipScans::FillSlip(const Slip& s, int bag)
{
    TGlobalVariable* g = f_.GlobalVar.get();
    const TDateTime now = Now();
    slip_->ClearPlaceholderValues();
    auto& v = slip_->PrnTemplateInfo;
    v[0] = g ? g->StartLotNo : AnsiString();
    v[1] = s.g1;
    v[2] = s.g2;
    v[3] = g ? g->BasePart : AnsiString();
    v[4] = FormatDateTime("yyyy-mm-dd hh:nn", now);
    v[5] = g ? g->MachineID : AnsiString();
    v[6] = s.hardBin;
    v[7] = IntToStr(s.q);
    v[8] = IntToStr(bag);
    v[9] = slip_->BuildBinSlipBarcodeText();
    v[10] = FormatDateTime("dd/mm/yyyy hh:nn:ss AM/PM", now);
    return v[0] + "_" + (g ? g->TimeStampStartLot : AnsiString()) + "_Bin." + s.fileBin + "_Bag." +
           v[8] + "_Qty." + v[7] + ".prn";
}

bool SlipScans::PrintSlip(Slip& s, bool debug, bool again)
{
    const int bag = again && *s.bag > 0 ? *s.bag : *s.bag + 1;
    const int before = again && *s.bag > 0 ? bag - 1 : *s.bag;
    s.setBag(bag);
    const AnsiString P = FillSlip(s, bag);
    const auto& v = slip_->PrnTemplateInfo;

    if (slip_->BinSlipBarcodePrinterName.empty()) {
        f_.ShowLastScanInfo(s.g1, v[7], s.L);
        return true;
    }
    // The bag's record (with its new bag number) durable, then its row queued, before the slip
    // goes out: a kill during the print, or a printer that never ends the job, leaves a bag
    // whose rescan asks the operator, and a row that the next re-upload pass stores. Until the
    // whole slip is with the printer the bag is Begun: a kill before that (the row queued, the
    // print file written) leaves a slip that never came out, which the rescan prints without
    // asking; the question's default, No, would leave the bag without one.
    const CBinSlip::BinSlipSqlInfo row = slip_->GetSqlInfo();
    if (!binscans::RecordPrinting(*bb_, s.bagName, s.current, s.accumulated, s.printerCaption)) {
        s.setBag(before);
        Condition("Printing refused");
        return false;
    }
    slip_->QueueRecord(row);
    Condition("Printing...");
    if (!slip_->PrintBinSlipSummary(P, [this] { bb_->NoteBagDelivered(); }) && !debug) {
        const bool reached = slip_->LastSlipReachedPrinter();
        bb_->NoteBagNotPrinted(s.bagName, reached);
        if (!reached) {
            slip_->DropQueuedRecord(row);
            s.setBag(before);
        }
        Condition("Printing problem");
        Box(Messages(&CStringTable::GetMsgPrinterConnectionProblem), s.printerCaption,
            s.printerIcon);
        return false;
    }
    bb_->NoteBagPrinted(s.bagName);
    f_.ShowPrintedBinSlip(s.g1, v[7], P, s.L);
    slip_->SendQueuedRecord(row);
    return true;
}

void SlipScans::SortBin(unsigned physical, bool drawerB, const AnsiString& L, const AnsiString& E)
{
    CBinSorter* sorter = Call(l_.BinSorter);
    CBin* bin = sorter ? sorter->GetBin(physical) : nullptr;
    if (RefusedSortBin(drawerB ? "BinB Barcode Scanner - " : "Bin Barcode Scanner - ", physical,
                       bin))
        return;
    if (!bin) return;
    Slip s;
    s.L = L;
    s.E = E;
    s.fileBin = L;
    FromBin(s, *bin, sorter->BinQtyLimit, bb_->IsManualScanBin(physical));
    s.hardBin = IntToStr(physical);
    const int type = f_.MachineType;
    s.debugQ = !drawerB ? 89 : type == 1 ? 99 : type == 2 ? 109 : 119;
    if (drawerB) s.printerCaption = "Barcode Printer B Connection";
    s.bagName = CBinBarcode::SortBag(physical);
    // The clear takes what the slip counted: a unit sorted into the bin since stays for the next.
    const uint32_t counted = s.current;
    s.clear = [this, physical, counted] {
        return f_.PCPLC && f_.PCPLC->SendClearSortBinQty(int(physical), counted);
    };
    s.normalTail = [this, physical] {
        bb_->SetManualScanBin(physical, false);
        Call(l_.CloseReassignment, int(physical));
    };
    s.endLotRemove = [this, E] {
        bb_->RemoveScannedBin(E, Call(l_.PendingMemo), false);
        if (bb_->IsScanListEmpty()) Call(l_.ClosePrintBinDialog);
    };
    Run(s);
}

void SlipScans::RejectBin(bool vision, const AnsiString& text)
{
    COtherRejectBinSorter* other = vision ? nullptr : Call(l_.OtherRejectBinSorter);
    CVisionRejectBinSorter* visionSorter = vision ? Call(l_.VisionRejectBinSorter) : nullptr;
    if (!binscans::RejectBinScanAllowed(bb_->ActivateScanner, vision, other, visionSorter)) return;
    const unsigned n = ScannedBinNumber(text);
    if (RefusedWhileRunning(
            vision ? "Vision Reject Bin Scan - End Lot" : "Bin Barcode Scanner - End Lot",
            vision ? "Vision Reject Bin Scan - Manual Scan" : "Bin Barcode Scanner - Manual Scan"))
        return;
    Slip s;
    s.L = s.E = s.fileBin = (vision ? "V" : "RA") + IntToStr(n);
    const int limit = f_.PLCUserSettings ? f_.PLCUserSettings->GetLabelWord(11) : 0;
    if (vision) {
        CVisionRejectBin* b = visionSorter->GetBin(n);
        if (!b) return;
        FromBin(s, *b, limit, false);
    } else {
        COtherRejectBin* b = other->GetBin(n);
        if (!b) return;
        FromBin(s, *b, limit, false);
    }
    s.debugQ = vision ? 149 : 139;
    s.printerCaption = vision ? "Vision Reject Bin Scan - Barcode Printer Connection"
                              : "Barcode Printer Connection";
    s.printerIcon = vcl::MB_ICONWARNING;
    if (bb_->EndLotScan && bb_->DisplayBinCategoryInfoAtEndLotBinScan &&
        bb_->AreGroupBinsScanned(Call(l_.PendingMemo)) == 0) {
        Box("Good Bin exists in list !!\r\nPlease finish scan Good Bin first before proceed to "
            "reject bin scan!!",
            vision ? "Vision Reject Bin Scan" : "Bin Scan RA", vcl::MB_ICONWARNING);
        return;
    }
    s.bagName = (vision ? "V" : "R") + std::to_string(n);
    // Each clear takes what the slip counted, as a sort bin's does.
    const uint32_t counted = s.current;
    s.clear = [this, n, vision, counted] {
        if (!f_.PCPLC) return false;
        return vision ? f_.PCPLC->SendClearVisionRejectBinQty(int(n), counted)
                      : f_.PCPLC->SendClearOtherRejectBinQty(int(n), counted);
    };
    const AnsiString L = s.L;
    const AnsiString binCaption = vision ? AnsiString() : other->GetBin(n)->BinCaption;
    s.endLotRemove = [this, L, vision, binCaption] {
        vcl::TMemo* memo = Call(l_.PendingMemo);
        if (bb_->DisplayBinCategoryInfoAtEndLotBinScan)
            bb_->RemoveScannedGroupBin(L, memo, true);
        else if (vision)
            bb_->RemoveScannedBin(L, memo, false);
        else
            bb_->RemoveScannedEntry(binCaption, memo);
        if (bb_->IsScanListEmpty()) Call(l_.ClosePrintBinDialog);
    };
    Run(s);
}

void SlipScans::Container(const AnsiString& text)
{
    slip_->ClearHighYieldBinGrouping();
    slip_->ApplyTestGroupingToHighYieldBins();
    CPLCHYBDB* hyb = f_.PLCHYBDB.get();
    if (!bb_->ActivateScanner || !hyb || !hyb->Activated) return;
    Call(l_.ShowHighYieldPage);
    const unsigned n = ScannedBinNumber(text);
    if (n == 0 || n > 32) {
        Condition("HYB Barcode problem (1)");
        Box("Problem with container barcode (=0 or >32)!\nPlease check container barcode.",
            "Printer");
        return;
    }
    if (RefusedWhileRunning("Bin Barcode Scanner - End Lot", "Bin Barcode Scanner - Manual Scan"))
        return;
    CHighYieldBinSorter* cans = Call(l_.HighYieldBinSorter);
    CHighYieldBin* can = cans ? cans->GetBin(n) : nullptr;
    if (!can) return;
    Slip s;
    s.L = s.E = "Can H" + IntToStr(n);
    const int current = hyb->GetDB84Word(int(n));
    s.g1 = can->GetBinGrouping(0);
    s.g2 = can->GetBinGrouping(1);
    s.q = bb_->PrintAccumulatedQty ? can->GetTotal() : int(can->CounterCurrent);
    s.full = current >= cans->BinQtyLimit;
    s.debugQ = 129;
    // The bag number is the mapped sorter bin's.
    const int mapped = hyb->GetDB88Word(int(n));
    CBinSorter* sorter = Call(l_.BinSorter);
    CBin* bin = sorter && mapped > 0 ? sorter->GetBin(unsigned(mapped)) : nullptr;
    if (!bin) return;
    s.bag = &bin->BagNo;
    s.setBag = [bin](int b) { bin->SetBagNo(b); };
    s.hardBin = IntToStr(mapped);
    s.fileBin = s.L + "(Bin" + IntToStr(mapped) + ")";
    s.bagName = "H" + std::to_string(n);
    s.current = can->CounterCurrent;
    s.accumulated = can->CounterAccumulated;
    const uint32_t counted = s.current;
    s.clear = [this, n, counted] {
        return f_.PCPLC && f_.PCPLC->SendClearHYBBinQty(int(n), counted);
    };
    const AnsiString L = s.L;
    s.endLotRemove = [this, L] {
        bb_->RemoveScannedBin(L, Call(l_.PendingMemo), true);
        if (bb_->IsScanListEmpty()) Call(l_.ClosePrintBinDialog);
    };
    Run(s);
}

}  // namespace

void TfrmMainForm::ScanBinSlip(const AnsiString& text)
{
    SlipScans s(*this);
    if (!s.Ready()) return;
    s.CheckNetwork();
    if (!s.Barcode().ActivateScanner) return;
    const unsigned n = ScannedBinNumber(text);
    const bool drawers = MachineType == 1 || MachineType == 2 || MachineType == 5;
    CFlexiBin* flexi = Call(BinScanLinks.FlexiBin);
    const AnsiString num = IntToStr(n);
    const AnsiString E = drawers ? "A" + num : num;
    AnsiString L = E;
    if (flexi && flexi->SorterActivated)
        L = (drawers ? "AP" : "P") + IntToStr(flexi->GetLocationBinPgmBin(int(n)));
    s.SortBin(n, false, L, E);
}

void TfrmMainForm::ScanBinSlipDrawerB(const AnsiString& text)
{
    SlipScans s(*this);
    if (!s.Ready()) return;
    s.CheckNetwork();
    if (!s.Barcode().ActivateScanner) return;
    if (MachineType != 1 && MachineType != 2 && MachineType != 5) return;
    const unsigned n = ScannedBinNumber(text);
    const unsigned offset = MachineType == 1   ? unsigned(BinScanLinks.NoOfBinPerTwinRVSorter
                                                              ? BinScanLinks.NoOfBinPerTwinRVSorter()
                                                              : 64)
                            : MachineType == 2 ? 64u
                                               : 128u;
    CFlexiBin* flexi = Call(BinScanLinks.FlexiBin);
    const AnsiString E = "B" + IntToStr(n);
    AnsiString L = E;
    if (flexi && flexi->SorterActivated) {
        // Type 5's 128-bin drawer has no program bin of its own: no label.
        L = MachineType == 5 ? AnsiString()
                             : "BP" + IntToStr(flexi->GetLocationBinPgmBinDrawerB(int(n)));
    }
    s.SortBin(n + offset, true, L, MachineType == 5 && L.empty() ? AnsiString() : E);
}

void TfrmMainForm::ScanHighYieldContainerBinSlip(const AnsiString& text)
{
    SlipScans s(*this);
    if (!s.Ready()) return;
    s.CheckNetwork();
    s.Container(text);
}

void TfrmMainForm::ScanOtherRejectBinSlip(const AnsiString& text)
{
    SlipScans s(*this);
    if (!s.Ready()) return;
    s.CheckNetwork();
    s.RejectBin(false, text);
}

void TfrmMainForm::ScanVisionRejectBinSlip(const AnsiString& text)
{
    SlipScans s(*this);
    if (!s.Ready()) return;
    s.CheckNetwork();
    s.RejectBin(true, text);
}
