#include "app/TapeMotorBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "tapemotor/FakeMpiDrive.h"
#include "tapemotor/HiwinTapeMotorForm.h"

void BindTapeMotors()
{
    // No drive library exists on this platform: the demo and the system tests get the
    // simulated bank, a release program none (its window then finds no drive).
    if (SimulatedDrives()) {
        TfrmHiwinTapeMotorConfiguration::Wiring().Mpi = []() -> IMpiDrive* {
            static FakeMpiDrive demo;
            return &demo;
        };
    }
    TfrmHiwinTapeMotorConfiguration::Wiring().Globals = ProgramSettings;
}
