#include "ui/main/EditCategory.h"

TTfrmEditCategory* TfrmEditCategory = nullptr;

TTfrmEditCategory::TTfrmEditCategory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("TfrmEditCategory");
    setCaption("Edit Category");
}
