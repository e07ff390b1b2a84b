// The variant program binds the PLC user settings window's links itself once the main window
// exists (app/PLCUserSettingsBinding.cpp): the window starts without any.
#include "ui/setup/PLCUserSettings.h"

TPLCUserSettingsLinks PLCUserSettingsDefaultLinks() { return {}; }
