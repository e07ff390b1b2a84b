#include "reports/ReportGenerate.h"

#include "platform/vcl/Design.h"

TfrmReportGenerate* frmReportGenerate = nullptr;

TfrmReportGenerate::TfrmReportGenerate(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmReportGenerate").Caption("Report Generator"));
}
