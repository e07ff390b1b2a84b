// The software pages of the module setup window: their controls, the rules that keep the
// feature boxes consistent while the operator edits them, and the folder settings.
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/ModuleSetupFeatureRows.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/ModuleSetupSharedRules.h"

#include <algorithm>

namespace {

using F = TfrmModuleSetupForm;

// A box that may only be on while another is: checking it with the other off unchecks it and
// says so.
struct NeedsRule {
    // Pointers to members, not to boxes: the tables can be constant and built before any form
    // exists, and FeatureBoxClick resolves them with this->* on its own form.
    vcl::TCheckBox* F::*box;
    vcl::TCheckBox* F::*needs;
    const char* caption;
    const char* text;
};
constexpr const char* kNeedsLotManagement = "Must activate Lot Management to use this feature !!";
// Each box may stand here once, because FeatureBoxClick stops at the first row that matches; a box
// with two conditions would need more than a second row. Conditions can chain:
// cbActivatePrioritySelectionToMcID needs cbSqlServerRecipeManagement, which itself needs
// cbLotManagement.
const NeedsRule kNeeds[] = {
    {&F::cbTHServerRecipeManagement, &F::cbLotManagement,
     "Lot Management Feature - TH Server Recipe", kNeedsLotManagement},
    {&F::cbSqlServerRecipeManagement, &F::cbLotManagement,
     "Lot Management Feature - TH Server Recipe- SQL Type", kNeedsLotManagement},
    {&F::cbActivatePrioritySelectionToMcID, &F::cbSqlServerRecipeManagement,
     "Lot Management Feature - TH Server Recipe",
     "Must activate Sql Server Recipe Management to use this feature !!"},
    {&F::cbActivateMultiTesterIpcAutolink, &F::cbLotManagement,
     "Lot Management Feature - Activate Multi Tester IPC Autolink", kNeedsLotManagement},
    {&F::cbActivateHYBMapByGoodYieldCalc, &F::cbActivateHYBFeature,
     "High Yield Bin Feature - Good Yield Calc",
     "Must activate High Yield Bin to use this feature !!"},
    {&F::cbActivateHYBSpecialMapping, &F::cbActivateHYBFeature,
     "High Yield Bin Feature - HYB Special Mapping",
     "Must activate High Yield Bin to use this feature !!"},
    {&F::cbActivateMergeMultipleBinResult, &F::cbActivateHandlerBinMultiBin,
     "Handler Bin Multi Bin Feature - Merge Multiple Test Result",
     "Must activate Handler Bin Multi Bin to use this feature !!"},
    {&F::cbActivateOtherRejectBinScan, &F::cbActivateOtherRejectBinFeature,
     "Other Reject Bin Feature - Other Reject Bin Scan",
     "Must activate Other Reject Bin to use this feature !!"},
    {&F::cbActivateVisionRejectBinScan, &F::cbActivateVisionRejectBinFeature,
     "Vision Reject Bin Feature - Vision Reject Bin Scan",
     "Must activate Vision Reject Bin to use this feature !!"},
};

// A box whose unchecking unchecks its options.
struct ClearsRule {
    vcl::TCheckBox* F::*box;
    std::vector<vcl::TCheckBox * F::*> options;
};
// The options are cleared quietly, so no rule of theirs runs and nothing cascades. A row therefore
// has to name indirect dependants as well: cbLotManagement lists cbActivatePrioritySelectionToMcID
// although that box hangs on cbSqlServerRecipeManagement.
const ClearsRule kClears[] = {
    {&F::cbActivateHYBFeature,
     {&F::cbActivateHYBMapByGoodYieldCalc, &F::cbActivateHYBSpecialMapping}},
    {&F::cbActivateHandlerBinMultiBin, {&F::cbActivateMergeMultipleBinResult}},
    {&F::cbActivateOtherRejectBinFeature, {&F::cbActivateOtherRejectBinScan}},
    {&F::cbActivateVisionRejectBinFeature,
     {&F::cbActivatedVisionPusher, &F::cbActivateVisionRejectBinScan}},
    {&F::cbLotManagement,
     {&F::cbRetapeOrTestNTapeOption, &F::cbActivateMultiTesterIpcAutolink,
      &F::cbTHServerRecipeManagement, &F::cbSqlServerRecipeManagement,
      &F::cbActivatePrioritySelectionToMcID}},
};

// Takes the caption first and the text second, the reverse of MessageBox; swapping them still
// compiles.
void Box(const AnsiString& caption, const AnsiString& text, bool warning = false)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | (warning ? vcl::MB_ICONWARNING : 0));
}

}  // namespace

