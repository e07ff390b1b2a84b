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

TfrmBinDef::TfrmBinDef(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmBinDef;
    Build(*this,
          FormRow("frmBinDef").Caption(kCaption).Position(poScreenCenter).ClientSize(460, 400),
          {
              VCL_ROW_OF(TLabel, "lblBinNo").Caption("Bin No. :").Bounds(16, 18, 70, 18),
              VCL_ROW(txtDBEditBinNo).Bounds(90, 14, 60, 24).Init([](TDBEdit& e) {
                  e.setMaxLength(4);
              }),
              VCL_ROW_OF(TLabel, "lblBinNoTag").Caption("Bin Tag :").Bounds(170, 18, 70, 18),
              // The tag field holds 3 characters: the box takes no more, so nothing typed is cut.
              VCL_ROW(txtDBEditBinNoTag).Bounds(244, 14, 60, 24).Init([](TDBEdit& e) {
                  e.setMaxLength(3);
              }),
              VCL_ROW(grdDBGridBinDefination).Bounds(16, 50, 300, 330),
              VCL_ROW(btnAdd).Caption("Add").Bounds(340, 50, 100, 30).OnClick(&F::btnAddClick),
              VCL_ROW(btnEdit).Caption("Edit").Bounds(340, 86, 100, 30).OnClick(&F::btnEditClick),
              VCL_ROW(btnOK).Caption("OK").Bounds(340, 122, 100, 30).OnClick(&F::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(340, 158, 100, 30)
                  .OnClick(&F::btnCancelClick),
              VCL_ROW(btnClose)
                  .Caption("Close Form")
                  .Bounds(340, 310, 100, 30)
                  .OnClick(&F::btnCloseClick),
              VCL_ROW(btnDelete)
                  .Caption("Delete")
                  .Bounds(340, 194, 100, 30)
                  .OnClick(&F::btnDeleteClick),
          });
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
    cycle_ = std::make_unique<TMasterEditCycle>(
        kCaption, TMasterEditCycle::Buttons{btnEdit, btnAdd, btnDelete, btnOK, btnCancel, btnClose},
        grdDBGridBinDefination);
    cycle_->BindModule(&TclsDMChip::dboTableBinDefination, &TclsDMChip::dboDSBinDefination,
                       &TclsDMChip::dboDBBinDefination);
    cycle_->SetControls = [this](bool writable) {
        txtDBEditBinNo->setReadOnly(!writable);
        txtDBEditBinNoTag->setReadOnly(!writable);
        btnDelete->setEnabled(true);  // this editor's Delete stays available while changing
    };
    cycle_->SetControls(false);
}

void TfrmBinDef::FormShow(vcl::TObject*) { cycle_->Open(); }
void TfrmBinDef::FormActivate(vcl::TObject*) { cycle_->Activate(); }
void TfrmBinDef::btnEditClick(vcl::TObject*) { cycle_->Edit(); }
void TfrmBinDef::btnAddClick(vcl::TObject*) { cycle_->Add(); }
void TfrmBinDef::btnOKClick(vcl::TObject*) { cycle_->OK(); }
void TfrmBinDef::btnCancelClick(vcl::TObject*) { cycle_->Cancel(); }
void TfrmBinDef::btnCloseClick(vcl::TObject*) { Close(); }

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
