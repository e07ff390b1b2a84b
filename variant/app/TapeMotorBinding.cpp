#include "app/TapeMotorBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "tapemotor/FakeMpiDrive.h"
#include "tapemotor/HiwinTapeMotorForm.h"

void BindTapeMotors()
{
    TfrmHiwinTapeMotorConfiguration::Wiring().Mpi = []() -> IMpiDrive* {
        static FakeMpiDrive demo;
        return &demo;
    };
    TfrmHiwinTapeMotorConfiguration::Wiring().Globals = [] {
        return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
    };
}