// Only appends row descriptions to the caller's list; the Init functions run later, on the
// finished control. The order of the appends matters where rows.back() is used to add to the row
// just made.
void TfrmModuleSetupForm::AddSoftwareRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    // The next free top on each of the three sheets, indexed by sheetIndex; a box takes 20 and the
    // first one sits at 8.
    int y[3] = {8, 8, 8};
    // Software 2's feature captions are the longest: its boxes reach up to its right column.
    const int widths[3] = {370, 400, 740};
    // Software 2's boxes start at 8 and are 400 wide, so they end at 408, just left of this
    // column.
    const int r2 = 412;
    // A sheet name that is neither of the two Software pages falls to index 2, the layout of the
    // lot management page.
    auto sheetIndex = [](const char* sheet) {
        const AnsiString s = sheet;
        return s == "ctlTabSoftware" ? 0 : s == "ctlTabSoftware2" ? 1 : 2;
    };
    // The feature boxes in the pages' order; each is bound to FeatureBoxClick except the two with
    // handlers of their own.
    for (const modulesetup::SwitchRow& b : modulesetup::SwitchRows()) {
        const int i = sheetIndex(b.sheet);
        // The Software page wraps into a second column once its counter passes 470. The 24th box
        // has y 468 and stays at left 8; the 25th has y 488 and goes to left 390, top 18. The
        // fixed controls of that column begin at top 196, so eight boxes fit above them and a
        // ninth, from 178 to 198, would overlap.
        auto row = design::MakeMemberRow<TCheckBox>(b.box, b.name)
                       .In(b.sheet)
                       .Caption(b.caption)
                       .Visible(b.visible)
                       .Bounds(i == 0 && y[0] > 470 ? 390 : 8,
                               i == 0 && y[0] > 470 ? y[i] - 470 : y[i], widths[i], 20);
        if (b.hint) row.Hint(b.hint).ShowHint(true);
        if (b.box == &F::cbSoftwareOrvonet)
            row.OnClick(&F::cbSoftwareOrvonetClick);
        else if (b.box == &F::cbFlexiBinActivated)
            row.OnClick(&F::cbFlexiBinActivatedClick);
        else
            row.OnClick(&F::FeatureBoxClick);
        rows.push_back(std::move(row));
        // Advances for a hidden box too, so a row with visible false leaves a gap instead of
        // moving the later boxes up.
        y[i] += 20;
    }
    // A label ends before the box beside it, but for one with its box below it.
    auto label = [&](TLabel* F::*member, const char* name, const char* sheet, const char* caption,
                     int x, int top, int width = 186) {
        // The default width of 186 fits both columns: from 390 a label ends at 576, before a box
        // at 580, and from 412 it ends at 598, before one at 600. Longer captions need their own
        // width or a box below them.
        rows.push_back(design::MakeMemberRow<TLabel>(member, name)
                           .In(sheet)
                           .Caption(caption)
                           .Bounds(x, top, width, 18));
    };
    // The mask pointer is captured and read when the control is initialised, so it must outlive
    // this function, as string literals do. The digits in the mask cap the entry: "999;1;0" takes
    // at most three.
    auto masked = [&](TMaskEdit* F::*member, const char* name, const char* sheet, const char* mask,
                      int x, int top, bool visible = true) {
        rows.push_back(design::MakeMemberRow<TMaskEdit>(member, name)
                           .In(sheet)
                           .Visible(visible)
                           .Bounds(x, top, 60, 22)
                           .Init([mask](TMaskEdit& e) { e.setEditMask(mask); }));
    };
    auto edit = [&](TEdit* F::*member, const char* name, const char* sheet, int x, int top, int w) {
        rows.push_back(design::MakeMemberRow<TEdit>(member, name).In(sheet).Bounds(x, top, w, 22));
    };
    auto button = [&](TButton* F::*member, const char* name, const char* sheet, const char* caption,
                      int x, int top, void (F::*click)(TObject*)) {
        rows.push_back(design::MakeMemberRow<TButton>(member, name)
                           .In(sheet)
                           .Caption(caption)
                           .Bounds(x, top, 60, 22)
                           .OnClick(click));
    };

    // Software: the numbers and the report folder.
    const char* s1 = "ctlTabSoftware";
    rows.push_back(VCL_ROW_OF(TLabel, "lblBinFullReachThreshold")
                       .In(s1)
                       .Caption("Bin Full Reach Threshold :")
                       .Bounds(390, 200, 180, 18));
    masked(&F::meditBinFullReachThreshold, "meditBinFullReachThreshold", s1, "99999;1;0", 680, 196);
    rows.push_back(VCL_ROW_OF(TLabel, "lblMaxConsecutiveEmptyPocket")
                       .In(s1)
                       .Caption("Max Consecutive Empty Pocket Between Splice")
                       .Bounds(390, 226, 286, 18));
    masked(&F::meditMaxConsecutiveEmptyPocketBetweenSplice,
           "meditMaxConsecutiveEmptyPocketBetweenSplice", s1, "999;1;0", 680, 222);
    rows.push_back(VCL_ROW_OF(TLabel, "lblMinConsecutiveEmptyPocket")
                       .In(s1)
                       .Caption("Min Consecutive Empty Pocket Between Splice")
                       .Bounds(390, 252, 286, 18));
    masked(&F::meditMinConsecutiveEmptyPocketBetweenSplice,
           "meditMinConsecutiveEmptyPocketBetweenSplice", s1, "999;1;0", 680, 248);
    // Both number boxes of this line are made hidden by the last argument and get no label here.
    masked(&F::meditTotalHYBModule, "meditTotalHYBModule", s1, "99;1;0", 580, 274, false);
    masked(&F::meditTotalBinInOneHYBModule, "meditTotalBinInOneHYBModule", s1, "99;1;0", 650, 274,
           false);
    label(&F::lblReelScanReportServerPath, "lblReelScanReportServerPath", s1,
          "Report Upload Path :", 390, 304);
    edit(&F::editReelScanInfoUploadPath, "editReelScanInfoUploadPath", s1, 390, 324, 240);
    button(&F::btnBrowseReelScanInfoUploadPath, "btnBrowseReelScanInfoUploadPath", s1, "Browse",
           636, 324, &F::btnBrowseReelScanInfoUploadPathClick);
    button(&F::btnClearReelScanInfoUploadPath, "btnClearReelScanInfoUploadPath", s1, "Clear", 700,
           324, &F::btnClearReelScanInfoUploadPathClick);
    label(&F::lblYieldLossFactor, "lblYieldLossFactor", s1, "Yield Loss Factor (%) :", 390, 356);
    masked(&F::meditYieldLossFactorInPercentage, "meditYieldLossFactorInPercentage", s1, "99;1;0",
           580, 352);

    // Software 2.
    const char* s2 = "ctlTabSoftware2";
    label(&F::lblTimeOut, "lblTimeOut", s2, "TimeOut in Seconds : ", r2, 8);
    masked(&F::meditAutoLogOffTimeOutInSecond, "meditAutoLogOffTimeOutInSecond", s2, "999;1;0",
           r2 + 188, 4);
    label(&F::lblLogSampleSize, "lblLogSampleSize", s2, "Sample Size :", r2, 34);
    masked(&F::meditTestBinDataLogSampleSize, "meditTestBinDataLogSampleSize", s2, "9999;1;0",
           r2 + 188, 30);
    // The order of the two items is their meaning for ItemIndex: 0 is 8 bits and 1 is 16 bits. A
    // new choice belongs at the end, or the existing indexes shift.
    rows.push_back(VCL_ROW(rgMCTestBitsDisplay)
                       .In(s2)
                       .Caption(" Test Bits Display ")
                       .Bounds(r2, 58, 200, 44)
                       .Init([](TRadioGroup& g) {
                           g.setColumns(2);
                           g.Items()->Add("8 bits");
                           g.Items()->Add("16 bits");
                       }));
    label(&F::lblTapeScannerLogUploadPath, "lblTapeScannerLogUploadPath", s2,
          "Tape Scanner Log Upload Path :", r2, 110, 240);
    edit(&F::editTapeScannerLogUploadPath, "editTapeScannerLogUploadPath", s2, r2, 130, 218);
    button(&F::btnBrowseTapeScannerLogUploadPath, "btnBrowseTapeScannerLogUploadPath", s2, "Browse",
           636, 130, &F::btnBrowseTapeScannerLogUploadPathClick);
    button(&F::btnClearTapeScannerLogUploadPath, "btnClearTapeScannerLogUploadPath", s2, "Clear",
           700, 130, &F::btnClearTapeScannerLogUploadPathClick);
    label(&F::lblVisionLogSampleSize, "lblVisionLogSampleSize", s2, "Sample Size :", r2, 162);
    masked(&F::meditVisionBinDataLogSampleSize, "meditVisionBinDataLogSampleSize", s2, "9999;1;0",
           580, 158);
    label(&F::lblProcessorCoreAssignment, "lblProcessorCoreAssignment", s2,
          "Processor Core Assignment :", r2, 188);
    masked(&F::meditProcessorCoreAssignment, "meditProcessorCoreAssignment", s2, "99;1;0", r2 + 188,
           184);
    label(&F::lblTotalProcessorCore, "lblTotalProcessorCore", s2, "Total Processor Core :  ", 390,
          214);

    // Software - Lot Management.
    const char* lm = "ctlTabLotManagement";
    struct Labelled {
        TEdit* F::*member;
        const char* name;
        const char* label;
        const char* caption;
        bool secret = false;
    };
    // The order is the layout: entry i is placed at top 160 + 28 * i. The second entry lands at
    // 188, where the Browse and Clear buttons for the product info path are fixed by number, and
    // the last one, at 384, is made read-only after the loop. Moving an entry means adjusting
    // those places too.
    const Labelled edits[] = {
        {&F::edtProtocolDummyValue, "edtProtocolDummyValue", "lblProtocolDummyValue",
         "Dummy Value (Command Protocol) :"},
        {&F::editProductInfoDownloadPath, "editProductInfoDownloadPath",
         "lblProductInfoDownloadPath", "Product Info Download Path :"},
        {&F::edtTesterAutolinkTimeOut, "edtTesterAutolinkTimeOut", "lblTesterAutolinkTimeOut",
         "Tester Autolink TimeOut In Seconds :"},
        {&F::txtSqlServerName, "txtSqlServerName", "lblSqlServerName", "SQL Server Name :"},
        {&F::txtSqlServerUserName, "txtSqlServerUserName", "lblSqlServerUserName",
         "SQL Server User Name :"},
        {&F::txtSqlServerPassword, "txtSqlServerPassword", "lblSqlServerPassword",
         "SQL Server Password :", true},
        {&F::txtSqlServerDatabaseName, "txtSqlServerDatabaseName", "lblSqlServerDatabaseName",
         "SQL Server Database Name :"},
        {&F::txtSqlServerConnectionString, "txtSqlServerConnectionString",
         "lblSqlServerConnectionString", "SQL Server Conection String : "},
        {&F::txtMachineIDDisplay, "txtMachineIDDisplay", "lblMachineIDDisplay", "Machine ID :"},
    };
    // Leaves room for seven feature boxes on this page: they end at 148, while an eighth would
    // reach 168 and run into the first edit.
    int top = 160;
    for (const Labelled& e : edits) {
        rows.push_back(design::MakeRow<TLabel, F>(e.label).In(lm).Caption(e.caption).Bounds(
            8, top + 4, 220, 18));
        edit(e.member, e.name, lm, 236, top, 300);
        // The last row is the edit only because edit() has just appended it after its label. The
        // function takes a TEdit, so this line has to stay directly behind that call.
        if (e.secret) rows.back().Init([](TEdit& ed) { ed.setPasswordChar('*'); });
        top += 28;
    }
    // Still the machine ID edit, the last one of the loop; the button rows below must come after
    // this line, or rows.back() would be a button.
    rows.back().Init([](TEdit& e) { e.setReadOnly(true); });
    button(&F::btnBrowseProductInfoDownloadPath, "btnBrowseProductInfoDownloadPath", lm, "Browse",
           544, 188, &F::btnBrowseProductInfoDownloadPathClick);
    button(&F::btnClearProductInfoDownloadPath, "btnClearProductInfoDownloadPath", lm, "Clear", 608,
           188, &F::btnClearProductInfoDownloadPathClick);
}

