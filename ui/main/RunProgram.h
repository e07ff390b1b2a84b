#pragma once
#include "platform/rtl/Types.h"

namespace mainmenu {

// Runs the outside program the setting names (the system's path, "C:\MES\mes.exe", mapped onto
// the drive root) without arguments and waits until it ends: the Run menu's programs take the
// testers' ports and the operator's screen while they run. False when it could not start.
bool RunAndWait(const AnsiString& path);

// The test programming platform talks to testers 1 and 2 over their serial ports: they are
// handed over while it runs and taken back once it has ended, whether it started or not. Both
// programs' tester forms have these four steps; false when the platform could not start.
template <class TesterForm>
bool RunHandingOverTesterPorts(TesterForm* tester, const AnsiString& path)
{
    if (tester) {
        if (tester->Tester1 && tester->Tester1->IsPortOpen()) tester->CloseTester1Port();
        if (tester->Tester2 && tester->Tester2->IsPortOpen()) tester->CloseTester2Port();
    }
    const bool ran = RunAndWait(path);
    if (tester) {
        tester->OpenTester1Port();
        tester->OpenTester2Port();
    }
    return ran;
}

}  // namespace mainmenu
