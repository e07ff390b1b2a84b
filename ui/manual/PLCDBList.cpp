#include "ui/manual/PLCDBList.h"

#include "platform/vcl/Design.h"

TfrmPLCDBList* frmPLCDBList = nullptr;

TfrmPLCDBList::TfrmPLCDBList(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmPLCDBList").Caption("PLC Data Block List"));
}
