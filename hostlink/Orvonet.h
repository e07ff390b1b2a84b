#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

// The host file link's window. Created once at start-up and kept for the whole run. So far it
// holds only its "Diagnostics Mode" check box, which switches the tester window's diagnostic log
// lines on and off at once (the box starts clear and is not saved).
// The tester window lives above this folder; its switch is bound at start-up.
struct TOrvonetLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "hostlink/OrvonetLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

class TfrmOrvonet : public vcl::TForm {
public:
    explicit TfrmOrvonet(vcl::TComponent* owner);

    vcl::TCheckBox* chkDiagnosticMode;

    TOrvonetLinks Links;

    void chkDiagnosticModeClick(vcl::TObject* Sender);
};

extern TfrmOrvonet* frmOrvonet;
