#include "ui/lot/ViewBinSetting.h"

#include "core/BuildTraits.h"
#include "core/StringTable.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "model/DMChip.h"
#include "ui/lot/MasterGrid.h"
#include "station/Station.h"

TfrmViewBinSetting* frmViewBinSetting = nullptr;

namespace {

constexpr const char* kCaption = "Sub-chip Type Directory";
const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th",
                                 "6th", "7th", "8th", "9th", "10th"};

db::TTable* SubTypes() { return clsDMChip ? clsDMChip->dboTableSubType.get() : nullptr; }

}  // namespace

TfrmViewBinSetting::TfrmViewBinSetting(vcl::TComponent* owner) : TMasterEditorForm(owner)
{
    using namespace vcl;
    using F = TfrmViewBinSetting;
    std::vector<design::Row<F>> rows = {
        VCL_ROW_OF(TLabel, "lblSubType").Caption("Sub-Type").Bounds(16, 18, 80, 18),
        VCL_ROW(txtDBEditSubType).Bounds(100, 14, 200, 24),
        VCL_ROW_OF(TLabel, "lblBauNo").Caption("BAU No.").Bounds(16, 50, 80, 18),
        VCL_ROW(txtDBEditBauNo).Bounds(100, 46, 120, 24),
        VCL_ROW_OF(TLabel, "lblGroup").Caption("Group ").Bounds(16, 82, 80, 18),
        VCL_ROW(txtDBEditGroup).Bounds(100, 78, 200, 24),
        VCL_ROW_OF(TLabel, "lblPriority").Caption("Priority").Bounds(320, 18, 80, 18),
        VCL_ROW(cmbDBComboBoxPriority).Bounds(400, 14, 60, 24).Init([](TDBComboBox& c) {
            c.setStyle(csDropDownList);
            for (int n = 0; n <= 9; ++n) c.Items()->Add(std::to_string(n));
        }),
        VCL_ROW_OF(TLabel, "lblReelType").Caption("Reel Type").Bounds(320, 50, 80, 18),
        VCL_ROW(cmbDBLookupComboBoxReelType).Bounds(400, 46, 140, 24),
        VCL_ROW_OF(TGroupBox, "grpTesterResults")
            .Caption("Tester Possible Result For Sub_Type")
            .Bounds(16, 112, 860, 80),
        VCL_ROWS(cmbDBLookupComboBoxBin, "cmbDBLookupComboBoxBin#", 1, 10)
            .In("grpTesterResults")
            .Init([](TDBLookupComboBox& c, int n) { c.SetBounds(8 + (n - 1) * 84, 44, 76, 24); }),
        VCL_ROWS(lblResult, "lblResult#", 1, 10).In("grpTesterResults").Init([](TLabel& l, int n) {
            l.setCaption(kOrdinals[n - 1]);
            l.SetBounds(8 + (n - 1) * 84, 22, 60, 18);
        }),
        VCL_ROW(grdDBGridSubType).Bounds(16, 204, 760, 340),
    };
    AddButtons(rows, {Button::Add, Button::Edit, Button::Delete, Button::Cancel, Button::OK}, "",
               790, 204, 96, 30, 36, 0);
    rows.push_back(ButtonRow<F>(Button::Close).Bounds(790, 514, 96, 30));
    Build(*this,
          FormRow("frmViewBinSetting")
              .Caption(kCaption)
              .Position(poScreenCenter)
              .ClientSize(900, 560),
          rows);
    grdDBGridSubType->setReadOnly(true);
    if (clsDMChip) {
        TDataSource* source = clsDMChip->dboDSSubType;
        const std::pair<TDBEdit*, const char*> boxes[] = {
            {txtDBEditSubType, "SubType"}, {txtDBEditBauNo, "BauNo"}, {txtDBEditGroup, "Grouping"}};
        for (auto [e, field] : boxes) {
            e->setDataSource(source);
            e->setDataField(field);
        }
        // As many characters as the fields hold.
        txtDBEditSubType->setMaxLength(50);
        txtDBEditBauNo->setMaxLength(10);
        txtDBEditGroup->setMaxLength(55);
        cmbDBComboBoxPriority->setDataSource(source);
        cmbDBComboBoxPriority->setDataField("Priority");
        cmbDBLookupComboBoxReelType->setDataSource(source);
        cmbDBLookupComboBoxReelType->setDataField("ReelType");
        cmbDBLookupComboBoxReelType->setListSource(clsDMChip->dboDSReelInfo);
        cmbDBLookupComboBoxReelType->setKeyField("ReelType");
        cmbDBLookupComboBoxReelType->setListField("ReelType");
        for (int n = 0; n < 10; ++n) {
            TDBLookupComboBox* c = cmbDBLookupComboBoxBin[size_t(n)];
            c->setDataSource(source);
            c->setDataField("MCResult" + std::to_string(n + 1));
            c->setListSource(clsDMChip->dboDSBinNoList);
            c->setKeyField("BinNo");
            c->setListField("BinNo");
        }
        grdDBGridSubType->setDataSource(source);
    }
    StartCycle(kCaption, grdDBGridSubType)
        .BindModule(&TclsDMChip::dboTableSubType, &TclsDMChip::dboDSSubType, nullptr);
    cycle_->SetControls = [this](bool writable) { SetLists(writable); };
    SetLists(false);
}

