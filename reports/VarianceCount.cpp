#include "reports/VarianceCount.h"

TTfrmVarianceCount* TfrmVarianceCount = nullptr;

TTfrmVarianceCount::TTfrmVarianceCount(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("TfrmVarianceCount");
    setCaption("Input and Output Count");
}
