#pragma once
#include "platform/vcl/Forms.h"

// The host file link's debugger dialog. Created once at start-up and kept for the whole run; for
// now it holds only what the start needs of it: its name and caption.
class TfrmOrvonetDebugger : public vcl::TForm {
public:
    explicit TfrmOrvonetDebugger(vcl::TComponent* owner);
};

extern TfrmOrvonetDebugger* frmOrvonetDebugger;
