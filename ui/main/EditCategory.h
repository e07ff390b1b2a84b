#pragma once
#include "platform/vcl/Forms.h"

// The error category editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TTfrmEditCategory : public vcl::TForm {
public:
    explicit TTfrmEditCategory(vcl::TComponent* owner);
};

extern TTfrmEditCategory* TfrmEditCategory;