// ---- Interlocks ----

void TfrmModuleSetupForm::cbSoftwareOrvonetClick(vcl::TObject*)
{
    if (quiet_) return;
    if (!cbSoftwareOrvonet->Checked()) Quietly(cbSoftwareOrvonetDebug, false);
}

// Only reminds and never changes a box. The active page is tested so that a click arriving while
// another page is in front shows nothing.
void TfrmModuleSetupForm::cbFlexiBinActivatedClick(vcl::TObject*)
{
    if (quiet_) return;
    modulesetup::WarnFlexiBinWithoutRs232(cbFlexiBinActivated->Checked(),
                                          cbRS232TestResultActivated->Checked(),
                                          ctlPageCtrlModuleSetup->ActivePage() == ctlTabSoftware);
}

// Setting a box can raise its click event, which the handlers ignore while quiet_ is above zero.
// It is a count and not a flag so that calls can nest: an inner call goes from 1 to 2 and back to
// 1, and the outer one stays quiet.
void TfrmModuleSetupForm::Quietly(vcl::TCheckBox* box, bool checked)
{
    ++quiet_;
    box->setChecked(checked);
    --quiet_;
}

// Runs after the box has changed, so refusing a click means setting the box back. The pairs with
// rules of their own come first, then kNeeds, then kClears; the first match ends the run, except
// that cbLotManagement goes on to its kClears row. A box that matches nothing is left as clicked.
void TfrmModuleSetupForm::FeatureBoxClick(vcl::TObject* sender)
{
    // A box set by a rule or by the fill runs no rule of its own.
    if (quiet_) return;
    auto* box = dynamic_cast<vcl::TCheckBox*>(sender);
    if (!box) return;
    const bool now = box->Checked();

    // These two exclude each other, and a conflict leaves neither on: with cbDetapeActivated
    // ticked, ticking cbPartialOrFullReelAbortFeature shows the message and then unticks both, so
    // the operator has to choose again.
    if (box == cbPartialOrFullReelAbortFeature || box == cbDetapeActivated) {
        const bool reelAbort = box == cbPartialOrFullReelAbortFeature;
        vcl::TCheckBox* other = reelAbort ? cbDetapeActivated : cbPartialOrFullReelAbortFeature;
        if (!other->Checked()) return;
        if (reelAbort)
            Box("Partial / Full Reel Feature CheckBox",
                "Detape feature activated!!\nPlease un-check Detape feature first before check "
                "this!!");
        else
            Box("Detape Feature CheckBox",
                "Partial / Full Reel Abort feature activated!!\nPlease un-check Partial / Full "
                "Reel Abort feature first before check this!!");
        Quietly(other, false);
        Quietly(box, false);
        return;
    }
    // The state passed along is that of the opposite side. TurretSideRefused shows the boxes; the
    // untick is done here, quietly, so it does not start the same rule again.
    if (box == cbDisableTurretA || box == cbDisableTurretB) {
        const bool a = box == cbDisableTurretA;
        if (modulesetup::TurretSideRefused(a, now,
                                           (a ? cbDisableTurretB : cbDisableTurretA)->Checked()))
            Quietly(box, false);
        return;
    }
    // The sorter box copies this one, on as well as off. It works in one direction only: a click
    // on cbFlexiBinSorterActivated itself has no rule here and leaves cbSmartBinActivated alone.
    if (box == cbSmartBinActivated) {
        Quietly(cbFlexiBinSorterActivated, now);
        return;
    }
    if (box == cbQMRejectBinSummaryFeature) {
        if (cbSoftwareQuelmMaster->Checked()) return;
        Box("QM Bin Summary Feature", "Must activate QM to use this feature !!");
        Quietly(box, false);
        return;
    }
    // No return at the end of this block, on purpose for what follows: cbLotManagement is off by
    // then, so its kClears row below also unticks the five options. The debug box is cleared by
    // name because the quiet untick of cbSoftwareOrvonet skips the handler that would do it.
    if (box == cbLotManagement && cbSoftwareOrvonet->Checked()) {
        Box("Lot Management Feature",
            "Please deactivate OrvoNet Module first before activate this !", true);
        Quietly(cbSoftwareOrvonet, false);
        Quietly(cbSoftwareOrvonetDebug, false);
        Quietly(cbLotManagement, false);
    }
    // The two options exclude each other and both need cbLotManagement. Unticking is always
    // accepted. In a conflict the newly ticked box gives way and the earlier one stays, unlike the
    // reel abort and detape pair.
    if (box == cbRetapeOrTestNTapeOption || box == cbTestNTapeUsingSorterLotTravelerOption) {
        if (!now) return;
        const bool retape = box == cbRetapeOrTestNTapeOption;
        vcl::TCheckBox* other =
            retape ? cbTestNTapeUsingSorterLotTravelerOption : cbRetapeOrTestNTapeOption;
        // Does not return, so the test for the other option still runs: with lot management off
        // and the other option ticked, the operator gets both messages, one after the other.
        if (!cbLotManagement->Checked()) {
            Quietly(box, false);
            Box(retape ? "Lot Management Feature - Retape or Test N Tape Using Sorter Lot Traveler"
                       : "Lot Management Feature - Test N Tape Using Sorter Lot Traveler Option",
                kNeedsLotManagement);
        }
        if (other->Checked()) {
            Quietly(box, false);
            Box("Lot Management Feature - Test N Tape Using Sorter Lot Traveler Option",
                retape ? "Test N Tape Using Sorter Lot Traveler is activated ! Please select 1 "
                         "option only ! "
                       : "Retape Or Test N Tape feature is activated ! Please select 1 option "
                         "only ! ");
        }
        return;
    }
    // Only a tick is tested. With cbActivateHYBFeature off, ticking cbActivateHYBSpecialMapping
    // unticks it and then shows the message, so the boxes are already consistent while the message
    // is open. The return also applies when nothing was wrong: a box listed here does not reach
    // kClears, and a row for it there would have no effect.
    for (const NeedsRule& rule : kNeeds) {
        if (box != this->*rule.box) continue;
        if (now && !(this->*rule.needs)->Checked()) {
            Quietly(box, false);
            Box(rule.caption, rule.text);
        }
        return;
    }
    for (const ClearsRule& rule : kClears) {
        if (box != this->*rule.box) continue;
        // Reads the box again and does not use now, which was taken at the start: after the
        // cbSoftwareOrvonet conflict above now can still be true while cbLotManagement has been
        // unticked.
        if (!box->Checked())
            for (auto option : rule.options) Quietly(this->*option, false);
        return;
    }
}

