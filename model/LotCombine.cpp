#include "model/LotCombine.h"

#include "platform/vcl/Design.h"

TfrmLotCombine* frmLotCombine = nullptr;

TfrmLotCombine::TfrmLotCombine(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmLotCombine").Caption("QM Lot Handling"));
}
