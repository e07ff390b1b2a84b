#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"

// The category editor over "ErrCategory.db": edit, add or delete categories in the change cache,
// OK writes it (a duplicate refuses the whole cache), Cancel drops it; a category that an error
// record uses (in any letter case) cannot be deleted. Shown modally by the error message editor;
// created once at start-up.
class TTfrmEditCategory : public vcl::TForm {
public:
    explicit TTfrmEditCategory(vcl::TComponent* owner);

    vcl::TDBEdit* txtDBCategory;
    vcl::TDBGrid* DBGridCategory;
    vcl::TButton* btnEdit;
    vcl::TButton* btnAdd;
    vcl::TButton* btnDelete;
    vcl::TButton* btnCancel;
    vcl::TButton* btnOK;
    vcl::TButton* btnClose;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnEditClick(vcl::TObject* Sender);
    void btnAddClick(vcl::TObject* Sender);
    void btnDeleteClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

private:
    void SetChanging(bool changing, bool writable);
    bool CategoryInUse(const AnsiString& category);
};

extern TTfrmEditCategory* TfrmEditCategory;
