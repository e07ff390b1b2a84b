// The system setup's TCP, QM and handheld pages bound to the tester form's links and the bin
// barcode.
#include "app/SystemSetupBinding.h"
#include "ui/setup/SystemSetupForm.h"

void BindSystemSetupTcp(TSystemSetupFormLinks&) {}
