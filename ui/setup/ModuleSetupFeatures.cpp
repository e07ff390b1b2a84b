// The module setup window's software pages against the objects that own the features: what a
// show fills in, what OK checks, audits and hands over, and what a close puts back.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "core/SealedSecret.h"
#include "dblink/SqlServerManager.h"
#include "hostlink/HostFileLink.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "links/vision/BinDataLogger.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Strings.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "station/Station.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/ModuleSetupPatterns.h"

#include <string>

namespace {

// The main window's recipe-management database link.
CSqlServerManager* RecipeLink()
{
    return StationMain() ? StationMain()->SqlServerManager.get() : nullptr;
}

using setupaudit::Item;

CPLCSeqResetButton* ResetButton() { return frmPLCIOCtrl ? frmPLCIOCtrl->FResetButton : nullptr; }
TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }
CDetape* Detaper() { return frmDetape ? frmDetape->objDetape[0].get() : nullptr; }
CTestBinDataLogger* TestLogger(int n)
{
    return frmTestBinSummaryLog ? frmTestBinSummaryLog->Logger(n) : nullptr;
}
CVisionBinDataLogger* VisionLogger()
{
    return frmVisionBinSummaryLog ? frmVisionBinSummaryLog->Logger() : nullptr;
}
CMachineData* MachineData() { return CMachineData::GetInstance(); }

// A number box's digits as a whole number.
bool ReadNumber(const vcl::TMaskEdit* edit, int& value)
{
    return TryStrToInt(Trim(edit->EditText()), value);
}
int NumberOr(const vcl::TMaskEdit* edit, int fallback)
{
    int value = 0;
    return ReadNumber(edit, value) ? value : fallback;
}
AnsiString Digits(long long value, int width)
{
    AnsiString text = std::to_string(value < 0 ? 0 : value);
    while (int(text.size()) < width) text.insert(text.begin(), '0');
    return text;
}

// The audit lines of these pages: the label then one blank.
const char* Page(const AnsiString& page) { return modulesetup::PagePattern(page, true); }

AnsiString GroupItem(const vcl::TRadioGroup* g, int index)
{
    return index >= 0 && index < g->Items()->Count() ? g->Items()->Strings(index) : AnsiString();
}

}  // namespace

// ---- Show ----

