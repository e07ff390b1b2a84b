#pragma once
#include "platform/vcl/Forms.h"
#include "reports/CFTVarianceCount.h"

#include <memory>

// The input/output count screen. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TTfrmVarianceCount : public vcl::TForm {
public:
    explicit TTfrmVarianceCount(vcl::TComponent* owner);

    // The count engine, sized for the machine type the program starts with.
    std::unique_ptr<CCFTVarianceCount> VarianceCount;
};

extern TTfrmVarianceCount* TfrmVarianceCount;
