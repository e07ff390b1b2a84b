// The end lot's reach into the program's windows, bound once every form exists. Each call looks
// its window up again, so a window that is gone answers no and does nothing.
#include "app/bindings/EndLotBindings.h"
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/Scanner.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/MC300B.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "links/vision/BinDataLogger.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/Vision.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "links/vision/VitCommVision.h"
#include "model/CreateNewLot.h"
#include "model/FlexiBin.h"
#include "model/LotCombine.h"
#include "hostlink/LotManager.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "platform/rtl/StringList.h"
#include "model/CFTVarianceCount.h"
#include "reports/MachineStats.h"
#include "reports/ReportParser.h"
#include "reports/VarianceCount.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/ReportTemplates.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotScanFiles.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/PrintBin.h"
#include "ui/setup/SystemSetupForm.h"

#include <chrono>

namespace {

// An open QM-host link (tester type 5) of the tester form; null when it is not one.
TMC300B* QMLink(TMC300B* t) { return t && t->IsPortOpen() && t->TesterType == 5 ? t : nullptr; }

// Side A tries Tester1 and then Tester2, side B Tester3 and then Tester4. The first of each pair
// is passed over when the flexi-bin settings keep it for test results only. For example, with
// Tester1 open as type 5 but so reserved, side A gets Tester2 if that is open and of type 5,
// otherwise null. The second tester has no such check.
TMC300B* ChooseQMHostTester(bool sideB)
{
    TfrmTester* f = frmTester;
    if (!f) return nullptr;
    // May be null; then no tester counts as reserved and the first of the pair is taken whenever
    // its link qualifies.
    const CFlexiBin* flexi = f->FlexiBin;
    if (!sideB) {
        if (TMC300B* t = QMLink(f->Tester1);
            t && !(flexi && flexi->ActivateTester1ForTestResultOnly))
            return t;
        return QMLink(f->Tester2);
    }
    if (TMC300B* t = QMLink(f->Tester3); t && !(flexi && flexi->ActivateTester3ForTestResultOnly))
        return t;
    return QMLink(f->Tester4);
}

}  // namespace

