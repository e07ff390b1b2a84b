#include "hostlink/SelectMultipleDB.h"

#include "platform/vcl/Design.h"

TfrmSelectMultipleDB* frmSelectMultipleDB = nullptr;

TfrmSelectMultipleDB::TfrmSelectMultipleDB(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmSelectMultipleDB").Caption("Multiple DB Selection"));
}
