#pragma once
#include "platform/vcl/Forms.h"

// The QA tape sample result dialog. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmQAResultForm : public vcl::TForm {
public:
    explicit TfrmQAResultForm(vcl::TComponent* owner);
};

extern TfrmQAResultForm* frmQAResultForm;