void TfrmViewBinSetting::SetLists(bool writable)
{
    for (vcl::TDBEdit* e : {txtDBEditSubType, txtDBEditBauNo, txtDBEditGroup})
        e->setReadOnly(!writable);
    cmbDBComboBoxPriority->setReadOnly(!writable);
    cmbDBComboBoxPriority->setEnabled(writable);
    cmbDBLookupComboBoxReelType->setReadOnly(!writable);
    cmbDBLookupComboBoxReelType->setEnabled(writable);
    for (vcl::TDBLookupComboBox* c : cmbDBLookupComboBoxBin) {
        c->setReadOnly(!writable);
        c->setEnabled(writable);
    }
}

void TfrmViewBinSetting::FormShow(vcl::TObject*)
{
    const bool customer =
        build::kMasterGridTitlesByCustomer && StationMain() && StationMain()->CustomerID == 1;
    std::vector<TMasterColumn> columns = {{"ChipType", 200, customer ? "DeviceName" : "ChipType"},
                                          {"SubType", 0, customer ? "SubDeviceName" : "SubType"},
                                          {"BauNo", 0, customer ? "ProductNo" : "BauNo"},
                                          {"Grouping", 0, ""},
                                          {"ReelType", 0, ""},
                                          {"Priority", 0, ""}};
    static const char* const results[] = {"MCResult1", "MCResult2", "MCResult3", "MCResult4",
                                          "MCResult5", "MCResult6", "MCResult7", "MCResult8",
                                          "MCResult9", "MCResult10"};
    for (int n = 0; n < 10; ++n)
        columns.push_back({results[n], 0, "Result" + std::to_string(n + 1)});
    SetMasterColumns(*grdDBGridSubType, columns);
    if (clsDMChip) {
        try {
            clsDMChip->dboTableBinNoList->Open();
            clsDMChip->dboTableReelInfo->Open();
        } catch (const std::exception& e) {
            cycle_->ShowError(e.what());
        }
    }
    cycle_->Open();
}

void TfrmViewBinSetting::FormActivate(vcl::TObject*)
{
    if (!clsDMChip) return;
    clsDMChip->dboTableBinNoList->setCachedUpdates(false);
    clsDMChip->dboDSBinNoList->setEnabled(true);
    clsDMChip->dboDSReelInfo->setEnabled(true);
    clsDMChip->dboTableReelInfo->setCachedUpdates(false);
    cycle_->Activate();
}

void TfrmViewBinSetting::btnEditClick(vcl::TObject*)
{
    db::TTable* t = SubTypes();
    if (!t || !t->Active()) return;
    if (t->IsEmpty()) {
        vcl::Dialogs::MessageBox("Cannot edit empty data list !", kCaption,
                                 vcl::MB_OK | vcl::MB_ICONQUESTION);
        return;
    }
    cycle_->Edit();
}

void TfrmViewBinSetting::btnAddClick(vcl::TObject*)
{
    if (vcl::Dialogs::MessageBox("Add sub-chip data ?", kCaption,
                                 vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return;
    db::TTable* t = SubTypes();
    if (!t || !t->Active()) return;
    cycle_->Add();
    const int empty = MCResult9999 && MCResult9999() ? 9999 : 99;
    for (int n = 1; n <= 10; ++n)
        t->FieldByName("MCResult" + std::to_string(n))->setAsInteger(empty);
}

void TfrmViewBinSetting::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    CanClose = cycle_->ConfirmClose(CStringTable::LoadStr(108));
    if (!CanClose || !clsDMChip) return;
    // The sub-type view stays on the product directory's connection; only this window's lists
    // and the view itself close.
    clsDMChip->dboTableBinNoList->Close();
    clsDMChip->dboTableReelInfo->Close();
}