// Fills the links in two ways. Plain pointers are copied once, here, so the objects they name must
// already exist and must outlive their use. The function hooks look their window up when called.
// Some hooks hold form by reference, so they must not be called after it is gone.
void BindEndLotLinks(TfrmStartLot& form)
{
    TEndLotLinks& L = form.EndLotLinks;
    TfrmTester* tester = frmTester;
    // Without the tester form these pointers keep whatever values the links struct already had.
    if (tester) {
        L.QuelmMaster = tester->QuelmMaster;
        L.HostSide1 = tester->OrvoNet1;
        L.HostSide2 = tester->OrvoNet2;
        L.BinSorter = tester->BinSorter;
        L.HighYieldSorter = tester->HighYieldBinSorter;
        L.OtherRejectSorter = tester->OtherRejectBinSorter;
        L.VisionRejectSorter = tester->VisionRejectBinSorter;
        L.HandlerSorter = tester->HandlerBinSorter;
    }
    if (frmSystemSetupForm) L.BinBarcode = frmSystemSetupForm->BinBarcode.get();
    L.ShowBinScanList = [] {
        // TfrmPrintBin is the global pointer to the window, not a type; the class is
        // TTfrmPrintBin.
        if (TfrmPrintBin) TfrmPrintBin->ShowModal();
    };
    // If the main window is absent at binding, the hooks of this block stay unbound. Each one
    // still tests the pointer again, as the window may go later.
    if (frmMainForm) {
        L.BinSlipActivated = [] { return frmMainForm && frmMainForm->BinSlipActive(); };
        L.HighYield = frmMainForm->PLCHYBDB.get();
        L.ReportLotNo = [] {
            return frmMainForm ? frmMainForm->txtLotNo->Caption() : AnsiString();
        };
        // The generic lot reports are filled by the main window's report parser: without it
        // they were written with their "&&name&&" marks as the template has them.
        L.ParseTemplate = [](const std::vector<AnsiString>& lines) {
            CReportParser* parser = frmMainForm ? frmMainForm->ReportParser.get() : nullptr;
            if (!parser) return lines;
            // The parser works on string lists, so the lines are copied in and its result copied
            // out. The count is taken from the output, which need not have as many lines as the
            // template.
            TStringList in, out;
            for (const AnsiString& line : lines) in.Add(line);
            parser->ParseTemplate(&in, &out);
            std::vector<AnsiString> parsed;
            for (int i = 0; i < out.Count(); ++i) parsed.push_back(out.Strings(i));
            return parsed;
        };
        L.StaffID = [] { return frmMainForm ? frmMainForm->txtStaffID->Caption() : AnsiString(); };
        L.OperatorName = [] {
            return frmMainForm ? frmMainForm->lblOperator->Caption() : AnsiString();
        };
        L.SpcLog = [](const AnsiString& text) {
            if (frmMainForm) frmMainForm->WriteRtfLog("MachineLog\\SPCFeature\\", text);
        };
    }
    L.ShowLotCombine = [](bool& combine) {
        if (!frmLotCombine) return false;
        frmLotCombine->ShowModal();
        // Set even when the window was closed without a choice, so the caller must look at the
        // returned value before using combine. With no window, combine is not touched at all.
        combine = frmLotCombine->CombineChosen;
        return !frmLotCombine->ClosedWithoutChoice;
    };
    L.ChooseQMHostLink = [](bool sideB) -> IQMHostLink* { return ChooseQMHostTester(sideB); };
    // The lot side's summary in the layout of its machine, through the host link's window.
    L.MasterHostEndLotSummary = [] { return frmOrvonet && frmOrvonet->EndLotForMasterHost(); };
    // The tester is chosen afresh at each call because ports open and close during a run. False
    // means either that no link qualifies or that its EndLot failed.
    L.SendQMPrerunEndLot = [](bool sideB) {
        TMC300B* t = ChooseQMHostTester(sideB);
        return t && t->EndLot();
    };
    L.PostProgramError = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostProgramError(text);
    };
    L.Pause = [](int ms) { rtl::CurrentClock().SleepFor(std::chrono::milliseconds(ms)); };
    // Without a PLC object the machine counts as held, so the end lot is not blocked. The next
    // hook likewise reports no lost link in that case.
    L.HoldMachineStopped = [&form] { return !form.Plc || form.Plc->HoldUntilStopped(); };
    L.PlcLinkLost = [&form] { return form.Plc && form.Plc->LinkLost(); };
    L.UploadHostDataFiles = [] {
        if (!frmOrvonet) return;
        // The button's handler is called directly with no sender, and LotEnded runs only after it
        // returns.
        frmOrvonet->btnUploadDataFilesClick(nullptr);
        frmOrvonet->LotEnded();
    };
    L.DualLotActive = [] {
        return frmTester && frmTester->LotManager && frmTester->LotManager->IsDualLotActive();
    };
    // A pointer copied at binding, unlike TwinSplit below, which finds the same object again at
    // each call.
    L.VarianceCount = TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
    L.RecipeMode = [] { return frmCreateNewLot && frmCreateNewLot->SpcCalMode ? 1 : 0; };
    L.VisionEndLot = [](const AnsiString& lot) {
        if (frmVision) frmVision->EndLot(lot);
    };
    // The second vision is picked by its own tag, so it has to exist before the lot can be ended
    // for it.
    L.Vision2EndLot = [](const AnsiString& lot) {
        if (frmVision && frmVision->VitVision2)
            frmVision->EndLotByTag(lot, frmVision->VitVision2->Tag());
    };
    L.VisionEndLotBoth = [](const AnsiString& a, const AnsiString& b) {
        if (frmVision) frmVision->EndLotBothVisions(a, b);
    };
    L.VisionLog = [](const AnsiString& line) {
        if (frmVision) frmVision->AddLogLine(line);
    };
    L.UnitIDTesterActivated = [] {
        return frmTester && frmTester->CommUnitIDTester1 && frmTester->CommUnitIDTester1->Activated;
    };
    L.SwitchOffBarcodeInspection = [] {
        if (frmTester && frmTester->CommUnitIDTester1)
            frmTester->CommUnitIDTester1->SetVisionBarcodeInspectionActivated(false);
    };
    L.CloseTcpTestDatalogs = [] {
        if (!frmTester) return;
        // A datalog is closed only for a tester that exists, is set to connect and has its datalog
        // option on; the others are skipped one by one.
        for (TTestTCPIP* t : {frmTester->TCPTester1, frmTester->TCPTester2, frmTester->TCPTester3,
                              frmTester->TCPTester4})
            if (t && t->ConnectTester && t->ActivateTestDatalogLogOption) t->CloseTestDatalog();
    };
    L.EndTestBinDataLoggers = [] {
        if (!frmTestBinSummaryLog || !frmMainForm || !frmMainForm->PCPLC) return;
        // Logger 1 decides for the whole group: when it is missing or not activated, none of the
        // six is ended.
        const CTestBinDataLogger* first = frmTestBinSummaryLog->Logger(1);
        if (!first || !first->Activated()) return;
        const TPCPLC& plc = *frmMainForm->PCPLC;
        // Listed in station order, as fitted[n - 1] belongs to logger n. With only stations 1 and
        // 3 fitted, the loop ends loggers 1 and 3 and skips the rest.
        const bool fitted[] = {plc.TestStation1Fitted, plc.TestStation2Fitted,
                               plc.TestStation3Fitted, plc.TestStation4Fitted,
                               plc.TestStation5Fitted, plc.TestStation6Fitted};
        for (int n = 1; n <= 6; ++n)
            if (fitted[n - 1])
                if (CTestBinDataLogger* logger = frmTestBinSummaryLog->Logger(n)) logger->EndLot();
    };
    L.EndVisionBinDataLogger = [] {
        if (!frmVisionBinSummaryLog || !frmMainForm || !frmMainForm->PCPLC) return;
        CVisionBinDataLogger* logger = frmVisionBinSummaryLog->Logger();
        if (logger && logger->Activated() && frmMainForm->PCPLC->VisionStation1Fitted)
            logger->EndLot();
    };
    L.SaveDailyErrorLine = [](const AnsiString& line) {
        if (frmErrHistory) frmErrHistory->SaveLineToDailyFile(line);
    };
    // Empties the memo that AddPrevBinSorterLine appends to, so it has to run before the first
    // line is added; otherwise the earlier sorter's lines stay on top.
    L.ClearPrevBinSorter = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->memoPrevBinSorterInfo->Lines()->Clear();
    };
    L.AddPrevBinSorterLine = [](const AnsiString& line) {
        if (frmDisplayBinsQty) frmDisplayBinsQty->memoPrevBinSorterInfo->Lines()->Add(line);
    };
    L.AddPrevBinSorterBin = [](const AnsiString& name, unsigned quantity, bool plain) {
        if (frmDisplayBinsQty) frmDisplayBinsQty->AddPrevBinSorterBinLine(name, quantity, plain);
    };
    L.AddPrevBinSorterNamed = [](const AnsiString& name, unsigned quantity) {
        if (frmDisplayBinsQty) frmDisplayBinsQty->AddPrevBinSorterNamedLine(name, quantity);
    };
    L.SavePrevBinSorter = [] {
        if (!frmDisplayBinsQty) return;
        try {
            frmDisplayBinsQty->SavePrevBinSorterInfo();
        } catch (const std::exception& e) {
            vcl::Dialogs::MessageBox(AnsiString("Previous sorter list not saved: ") + e.what(),
                                     "End Lot - Previous Sorter Info", vcl::MB_OK);
        }
    };
    // Each generic report is offered in the print dialog; a confirmed one goes to the chosen
    // printer with its file name as the job's title.
    L.OfferReportPrint = [](const AnsiString& file) {
        vcl::TPrintDialog dialog(frmStartLot);
        // A cancelled dialog returns before the file is read, so declining a report never brings
        // up the error box.
        if (!dialog.Execute()) return;
        std::string text;
        // The whole text is read before printing begins, so an unreadable report is told without a
        // print job being started.
        try {
            text = rtl::ReadWholeFile(file);
        } catch (const std::exception&) {
            vcl::Dialogs::MessageBox("Unable to open Generic Report for this Lot!!",
                                     "Generic Report File Management", vcl::MB_OK);
            return;
        }
        // The last argument receives the messages that arise while printing and shows them in a
        // box.
        endlot::PrintReport(file, text, dialog.PrinterName(),
                            [](const AnsiString& box, const AnsiString& caption) {
                                vcl::Dialogs::MessageBox(box, caption, vcl::MB_OK);
                            });
    };
    L.DetapeActivated = [] { return lotstart::DetapeActivated(); };
    L.WriteEndLotDetapeSummary = [] { return frmDetape && frmDetape->WriteEndLotDetapeSummary(); };
    L.CopyDetapeSummaryToHost = [] { return frmDetape && frmDetape->CopyDetapeSummaryToOrvonet(); };
    L.SendDetapeSummaryToQMHost = [] {
        return frmDetape && frmDetape->SendToQMHost(frmDetape->DetapeLotSummary);
    };
    // Settings and customer are read from the form at the call, so a change made after binding
    // counts. The files are ended only for customer ID 1 with reel scan info activated.
    L.EndReelScanInfoFiles = [&form] {
        if (frmScanner && form.Settings && form.Settings->ReelScanInfoActivated &&
            form.MachineInfo.customerID == 1)
            frmScanner->EndReelScanInfoFiles();
    };
    // The scanner window uploads to the server path of its own settings.
    L.UploadScannerLog = [](const AnsiString&) {
        if (frmScanner) frmScanner->UploadScannerLog();
    };
    // The two purges are independent: either window may be missing and the other's files are still
    // purged.
    L.PurgeOldFiles = [] {
        if (frmScanner) frmScanner->PurgeScannerLogs();
        if (frmMachineStats) frmMachineStats->PurgeOldReports();
    };
    L.TwinSplit = [] {
        const CCFTVarianceCount* count =
            TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
        // 64 is the fallback when there is no variance count object to ask.
        return count ? count->NoOfBinPerTwinRVSorter : 64;
    };
}
