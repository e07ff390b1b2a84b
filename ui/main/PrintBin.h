#pragma once
#include "platform/vcl/Forms.h"

// The list of bin containers still to scan before their labels print. Created once at start-up and
// kept for the whole run. It is the form itself: its design name and caption, without controls or
// behaviour.
class TTfrmPrintBin : public vcl::TForm {
public:
    explicit TTfrmPrintBin(vcl::TComponent* owner);
};

extern TTfrmPrintBin* TfrmPrintBin;
