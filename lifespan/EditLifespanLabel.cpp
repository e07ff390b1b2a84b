#include "lifespan/EditLifespanLabel.h"

TfrmEditLifespanLabel* frmEditLifespanLabel = nullptr;

TfrmEditLifespanLabel::TfrmEditLifespanLabel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmEditLifespanLabel");
    setCaption("Edit Lifespan Counter Label");
}
