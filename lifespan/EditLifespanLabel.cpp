#include "lifespan/EditLifespanLabel.h"

#include "platform/vcl/Design.h"

TfrmEditLifespanLabel* frmEditLifespanLabel = nullptr;

TfrmEditLifespanLabel::TfrmEditLifespanLabel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmEditLifespanLabel").Caption("Edit Lifespan Counter Label"));
}
