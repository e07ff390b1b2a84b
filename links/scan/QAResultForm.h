#pragma once
#include "platform/vcl/Forms.h"

// The QA tape sample result dialog. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmQAResultForm : public vcl::TForm {
public:
    explicit TfrmQAResultForm(vcl::TComponent* owner);
};

extern TfrmQAResultForm* frmQAResultForm;
