#include "ui/lot/ProductDirectory.h"

TfrmProductDirectory* frmProductDirectory = nullptr;

TfrmProductDirectory::TfrmProductDirectory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmProductDirectory");
    setCaption("Product Directory");
}
