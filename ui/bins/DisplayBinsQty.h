#pragma once
#include "platform/vcl/Forms.h"

// The bin quantity display. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmDisplayBinsQty : public vcl::TForm {
public:
    explicit TfrmDisplayBinsQty(vcl::TComponent* owner);
};

extern TfrmDisplayBinsQty* frmDisplayBinsQty;