void TfrmModuleSetupForm::FillSoftware()
{
    ++quiet_;
    TfrmTester* t = frmTester;
    if (t) {
        cbSoftwareOrvonet->setChecked(t->OrvoNet1 && t->OrvoNet2 && t->OrvoNet1->ActivateOrvoNet &&
                                      t->OrvoNet2->ActivateOrvoNet);
        cbSoftwareOrvonetDebug->setChecked(t->OrvoNet1 && t->OrvoNet1->ActivateDebugger);
        cbSoftwareDualLotMgmt->setChecked(t->LotManager && t->LotManager->IsDualLotActive());
        if (CQuelmMaster* qm = t->QuelmMaster) {
            cbSoftwareQuelmMaster->setChecked(qm->Activated);
            cbPreRunEndHandlerClear->setChecked(qm->PreRunEndHandlerClear);
            cbPreRunEndWtZNStartLot->setChecked(qm->PreRunEndWtZNStartLot);
        }
    }
    if (CPLCSeqResetButton* button = ResetButton()) {
        chkboxErrorResetActivate->setChecked(button->IsActivated());
        edtErrorResetByte->setText(IntToStr(button->ErrorResetByte.load()));
        cbErrorResetBit->setItemIndex(int(button->GetErrorResetBit()));
    }
    ErrorResetBitShown = cbErrorResetBit->Text();
    if (StationMain() && StationMain()->PLCTimersDB)
        txtTimerSealing->setText(IntToStr(int(StationMain()->PLCTimersDB->SealingTime)));
    ResetFromOwners();
    cbEOTOptions->setChecked(TTestTCPIP::IOEOT.load());
    if (t && t->FlexiBin) {
        meditBinFullReachThreshold->setEditText(Digits(t->FlexiBin->BinFullReachThreshold, 5));
        cbSmartBinActivated->setChecked(t->FlexiBin->SmartBinActivated);
    }
    if (CDetape* d = Detaper()) {
        cbDetapeActivated->setChecked(d->DetapeActivated);
        meditMaxConsecutiveEmptyPocketBetweenSplice->setEditText(
            Digits(d->MaxConsecutiveEmptyPocketBetweenSplice, 3));
        meditMinConsecutiveEmptyPocketBetweenSplice->setEditText(
            Digits(d->MinConsecutiveEmptyPocketBetweenSplice, 3));
    }
    if (t && t->QuelmMaster)
        cbQMRejectBinSummaryFeature->setChecked(t->QuelmMaster->ActivateQMBinSummaryReport);
    if (t && t->BinSorter)
        cbActivateTestRejectBinRetest->setChecked(t->BinSorter->ActivateTestRejectBinRetest);
    TGlobalVariable* g = Settings();
    if (g) {
        g->LoadBucketDrawerSetting();
        cbActivateBucketDrawer->setChecked(g->ActivateBucketDrawer);
    }
    if (StationMain()) grpCustomerID->setItemIndex(StationMain()->CustomerID);
    if (CLotManagement* lm = t ? t->LotManagement : nullptr) {
        cbLotManagement->setChecked(lm->ActivateLotManagement);
        cbRetapeOrTestNTapeOption->setChecked(lm->ActivateRetapeOrTestNTapeOption);
        edtProtocolDummyValue->setText(lm->ProtocolDummyValue);
        editProductInfoDownloadPath->setText(lm->ProductDirectoryDownloadPath);
        cbTHServerRecipeManagement->setChecked(lm->ActivateTHServerRecipeManagement);
        cbActivateMultiTesterIpcAutolink->setChecked(lm->ActivateMultiTesterIpcAutolink);
        edtTesterAutolinkTimeOut->setText(IntToStr(lm->TesterAutolinkTimeOut));
        cbTestNTapeUsingSorterLotTravelerOption->setChecked(
            lm->ActivateTestNTapeUsingSorterLotTraveler);
    }
    if (const CSqlServerManager* sql = RecipeLink()) {
        cbSqlServerRecipeManagement->setChecked(sql->ActivateSqlServerRecipeManagement);
        txtSqlServerName->setText(sql->GetServerName());
        txtSqlServerUserName->setText(sql->GetUserName());
        txtSqlServerPassword->setText(sql->GetPassword());
        txtSqlServerDatabaseName->setText(sql->GetDatabaseName());
        txtSqlServerConnectionString->setText(sql->GetOdbcDriver());
        cbActivatePrioritySelectionToMcID->setChecked(
            sql->ActivatePrioritySelectionAccordingToMachineID);
    }
    if (g) txtMachineIDDisplay->setText(g->MachineID);
    if (CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr) {
        cbActivateHYBFeature->setChecked(hyb->Activated);
        cbActivateManualAssignTestBinFeature->setChecked(hyb->ActivateHYBManualAssignTestBinNo);
        meditTotalHYBModule->setEditText(Digits(hyb->TotalHYBModule, 2));
        meditTotalBinInOneHYBModule->setEditText(Digits(hyb->TotalBinInOneHYBModule, 2));
        cbActivateHYBMapByGoodYieldCalc->setChecked(hyb->ActivateHYBMapByGoodYieldCalc);
        cbActivateHYBSpecialMapping->setChecked(hyb->ActivateHYBSpecialMapping);
    }
    if (CVisionRejectBinSorter* v = t ? t->VisionRejectBinSorter : nullptr) {
        cbActivateVisionRejectBinFeature->setChecked(v->Activated);
        cbActivatedVisionPusher->setChecked(v->ActivatedVisionPusher);
        cbActivateVisionRejectBinScan->setChecked(v->ActivateBinScan);
    }
    if (g) {
        cbActivateReelScanInfoReport->setChecked(g->ReelScanInfoActivated);
        editReelScanInfoUploadPath->setText(g->ReelScanInfoServerPath);
        cbActivateLogEndReelTime->setChecked(g->ActivateLogEndReelTime);
    }
    if (CMachineData* md = MachineData()) {
        cbActivatePartialReelRemovalFeature->setChecked(md->ActivatePartialReelRemovalFeature);
        cbActivateCheckOnMcRunMode->setChecked(md->ActivateCheckOnMcRunMode);
        meditYieldLossFactorInPercentage->setEditText(
            Digits(md->UserFactorInYieldLossPercentage, 2));
    }
    if (g) {
        cbActivateAutoLogOffOptionForHigherLevel->setChecked(g->ActivateUiAutoLogOffForHigherLevel);
        meditAutoLogOffTimeOutInSecond->setEditText(
            Digits(g->UiAutoLogOffForHigherLevelTimeOut, 3));
    }
    // The one box of the six test-station loggers shows station 1's.
    if (CTestBinDataLogger* logger = TestLogger(1)) {
        cbActivateTestBinDataLogger->setChecked(logger->Activated());
        meditTestBinDataLogSampleSize->setEditText(Digits(logger->SampleSize, 4));
        rgMCTestBitsDisplay->setItemIndex(logger->BitsResultDisplay);
    }
    if (g) {
        cbActivateTapeScannerLogUpload->setChecked(g->ActivateTapeScannerLogUpload);
        editTapeScannerLogUploadPath->setText(g->TapeScannerLogServerPath);
        cbActivateCheckNetworkPresentAtNewOrEndLot->setChecked(
            g->ActivateCheckNetworkPresentAtNewOrEndLot);
    }
    if (CVisionBinDataLogger* logger = VisionLogger()) {
        cbActivateVisionBinDataLogger->setChecked(logger->Activated());
        meditVisionBinDataLogSampleSize->setEditText(Digits(logger->SampleSize, 4));
    }
    if (g) {
        cbActivateProcessorCoreAssignmentForSoftPLC->setChecked(
            g->ActivateProcessorCoreAssignmentForSoftPLC);
        meditProcessorCoreAssignment->setEditText(Digits(g->ProcessorCoreAssignmentForSoftPLC, 2));
    }
    if (StationMain())
        lblTotalProcessorCore->setCaption("Total Processor Core :  " +
                                          IntToStr(StationMain()->GetProcessorCount()));
    if (CHandlerBinSorter* h = t ? t->HandlerBinSorter : nullptr) {
        cbActivateHandlerBinMultiBin->setChecked(h->Activated);
        cbActivateMergeMultipleBinResult->setChecked(h->ActivateMultiResult);
    }
    if (COtherRejectBinSorter* o = t ? t->OtherRejectBinSorter : nullptr) {
        cbActivateOtherRejectBinFeature->setChecked(o->Activated);
        cbActivateOtherRejectBinScan->setChecked(o->ActivateBinScan);
    }
    if (StationMain() && StationMain()->Base)
        cbDebugMode->setChecked(StationMain()->Base->DebugMode_OnOff);
    --quiet_;
}

