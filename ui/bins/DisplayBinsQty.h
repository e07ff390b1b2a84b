#pragma once
#include "platform/vcl/Forms.h"

// The bin quantity display. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmDisplayBinsQty : public vcl::TForm {
public:
    explicit TfrmDisplayBinsQty(vcl::TComponent* owner);
};

extern TfrmDisplayBinsQty* frmDisplayBinsQty;
