#pragma once
#include "ui/main/HandheldScans.h"

// The main window's handheld scans' hooks bound to the program's windows.
void BindHandheldScans(THandheldScanLinks& links);
