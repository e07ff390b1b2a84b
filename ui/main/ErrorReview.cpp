#include "ui/main/ErrorReview.h"

TfrmErrorReview* frmErrorReview = nullptr;

TfrmErrorReview::TfrmErrorReview(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmErrorReview");
    setCaption("Review Error Messages");
}
