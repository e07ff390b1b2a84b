// The system setup's detape, vision, temperature, SECS/GEM and machine structure pages bound to
// the forms that own those links and objects.
#include "app/SystemSetupBinding.h"
#include "ui/setup/SystemSetupForm.h"

void BindSystemSetupDevices(TSystemSetupFormLinks&) {}
