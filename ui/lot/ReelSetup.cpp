/*
 * Builds the reel editor and hands each step of editing to one TMasterEditCycle. The constructor
 * creates the controls, ties them to the data module's reel table, sets the grid's columns and
 * prepares the cycle in its read-only look; after that the event handlers are single calls, nearly
 * all on the cycle. The form does not derive from TMasterEditorForm, so it lays out its own
 * buttons and makes its own cycle. Changes reach the file through OK, and the window closes only
 * when ConfirmClose agrees.
 */
#include "ui/lot/ReelSetup.h"

#include "core/StringTable.h"
#include "platform/vcl/Design.h"
#include "model/DMChip.h"
#include "ui/lot/MasterGrid.h"

TfrmReelSetup* frmReelSetup = nullptr;

namespace {
constexpr const char* kCaption = "Reel Infomation Setup";
}

TfrmReelSetup::TfrmReelSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmReelSetup;
    // box(n) makes an initialiser that caps an edit at n characters; box(5) lets a quantity run up
    // to 99999.
    auto box = [](int length) { return [length](TDBEdit& e) { e.setMaxLength(length); }; };
    // Build fills the member pointers that the rest of the constructor uses, so it comes first.
    // BorderIcons(0) leaves the title bar without a close box, which is why the form has its own
    // Close Form button.
    Build(*this,
          FormRow("frmReelSetup")
              .Caption(kCaption)
              .Position(poScreenCenter)
              .BorderIcons(0)
              .ClientSize(640, 420),
          {
              VCL_ROW_OF(TGroupBox, "grpEditReel")
                  .Caption("Edit / Add Reel Information")
                  .Bounds(16, 8, 608, 150),
              VCL_ROW_OF(TLabel, "lblReelType")
                  .In("grpEditReel")
                  .Caption("Reel Type :")
                  .Bounds(12, 26, 80, 18),
              VCL_ROW(txtDBEditReelType).In("grpEditReel").Bounds(100, 22, 140, 24).Init(box(15)),
              VCL_ROW_OF(TLabel, "lblReelQty")
                  .In("grpEditReel")
                  .Caption("Reel Qty :")
                  .Bounds(12, 58, 80, 18),
              VCL_ROW(txtDBEditReelQty)
                  .In("grpEditReel")
                  .Bounds(100, 54, 80, 24)
                  .Hint("Taped reel quantity")
                  .ShowHint(true)
                  .Init(box(5)),
              VCL_ROW_OF(TLabel, "lblLeader")
                  .In("grpEditReel")
                  .Caption("Leader :")
                  .Bounds(12, 90, 80, 18),
              VCL_ROW(txtDBEditLeader)
                  .In("grpEditReel")
                  .Bounds(100, 86, 80, 24)
                  .Hint("Leader empty pocket quantity")
                  .ShowHint(true)
                  .Init(box(5)),
              VCL_ROW_OF(TLabel, "lblTrailer")
                  .In("grpEditReel")
                  .Caption("Trailer :")
                  .Bounds(12, 122, 80, 18),
              VCL_ROW(txtDBEditTrailer).In("grpEditReel").Bounds(100, 118, 80, 24).Init(box(5)),
              VCL_ROW(cmbDBComboBoxSizeType)
                  .In("grpEditReel")
                  .Bounds(260, 54, 60, 24)
                  .Hint("Small or Large Tape reel")
                  .ShowHint(true)
                  .Init([](TDBComboBox& c) {
                      // The list style allows no free typing, so a size chosen here is either S or
                      // L.
                      c.setStyle(csDropDownList);
                      c.Items()->Add("S");
                      c.Items()->Add("L");
                  }),
              VCL_ROW(btnEdit)
                  .In("grpEditReel")
                  .Caption("Edit")
                  .Bounds(500, 14, 96, 24)
                  .OnClick(&F::btnEditClick),
              VCL_ROW(btnAdd)
                  .In("grpEditReel")
                  .Caption("Add")
                  .Bounds(500, 40, 96, 24)
                  .OnClick(&F::btnAddClick),
              VCL_ROW(btnDelete)
                  .In("grpEditReel")
                  .Caption("Delete")
                  .Bounds(500, 66, 96, 24)
                  .OnClick(&F::btnDeleteClick),
              VCL_ROW(btnCancel)
                  .In("grpEditReel")
                  .Caption("Cancel")
                  .Bounds(500, 92, 96, 24)
                  .OnClick(&F::btnCancelClick),
              VCL_ROW(btnOK)
                  .In("grpEditReel")
                  .Caption("OK")
                  .Bounds(500, 118, 96, 24)
                  .OnClick(&F::btnOKClick),
              VCL_ROW_OF(TLabel, "lblReelList")
                  .Caption("Reel Infomation List")
                  .Bounds(16, 166, 200, 18),
              VCL_ROW(grdDBGridReelInfoSetup).Bounds(16, 186, 500, 220),
              VCL_ROW(btnClose)
                  .Caption("Close Form")
                  .Bounds(528, 376, 96, 30)
                  .OnClick(&F::btnCloseClick),
          });
    // The grid only selects the current row; its values are changed in the edits above, which
    // share its data source.
    grdDBGridReelInfoSetup->setReadOnly(true);
    // Binding happens once, so the data module must exist before this form is made; otherwise the
    // controls stay unbound.
    if (clsDMChip) {
        TDataSource* source = clsDMChip->dboDSReelInfoSetup;
        const std::pair<TDBEdit*, const char*> boxes[] = {{txtDBEditReelType, "ReelType"},
                                                          {txtDBEditReelQty, "ReelQty"},
                                                          {txtDBEditLeader, "Leader"},
                                                          {txtDBEditTrailer, "Trailer"}};
        for (auto [e, field] : boxes) {
            e->setDataSource(source);
            e->setDataField(field);
        }
        cmbDBComboBoxSizeType->setDataSource(source);
        cmbDBComboBoxSizeType->setDataField("SizeType");
        grdDBGridReelInfoSetup->setDataSource(source);
    }
    // An empty title falls back to the field name, and Trailer's width of 0 leaves that column at
    // its default width. These columns never vary, so setting them once is enough.
    SetMasterColumns(*grdDBGridReelInfoSetup, {{"ReelType", 132, ""},
                                               {"ReelQty", 86, ""},
                                               {"Leader", 60, ""},
                                               {"Trailer", 0, ""},
                                               {"SizeType", 72, ""}});
    // The cycle copies the button pointers, so it can be made only after Build has set them.
    cycle_ = std::make_unique<TMasterEditCycle>(
        kCaption, TMasterEditCycle::Buttons{btnEdit, btnAdd, btnDelete, btnOK, btnCancel, btnClose},
        grdDBGridReelInfoSetup);
    // Pointers to the module's members are passed, not the objects, so the cycle finds whatever
    // table and connection the module holds at each call.
    cycle_->BindModule(&TclsDMChip::dboTableReelInfoSetup, &TclsDMChip::dboDSReelInfoSetup,
                       &TclsDMChip::dboDBReelInfoSetup);
    // The cycle runs this at each change of state. The combo box is disabled as well as made
    // read-only, so its list cannot be dropped down while browsing.
    cycle_->SetControls = [this](bool writable) {
        for (vcl::TDBEdit* e :
             {txtDBEditReelType, txtDBEditReelQty, txtDBEditLeader, txtDBEditTrailer})
            e->setReadOnly(!writable);
        cmbDBComboBoxSizeType->setReadOnly(!writable);
        cmbDBComboBoxSizeType->setEnabled(writable);
    };
    // Called by hand because the cycle has not changed state yet; without it the controls would
    // start out writable.
    cycle_->SetControls(false);
}

