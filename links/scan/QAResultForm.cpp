#include "links/scan/QAResultForm.h"

#include "platform/vcl/Design.h"

TfrmQAResultForm* frmQAResultForm = nullptr;

TfrmQAResultForm::TfrmQAResultForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmQAResultForm").Caption("QA Tape Sample Result"));
}
