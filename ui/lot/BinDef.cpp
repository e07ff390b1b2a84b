#include "ui/lot/BinDef.h"

#include "core/StringTable.h"
#include "platform/db/Table.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "model/DMChip.h"
#include "ui/lot/MasterGrid.h"

TfrmBinDef* frmBinDef = nullptr;

namespace {
constexpr const char* kCaption = "Test Results Bin Defination";

db::TTable* BinDefs() { return clsDMChip ? clsDMChip->dboTableBinDefination.get() : nullptr; }
}  // namespace

TfrmBinDef::TfrmBinDef(vcl::TComponent* owner) : TMasterEditorForm(owner)
{
    using namespace vcl;
    using F = TfrmBinDef;
    std::vector<design::Row<F>> rows = {
        VCL_ROW_OF(TLabel, "lblBinNo").Caption("Bin No. :").Bounds(16, 18, 70, 18),
        VCL_ROW(txtDBEditBinNo).Bounds(90, 14, 60, 24).Init([](TDBEdit& e) { e.setMaxLength(4); }),
        VCL_ROW_OF(TLabel, "lblBinNoTag").Caption("Bin Tag :").Bounds(170, 18, 70, 18),
        // The tag field holds 3 characters: the box takes no more, so nothing typed is cut.
        VCL_ROW(txtDBEditBinNoTag).Bounds(244, 14, 60, 24).Init([](TDBEdit& e) {
            e.setMaxLength(3);
        }),
        VCL_ROW(grdDBGridBinDefination).Bounds(16, 50, 300, 330),
    };
    AddButtons(rows, {Button::Add, Button::Edit, Button::OK, Button::Cancel}, "", 340, 50, 100, 30,
               36, 0);
    rows.push_back(ButtonRow<F>(Button::Close).Bounds(340, 310, 100, 30));
    rows.push_back(ButtonRow<F>(Button::Delete).Bounds(340, 194, 100, 30));
    Build(*this,
          FormRow("frmBinDef").Caption(kCaption).Position(poScreenCenter).ClientSize(460, 400),
          rows);
    grdDBGridBinDefination->setReadOnly(true);
    if (clsDMChip) {
        TDataSource* source = clsDMChip->dboDSBinDefination;
        txtDBEditBinNo->setDataSource(source);
        txtDBEditBinNo->setDataField("BinNo");
        txtDBEditBinNoTag->setDataSource(source);
        txtDBEditBinNoTag->setDataField("BinNoTag");
        grdDBGridBinDefination->setDataSource(source);
    }
    SetMasterColumns(*grdDBGridBinDefination, {{"BinNo", 0, ""}, {"BinNoTag", 0, ""}});
    StartCycle(kCaption, grdDBGridBinDefination)
        .BindModule(&TclsDMChip::dboTableBinDefination, &TclsDMChip::dboDSBinDefination,
                    &TclsDMChip::dboDBBinDefination);
    cycle_->SetControls = [this](bool writable) {
        txtDBEditBinNo->setReadOnly(!writable);
        txtDBEditBinNoTag->setReadOnly(!writable);
        btnDelete->setEnabled(true);  // this editor's Delete stays available while changing
    };
    cycle_->SetControls(false);
}

// Asks, then deletes and writes at once without entering the changing state; a row being added
// is only dropped.
void TfrmBinDef::btnDeleteClick(vcl::TObject*)
{
    db::TTable* t = BinDefs();
    if (!t || !t->Active()) return;
    if (vcl::Dialogs::MessageBox("Confirm delete?", kCaption,
                                 vcl::MB_OKCANCEL | vcl::MB_ICONQUESTION) != vcl::IDOK)
        return;
    try {
        t->Delete();
        if (t->CachedUpdates()) t->ApplyUpdates();
    } catch (const std::exception& e) {
        cycle_->ShowError(e.what());
    }
}

// The close box asks even while changing; Yes drops what is pending.
void TfrmBinDef::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    CanClose = cycle_->ConfirmClose(CStringTable::LoadStr(323), /*refuseWhileChanging=*/false);
}
