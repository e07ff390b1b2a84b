#pragma once
#include "platform/vcl/Forms.h"

// The error category editor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TTfrmEditCategory : public vcl::TForm {
public:
    explicit TTfrmEditCategory(vcl::TComponent* owner);
};

extern TTfrmEditCategory* TfrmEditCategory;
