// The CFT page of the input/output count engine, alike in both programs' system setup windows
// and compiled against each build's header: each build gives the engine, the layouts with a
// choice of report bin counts, the audit's place of the page and the group's items.
#include "model/CFTVarianceCount.h"
#include "platform/rtl/Strings.h"
#include "ui/setup/SystemSetupForm.h"

namespace {

constexpr const char* kC1 =
    "%s, %s, %s, System Setup (CFT): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kC2 =
    "%s, %s, %s, System Setup (CFT): \"%s \", Before: \"%s\", After: \"%s\"";

}  // namespace

void TfrmSystemSetupForm::FillCFT()
{
    CCFTVarianceCount* e = CFTEngine();
    if (!e) return;
    e->LoadSettings();
    cbCFT->setChecked(e->ActivateCFT);
    cbPrintReport->setChecked(e->PrintReport);
    cbCFTClick(nullptr);
}

void TfrmSystemSetupForm::cbCFTClick(vcl::TObject*)
{
    const bool on = cbCFT->Checked();
    cbPrintReport->setEnabled(on);
    const bool show = on && HasBinCountChoice();
    if (show)
        if (const CCFTVarianceCount* e = CFTEngine())
            grpNoOfBinForR61->setItemIndex(IndexFromReportBinCount(e->ReportBinCount));
    grpNoOfBinForR61->setVisible(show);
}

int TfrmSystemSetupForm::ReportBinCountShown() const
{
    const CCFTVarianceCount* e = CFTEngine();
    // A hidden group was never set from the engine: what it holds is no choice of the user's.
    if (!grpNoOfBinForR61->Visible() && e) return e->ReportBinCount;
    return ReportBinCountFromIndex(grpNoOfBinForR61->ItemIndex());
}

void TfrmSystemSetupForm::AddCFTItems(std::vector<setupaudit::Item>& items) const
{
    const CCFTVarianceCount* e = CFTEngine();
    if (!e) return;
    items.push_back(setupaudit::Switch(kCFTAuditOrder, kC1, cbCFT->Caption(), e->ActivateCFT,
                                       cbCFT->Checked()));
    items.push_back(setupaudit::Switch(kCFTAuditOrder, kC1, cbPrintReport->Caption(),
                                       e->PrintReport, cbPrintReport->Checked()));
    setupaudit::Item bins =
        setupaudit::Text(kCFTAuditOrder, kC2, grpNoOfBinForR61->Caption(),
                         IntToStr(e->ReportBinCount), IntToStr(ReportBinCountShown()));
    items.push_back(bins);
}

void TfrmSystemSetupForm::StoreCFT()
{
    CCFTVarianceCount* e = CFTEngine();
    if (!e) return;
    const int count = ReportBinCountShown();
    e->SetActivateCFT(cbCFT->Checked());
    e->SetPrintReport(cbPrintReport->Checked());
    e->SetReportBinCount(count);
    e->SaveSettings();
}
