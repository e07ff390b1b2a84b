#pragma once
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/main/CatalogueEditorForm.h"

// The category editor over "ErrCategory.db": edit, add or delete categories in the change cache,
// OK writes it (a duplicate refuses the whole cache), Cancel drops it; a category that an error
// record uses (in any letter case) cannot be deleted. Shown modally by the error message editor;
// created once at start-up.
class TTfrmEditCategory : public TCatalogueEditorForm {
public:
    explicit TTfrmEditCategory(vcl::TComponent* owner);

    vcl::TDBEdit* txtDBCategory;
    vcl::TDBGrid* DBGridCategory;

    void FormShow(vcl::TObject* Sender) override;
    void btnAddClick(vcl::TObject* Sender) override;
    // A refused write drops the whole cache.
    void btnOKClick(vcl::TObject* Sender) override;

private:
    void ShowEditing(bool changing, bool writable) override;
    // Refused, with a box, for a category an error record uses.
    bool MayDelete() override;
    bool CategoryInUse(const AnsiString& category);
};

extern TTfrmEditCategory* TfrmEditCategory;
