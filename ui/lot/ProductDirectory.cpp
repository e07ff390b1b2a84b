#include "ui/lot/ProductDirectory.h"

#include "platform/vcl/Design.h"

TfrmProductDirectory* frmProductDirectory = nullptr;

TfrmProductDirectory::TfrmProductDirectory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmProductDirectory").Caption("Product Directory"));
}