void TfrmModuleSetupForm::ResetFromOwners()
{
    ++quiet_;
    TfrmTester* t = frmTester;
    if (t && t->FlexiBin) {
        cbFlexiBinActivated->setChecked(t->FlexiBin->Activated);
        cbRS232TestResultActivated->setChecked(t->FlexiBin->RS232TestResultActivated);
        cbFlexiBinSorterActivated->setChecked(t->FlexiBin->SorterActivated);
        cbPrintLocBin->setChecked(t->FlexiBin->PrintLocBin);
    }
    if (t && t->QuelmMaster)
        cbPartialOrFullReelAbortFeature->setChecked(t->QuelmMaster->PartialOrFullReelAbortFeature);
    --quiet_;
}

// ---- OK: check ----

bool TfrmModuleSetupForm::CheckSoftwareFields(AnsiString& box, vcl::TTabSheet*& page,
                                              vcl::TWinControl*& focus) const
{
    struct Field {
        vcl::TMaskEdit* edit;
        vcl::TTabSheet* sheet;
        const char* name;
    };
    const Field fields[] = {
        {meditBinFullReachThreshold, ctlTabSoftware, "Bin Full Reach Threshold"},
        {meditMinConsecutiveEmptyPocketBetweenSplice, ctlTabSoftware,
         "Minimum Consecutive Empty Pocket Between Splice"},
        {meditMaxConsecutiveEmptyPocketBetweenSplice, ctlTabSoftware,
         "Maximum Consecutive Empty Pocket Between Splice"},
        {meditTotalHYBModule, ctlTabSoftware, "Total HYB Module"},
        {meditTotalBinInOneHYBModule, ctlTabSoftware, "Total Bin In 1 HYB Module"},
        {meditYieldLossFactorInPercentage, ctlTabSoftware, "Yield Loss Factor (%)"},
        {meditTestBinDataLogSampleSize, ctlTabSoftware2, "Sample Size"},
        {meditAutoLogOffTimeOutInSecond, ctlTabSoftware2, "TimeOut in Seconds"},
        {meditVisionBinDataLogSampleSize, ctlTabSoftware2, "Sample Size"},
        {meditProcessorCoreAssignment, ctlTabSoftware2, "Processor Core Assignment"},
    };
    for (const Field& f : fields) {
        int value = 0;
        if (ReadNumber(f.edit, value) && value >= 0) continue;
        box = "'" + f.edit->EditText() + "' is not a valid integer value (" + f.name + ")";
        page = f.sheet;
        focus = f.edit;
        return false;
    }
    // A new password that cannot be sealed is refused before anything is written.
    if (const CSqlServerManager* sql = RecipeLink()) {
        box = setup::SealProblem(txtSqlServerPassword->Text(), sql->GetPassword());
        if (!box.empty()) {
            focus = txtSqlServerPassword;
            return false;
        }
    }
    return true;
}

// ---- OK: audit ----

