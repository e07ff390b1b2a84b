#pragma once
#include "platform/vcl/Forms.h"

// The host file link's running log. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TTfrmOrvonetOnline : public vcl::TForm {
public:
    explicit TTfrmOrvonetOnline(vcl::TComponent* owner);
};

extern TTfrmOrvonetOnline* TfrmOrvonetOnline;
