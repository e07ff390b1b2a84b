// The release program's answer: no simulated device stands in for the missing drive library, so
// its tape-motor window finds no drive rather than one that moves nothing.
#include "app/TapeMotorBinding.h"

bool SimulatedDrives() { return false; }
