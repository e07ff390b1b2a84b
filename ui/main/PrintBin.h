#pragma once
#include "platform/vcl/Forms.h"

// The list of bin containers still to scan before their labels print. Created once at start-up and
// kept for the whole run; for now it holds only what the start needs of it: its name and caption.
class TTfrmPrintBin : public vcl::TForm {
public:
    explicit TTfrmPrintBin(vcl::TComponent* owner);
};

extern TTfrmPrintBin* TfrmPrintBin;
