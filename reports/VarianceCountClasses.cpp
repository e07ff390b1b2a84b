// The reject-class pages of the count form: this program's form has none (its vision-reject bins
// and "Other Output" page stand in their place), so each of their steps does nothing here.
#include "platform/vcl/Design.h"
#include "reports/VarianceCount.h"

void TTfrmVarianceCount::RejectClassRows(std::vector<vcl::design::Row<TTfrmVarianceCount>>&) {}
void TTfrmVarianceCount::ChooseRejectClassPages() {}
void TTfrmVarianceCount::RefreshRejectClasses() {}
void TTfrmVarianceCount::RetestRejectClass(size_t) {}
void TTfrmVarianceCount::btnRejectClassRetestClick(vcl::TObject*) {}
void TTfrmVarianceCount::ClearRetestAlert(unsigned) {}
void TTfrmVarianceCount::RetestRejectBinByScan(const AnsiString&, const AnsiString&) {}
void TTfrmVarianceCount::tabTopVisionRejectShow(vcl::TObject*) {}
void TTfrmVarianceCount::meTopVisionBinAssignmentDblClick(vcl::TObject*) {}
void TTfrmVarianceCount::meTopVisionBinAssignmentExit(vcl::TObject*) {}
std::optional<int> TTfrmVarianceCount::TopVisionBinAssignmentField(unsigned, int) const
{
    return std::nullopt;
}
void TTfrmVarianceCount::HighlightRejectCount(unsigned, int) {}
