#pragma once
#include "platform/vcl/db/DBCtrls.h"
#include "ui/main/CatalogueEditorForm.h"

// The error message editor over "error.DB": browse, find by number, edit or delete a record in
// the change cache, then OK writes the cache and Cancel drops it; Add opens the add dialog and
// Edit Category the category editor. Shown modally by the main menu; created once at start-up.
class TfrmEditErrorMsg : public TCatalogueEditorForm {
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
    vcl::TButton* btnCategory;

    void FormShow(vcl::TObject* Sender) override;
    // The category list is filled afresh at each activation.
    void FormActivate(vcl::TObject* Sender) override;
    // Add opens the add dialog.
    void btnAddClick(vcl::TObject* Sender) override;
    // A refused write keeps the cache: the user can Cancel.
    void btnOKClick(vcl::TObject* Sender) override;
    void btnFindClick(vcl::TObject* Sender);
    void btnPrevClick(vcl::TObject* Sender);
    void btnNextClick(vcl::TObject* Sender);
    void btnCategoryClick(vcl::TObject* Sender);

private:
    void SetFieldsWritable(bool writable);
    void ShowEditing(bool changing, bool writable) override;
    void LoadCategories();
};

extern TfrmEditErrorMsg* frmEditErrorMsg;
