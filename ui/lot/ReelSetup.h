#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditing.h"

#include <memory>

// The reel information editor over "ReelInfo.DB" (reel type, units per reel, leader, trailer,
// reel size), in the master-data editing cycle. Shown modally by the main window's menu; created
// once at start-up.
class TfrmReelSetup : public vcl::TForm {
public:
    explicit TfrmReelSetup(vcl::TComponent* owner);

    vcl::TDBEdit *txtDBEditReelType, *txtDBEditReelQty, *txtDBEditLeader, *txtDBEditTrailer;
    vcl::TDBComboBox* cmbDBComboBoxSizeType;
    vcl::TDBGrid* grdDBGridReelInfoSetup;
    vcl::TButton *btnEdit, *btnAdd, *btnDelete, *btnCancel, *btnOK, *btnClose;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnEditClick(vcl::TObject* Sender);
    void btnAddClick(vcl::TObject* Sender);
    void btnDeleteClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

    TMasterEditCycle& Cycle() { return *cycle_; }

private:
    std::unique_ptr<TMasterEditCycle> cycle_;
};

extern TfrmReelSetup* frmReelSetup;
