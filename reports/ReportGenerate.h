#pragma once
#include "platform/vcl/Forms.h"

// The report generator window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmReportGenerate : public vcl::TForm {
public:
    explicit TfrmReportGenerate(vcl::TComponent* owner);
};

extern TfrmReportGenerate* frmReportGenerate;
