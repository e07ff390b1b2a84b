#include "model/CodeTable.h"

TfrmCodeTable* frmCodeTable = nullptr;

TfrmCodeTable::TfrmCodeTable(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmCodeTable");
    setCaption("Code Table");
}
