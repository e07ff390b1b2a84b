#pragma once
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditorForm.h"

// The shift schedule editor over "shiftsetup.db" (shift, day of the week, start and end), in the
// master-data editing cycle; the day chosen in the list gives the row's day number. Shown modally
// by the main window's menu; created once at start-up.
class TfrmShift : public TMasterEditorForm {
public:
    explicit TfrmShift(vcl::TComponent* owner);

    vcl::TDBComboBox* cmbDBComboBoxShift;
    vcl::TDBComboBox* cmbDBComboBoxDay;
    vcl::TDBEdit *txtDBEditStartTime, *txtDBEditEndTime;
    vcl::TDBGrid* grdDBGridShiftSetup;

    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnDeleteClick(vcl::TObject* Sender) override;
    void cmbDBComboBoxDayClick(vcl::TObject* Sender);

private:
    void SetControls(bool writable, bool listsEnabled);
};

extern TfrmShift* frmShift;
