#include "ui/main/EditCategory.h"

#include "platform/vcl/Design.h"

TTfrmEditCategory* TfrmEditCategory = nullptr;

TTfrmEditCategory::TTfrmEditCategory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("TfrmEditCategory").Caption("Edit Category"));
}