// Opening belongs to each showing, not to the constructor, because a confirmed close shuts the
// table and its connection.
void TfrmReelSetup::FormShow(vcl::TObject*) { cycle_->Open(); }
void TfrmReelSetup::FormActivate(vcl::TObject*) { cycle_->Activate(); }
void TfrmReelSetup::btnEditClick(vcl::TObject*) { cycle_->Edit(); }
void TfrmReelSetup::btnAddClick(vcl::TObject*) { cycle_->Add(); }
// The deletion goes into the cached changes only, so Cancel brings the row back; true leaves the
// edits writable meanwhile.
void TfrmReelSetup::btnDeleteClick(vcl::TObject*) { cycle_->Delete(true); }
// The result can be ignored: the cycle shows the reason for a refusal itself, and this form has no
// controls outside the cycle to update.
void TfrmReelSetup::btnOKClick(vcl::TObject*) { cycle_->OK(); }
void TfrmReelSetup::btnCancelClick(vcl::TObject*) { cycle_->Cancel(); }
void TfrmReelSetup::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmReelSetup::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    // By default ConfirmClose refuses without asking while Close Form is disabled, so a change
    // must first end in OK or Cancel. Answering No also leaves CanClose false and the table open.
    CanClose = cycle_->ConfirmClose(CStringTable::LoadStr(326));
}
