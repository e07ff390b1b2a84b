// The module setup window's software pages against the objects that own the features: what a
// show fills in, what OK checks, audits and hands over, and what a close puts back.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "core/SealedSecret.h"
#include "dblink/SqlServerManager.h"
#include "links/scan/Detape.h"
#include "links/tester/Tester.h"
#include "links/vision/BinDataLogger.h"
#include "links/vision/TestBinSummaryLog.h"
#include "model/FlexiBin.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "platform/rtl/Strings.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "station/Station.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/ModuleSetupFeatureRows.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/ModuleSetupPatterns.h"

#include <optional>
#include <string>

namespace {

using modulesetup::Block;
using modulesetup::Detaper;
using modulesetup::MachineData;
using modulesetup::RecipeLink;
using modulesetup::Settings;
using modulesetup::SwitchRow;
using modulesetup::VisionLogger;
using setupaudit::Item;

// Gives null as long as the I/O control window does not exist, so a caller tests the pointer
// before use. It is looked up again on each call and not kept, as the window may come and go.
CPLCSeqResetButton* ResetButton() { return frmPLCIOCtrl ? frmPLCIOCtrl->FResetButton : nullptr; }
// The station number n runs from 1 to 6 in the loops of this window. Null means the summary window
// does not exist or has no such logger; callers then skip that station and leave its settings as
// they are.
CTestBinDataLogger* TestLogger(int n)
{
    return frmTestBinSummaryLog ? frmTestBinSummaryLog->Logger(n) : nullptr;
}

// A number box's digits as a whole number.
bool ReadNumber(const vcl::TMaskEdit* edit, int& value)
{
    // The text is trimmed first, so blanks around the digits do not spoil the conversion: " 25 "
    // reads as 25. An empty box or one with letters returns false, and the sign is not judged
    // here, so "-5" is read as a number.
    return TryStrToInt(Trim(edit->EditText()), value);
}
// The fallback stands in for unreadable text, not for a value out of range. With a fallback of
// 300, an empty box gives 300, while "0" gives 0.
int NumberOr(const vcl::TMaskEdit* edit, int fallback)
{
    int value = 0;
    return ReadNumber(edit, value) ? value : fallback;
}
// Pads with zeros on the left to fill the mask of a number box: 7 at width 3 becomes "007".
// Negative values show as zeros, so -4 at width 2 becomes "00". The width is a minimum and nothing
// is cut off: 1234 at width 3 stays "1234".
AnsiString Digits(long long value, int width)
{
    AnsiString text = std::to_string(value < 0 ? 0 : value);
    while (int(text.size()) < width) text.insert(text.begin(), '0');
    return text;
}

// The audit lines of these pages: the label then one blank.
const char* Page(const AnsiString& page) { return modulesetup::PagePattern(page, true); }

// An index outside the group's items, such as -1 for no choice, gives an empty text. The audit can
// thus print a stored value that has no matching radio button.
AnsiString GroupItem(const vcl::TRadioGroup* g, int index)
{
    return index >= 0 && index < g->Items()->Count() ? g->Items()->Strings(index) : AnsiString();
}

// The block's boxes from their owners (the caller keeps the boxes' rules quiet).
void FillSwitches(const TfrmModuleSetupForm& form, Block block)
{
    // A row whose owner object is missing returns no value, and its box keeps what it showed
    // before. The call needs a row that was given a Value: an empty std::function throws when
    // called, so Block::Explicit, the default block of a row, is not one to pass here.
    for (const SwitchRow& row : modulesetup::SwitchRows())
        if (row.block == block)
            if (const std::optional<bool> on = row.get()) (form.*row.box)->setChecked(*on);
}
// The block's boxes to their owners; with `allowed` false every owner is handed "off".
void ApplySwitches(const TfrmModuleSetupForm& form, Block block, bool allowed = true)
{
    // The boxes themselves are not changed, so with `allowed` false a ticked box still hands "off"
    // to its owner. A row bound to an owner object does nothing when that object is missing.
    for (const SwitchRow& row : modulesetup::SwitchRows())
        if (row.block == block) row.set(allowed && (form.*row.box)->Checked());
}

}  // namespace

