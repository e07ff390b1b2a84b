// The advanced lifespan counter's switch, which only the primary program's settings have (the
// variant's copy of this file answers that it is off).
#include "core/GlobalVariable.h"
#include "plc/PLCLinkSettings.h"

bool CPLCLinkSettings::ActivateAdvancedLifespanCounter() const
{
    return settings_.ActivateAdvancedLifespanCounter;
}
