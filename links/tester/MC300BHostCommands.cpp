#include "links/tester/MC300B.h"

bool TMC300B::HostCommand(Command command, char device)
{
    const auto dev = static_cast<EnumOutputDevice>(device);
    switch (command) {
        case Command::ScreenUpdate:
            return ScreenUpdate();
        case Command::RecordOn:
            return RecordOn(dev);
        case Command::LockKeyboard:
            return KeyboardLock(true);
        case Command::UnlockKeyboard:
            return KeyboardLock(false);
        case Command::BinQtySummary:
            return BinQtySummary(dev);
        case Command::DatalogOn:
            return DatalogOn(dev);
        case Command::DatalogOff:
            return DatalogOff();
        case Command::DatalogHeader:
            return DatalogHeader(dev);
        case Command::BinDadudoSummary:
            return BinDadudoSummary(dev);
        case Command::SelectTestProgram1:
            return TestProgramSelect(1);
    }
    return false;
}
