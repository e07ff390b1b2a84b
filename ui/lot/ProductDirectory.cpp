#include "ui/lot/ProductDirectory.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/vcl/Design.h"
#include "model/DMChip.h"
#include "ui/lot/MasterGrid.h"
#include "ui/lot/ViewBinSetting.h"
#include "station/Station.h"

TfrmProductDirectory* frmProductDirectory = nullptr;

namespace {

constexpr const char* kCaption = "Product Directory";

db::TTable* Chips() { return clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr; }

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
        VCL_ROW_OF(TLabel, "lblTestStation1").Caption("Test Station 1").Bounds(16, 78, 100, 18),
        VCL_ROW(txtDBEditLotSetupTesterNo1TestFile).Bounds(120, 74, 560, 24).Init(box(100)),
        VCL_ROW(btnTesterNo1TestProg)
            .Caption("Open File")
            .Bounds(690, 72, 90, 28)
            .OnClick(&F::btnTesterNo1TestProgClick),
        VCL_ROW_OF(TLabel, "lblTestStation2").Caption("Test Station 2").Bounds(16, 110, 100, 18),
        VCL_ROW(txtDBEditLotSetupTesterNo2TestFile).Bounds(120, 106, 560, 24).Init(box(100)),
        VCL_ROW(btnTesterNo2TestProg)
            .Caption("Open File")
            .Bounds(690, 104, 90, 28)
            .OnClick(&F::btnTesterNo2TestProgClick),
        VCL_ROW_OF(TLabel, "lblTestStation3").Caption("Test Station 3").Bounds(16, 142, 100, 18),
        VCL_ROW(txtDBEditLotSetupTesterNo1CalFile).Bounds(120, 138, 560, 24).Init(box(100)),
        VCL_ROW(btnTesterNo1CalProg)
            .Caption("Open File")
            .Bounds(690, 136, 90, 28)
            .OnClick(&F::btnTesterNo1CalProgClick),
        VCL_ROW_OF(TLabel, "lblCalibration").Caption("Calibration").Bounds(16, 174, 100, 18),
        VCL_ROW(txtDBEditLotSetupTesterNo2CalFile).Bounds(120, 170, 560, 24).Init(box(100)),
        VCL_ROW(btnTesterNo2CalProg)
            .Caption("Open File")
            .Bounds(690, 168, 90, 28)
            .OnClick(&F::btnTesterNo2CalProgClick),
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
    AddButtons(rows, {Button::Edit, Button::Add, Button::Delete, Button::OK, Button::Cancel}, "",
               790, 244, 96, 30, 36, 0);
    rows.push_back(
        VCL_ROW(btnBinSet).Caption("Bin Set").Bounds(790, 440, 96, 30).OnClick(&F::btnBinSetClick));
    rows.push_back(ButtonRow<F>(Button::Close).Bounds(790, 514, 96, 30));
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
    if (clsDMChip) {
        TDataSource* source = clsDMChip->dboDataSourceTestCfg;
        const std::pair<TDBEdit*, const char*> boxes[] = {
            {txtDBEditChipType, "ChipType"},
            {txtDBEditControlFile, "ControlFile"},
            {txtDBEditLotSetupTesterNo1TestFile, "ZU300No1TestFile"},
            {txtDBEditLotSetupTesterNo2TestFile, "ZU300No2TestFile"},
            {txtDBEditLotSetupTesterNo1CalFile, "ZU300No1CalFile"},
            {txtDBEditLotSetupTesterNo2CalFile, "ZU300No2CalFile"}};
        for (auto [e, field] : boxes) {
            e->setDataSource(source);
            e->setDataField(field);
        }
        grdDBGridProductDirectory->setDataSource(source);
    }
    StartCycle(kCaption, grdDBGridProductDirectory)
        .BindModule(&TclsDMChip::dboTableTestCfg, &TclsDMChip::dboDataSourceTestCfg,
                    &TclsDMChip::dboDBProductDirectory);
    cycle_->SetControls = [this](bool writable) {
        txtDBEditChipType->setReadOnly(!writable);
        txtDBEditControlFile->setReadOnly(!writable);
    };
    for (TDBEdit* e : {txtDBEditChipType, txtDBEditControlFile}) e->setReadOnly(true);
    SetProgramBoxes(false);
}

