#pragma once
#include "platform/vcl/Classes.h"

// The data module of the error catalogue tables. Created once at start-up, among the first, and
// kept for the whole run. It is the component itself: its design name, without its tables.
class TclsDMErrorMsg : public vcl::TComponent {
public:
    explicit TclsDMErrorMsg(vcl::TComponent* owner);
};

extern TclsDMErrorMsg* clsDMErrorMsg;
