#include "links/scan/QAResultForm.h"

TfrmQAResultForm* frmQAResultForm = nullptr;

TfrmQAResultForm::TfrmQAResultForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmQAResultForm");
    setCaption("QA Tape Sample Result");
}
