/*
 * Builds the chip-type editor and runs its editing cycle, adding the controls the cycle does not
 * know: the four program boxes with their Open File buttons, and Bin Set. The constructor lays out
 * the controls, binds them to the data module and starts the cycle; the button handlers then move
 * the cycle and set the extra controls to match. kProgramFiles drives the layout, the field
 * bindings and the Open File clicks alike. The filter box narrows the table the grid shows, and
 * filtering is dropped on activation and on a confirmed close.
 */
#include "ui/lot/ProductDirectory.h"

#include "core/GlobalVariable.h"
#include "core/BuildTraits.h"
#include "core/StringTable.h"
#include "platform/vcl/Design.h"
#include "model/DMChip.h"
#include "ui/lot/MasterGrid.h"
#include "ui/lot/ViewBinSetting.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

TfrmProductDirectory* frmProductDirectory = nullptr;

namespace {

constexpr const char* kCaption = "Product Directory";

// Null while there is no data module, so callers test the pointer before asking whether the table
// is active.
db::TTable* Chips() { return clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr; }

// The programs the lot start uploads, one row each: the label, the edit over the chip type's
// field and its "Open File" button, which picks the file from the tester's folder.
struct ProgramFile {
    const char* label;
    const char* caption;
    vcl::TDBEdit* TfrmProductDirectory::*edit;
    const char* editName;
    vcl::TButton* TfrmProductDirectory::*button;
    const char* buttonName;
    void (TfrmProductDirectory::*click)(vcl::TObject*);
    const char* field;
    AnsiString TGlobalVariable::*folder;
};
using P = TfrmProductDirectory;
// The order matters: the click handlers pass fixed indices 0 to 3, and an entry's position sets
// its height on the form. The third entry is captioned Test Station 3 but works on the No1Cal box,
// field and folder.
const ProgramFile kProgramFiles[] = {
    {"lblTestStation1", "Test Station 1", &P::txtDBEditLotSetupTesterNo1TestFile,
     "txtDBEditLotSetupTesterNo1TestFile", &P::btnTesterNo1TestProg, "btnTesterNo1TestProg",
     &P::btnTesterNo1TestProgClick, "ZU300No1TestFile", &TGlobalVariable::TesterNo1TestDir},
    {"lblTestStation2", "Test Station 2", &P::txtDBEditLotSetupTesterNo2TestFile,
     "txtDBEditLotSetupTesterNo2TestFile", &P::btnTesterNo2TestProg, "btnTesterNo2TestProg",
     &P::btnTesterNo2TestProgClick, "ZU300No2TestFile", &TGlobalVariable::TesterNo2TestDir},
    {"lblTestStation3", "Test Station 3", &P::txtDBEditLotSetupTesterNo1CalFile,
     "txtDBEditLotSetupTesterNo1CalFile", &P::btnTesterNo1CalProg, "btnTesterNo1CalProg",
     &P::btnTesterNo1CalProgClick, "ZU300No1CalFile", &TGlobalVariable::TesterNo1CalDir},
    {"lblCalibration", "Calibration", &P::txtDBEditLotSetupTesterNo2CalFile,
     "txtDBEditLotSetupTesterNo2CalFile", &P::btnTesterNo2CalProg, "btnTesterNo2CalProg",
     &P::btnTesterNo2CalProgClick, "ZU300No2CalFile", &TGlobalVariable::TesterNo2CalDir},
};

// Either program's settings: the variant's main window gives no TMainServices.
AnsiString Folder(AnsiString TGlobalVariable::*dir)
{
    // Without a settings object the folder is an empty string, so PickProgram still gets a usable
    // argument.
    const TGlobalVariable* g = setup::Settings();
    return g ? g->*dir : AnsiString();
}

}  // namespace

