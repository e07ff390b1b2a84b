#include "model/CodeTable.h"

#include "platform/vcl/Design.h"

TfrmCodeTable* frmCodeTable = nullptr;

TfrmCodeTable::TfrmCodeTable(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmCodeTable").Caption("Code Table"));
}
