#pragma once
#include "sequence/MainThreadHost.h"

class TfrmMainForm;

// What the variant's machine cycle reaches, bound over the main window's PLC link, settings and
// counter model.
TMainThreadHost VariantMainThreadHost(TfrmMainForm& form);
