#pragma once
#include "platform/vcl/Forms.h"

// The product directory editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmProductDirectory : public vcl::TForm {
public:
    explicit TfrmProductDirectory(vcl::TComponent* owner);
};

extern TfrmProductDirectory* frmProductDirectory;
