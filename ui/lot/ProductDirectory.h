#pragma once
#include "platform/vcl/Forms.h"

// The product directory editor. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmProductDirectory : public vcl::TForm {
public:
    explicit TfrmProductDirectory(vcl::TComponent* owner);
};

extern TfrmProductDirectory* frmProductDirectory;
