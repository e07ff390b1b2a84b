#pragma once
#include "platform/vcl/Forms.h"

// The host file link's running log. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TTfrmOrvonetOnline : public vcl::TForm {
public:
    explicit TTfrmOrvonetOnline(vcl::TComponent* owner);
};

extern TTfrmOrvonetOnline* TfrmOrvonetOnline;
