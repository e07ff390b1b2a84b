#include "reports/ReportGenerate.h"

TfrmReportGenerate* frmReportGenerate = nullptr;

TfrmReportGenerate::TfrmReportGenerate(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmReportGenerate");
    setCaption("Report Generator");
}
