#pragma once
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditorForm.h"

// The reel information editor over "ReelInfo.DB" (reel type, units per reel, leader, trailer,
// reel size), in the master-data editing cycle. Shown modally by the main window's menu; created
// once at start-up.
class TfrmReelSetup : public TMasterEditorForm {
public:
    explicit TfrmReelSetup(vcl::TComponent* owner);

    vcl::TDBEdit *txtDBEditReelType, *txtDBEditReelQty, *txtDBEditLeader, *txtDBEditTrailer;
    vcl::TDBComboBox* cmbDBComboBoxSizeType;
    vcl::TDBGrid* grdDBGridReelInfoSetup;

    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
};

extern TfrmReelSetup* frmReelSetup;
