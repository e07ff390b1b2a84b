#include "hostlink/SelectMultipleDB.h"

TfrmSelectMultipleDB* frmSelectMultipleDB = nullptr;

TfrmSelectMultipleDB::TfrmSelectMultipleDB(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmSelectMultipleDB");
    setCaption("Multiple DB Selection");
}
