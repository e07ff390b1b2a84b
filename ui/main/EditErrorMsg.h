#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"

// The error message editor over "error.DB": browse, find by number, edit or delete a record in
// the change cache, then OK writes the cache and Cancel drops it; Add opens the add dialog and
// Edit Category the category editor. Shown modally by the main menu; created once at start-up.
class TfrmEditErrorMsg : public vcl::TForm {
public:
    explicit TfrmEditErrorMsg(vcl::TComponent* owner);

    vcl::TDBEdit* txtDBErrorNo;
    vcl::TDBEdit* txtDBType;
    vcl::TDBComboBox* cmbDBCategory;
    vcl::TDBEdit* txtDBDescription;
    vcl::TButton* btnPrev;
    vcl::TButton* btnNext;
    vcl::TEdit* txtSearch;
    vcl::TButton* btnFind;
    vcl::TButton* btnEdit;
    vcl::TButton* btnAdd;
    vcl::TButton* btnDelete;
    vcl::TButton* btnCancel;
    vcl::TButton* btnOK;
    vcl::TButton* btnClose;
    vcl::TButton* btnCategory;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnEditClick(vcl::TObject* Sender);
    void btnAddClick(vcl::TObject* Sender);
    void btnDeleteClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnFindClick(vcl::TObject* Sender);
    void btnPrevClick(vcl::TObject* Sender);
    void btnNextClick(vcl::TObject* Sender);
    void btnCategoryClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

private:
    void SetFieldsWritable(bool writable);
    void SetChanging(bool changing);
    void LoadCategories();
};

extern TfrmEditErrorMsg* frmEditErrorMsg;
