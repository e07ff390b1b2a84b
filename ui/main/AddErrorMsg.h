#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBGrids.h"

// The add dialog of the error catalogue: a run of error records with consecutive numbers from the
// one after the last, one per description line, all of one category and type; and the reusable
// description texts of "ErrorDescLookup.DB" (add, edit, delete, "<<" copies one into the lines).
// Shown modally by the error message editor; created once at start-up.
class TTfrmAddErrorMsg : public vcl::TForm {
public:
    explicit TTfrmAddErrorMsg(vcl::TComponent* owner);

    vcl::TEdit* edtErrorNo;
    vcl::TComboBox* cmbDBCategory;
    vcl::TEdit* edtType;
    vcl::TMemo* MemoDesc;
    vcl::TDBGrid* DBGridLookup;
    vcl::TPopupMenu* popLookup;
    vcl::TMenuItem* Add1;
    vcl::TMenuItem* Edit1;
    vcl::TMenuItem* Delete1;
    vcl::TButton* btnShift;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnShiftClick(vcl::TObject* Sender);
    void Add1Click(vcl::TObject* Sender);
    void Edit1Click(vcl::TObject* Sender);
    void Delete1Click(vcl::TObject* Sender);
};

extern TTfrmAddErrorMsg* TfrmAddErrorMsg;
