// The variant program has no advanced lifespan counter: its PLC link never asks for one.
#include "plc/PLCLinkSettings.h"

bool CPLCLinkSettings::ActivateAdvancedLifespanCounter() const { return false; }