TfrmProductDirectory::TfrmProductDirectory(vcl::TComponent* owner) : TMasterEditorForm(owner)
{
    using namespace vcl;
    using F = TfrmProductDirectory;
    auto box = [](int length) { return [length](TDBEdit& e) { e.setMaxLength(length); }; };
    std::vector<design::Row<F>> rows = {
        VCL_ROW_OF(TLabel, "lblChipType").Caption("Chip Type :").Bounds(16, 18, 100, 18),
        VCL_ROW(txtDBEditChipType).Bounds(120, 14, 300, 24).Init(box(100)),
        VCL_ROW_OF(TLabel, "lblControlFile").Caption("Control File :").Bounds(440, 18, 100, 18),
        VCL_ROW(txtDBEditControlFile)
            .Bounds(540, 14, 200, 24)
            .Hint("Options:#AL-Yield Alert, #BS-Scanner, #T1-Enable Test1, #T2-Enable Test3, "
                  "#TA-Enable all test, #RP-Reverse Polarity")
            .ShowHint(true)
            .Init(box(50)),
        VCL_ROW_OF(TLabel, "lblTestMeasurementProgram")
            .Caption("Test Measurement Program")
            .Bounds(16, 50, 200, 18),
    };
    for (const ProgramFile& p : kProgramFiles) {
        // The index is the distance from the start of the array, so p must stay a reference; a
        // copy would give a meaningless offset. The second entry lands at 74 + 32 * 1 = 106, the
        // fourth at 170.
        const int top = 74 + 32 * int(&p - kProgramFiles);
        rows.push_back(
            design::MakeRow<TLabel, F>(p.label).Caption(p.caption).Bounds(16, top + 4, 100, 18));
        rows.push_back(design::MakeMemberRow<TDBEdit>(p.edit, p.editName)
                           .Bounds(120, top, 560, 24)
                           .Init(box(100)));
        rows.push_back(design::MakeMemberRow<TButton>(p.button, p.buttonName)
                           .Caption("Open File")
                           .Bounds(690, top - 2, 90, 28)
                           .OnClick(p.click));
    }
    // The filter runs on every change and again on leaving the box, so a pattern left standing
    // after an activation dropped the filter is applied once more on exit.
    const std::vector<design::Row<F>> filter = {
        VCL_ROW_OF(TLabel, "lblFilter").Caption("Filter ChipType :").Bounds(16, 214, 110, 18),
        VCL_ROW(editChiptypeFilter)
            .Bounds(130, 210, 300, 24)
            .Hint("Use this to filter the ChipType listing, * wildcard is useable")
            .ShowHint(true)
            .Init([](TEdit& e) { e.setMaxLength(100); })
            .On(&TEdit::OnChange, &F::editChiptypeFilterExit)
            .OnExit(&F::editChiptypeFilterExit),
        VCL_ROW(grdDBGridProductDirectory).Bounds(16, 244, 760, 300),
    };
    rows.insert(rows.end(), filter.begin(), filter.end());
    // Five buttons in steps of 36 pixels: Edit at 244 down to Cancel at 388. Bin Set and Close
    // Form are placed separately below them.
    AddButtons(rows, {Button::Edit, Button::Add, Button::Delete, Button::OK, Button::Cancel}, "",
               790, 244, 96, 30, 36, 0);
    rows.push_back(
        VCL_ROW(btnBinSet).Caption("Bin Set").Bounds(790, 440, 96, 30).OnClick(&F::btnBinSetClick));
    rows.push_back(ButtonRow<F>(Button::Close).Bounds(790, 514, 96, 30));
    // Build fills the member pointers. Everything after it dereferences them, and StartCycle
    // copies the button pointers, so it has to run first.
    Build(*this,
          FormRow("frmProductDirectory")
              .Caption(kCaption)
              .Position(poScreenCenter)
              .BorderIcons(biSystemMenu | biMinimize)
              .ClientSize(900, 560),
          rows);
    ctlOpenDlg = new TOpenDialog(this);
    ctlOpenDlg->setName("ctlOpenDlg");
    grdDBGridProductDirectory->setReadOnly(true);
    // The edits and the grid are bound once, here, so the data module must exist before this form
    // is made for them to show data. The cycle differs: it looks its table up at each call.
    if (clsDMChip) {
        TDataSource* source = clsDMChip->dboDataSourceTestCfg;
        std::vector<std::pair<TDBEdit*, const char*>> boxes = {
            {txtDBEditChipType, "ChipType"}, {txtDBEditControlFile, "ControlFile"}};
        for (const ProgramFile& p : kProgramFiles) boxes.emplace_back(this->*p.edit, p.field);
        for (auto [e, field] : boxes) {
            e->setDataSource(source);
            e->setDataField(field);
        }
        grdDBGridProductDirectory->setDataSource(source);
    }
    StartCycle(kCaption, grdDBGridProductDirectory)
        .BindModule(&TclsDMChip::dboTableTestCfg, &TclsDMChip::dboDataSourceTestCfg,
                    &TclsDMChip::dboDBProductDirectory);
    // Covers just the two plain edits. The program boxes are left to SetProgramBoxes, which the
    // handlers call after the cycle's step, so a new step must switch both groups.
    cycle_->SetControls = [this](bool writable) {
        txtDBEditChipType->setReadOnly(!writable);
        txtDBEditControlFile->setReadOnly(!writable);
    };
    // The cycle has not run SetControls yet; this gives the read-only look until the first
    // showing.
    for (TDBEdit* e : {txtDBEditChipType, txtDBEditControlFile}) e->setReadOnly(true);
    SetProgramBoxes(false);
}

