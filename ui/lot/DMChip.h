#pragma once
#include "platform/vcl/Classes.h"

// The data module of the master-data tables. Created once at start-up, among the first, and kept
// for the whole run. It is the component itself: its design name, without its tables.
class TclsDMChip : public vcl::TComponent {
public:
    explicit TclsDMChip(vcl::TComponent* owner);
};

extern TclsDMChip* clsDMChip;
