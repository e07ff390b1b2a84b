#pragma once
#include "platform/vcl/Forms.h"

// The alias mapping editor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmAliasMapping : public vcl::TForm {
public:
    explicit TfrmAliasMapping(vcl::TComponent* owner);
};

extern TfrmAliasMapping* frmAliasMapping;
