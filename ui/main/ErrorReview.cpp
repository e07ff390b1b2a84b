#include "ui/main/ErrorReview.h"

#include "platform/vcl/Design.h"

TfrmErrorReview* frmErrorReview = nullptr;

TfrmErrorReview::TfrmErrorReview(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmErrorReview").Caption("Review Error Messages"));
}