// ---- Show ----

void TfrmModuleSetupForm::FillSoftware()
{
    // A counter, not a flag, because ResetFromOwners raises and lowers it again in the middle of
    // this method: it goes 1, 2, 1 and reaches its old value at the last line. A return added in
    // between would leave the boxes' rules switched off.
    ++quiet_;
    TfrmTester* t = frmTester;
    FillSwitches(*this, Block::Tester);
    FillSwitches(*this, Block::QuelmMaster);
    if (CPLCSeqResetButton* button = ResetButton()) {
        chkboxErrorResetActivate->setChecked(button->IsActivated());
        edtErrorResetByte->setText(IntToStr(button->ErrorResetByte.load()));
        cbErrorResetBit->setItemIndex(int(button->GetErrorResetBit()));
    }
    // Taken after the item index has been set, so it holds the text of the bit now on show. It
    // sits outside the test for the button, so it is also refreshed when there is no button and
    // the list keeps its earlier choice.
    ErrorResetBitShown = cbErrorResetBit->Text();
    if (StationMain() && StationMain()->PLCTimersDB)
        txtTimerSealing->setText(IntToStr(int(StationMain()->PLCTimersDB->SealingTime)));
    // The flexi-bin and reel-abort boxes are filled in there, so their blocks do not appear among
    // the calls here. A block added to that method is also covered by this show.
    ResetFromOwners();
    FillSwitches(*this, Block::IoEot);
    if (t && t->FlexiBin)
        meditBinFullReachThreshold->setEditText(Digits(t->FlexiBin->BinFullReachThreshold, 5));
    FillSwitches(*this, Block::SmartBin);
    FillSwitches(*this, Block::Detape);
    if (CDetape* d = Detaper()) {
        meditMaxConsecutiveEmptyPocketBetweenSplice->setEditText(
            Digits(d->MaxConsecutiveEmptyPocketBetweenSplice, 3));
        meditMinConsecutiveEmptyPocketBetweenSplice->setEditText(
            Digits(d->MinConsecutiveEmptyPocketBetweenSplice, 3));
    }
    FillSwitches(*this, Block::QmBinSummary);
    FillSwitches(*this, Block::TestRejectRetest);
    TGlobalVariable* g = Settings();
    // Comes before the bucket drawer boxes are filled, so that they show what was just loaded and
    // not an older state in memory.
    if (g) g->LoadBucketDrawerSetting();
    FillSwitches(*this, Block::BucketDrawer);
    // The index in the group is the customer number itself, with no offset. ApplySoftware relies
    // on this when it takes index 1 as customer 1, so the items must keep their order.
    if (StationMain()) grpCustomerID->setItemIndex(StationMain()->CustomerID);
    FillSwitches(*this, Block::LotManagement);
    if (CLotManagement* lm = t ? t->LotManagement : nullptr) {
        edtProtocolDummyValue->setText(lm->ProtocolDummyValue);
        editProductInfoDownloadPath->setText(lm->ProductDirectoryDownloadPath);
    }
    FillSwitches(*this, Block::ThServerRecipe);
    FillSwitches(*this, Block::TesterAutolink);
    if (CLotManagement* lm = t ? t->LotManagement : nullptr)
        edtTesterAutolinkTimeOut->setText(IntToStr(lm->TesterAutolinkTimeOut));
    FillSwitches(*this, Block::SorterLotTraveler);
    FillSwitches(*this, Block::SqlRecipe);
    if (const CSqlServerManager* sql = RecipeLink()) {
        txtSqlServerName->setText(sql->GetServerName());
        txtSqlServerUserName->setText(sql->GetUserName());
        txtSqlServerPassword->setText(sql->GetPassword());
        txtSqlServerDatabaseName->setText(sql->GetDatabaseName());
        txtSqlServerConnectionString->setText(sql->GetOdbcDriver());
    }
    FillSwitches(*this, Block::SqlPriority);
    if (g) txtMachineIDDisplay->setText(g->MachineID);
    FillSwitches(*this, Block::HighYieldBin);
    // The station is tested before its block is fetched, since either can be missing. Without the
    // block both number boxes keep their text.
    if (CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr) {
        meditTotalHYBModule->setEditText(Digits(hyb->TotalHYBModule, 2));
        meditTotalBinInOneHYBModule->setEditText(Digits(hyb->TotalBinInOneHYBModule, 2));
    }
    FillSwitches(*this, Block::HighYieldBinMapping);
    FillSwitches(*this, Block::VisionReject);
    FillSwitches(*this, Block::ReelScanInfo);
    if (g) editReelScanInfoUploadPath->setText(g->ReelScanInfoServerPath);
    FillSwitches(*this, Block::LogEndReelTime);
    FillSwitches(*this, Block::PartialReelRemoval);
    if (CMachineData* md = MachineData())
        meditYieldLossFactorInPercentage->setEditText(
            Digits(md->UserFactorInYieldLossPercentage, 2));
    FillSwitches(*this, Block::AutoLogOff);
    if (g)
        meditAutoLogOffTimeOutInSecond->setEditText(
            Digits(g->UiAutoLogOffForHigherLevelTimeOut, 3));
    // The one box of the six test-station loggers shows station 1's.
    if (CTestBinDataLogger* logger = TestLogger(1)) {
        // Stations 2 to 6 may hold other values than those shown. ApplySoftware writes these three
        // controls to all the loggers, so after an OK every logger present follows what was on
        // show.
        cbActivateTestBinDataLogger->setChecked(logger->Activated());
        meditTestBinDataLogSampleSize->setEditText(Digits(logger->SampleSize, 4));
        rgMCTestBitsDisplay->setItemIndex(logger->BitsResultDisplay);
    }
    FillSwitches(*this, Block::TapeScannerLog);
    if (g) editTapeScannerLogUploadPath->setText(g->TapeScannerLogServerPath);
    FillSwitches(*this, Block::CheckNetwork);
    FillSwitches(*this, Block::VisionLogger);
    if (CVisionBinDataLogger* logger = VisionLogger())
        meditVisionBinDataLogSampleSize->setEditText(Digits(logger->SampleSize, 4));
    FillSwitches(*this, Block::ProcessorCore);
    if (g)
        meditProcessorCoreAssignment->setEditText(Digits(g->ProcessorCoreAssignmentForSoftPLC, 2));
    if (StationMain())
        lblTotalProcessorCore->setCaption("Total Processor Core :  " +
                                          IntToStr(StationMain()->GetProcessorCount()));
    FillSwitches(*this, Block::HandlerBin);
    FillSwitches(*this, Block::OtherReject);
    if (StationMain() && StationMain()->Base)
        cbDebugMode->setChecked(StationMain()->Base->DebugMode_OnOff);
    --quiet_;
}