// Box and button switch together because Open File writes to the field directly: a read-only edit
// alone would not stop it from changing the row.
void TfrmProductDirectory::SetProgramBoxes(bool writable)
{
    for (const ProgramFile& p : kProgramFiles) {
        (this->*p.edit)->setReadOnly(!writable);
        (this->*p.button)->setEnabled(writable);
    }
}

void TfrmProductDirectory::FormShow(vcl::TObject*)
{
    // Customer 1 gets other column titles; the fields stay the same. StationMain() is tested
    // before CustomerID is read because it may be null. The columns are set at each showing, so
    // the titles follow the customer current at that time.
    const bool customer =
        build::kMasterGridTitlesByCustomer && StationMain() && StationMain()->CustomerID == 1;
    SetMasterColumns(
        *grdDBGridProductDirectory,
        {{"ChipType", 200, customer ? "DeviceName" : "ChipType"},
         {"ControlFile", 109, "ControlFile"},
         {"ZU300No1TestFile", 229, customer ? "TestNo1TestProgram" : "ZU300No1TestFile"},
         {"ZU300No2TestFile", 227, customer ? "TestNo2TestProgram" : "ZU300No2TestFile"},
         {"ZU300No1CalFile", 200, customer ? "TestNo3TestProgram" : "ZU300No3TestFile"},
         {"ZU300No2CalFile", 200, customer ? "TestCalProgram" : "ZU300No2CalFile_"}});
    cycle_->Open();
    SetProgramBoxes(false);
    btnBinSet->setEnabled(true);
}

void TfrmProductDirectory::FilterOff()
{
    // A closed table is left alone, since there are no rows to refresh.
    if (db::TTable* t = Chips(); t && t->Active()) {
        t->setFiltered(false);
        t->Refresh();
    }
}

void TfrmProductDirectory::FormActivate(vcl::TObject*)
{
    // The lot start filters the same table, so its pattern may still be in force; dropping it here
    // shows the full list. The text in this form's filter box stays.
    FilterOff();
    cycle_->Activate();
}

void TfrmProductDirectory::btnEditClick(vcl::TObject*)
{
    cycle_->Edit();
    SetProgramBoxes(true);
    // Bin Set stays off until OK or Cancel succeeds. Its click ends in FormActivate, which
    // refreshes the table, and that must not happen amid pending edits.
    btnBinSet->setEnabled(false);
}

void TfrmProductDirectory::btnAddClick(vcl::TObject*)
{
    cycle_->Add();
    SetProgramBoxes(true);
    btnBinSet->setEnabled(false);
}

void TfrmProductDirectory::btnDeleteClick(vcl::TObject*)
{
    for (vcl::TButton* b :
         {btnTesterNo1TestProg, btnTesterNo2TestProg, btnTesterNo1CalProg, btnTesterNo2CalProg})
        b->setEnabled(false);
    btnBinSet->setEnabled(false);
    // Passing false keeps the edits read-only while the deletion waits for OK or Cancel; there is
    // no row to type into.
    cycle_->Delete(false);
}