void TfrmModuleSetupForm::grpMachineTypeClick(vcl::TObject*)
{
    // These machine types can only sort.
    const int type = grpMachineType->ItemIndex();
    // For type indexes 2, 4 and 5 any other mode goes back to index 0: type 4 with mode 1 ends as
    // mode 0. The test for a mode other than 0 also ends the recursion if setting the index raises
    // the mode's own click, which leads back here.
    if ((type == 2 || type == 4 || type == 5) && grpMachineMode->ItemIndex() != 0)
        grpMachineMode->setItemIndex(0);
}

// The same rule from the other side: picking a mode that the current machine type does not allow
// is undone at once.
void TfrmModuleSetupForm::grpMachineModeClick(vcl::TObject* sender) { grpMachineTypeClick(sender); }

void TfrmModuleSetupForm::grpCustomerIDClick(vcl::TObject*)
{
    ShowCustomerOptions(grpCustomerID->ItemIndex());
}

// ---- Folders ----

AnsiString TfrmModuleSetupForm::NormaliseFolderPath(const AnsiString& folder)
{
    // The path layer's one rule for stored folders (a mapped drive stored under its share).
    return rtl::NormaliseFolder(folder);
}

// The current text goes in as the starting folder and the choice comes back in the same variable.
// Cancelling returns before the edit is touched, so the old path stays; a chosen folder is
// normalised first, so the edit shows the form in which it is stored.
void TfrmModuleSetupForm::BrowseFolder(const AnsiString& title, vcl::TEdit* edit)
{
    AnsiString chosen = edit->Text();
    if (!vcl::Dialogs::SelectDirectory(title, chosen)) return;
    edit->setText(NormaliseFolderPath(chosen));
}

// The Browse and Clear handlers from here on change only the text of their edit; they store
// nothing themselves.
void TfrmModuleSetupForm::btnBrowseReelScanInfoUploadPathClick(vcl::TObject*)
{
    BrowseFolder("Select Reel Scan Report Upload Path", editReelScanInfoUploadPath);
}
void TfrmModuleSetupForm::btnClearReelScanInfoUploadPathClick(vcl::TObject*)
{
    editReelScanInfoUploadPath->setText("");
}
void TfrmModuleSetupForm::btnBrowseTapeScannerLogUploadPathClick(vcl::TObject*)
{
    BrowseFolder("Select Tape Scanner Log Report Upload Path", editTapeScannerLogUploadPath);
}
void TfrmModuleSetupForm::btnClearTapeScannerLogUploadPathClick(vcl::TObject*)
{
    editTapeScannerLogUploadPath->setText("");
}
