#include "ui/lot/DMChip.h"

TclsDMChip* clsDMChip = nullptr;

TclsDMChip::TclsDMChip(vcl::TComponent* owner) : vcl::TComponent(owner) { setName("clsDMChip"); }
