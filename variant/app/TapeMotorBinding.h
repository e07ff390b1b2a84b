#pragma once

// Gives the tape-motor window its drive library and the settings object, before the forms are
// made. No drive library exists for this platform: the program drives the demo bank of drives
// TP01 and TP02 (tapemotor/FakeMpiDrive.h; variant/tapemotor/README.md says why).
void BindTapeMotors();
