#include "model/LotCombine.h"

TfrmLotCombine* frmLotCombine = nullptr;

TfrmLotCombine::TfrmLotCombine(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmLotCombine");
    setCaption("QM Lot Handling");
}
