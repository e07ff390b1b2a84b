#pragma once
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditorForm.h"

// The test-result bin definition editor over "BinDef.db" (bin number and its tag, the tag unique
// without regard to case), in the master-data editing cycle; Delete asks and writes at once.
// Shown modally by the main window's menu; created once at start-up.
class TfrmBinDef : public TMasterEditorForm {
public:
    explicit TfrmBinDef(vcl::TComponent* owner);

    vcl::TDBEdit *txtDBEditBinNo, *txtDBEditBinNoTag;
    vcl::TDBGrid* grdDBGridBinDefination;

    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnDeleteClick(vcl::TObject* Sender) override;
};

extern TfrmBinDef* frmBinDef;