void TfrmProductDirectory::SetProgramBoxes(bool writable)
{
    for (vcl::TDBEdit* e : {txtDBEditLotSetupTesterNo1TestFile, txtDBEditLotSetupTesterNo2TestFile,
                            txtDBEditLotSetupTesterNo1CalFile, txtDBEditLotSetupTesterNo2CalFile})
        e->setReadOnly(!writable);
    for (vcl::TButton* b :
         {btnTesterNo1TestProg, btnTesterNo2TestProg, btnTesterNo1CalProg, btnTesterNo2CalProg})
        b->setEnabled(writable);
}

void TfrmProductDirectory::FormShow(vcl::TObject*)
{
    const bool customer = StationMain() && StationMain()->CustomerID == 1;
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
    if (db::TTable* t = Chips(); t && t->Active()) {
        t->setFiltered(false);
        t->Refresh();
    }
}

void TfrmProductDirectory::FormActivate(vcl::TObject*)
{
    FilterOff();
    cycle_->Activate();
}

void TfrmProductDirectory::btnEditClick(vcl::TObject*)
{
    cycle_->Edit();
    SetProgramBoxes(true);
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
    cycle_->Delete(false);
}

void TfrmProductDirectory::btnOKClick(vcl::TObject*)
{
    db::TTable* t = Chips();
    // The empty-name check is for the row being written; a deletion that leaves the directory
    // empty has no row to check and is committed.
    const bool rowToCheck = t && t->Active() && !t->IsEmpty();
    if (rowToCheck && txtDBEditChipType->Text().empty()) {
        vcl::Dialogs::MessageBox(CStringTable::LoadStr(342), "Product Directory - ChipType Name",
                                 vcl::MB_OK);
        txtDBEditChipType->SetFocus();
        return;
    }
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
        vcl::TCursorGuard busy;
        frmViewBinSetting->ShowModal();
    }
    FormActivate(this);  // back from the sub-types: this window is active again
}

void TfrmProductDirectory::PickProgram(vcl::TDBEdit& box, const AnsiString& folder)
{
    ctlOpenDlg->setInitialDir(folder);
    ctlOpenDlg->setDefaultExt("QSC");
    ctlOpenDlg->setFileName("*.*");
    if (!ctlOpenDlg->Execute()) return;
    if (db::TField* f = box.Field()) f->setAsString(ctlOpenDlg->FileName());
}

namespace {
AnsiString Folder(AnsiString TGlobalVariable::*dir)
{
    return StationMain() && StationMain()->GlobalVar ? (*StationMain()->GlobalVar).*dir
                                                     : AnsiString();
}
}  // namespace

void TfrmProductDirectory::btnTesterNo1TestProgClick(vcl::TObject*)
{
    PickProgram(*txtDBEditLotSetupTesterNo1TestFile, Folder(&TGlobalVariable::TesterNo1TestDir));
}

void TfrmProductDirectory::btnTesterNo2TestProgClick(vcl::TObject*)
{
    PickProgram(*txtDBEditLotSetupTesterNo2TestFile, Folder(&TGlobalVariable::TesterNo2TestDir));
}

void TfrmProductDirectory::btnTesterNo1CalProgClick(vcl::TObject*)
{
    PickProgram(*txtDBEditLotSetupTesterNo1CalFile, Folder(&TGlobalVariable::TesterNo1CalDir));
}

void TfrmProductDirectory::btnTesterNo2CalProgClick(vcl::TObject*)
{
    PickProgram(*txtDBEditLotSetupTesterNo2CalFile, Folder(&TGlobalVariable::TesterNo2CalDir));
}

void TfrmProductDirectory::editChiptypeFilterExit(vcl::TObject*)
{
    db::TTable* t = Chips();
    if (!t || !t->Active()) return;
    // Matched in code, never written into a filter text: what the operator types stays a pattern.
    FilterChipTypeTable(*t, editChiptypeFilter->Text());
}
