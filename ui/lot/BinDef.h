#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditing.h"

#include <memory>

// The test-result bin definition editor over "BinDef.db" (bin number and its tag, the tag unique
// without regard to case), in the master-data editing cycle; Delete asks and writes at once.
// Shown modally by the main window's menu; created once at start-up.
class TfrmBinDef : public vcl::TForm {
public:
    explicit TfrmBinDef(vcl::TComponent* owner);

    vcl::TDBEdit *txtDBEditBinNo, *txtDBEditBinNoTag;
    vcl::TDBGrid* grdDBGridBinDefination;
    vcl::TButton *btnAdd, *btnEdit, *btnOK, *btnCancel, *btnClose, *btnDelete;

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

extern TfrmBinDef* frmBinDef;
