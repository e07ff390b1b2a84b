#pragma once
#include "platform/vcl/Forms.h"

// The host file link's debugger dialog. Created once at start-up and kept for the whole run. It is
// the form itself: its design name and caption, without controls or behaviour.
class TfrmOrvonetDebugger : public vcl::TForm {
public:
    explicit TfrmOrvonetDebugger(vcl::TComponent* owner);
};

extern TfrmOrvonetDebugger* frmOrvonetDebugger;
