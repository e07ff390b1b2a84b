#pragma once

// The menu commands a side of the host file link and the module window's tester buttons give a
// tester, each with its output device where it has one ('0' printer, '1' the tester's screen, '2'
// terminal, '3' back to the handler). The tester link component gives it beside IHostTesterLink.
class IHostTesterCommands {
public:
    enum class Command {
        ScreenUpdate,
        RecordOn,
        LockKeyboard,
        UnlockKeyboard,
        BinQtySummary,
        DatalogOn,
        DatalogOff,
        DatalogHeader,
        BinDadudoSummary,
        SelectTestProgram1,
    };
    // The ZU300B type ("MC" in the system setup's tester type choice).
    virtual bool IsZU300B() const = 0;
    // Sends the command; the device is ignored by commands without one. False when it did not go
    // out.
    virtual bool HostCommand(Command command, char device) = 0;

protected:
    ~IHostTesterCommands() = default;
};
