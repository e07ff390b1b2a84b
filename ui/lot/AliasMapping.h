#pragma once
#include "platform/vcl/Forms.h"

// The alias mapping editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmAliasMapping : public vcl::TForm {
public:
    explicit TfrmAliasMapping(vcl::TComponent* owner);
};

extern TfrmAliasMapping* frmAliasMapping;
