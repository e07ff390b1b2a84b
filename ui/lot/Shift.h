#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditing.h"

#include <memory>

// The shift schedule editor over "shiftsetup.db" (shift, day of the week, start and end), in the
// master-data editing cycle; the day chosen in the list gives the row's day number. Shown modally
// by the main window's menu; created once at start-up.
class TfrmShift : public vcl::TForm {
public:
    explicit TfrmShift(vcl::TComponent* owner);

    vcl::TDBComboBox* cmbDBComboBoxShift;
    vcl::TDBComboBox* cmbDBComboBoxDay;
    vcl::TDBEdit *txtDBEditStartTime, *txtDBEditEndTime;
    vcl::TDBGrid* grdDBGridShiftSetup;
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
    void cmbDBComboBoxDayClick(vcl::TObject* Sender);

    TMasterEditCycle& Cycle() { return *cycle_; }

private:
    void SetControls(bool writable, bool listsEnabled);
    std::unique_ptr<TMasterEditCycle> cycle_;
};

extern TfrmShift* frmShift;