void TfrmModuleSetupForm::ResetFromOwners()
{
    // Raised here as well, so the boxes' rules stay quiet even when this is called outside
    // FillSoftware. Within FillSoftware the count merely goes one deeper.
    ++quiet_;
    FillSwitches(*this, Block::FlexiBin);
    FillSwitches(*this, Block::ReelAbort);
    --quiet_;
}

// ---- OK: check ----

bool TfrmModuleSetupForm::CheckSoftwareFields(AnsiString& box, vcl::TTabSheet*& page,
                                              vcl::TWinControl*& focus) const
{
    // `sheet` and `name` serve the refusal: the sheet is the page to bring forward, the name goes
    // into the message.
    struct Field {
        vcl::TMaskEdit* edit;
        vcl::TTabSheet* sheet;
        const char* name;
    };
    // The order of the rows decides which box is reported when several are wrong. A new number box
    // that ApplySoftware reads through NumberOr belongs here too, or unreadable text in it would
    // silently turn into the fallback.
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
    // Stops at the first box that is empty, unreadable or negative and returns its message, page
    // and control through the three reference parameters. Zero is accepted.
    for (const Field& f : fields) {
        int value = 0;
        if (ReadNumber(f.edit, value) && value >= 0) continue;
        // The field name is added because the quoted text alone would not tell the boxes apart.
        // "12a" in the module count gives: '12a' is not a valid integer value (Total HYB Module).
        box = "'" + f.edit->EditText() + "' is not a valid integer value (" + f.name + ")";
        page = f.sheet;
        focus = f.edit;
        return false;
    }
    // A new password that cannot be sealed is refused before anything is written.
    if (const CSqlServerManager* sql = RecipeLink()) {
        // An empty result means there is no objection. Without a recipe link the password is not
        // looked at, which matches ApplySoftware, where it is not stored either.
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
    // This must run while the owners still hold their old values: "before" is read from the owners
    // and "after" from the controls. Once ApplySoftware has run, both sides would mostly be the
    // same and the changes would be lost to the audit.
    TfrmTester* t = frmTester;
    // `order` is raised before use and belongs to the caller, so numbering carries on from the
    // items already added. With 12 passed in, the first line here gets 13.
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
    // The line prints the captions of the two choices, but the comparison goes by index. A change
    // is thus recognised even where a stored index has no caption and prints as empty text.
    auto choice = [&](const AnsiString& page, const vcl::TRadioGroup* g, int before) {
        Item i = setupaudit::Text(++order, Page(page), g->Caption(), GroupItem(g, before),
                                  GroupItem(g, g->ItemIndex()));
        i.compare = setupaudit::Compare::Value;
        i.beforeValue = before;
        i.afterValue = g->ItemIndex();
        items.push_back(i);
    };
    // The block's switches, each against its owner's value in force.
    auto switches = [&](Block block) {
        // A row without an owner adds no line and uses up no order number. The row's fixed label
        // wins over the box's caption, so rewording such a box does not alter its audit line.
        for (const SwitchRow& row : modulesetup::SwitchRows()) {
            if (row.block != block) continue;
            const std::optional<bool> before = row.get();
            if (!before) continue;
            const vcl::TCheckBox* c = this->*row.box;
            flag(row.page, row.label ? AnsiString(row.label) : c->Caption(), *before, c->Checked());
        }
    };
    switches(Block::Tester);
    switches(Block::QuelmMaster);
    switches(Block::ReelAbort);
    switches(Block::FlexiBin);
    switches(Block::IoEot);
    switches(Block::SmartBin);
    if (t && t->FlexiBin)
        number("Bin Full Reach Threshold", "Bin Full Reach Threshold",
               t->FlexiBin->BinFullReachThreshold, meditBinFullReachThreshold);
    switches(Block::QmBinSummary);
    switches(Block::Detape);
    if (CDetape* d = Detaper()) {
        number("Software - Detape - Minimum Consecutive Empty Pocket Between Splice",
               "Minimum Consecutive Empty Pocket Between Splice",
               d->MinConsecutiveEmptyPocketBetweenSplice,
               meditMinConsecutiveEmptyPocketBetweenSplice);
        number("Software - Detape - Maximum Consecutive Empty Pocket Between Splice",
               "Maximum Consecutive Empty Pocket Between Splice",
               d->MaxConsecutiveEmptyPocketBetweenSplice,
               meditMaxConsecutiveEmptyPocketBetweenSplice);
    }
    switches(Block::TestRejectRetest);
    // Without a station the old customer counts as 0, so the line is still written.
    choice("Customer ID Setup", grpCustomerID,
           StationMain() ? StationMain()->CustomerID.load() : 0);
    const char* lmPage = "Software - Lot Management [Optional]";
    CLotManagement* lm = t ? t->LotManagement : nullptr;
    // These labels are looked up by component name at run time. A name that is not found, or
    // belongs to something other than a label, gives an empty caption and the audit goes on, so
    // renaming a label on the form would blank its line without any error.
    auto caption = [this](const char* label) {
        auto* l = dynamic_cast<vcl::TLabel*>(FindComponent(label));
        return l ? l->Caption() : AnsiString();
    };
    switches(Block::LotManagement);
    if (lm) {
        text(lmPage, caption("lblProtocolDummyValue"), lm->ProtocolDummyValue,
             edtProtocolDummyValue->Text());
        text(lmPage, caption("lblProductInfoDownloadPath"), lm->ProductDirectoryDownloadPath,
             editProductInfoDownloadPath->Text());
    }
    switches(Block::ThServerRecipe);
    TGlobalVariable* g = Settings();
    switches(Block::BucketDrawer);
    switches(Block::HighYieldBin);
    if (CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr) {
        const char* page = "Software - High Yield Bin Feature";
        number(page, "Total HYB Module", hyb->TotalHYBModule, meditTotalHYBModule);
        number(page, "Total Bin In 1 HYB Module ", hyb->TotalBinInOneHYBModule,
               meditTotalBinInOneHYBModule);
    }
    switches(Block::HighYieldBinMapping);
    switches(Block::VisionReject);
    switches(Block::OtherReject);
    switches(Block::ReelScanInfo);
    if (g)
        text("Software - Reel Scanning Info Report Feature", lblReelScanReportServerPath->Caption(),
             g->ReelScanInfoServerPath, editReelScanInfoUploadPath->Text());
    switches(Block::LogEndReelTime);
    switches(Block::PartialReelRemoval);
    if (CMachineData* md = MachineData())
        number("Software - Partial Reel Removal Feature", lblYieldLossFactor->Caption(),
               md->UserFactorInYieldLossPercentage, meditYieldLossFactorInPercentage);
    // One box, one number and one group against each of the six loggers.
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            box("Software - Test" + std::to_string(n) +
                    " Bin Data Logger via EOT Signal Activation",
                cbActivateTestBinDataLogger, logger->Activated());
    // Each logger is compared with the same box but by its own old value. If logger 1 holds 100
    // and logger 2 holds 200 while the box says 150, the lines read 100 to 150 and 200 to 150.
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            number("Software - Test" + std::to_string(n) +
                       " Bin Data Logger via EOT Signal Sample Size",
                   lblLogSampleSize->Caption(), logger->SampleSize, meditTestBinDataLogSampleSize);
    switches(Block::AutoLogOff);
    if (g)
        number("Software - Auto Log Off For Higher Level TimeOut", lblTimeOut->Caption(),
               g->UiAutoLogOffForHigherLevelTimeOut, meditAutoLogOffTimeOutInSecond);
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            choice("Software - Test" + std::to_string(n) +
                       " Bin Data Logger via EOT Signal Test Bit Display",
                   rgMCTestBitsDisplay, logger->BitsResultDisplay);
    switches(Block::TapeScannerLog);
    if (g)
        text("Software - Tape Scanner Log Report Feature", lblTapeScannerLogUploadPath->Caption(),
             g->TapeScannerLogServerPath, editTapeScannerLogUploadPath->Text());
    switches(Block::TesterAutolink);
    if (lm) {
        int timeout = 60;
        // The 60 is set again on failure because the conversion may have overwritten the variable.
        // It is the same default that ApplySoftware uses for unreadable text, so the line names
        // the value that will be stored.
        if (!TryStrToInt(Trim(edtTesterAutolinkTimeOut->Text()), timeout)) timeout = 60;
        items.push_back(setupaudit::Number(++order, Page(lmPage),
                                           caption("lblTesterAutolinkTimeOut"),
                                           lm->TesterAutolinkTimeOut, timeout));
    }
    switches(Block::SqlRecipe);
    if (const CSqlServerManager* sql = RecipeLink()) {
        const char* page = "Software - SQL Lot Management [Optional]";
        text(page, caption("lblSqlServerName"), sql->GetServerName(), txtSqlServerName->Text());
        text(page, caption("lblSqlServerUserName"), sql->GetUserName(),
             txtSqlServerUserName->Text());
        // Neither password is written: the line only says it changed.
        Item password = setupaudit::Text(++order, Page(page), caption("lblSqlServerPassword"),
                                         sealed::Mask, sealed::Mask);
        // Both texts are the same mask, so comparing them would find no change. Comparing by value
        // lets the 1 set on the next line mark a differing password, while 0 stands for an
        // unchanged one.
        password.compare = setupaudit::Compare::Value;
        password.afterValue = sql->GetPassword() != txtSqlServerPassword->Text() ? 1 : 0;
        items.push_back(password);
        text(page, caption("lblSqlServerDatabaseName"), sql->GetDatabaseName(),
             txtSqlServerDatabaseName->Text());
        text(page, caption("lblSqlServerConnectionString"), sql->GetOdbcDriver(),
             txtSqlServerConnectionString->Text());
    }
    switches(Block::SqlPriority);
    switches(Block::CheckNetwork);
    switches(Block::VisionLogger);
    if (CVisionBinDataLogger* logger = VisionLogger())
        number("Software - Vision1 Bin Data Logger via EOT Signal Sample Size",
               lblVisionLogSampleSize->Caption(), logger->SampleSize,
               meditVisionBinDataLogSampleSize);
    switches(Block::ProcessorCore);
    if (g)
        number(
            "Software - Activate Processor Core Assignment for SoftPLC (* Optional *) Processor "
            "Core Assignment",
            lblProcessorCoreAssignment->Caption(), g->ProcessorCoreAssignmentForSoftPLC,
            meditProcessorCoreAssignment);
    switches(Block::SorterLotTraveler);
    switches(Block::HandlerBin);
    // The utility object's line shape: the section without parentheses, no blank after the label.
    if (StationMain() && StationMain()->Base)
        items.push_back(setupaudit::Switch(
            ++order, "%s, %s, %s, Module Setup - Debug Mode: \"%s\", Before: \"%s\", After: \"%s\"",
            cbDebugMode->Caption(), StationMain()->Base->DebugMode_OnOff, cbDebugMode->Checked()));
}

// ---- OK: apply ----

bool TfrmModuleSetupForm::ApplySoftware()
{
    // The usual pattern for each owner is switches first, then numbers and paths, then the save. A
    // save moved ahead of its setters would store the old values.
    TfrmTester* t = frmTester;
    TGlobalVariable* g = Settings();
    ApplySwitches(*this, Block::Tester);
    // The dual-lot manager refuses "on" on a machine that is not the twin.
    if (t && t->LotManager) Quietly(cbSoftwareDualLotMgmt, t->LotManager->IsDualLotActive());
    ApplySwitches(*this, Block::QuelmMaster);
    ApplySwitches(*this, Block::FlexiBin);
    ApplySwitches(*this, Block::IoEot);
    ApplySwitches(*this, Block::ReelAbort);
    if (t && t->FlexiBin)
        t->FlexiBin->SetBinFullReachThreshold(NumberOr(meditBinFullReachThreshold, 0));
    ApplySwitches(*this, Block::SmartBin);
    ApplySwitches(*this, Block::Detape);
    // The fallbacks 300 and 10 apply to unreadable text, which CheckSoftwareFields turns away
    // beforehand.
    if (CDetape* d = Detaper()) {
        d->SetMaxConsecutiveEmptyPocketBetweenSplice(
            int16_t(NumberOr(meditMaxConsecutiveEmptyPocketBetweenSplice, 300)));
        d->SetMinConsecutiveEmptyPocketBetweenSplice(
            int16_t(NumberOr(meditMinConsecutiveEmptyPocketBetweenSplice, 10)));
    }
    ApplySwitches(*this, Block::QmBinSummary);
    ApplySwitches(*this, Block::TestRejectRetest);
    ApplySwitches(*this, Block::BucketDrawer);
    // Follows the bucket drawer switches, so that the save finds their new state.
    if (g) g->SaveBucketDrawerSetting();

    // Customer 1 has the lot management and bin slip features; any other customer has them off,
    // whatever the boxes show (paths, names and numbers stay).
    const bool customer1 = grpCustomerID->ItemIndex() == 1;
    // Null for any customer but 1, so the two `if (lm)` parts below are skipped and the stored
    // paths and timeout survive. The switches take the other route: their blocks still run, with
    // customer1 false, and hand over "off". The customer is read from the radio group, so a choice
    // just made in this window counts at once.
    CLotManagement* lm = customer1 && t ? t->LotManagement : nullptr;
    ApplySwitches(*this, Block::LotManagement, customer1);
    if (lm) {
        lm->SetProtocolDummyValue(edtProtocolDummyValue->Text());
        lm->SetProductDirectoryDownloadPath(editProductInfoDownloadPath->Text());
    }
    ApplySwitches(*this, Block::ThServerRecipe, customer1);
    ApplySwitches(*this, Block::TesterAutolink, customer1);
    if (lm) {
        // The range is tested before the cast, because a 16-bit value would wrap: 70000 would
        // become 4464. Unreadable text, negative numbers and anything above 65535 all end up as
        // 60.
        int timeout = 60;
        if (!TryStrToInt(Trim(edtTesterAutolinkTimeOut->Text()), timeout) || timeout < 0 ||
            timeout > 65535)
            timeout = 60;
        lm->SetTesterAutolinkTimeOut(std::uint16_t(timeout));
    }
    ApplySwitches(*this, Block::SorterLotTraveler, customer1);
    ApplySwitches(*this, Block::SqlRecipe, customer1);
    // For another customer the link is not touched here and keeps its server, user and password;
    // its switches are still turned off through the blocks around this one.
    if (CSqlServerManager* sql = customer1 ? RecipeLink() : nullptr) {
        sql->SetServerName(txtSqlServerName->Text());
        sql->SetUserName(txtSqlServerUserName->Text());
        sql->SetPassword(txtSqlServerPassword->Text());
        sql->SetDatabaseName(txtSqlServerDatabaseName->Text());
        sql->SetOdbcDriver(txtSqlServerConnectionString->Text());
    }
    ApplySwitches(*this, Block::SqlPriority, customer1);
    // Unlike the switches above, debug mode is not forced off for another customer but stays as it
    // is.
    if (customer1 && StationMain() && StationMain()->Base)
        StationMain()->Base->SetDebugMode(cbDebugMode->Checked());

    // One box for the sorter's high-yield bins and for their PLC block (below).
    if (t && t->HighYieldBinSorter)
        t->HighYieldBinSorter->SetActivated(cbActivateHYBFeature->Checked());
    ApplySwitches(*this, Block::VisionReject);
    ApplySwitches(*this, Block::OtherReject);
    CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr;
    ApplySwitches(*this, Block::HighYieldBin);
    if (hyb) {
        // Here the fallback is the count in force, so unreadable text leaves it unchanged instead
        // of setting it to 0.
        hyb->TotalHYBModule = std::uint16_t(NumberOr(meditTotalHYBModule, hyb->TotalHYBModule));
        hyb->TotalBinInOneHYBModule =
            std::uint16_t(NumberOr(meditTotalBinInOneHYBModule, hyb->TotalBinInOneHYBModule));
    }
    ApplySwitches(*this, Block::HighYieldBinMapping);
    // One save after the feature switches, both counts and the mapping switches. It has to stay
    // behind the mapping block, or a change made there would miss this save.
    if (hyb) hyb->SaveSettings();
    ApplySwitches(*this, Block::ReelScanInfo);
    if (g) g->ReelScanInfoServerPath = NormaliseFolderPath(editReelScanInfoUploadPath->Text());
    ApplySwitches(*this, Block::LogEndReelTime);
    // Placed after the reel scan switches, the upload path and the end-reel-time switches, so that
    // one save follows all three.
    if (g) g->SaveReelScanInfoFeature();
    CPLCUserSettings* user = StationMain() ? StationMain()->PLCUserSettings.get() : nullptr;
    ApplySwitches(*this, Block::PartialReelRemoval);
    if (CMachineData* md = MachineData()) {
        md->UserFactorInYieldLossPercentage =
            std::uint16_t(NumberOr(meditYieldLossFactorInPercentage, 0));
        md->Save();
    }
    // The partial-reel box goes to the PLC's user settings too.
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
    // The PLC has a single bit for the loggers of all stations, so it is set once from the shared
    // box, after the loop, whether or not any logger exists.
    if (user) {
        user->SetHandshakeBit(db52::TestBinLoggerActivated, cbActivateTestBinDataLogger->Checked());
        user->WriteUserSettings();
    }
    // With no button chosen the index is -1; the loggers then keep their own display setting
    // instead of being handed -1.
    for (int n = 1; n <= 6; ++n)
        if (CTestBinDataLogger* logger = TestLogger(n))
            if (rgMCTestBitsDisplay->ItemIndex() >= 0)
                logger->SetBitsResultDisplay(short(rgMCTestBitsDisplay->ItemIndex()));
    ApplySwitches(*this, Block::TapeScannerLog);
    if (g) {
        g->TapeScannerLogServerPath = NormaliseFolderPath(editTapeScannerLogUploadPath->Text());
        g->SaveTapeScannerLogUpload();
    }
    ApplySwitches(*this, Block::AutoLogOff);
    if (g) {
        // Assigned directly to the member, so nothing is stored until the save below.
        g->UiAutoLogOffForHigherLevelTimeOut =
            std::uint16_t(NumberOr(meditAutoLogOffTimeOutInSecond, 0));
        g->SaveUiAutoLogOff();
    }
    ApplySwitches(*this, Block::CheckNetwork);
    if (g) g->SaveNetworkCheckFeature();
    ApplySwitches(*this, Block::VisionLogger);
    if (CVisionBinDataLogger* logger = VisionLogger()) {
        logger->SetVisionStation(edtVision[0]->Text());
        // The sample size shown here is the logger's own; OK hands it back too.
        const auto size = std::uint16_t(NumberOr(meditVisionBinDataLogSampleSize, 0));
        // Saves when the number really differs, so an OK without a change here does not write the
        // logger's settings again. The member is assigned directly, hence the explicit save.
        if (logger->SampleSize != size) {
            logger->SampleSize = size;
            logger->SaveSettings();
        }
    }
    ApplySwitches(*this, Block::ProcessorCore);
    if (g) {
        g->ProcessorCoreAssignmentForSoftPLC = NumberOr(meditProcessorCoreAssignment, 4);
        g->SaveSoftPlcCoreAssignment();
    }
    ApplySwitches(*this, Block::HandlerBin);
    // No step above ends the method early: an owner that is missing is passed over, and the result
    // is still true.
    return true;
}

// ---- Product-info folder: stored at once ----

void TfrmModuleSetupForm::btnBrowseProductInfoDownloadPathClick(vcl::TObject*)
{
    CLotManagement* lm = frmTester ? frmTester->LotManagement : nullptr;
    // The dialog starts from the text in the box, and a cancel returns before anything is stored.
    AnsiString chosen = editProductInfoDownloadPath->Text();
    if (!vcl::Dialogs::SelectDirectory("Select Device Info Download Path", chosen)) return;
    if (!lm) return;
    // The path goes to its owner here and does not wait for OK, so cancelling the setup window
    // afterwards does not bring the old one back.
    lm->SetProductDirectoryDownloadPath(NormaliseFolderPath(chosen));
    // The box is filled from the owner and not from the dialog, so it shows the path as stored.
    // The audit of a later OK then finds box and owner equal and reports no change for this path.
    editProductInfoDownloadPath->setText(lm->ProductDirectoryDownloadPath);
}

void TfrmModuleSetupForm::btnClearProductInfoDownloadPathClick(vcl::TObject*)
{
    CLotManagement* lm = frmTester ? frmTester->LotManagement : nullptr;
    if (!lm) return;
    // The empty path is stored at once, just like a chosen one. Without lot management the handler
    // has already returned and the box keeps its text.
    lm->SetProductDirectoryDownloadPath("");
    editProductInfoDownloadPath->setText(lm->ProductDirectoryDownloadPath);
}