void TfrmModuleSetupForm::AddSoftwareAuditItems(std::vector<Item>& items, int& order) const
{
    TfrmTester* t = frmTester;
    auto flag = [&](const AnsiString& page, const AnsiString& label, bool before, bool after) {
        items.push_back(setupaudit::Switch(++order, Page(page), label, before, after));
    };
    auto box = [&](const AnsiString& page, const vcl::TCheckBox* c, bool before) {
        flag(page, c->Caption(), before, c->Checked());
    };
    auto number = [&](const AnsiString& page, const AnsiString& label, long long before,
                      const vcl::TMaskEdit* edit) {
        items.push_back(setupaudit::Number(++order, Page(page), label, before, NumberOr(edit, 0)));
    };
    auto text = [&](const AnsiString& page, const AnsiString& label, const AnsiString& before,
                    const AnsiString& after) {
        items.push_back(setupaudit::Text(++order, Page(page), label, before, after));
    };
    auto choice = [&](const AnsiString& page, const vcl::TRadioGroup* g, int before) {
        Item i = setupaudit::Text(++order, Page(page), g->Caption(), GroupItem(g, before),
                                  GroupItem(g, g->ItemIndex()));
        i.compare = setupaudit::Compare::Value;
        i.beforeValue = before;
        i.afterValue = g->ItemIndex();
        items.push_back(i);
    };
    const char* sw = "Software";
    if (t) {
        box(sw, cbSoftwareOrvonet,
            t->OrvoNet1 && t->OrvoNet2 && t->OrvoNet1->ActivateOrvoNet &&
                t->OrvoNet2->ActivateOrvoNet);
        box(sw, cbSoftwareOrvonetDebug, t->OrvoNet1 && t->OrvoNet1->ActivateDebugger);
        box(sw, cbSoftwareDualLotMgmt, t->LotManager && t->LotManager->IsDualLotActive());
        if (CQuelmMaster* qm = t->QuelmMaster) {
            box(sw, cbSoftwareQuelmMaster, qm->Activated);
            box(sw, cbPreRunEndHandlerClear, qm->PreRunEndHandlerClear);
            box(sw, cbPreRunEndWtZNStartLot, qm->PreRunEndWtZNStartLot);
            box(sw, cbPartialOrFullReelAbortFeature, qm->PartialOrFullReelAbortFeature);
        }
        if (CFlexiBin* fb = t->FlexiBin) {
            box(sw, cbFlexiBinActivated, fb->Activated);
            box(sw, cbRS232TestResultActivated, fb->RS232TestResultActivated);
            box(sw, cbFlexiBinSorterActivated, fb->SorterActivated);
            box(sw, cbPrintLocBin, fb->PrintLocBin);
        }
    }
    box(sw, cbEOTOptions, TTestTCPIP::IOEOT.load());
    if (t && t->FlexiBin) {
        box("Software - Smart Bin", cbSmartBinActivated, t->FlexiBin->SmartBinActivated);
        number("Bin Full Reach Threshold", "Bin Full Reach Threshold",
               t->FlexiBin->BinFullReachThreshold, meditBinFullReachThreshold);
    }
    if (t && t->QuelmMaster)
        box(sw, cbQMRejectBinSummaryFeature, t->QuelmMaster->ActivateQMBinSummaryReport);
    if (CDetape* d = Detaper()) {
        box("Software - Detape", cbDetapeActivated, d->DetapeActivated);
        number("Software - Detape - Minimum Consecutive Empty Pocket Between Splice",
               "Minimum Consecutive Empty Pocket Between Splice",
               d->MinConsecutiveEmptyPocketBetweenSplice,
               meditMinConsecutiveEmptyPocketBetweenSplice);
        number("Software - Detape - Maximum Consecutive Empty Pocket Between Splice",
               "Maximum Consecutive Empty Pocket Between Splice",
               d->MaxConsecutiveEmptyPocketBetweenSplice,
               meditMaxConsecutiveEmptyPocketBetweenSplice);
    }
    if (t && t->BinSorter)
        box("Software - Test Reject Retest Activation", cbActivateTestRejectBinRetest,
            t->BinSorter->ActivateTestRejectBinRetest);
    choice("Customer ID Setup", grpCustomerID, StationMain() ? StationMain()->CustomerID : 0);
    const char* lmPage = "Software - Lot Management [Optional]";
    CLotManagement* lm = t ? t->LotManagement : nullptr;
    auto caption = [this](const char* label) {
        auto* l = dynamic_cast<vcl::TLabel*>(FindComponent(label));
        return l ? l->Caption() : AnsiString();
    };
    if (lm) {
        box(lmPage, cbLotManagement, lm->ActivateLotManagement);
        box(lmPage, cbRetapeOrTestNTapeOption, lm->ActivateRetapeOrTestNTapeOption);
        text(lmPage, caption("lblProtocolDummyValue"), lm->ProtocolDummyValue,
             edtProtocolDummyValue->Text());
        text(lmPage, caption("lblProductInfoDownloadPath"), lm->ProductDirectoryDownloadPath,
             editProductInfoDownloadPath->Text());
        box(lmPage, cbTHServerRecipeManagement, lm->ActivateTHServerRecipeManagement);
    }
    TGlobalVariable* g = Settings();
    if (g) box("Software - Bucket Drawer Feature", cbActivateBucketDrawer, g->ActivateBucketDrawer);
    if (CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr) {
        const char* page = "Software - High Yield Bin Feature";
        box(page, cbActivateHYBFeature, hyb->Activated);
        box(page, cbActivateManualAssignTestBinFeature, hyb->ActivateHYBManualAssignTestBinNo);
        number(page, "Total HYB Module", hyb->TotalHYBModule, meditTotalHYBModule);
        number(page, "Total Bin In 1 HYB Module ", hyb->TotalBinInOneHYBModule,
               meditTotalBinInOneHYBModule);
        box(page, cbActivateHYBMapByGoodYieldCalc, hyb->ActivateHYBMapByGoodYieldCalc);
        box(page, cbActivateHYBSpecialMapping, hyb->ActivateHYBSpecialMapping);
    }
    if (CVisionRejectBinSorter* v = t ? t->VisionRejectBinSorter : nullptr) {
        box("Software - Vision Reject Bin Feature", cbActivateVisionRejectBinFeature, v->Activated);
        box("Software - Vision Pusher", cbActivatedVisionPusher, v->ActivatedVisionPusher);
        box("Software - Vision Bin Scan", cbActivateVisionRejectBinScan, v->ActivateBinScan);
    }
    if (COtherRejectBinSorter* o = t ? t->OtherRejectBinSorter : nullptr) {
        box("Software - Other Reject Bin Feature", cbActivateOtherRejectBinFeature, o->Activated);
        box("Software - Other Bin Scan", cbActivateOtherRejectBinScan, o->ActivateBinScan);
    }
    if (g) {
        const char* page = "Software - Reel Scanning Info Report Feature";
        box(page, cbActivateReelScanInfoReport, g->ReelScanInfoActivated);
        text(page, lblReelScanReportServerPath->Caption(), g->ReelScanInfoServerPath,
             editReelScanInfoUploadPath->Text());
        box(page, cbActivateLogEndReelTime, g->ActivateLogEndReelTime);
    }
    if (CMachineData* md = MachineData()) {
        const char* page = "Software - Partial Reel Removal Feature";
        box(page, cbActivatePartialReelRemovalFeature, md->ActivatePartialReelRemovalFeature);
        box(page, cbActivateCheckOnMcRunMode, md->ActivateCheckOnMcRunMode);
        number(page, lblYieldLossFactor->Caption(), md->UserFactorInYieldLossPercentage,
               meditYieldLossFactorInPercentage);
    }
    // One box, one number and one group against each of the six loggers.
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            box("Software - Test" + std::to_string(n) +
                    " Bin Data Logger via EOT Signal Activation",
                cbActivateTestBinDataLogger, logger->Activated());
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            number("Software - Test" + std::to_string(n) +
                       " Bin Data Logger via EOT Signal Sample Size",
                   lblLogSampleSize->Caption(), logger->SampleSize, meditTestBinDataLogSampleSize);
    if (g) {
        box("Software - Auto Log Off For Higher Level Activation",
            cbActivateAutoLogOffOptionForHigherLevel, g->ActivateUiAutoLogOffForHigherLevel);
        number("Software - Auto Log Off For Higher Level TimeOut", lblTimeOut->Caption(),
               g->UiAutoLogOffForHigherLevelTimeOut, meditAutoLogOffTimeOutInSecond);
    }
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            choice("Software - Test" + std::to_string(n) +
                       " Bin Data Logger via EOT Signal Test Bit Display",
                   rgMCTestBitsDisplay, logger->BitsResultDisplay);
    if (g) {
        const char* page = "Software - Tape Scanner Log Report Feature";
        box(page, cbActivateTapeScannerLogUpload, g->ActivateTapeScannerLogUpload);
        text(page, lblTapeScannerLogUploadPath->Caption(), g->TapeScannerLogServerPath,
             editTapeScannerLogUploadPath->Text());
    }
    if (lm) {
        box(lmPage, cbActivateMultiTesterIpcAutolink, lm->ActivateMultiTesterIpcAutolink);
        int timeout = 60;
        if (!TryStrToInt(Trim(edtTesterAutolinkTimeOut->Text()), timeout)) timeout = 60;
        items.push_back(setupaudit::Number(++order, Page(lmPage),
                                           caption("lblTesterAutolinkTimeOut"),
                                           lm->TesterAutolinkTimeOut, timeout));
    }
    if (const CSqlServerManager* sql = RecipeLink()) {
        const char* page = "Software - SQL Lot Management [Optional]";
        box(page, cbSqlServerRecipeManagement, sql->ActivateSqlServerRecipeManagement);
        text(page, caption("lblSqlServerName"), sql->GetServerName(), txtSqlServerName->Text());
        text(page, caption("lblSqlServerUserName"), sql->GetUserName(),
             txtSqlServerUserName->Text());
        // Neither password is written: the line only says it changed.
        Item password = setupaudit::Text(++order, Page(page), caption("lblSqlServerPassword"),
                                         sealed::Mask, sealed::Mask);
        password.compare = setupaudit::Compare::Value;
        password.afterValue = sql->GetPassword() != txtSqlServerPassword->Text() ? 1 : 0;
        items.push_back(password);
        text(page, caption("lblSqlServerDatabaseName"), sql->GetDatabaseName(),
             txtSqlServerDatabaseName->Text());
        text(page, caption("lblSqlServerConnectionString"), sql->GetOdbcDriver(),
             txtSqlServerConnectionString->Text());
        box(page, cbActivatePrioritySelectionToMcID,
            sql->ActivatePrioritySelectionAccordingToMachineID);
    }
    if (g)
        box("Software - Check Network Present At New Or End Lot (*Optional",
            cbActivateCheckNetworkPresentAtNewOrEndLot,
            g->ActivateCheckNetworkPresentAtNewOrEndLot);
    if (CVisionBinDataLogger* logger = VisionLogger()) {
        box("Software - Vision1 Bin Data Logger via EOT Signal Activation",
            cbActivateVisionBinDataLogger, logger->Activated());
        number("Software - Vision1 Bin Data Logger via EOT Signal Sample Size",
               lblVisionLogSampleSize->Caption(), logger->SampleSize,
               meditVisionBinDataLogSampleSize);
    }
    if (g) {
        const AnsiString page =
            "Software - Activate Processor Core Assignment for SoftPLC (* "
            "Optional *)";
        box(page, cbActivateProcessorCoreAssignmentForSoftPLC,
            g->ActivateProcessorCoreAssignmentForSoftPLC);
        number(page + " Processor Core Assignment", lblProcessorCoreAssignment->Caption(),
               g->ProcessorCoreAssignmentForSoftPLC, meditProcessorCoreAssignment);
    }
    if (lm)
        box(lmPage, cbTestNTapeUsingSorterLotTravelerOption,
            lm->ActivateTestNTapeUsingSorterLotTraveler);
    if (CHandlerBinSorter* h = t ? t->HandlerBinSorter : nullptr) {
        flag("Software - Activate Handler Multi Bin (* Optional *)", "Handler Multi Bin",
             h->Activated, cbActivateHandlerBinMultiBin->Checked());
        flag("Software - Activate Merge Multi Result (* Optional *)", "Merge Multi Result",
             h->ActivateMultiResult, cbActivateMergeMultipleBinResult->Checked());
    }
    // The utility object's line shape: the section without parentheses, no blank after the label.
    if (StationMain() && StationMain()->Base)
        items.push_back(setupaudit::Switch(
            ++order, "%s, %s, %s, Module Setup - Debug Mode: \"%s\", Before: \"%s\", After: \"%s\"",
            cbDebugMode->Caption(), StationMain()->Base->DebugMode_OnOff, cbDebugMode->Checked()));
}

