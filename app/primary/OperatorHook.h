#pragma once
#include <memory>
#include <string>
#include <vector>

// KAVRON_TEST_OPERATOR=PATH: the scripted operator of the system tests and the demo. The program
// listens on a Unix-domain socket at PATH (mode 0600) and takes one command a line, each carried
// out on the GUI thread as an operator's action would be; the reply's last line is "OK [value]"
// or "ERR <reason>", data lines before it. The commands, one line each, are in app/README.md.
// Off without the variable; the hook never runs in production.
namespace vcl {
class TControl;
class TForm;
}  // namespace vcl

namespace starttest {

class OperatorHook;

// The hook, listening, when the variable names a socket; otherwise null. Destroyed before the
// application object, so its thread never waits for a GUI thread that has gone.
std::unique_ptr<OperatorHook> StartOperatorHook();

// Carries out one command on the calling (GUI) thread; the reply as described above.
std::string OperatorCommand(const std::string& line);

// Why an operator could not act on `control` within `form`, after the control's name
// ("cannot be reached: its page tsLot is not picked", "cannot be reached: pnlLot is hidden",
// "is disabled"); empty when they could once the form shows. Judged by the controls' own flags,
// so it also holds for a scripted modal form, which is not on the screen.
std::string OutOfReach(const vcl::TForm& form, const vcl::TControl& control);

// The steps MODAL queued for the next modal showing of `form` (by name, case ignored), taken
// from the queue; false when none is queued. The modal scripts run them ahead of their own.
bool TakeQueuedModalScript(const std::string& form, std::vector<std::string>& steps);

// The name of every command the hook takes, each once.
std::vector<std::string> OperatorCommandNames();

class OperatorHook {
public:
    explicit OperatorHook(int listenFd);
    ~OperatorHook();
    OperatorHook(const OperatorHook&) = delete;
    OperatorHook& operator=(const OperatorHook&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace starttest
