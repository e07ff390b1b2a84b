#include "ui/manual/PLCDBList.h"

TfrmPLCDBList* frmPLCDBList = nullptr;

TfrmPLCDBList::TfrmPLCDBList(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmPLCDBList");
    setCaption("PLC Data Block List");
}
