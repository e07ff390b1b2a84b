#pragma once

// Gives the tape-motor window its drive library and the settings object, before the forms are
// made. No drive library exists for this platform (variant/tapemotor/README.md says why): where
// SimulatedDrives() says so, the window drives the demo bank of drives TP01 and TP02
// (tapemotor/FakeMpiDrive.h), else it finds none.
void BindTapeMotors();

// Whether the simulated drive bank stands in for the drive library: each program links its own
// answer (programs/ReleaseDrives.cpp, programs/TestHookDrives.cpp), so the release program never
// holds the choice of the test-hooks one.
bool SimulatedDrives();
