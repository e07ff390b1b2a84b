// The test-hooks program's answer (the demo and the system tests): the simulated drive bank
// stands in for the drive library this platform lacks.
#include "app/TapeMotorBinding.h"

bool SimulatedDrives() { return true; }