void TfrmProductDirectory::btnOKClick(vcl::TObject*)
{
    db::TTable* t = Chips();
    // The empty-name check is for the row being written; a deletion that leaves the directory
    // empty has no row to check and is committed.
    const bool rowToCheck = t && t->Active() && !t->IsEmpty();
    // Checked before the cycle posts anything, so the editor stays changing with the row as typed
    // and the focus on the missing name.
    if (rowToCheck && txtDBEditChipType->Text().empty()) {
        vcl::Dialogs::MessageBox(CStringTable::LoadStr(342), "Product Directory - ChipType Name",
                                 vcl::MB_OK);
        txtDBEditChipType->SetFocus();
        return;
    }
    // The cycle has already shown the reason for a refusal and is still changing, so the program
    // boxes and Bin Set keep their state too.
    if (!cycle_->OK()) return;
    SetProgramBoxes(false);
    btnBinSet->setEnabled(true);
}

void TfrmProductDirectory::btnCancelClick(vcl::TObject*)
{
    cycle_->Cancel();
    SetProgramBoxes(false);
    btnBinSet->setEnabled(true);
}

void TfrmProductDirectory::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    // Set first so that each early return keeps the window open. It turns true only after
    // ConfirmClose has had a Yes, dropped the pending changes and closed the table.
    CanClose = false;
    if (!btnClose->Enabled()) return;
    // Filtering goes off only once the close is confirmed: No leaves the list as it was.
    if (!cycle_->ConfirmClose(CStringTable::LoadStr(325), true, [this] { FilterOff(); })) return;
    SetProgramBoxes(false);
    btnBinSet->setEnabled(true);
    CanClose = true;
}

void TfrmProductDirectory::btnBinSetClick(vcl::TObject*)
{
    if (!frmViewBinSetting) return;
    {
        // Both guards live only in this block: they are released when ShowModal returns, before
        // FormActivate runs below.
        vcl::TCursorGuard busy;
        const setup::ModalOpening held(frmViewBinSetting, *this);
        frmViewBinSetting->ShowModal();
    }
    FormActivate(this);  // back from the sub-types: this window is active again
}

void TfrmProductDirectory::PickProgram(vcl::TDBEdit& box, const AnsiString& folder)
{
    ctlOpenDlg->setInitialDir(folder);
    ctlOpenDlg->setDefaultExt("QSC");
    ctlOpenDlg->setFileName("*.*");
    // A cancelled dialog leaves the field as it was.
    if (!ctlOpenDlg->Execute()) return;
    // Field() is null for a box that is not bound. Writing to the field rather than the box's text
    // makes the path part of the row's pending changes, which OK commits and Cancel discards.
    if (db::TField* f = box.Field()) f->setAsString(ctlOpenDlg->FileName());
}

void TfrmProductDirectory::OpenProgramFile(int n)
{
    // For example, n = 2 opens the dialog in TesterNo1CalDir and puts the chosen file into
    // ZU300No1CalFile.
    const ProgramFile& p = kProgramFiles[n];
    PickProgram(*(this->*p.edit), Folder(p.folder));
}

void TfrmProductDirectory::btnTesterNo1TestProgClick(vcl::TObject*) { OpenProgramFile(0); }
void TfrmProductDirectory::btnTesterNo2TestProgClick(vcl::TObject*) { OpenProgramFile(1); }
void TfrmProductDirectory::btnTesterNo1CalProgClick(vcl::TObject*) { OpenProgramFile(2); }
void TfrmProductDirectory::btnTesterNo2CalProgClick(vcl::TObject*) { OpenProgramFile(3); }

void TfrmProductDirectory::editChiptypeFilterExit(vcl::TObject*)
{
    db::TTable* t = Chips();
    if (!t || !t->Active()) return;
    // Matched in code, never written into a filter text: what the operator types stays a pattern.
    FilterChipTypeTable(*t, editChiptypeFilter->Text());
}
