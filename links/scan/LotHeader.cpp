#include "links/scan/LotHeader.h"

#include "platform/vcl/Design.h"

TfrmLotHeader* frmLotHeader = nullptr;

TfrmLotHeader::TfrmLotHeader(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmLotHeader").Caption("Lot Start Header Info "));
}