// ---- OK: apply ----

bool TfrmModuleSetupForm::ApplySoftware()
{
    TfrmTester* t = frmTester;
    TGlobalVariable* g = Settings();
    if (t) {
        if (t->OrvoNet1) t->OrvoNet1->SetActivated(cbSoftwareOrvonet->Checked());
        if (t->OrvoNet2) t->OrvoNet2->SetActivated(cbSoftwareOrvonet->Checked());
        if (t->OrvoNet1) t->OrvoNet1->SetDebugMode(cbSoftwareOrvonetDebug->Checked());
        if (t->LotManager) {
            t->LotManager->SetActivated(cbSoftwareDualLotMgmt->Checked());
            Quietly(cbSoftwareDualLotMgmt, t->LotManager->IsDualLotActive());
        }
        if (CQuelmMaster* qm = t->QuelmMaster) {
            qm->SetActivated(cbSoftwareQuelmMaster->Checked());
            qm->SetPreRunEndHandlerClear(cbPreRunEndHandlerClear->Checked());
            qm->SetPreRunEndWtZNStartLot(cbPreRunEndWtZNStartLot->Checked());
        }
        if (CFlexiBin* fb = t->FlexiBin) {
            fb->SetActivated(cbFlexiBinActivated->Checked());
            fb->SetRS232TestResultActivated(cbRS232TestResultActivated->Checked());
            fb->SetSorterActivated(cbFlexiBinSorterActivated->Checked());
            fb->SetPrintLocBin(cbPrintLocBin->Checked());
        }
        // One switch for every TCP tester link: any link stores it for all.
        if (t->TCPTester1)
            t->TCPTester1->SetIOEOT(cbEOTOptions->Checked());
        else
            TTestTCPIP::IOEOT = cbEOTOptions->Checked();
        if (t->QuelmMaster)
            t->QuelmMaster->SetPartialOrFullReelAbortFeature(
                cbPartialOrFullReelAbortFeature->Checked());
        if (t->FlexiBin) {
            t->FlexiBin->SetBinFullReachThreshold(NumberOr(meditBinFullReachThreshold, 0));
            t->FlexiBin->SetSmartBinActivated(cbSmartBinActivated->Checked());
        }
    }
    if (CDetape* d = Detaper()) {
        d->SetDetapeActivated(cbDetapeActivated->Checked());
        d->SetMaxConsecutiveEmptyPocketBetweenSplice(
            int16_t(NumberOr(meditMaxConsecutiveEmptyPocketBetweenSplice, 300)));
        d->SetMinConsecutiveEmptyPocketBetweenSplice(
            int16_t(NumberOr(meditMinConsecutiveEmptyPocketBetweenSplice, 10)));
    }
    if (t && t->QuelmMaster)
        t->QuelmMaster->SetActivateQMBinSummaryReport(cbQMRejectBinSummaryFeature->Checked());
    if (t && t->BinSorter)
        t->BinSorter->SetActivateTestRejectBinRetest(cbActivateTestRejectBinRetest->Checked());
    if (g) {
        g->ActivateBucketDrawer = cbActivateBucketDrawer->Checked();
        g->SaveBucketDrawerSetting();
    }

    // Customer 1 has the lot management and bin slip features; any other customer has them off,
    // whatever the boxes show (paths, names and numbers stay).
    const bool customer1 = grpCustomerID->ItemIndex() == 1;
    if (CLotManagement* lm = t ? t->LotManagement : nullptr) {
        if (customer1) {
            lm->SetActivateLotManagement(cbLotManagement->Checked());
            lm->SetActivateRetapeOrTestNTapeOption(cbRetapeOrTestNTapeOption->Checked());
            lm->SetProtocolDummyValue(edtProtocolDummyValue->Text());
            lm->SetProductDirectoryDownloadPath(editProductInfoDownloadPath->Text());
            lm->SetActivateTHServerRecipeManagement(cbTHServerRecipeManagement->Checked());
            lm->SetActivateMultiTesterIpcAutolink(cbActivateMultiTesterIpcAutolink->Checked());
            int timeout = 60;
            if (!TryStrToInt(Trim(edtTesterAutolinkTimeOut->Text()), timeout) || timeout < 0 ||
                timeout > 65535)
                timeout = 60;
            lm->SetTesterAutolinkTimeOut(std::uint16_t(timeout));
            lm->SetActivateTestNTapeUsingSorterLotTraveler(
                cbTestNTapeUsingSorterLotTravelerOption->Checked());
        } else {
            lm->SetActivateLotManagement(false);
            lm->SetActivateRetapeOrTestNTapeOption(false);
            lm->SetActivateTHServerRecipeManagement(false);
            lm->SetActivateMultiTesterIpcAutolink(false);
            lm->SetActivateTestNTapeUsingSorterLotTraveler(false);
        }
    }
    if (CSqlServerManager* sql = RecipeLink()) {
        if (customer1) {
            sql->SetActivateRecipeManagement(cbSqlServerRecipeManagement->Checked());
            sql->SetServerName(txtSqlServerName->Text());
            sql->SetUserName(txtSqlServerUserName->Text());
            sql->SetPassword(txtSqlServerPassword->Text());
            sql->SetDatabaseName(txtSqlServerDatabaseName->Text());
            sql->SetOdbcDriver(txtSqlServerConnectionString->Text());
            sql->SetActivatePriorityByMachineId(cbActivatePrioritySelectionToMcID->Checked());
        } else {
            sql->SetActivateRecipeManagement(false);
            sql->SetActivatePriorityByMachineId(false);
        }
    }
    if (customer1 && StationMain() && StationMain()->Base)
        StationMain()->Base->SetDebugMode(cbDebugMode->Checked());

    if (t && t->HighYieldBinSorter)
        t->HighYieldBinSorter->SetActivated(cbActivateHYBFeature->Checked());
    if (CVisionRejectBinSorter* v = t ? t->VisionRejectBinSorter : nullptr) {
        v->SetActivated(cbActivateVisionRejectBinFeature->Checked());
        v->SetActivatedVisionPusher(cbActivatedVisionPusher->Checked());
        v->SetActivateBinScan(cbActivateVisionRejectBinScan->Checked());
    }
    if (COtherRejectBinSorter* o = t ? t->OtherRejectBinSorter : nullptr) {
        o->SetActivated(cbActivateOtherRejectBinFeature->Checked());
        o->SetActivateBinScan(cbActivateOtherRejectBinScan->Checked());
    }
    if (CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr) {
        hyb->Activated = cbActivateHYBFeature->Checked();
        hyb->ActivateHYBManualAssignTestBinNo = cbActivateManualAssignTestBinFeature->Checked();
        hyb->TotalHYBModule = std::uint16_t(NumberOr(meditTotalHYBModule, hyb->TotalHYBModule));
        hyb->TotalBinInOneHYBModule =
            std::uint16_t(NumberOr(meditTotalBinInOneHYBModule, hyb->TotalBinInOneHYBModule));
        hyb->SetActivateHYBMapByGoodYieldCalc(cbActivateHYBMapByGoodYieldCalc->Checked());
        hyb->SetActivateHYBSpecialMapping(cbActivateHYBSpecialMapping->Checked());
        hyb->SaveSettings();
    }
    if (g) {
        g->ReelScanInfoActivated = cbActivateReelScanInfoReport->Checked();
        g->ReelScanInfoServerPath = NormaliseFolderPath(editReelScanInfoUploadPath->Text());
        g->ActivateLogEndReelTime = cbActivateLogEndReelTime->Checked();
        g->SaveReelScanInfoFeature();
    }
    CPLCUserSettings* user = StationMain() ? StationMain()->PLCUserSettings.get() : nullptr;
    if (CMachineData* md = MachineData()) {
        md->ActivatePartialReelRemovalFeature = cbActivatePartialReelRemovalFeature->Checked();
        md->ActivateCheckOnMcRunMode = cbActivateCheckOnMcRunMode->Checked();
        md->UserFactorInYieldLossPercentage =
            std::uint16_t(NumberOr(meditYieldLossFactorInPercentage, 0));
        md->Save();
    }
    if (user) {
        user->SetHandshakeBit(db52::PartialReelRemovalFeature,
                              cbActivatePartialReelRemovalFeature->Checked());
        user->WriteUserSettings();
    }
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            logger->SetActivated(cbActivateTestBinDataLogger->Checked());
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            logger->SetSampleSize(std::uint16_t(NumberOr(meditTestBinDataLogSampleSize, 0)));
    if (user) {
        user->SetHandshakeBit(db52::TestBinLoggerActivated, cbActivateTestBinDataLogger->Checked());
        user->WriteUserSettings();
    }
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            if (rgMCTestBitsDisplay->ItemIndex() >= 0)
                logger->SetBitsResultDisplay(short(rgMCTestBitsDisplay->ItemIndex()));
    if (g) {
        g->ActivateTapeScannerLogUpload = cbActivateTapeScannerLogUpload->Checked();
        g->TapeScannerLogServerPath = NormaliseFolderPath(editTapeScannerLogUploadPath->Text());
        g->SaveTapeScannerLogUpload();
        g->ActivateUiAutoLogOffForHigherLevel = cbActivateAutoLogOffOptionForHigherLevel->Checked();
        g->UiAutoLogOffForHigherLevelTimeOut =
            std::uint16_t(NumberOr(meditAutoLogOffTimeOutInSecond, 0));
        g->SaveUiAutoLogOff();
        g->ActivateCheckNetworkPresentAtNewOrEndLot =
            cbActivateCheckNetworkPresentAtNewOrEndLot->Checked();
        g->SaveNetworkCheckFeature();
    }
    if (CVisionBinDataLogger* logger = VisionLogger()) {
        logger->SetActivated(cbActivateVisionBinDataLogger->Checked());
        logger->SetVisionStation(edtVision[0]->Text());
        // The sample size shown here is the logger's own; OK hands it back too.
        const auto size = std::uint16_t(NumberOr(meditVisionBinDataLogSampleSize, 0));
        if (logger->SampleSize != size) {
            logger->SampleSize = size;
            logger->SaveSettings();
        }
    }
    if (g) {
        g->ActivateProcessorCoreAssignmentForSoftPLC =
            cbActivateProcessorCoreAssignmentForSoftPLC->Checked();
        g->ProcessorCoreAssignmentForSoftPLC = NumberOr(meditProcessorCoreAssignment, 4);
        g->SaveSoftPlcCoreAssignment();
    }
    if (CHandlerBinSorter* h = t ? t->HandlerBinSorter : nullptr) {
        h->SetActivated(cbActivateHandlerBinMultiBin->Checked());
        h->SetActivateMultiResult(cbActivateMergeMultipleBinResult->Checked());
    }
    return true;
}

// ---- Product-info folder: stored at once ----

void TfrmModuleSetupForm::btnBrowseProductInfoDownloadPathClick(vcl::TObject*)
{
    CLotManagement* lm = frmTester ? frmTester->LotManagement : nullptr;
    AnsiString chosen = editProductInfoDownloadPath->Text();
    if (!vcl::Dialogs::SelectDirectory("Select Device Info Download Path", chosen)) return;
    if (!lm) return;
    lm->SetProductDirectoryDownloadPath(NormaliseFolderPath(chosen));
    editProductInfoDownloadPath->setText(lm->ProductDirectoryDownloadPath);
}

void TfrmModuleSetupForm::btnClearProductInfoDownloadPathClick(vcl::TObject*)
{
    CLotManagement* lm = frmTester ? frmTester->LotManagement : nullptr;
    if (!lm) return;
    lm->SetProductDirectoryDownloadPath("");
    editProductInfoDownloadPath->setText(lm->ProductDirectoryDownloadPath);
}
