#pragma once
#include "platform/vcl/Classes.h"

// The data module of the master-data tables. Created once at start-up, among the first, and kept
// for the whole run; for now it holds only its name.
class TclsDMChip : public vcl::TComponent {
public:
    explicit TclsDMChip(vcl::TComponent* owner);
};

extern TclsDMChip* clsDMChip;
