#pragma once
#include "platform/vcl/Forms.h"

// The report generator window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmReportGenerate : public vcl::TForm {
public:
    explicit TfrmReportGenerate(vcl::TComponent* owner);
};

extern TfrmReportGenerate* frmReportGenerate;
