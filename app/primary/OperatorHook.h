#pragma once
#include <memory>
#include <string>

// KAVRON_TEST_OPERATOR=PATH: the scripted operator of the system tests and the demo. The program
// listens on a Unix-domain socket at PATH (mode 0600) and takes one command a line, each carried
// out on the GUI thread as an operator's action would be; the reply's last line is "OK [value]"
// or "ERR <reason>", data lines before it:
//
//   PING                                 OK
//   CLICK <form> <control>               the control's click (a button's press)
//   DBLCLICK <form> <control>            the control's double click (a grid's current row)
//   MOUSEUP <form> <control>             the left button released over the control (its
//                                        OnMouseUp: a rich edit's line picked at its caret)
//   POST <form> <control>                the click queued and OK at once, so a click that opens
//                                        a modal dialog does not hold the socket; the dialog's
//                                        controls are then driven by the next commands
//   SET <form> <control> <text>          an edit's or combo box's text, as typed (its OnChange);
//                                        the text is the rest of the line, blanks kept
//   CHECK <form> <control> 0|1           a check box set, firing its OnClick when it changes
//   TEXT <form> <control>                OK <the control's text>
//   COLOR <form> <control>               OK <the control's colour, as a decimal TColor>
//   LINES <form> <control>               the lines of a memo or rich edit, then OK <count>
//   MENU <form> <item>                   the menu item chosen (its OnClick, when enabled)
//   SHOW <form>                          the form shown (not modal)
//   VISIBLE <form>                       OK 1 while the form is shown, else OK 0
//   SHOT <form> <file>                   the form rendered into a PNG file
//   CHILDREN <form>                      OK <the names of its MDI children, in name order>
//
// Forms and controls are named as in the program (frmMainForm, btnAutoRun). Off without the
// variable; the hook never runs in production.
namespace starttest {

class OperatorHook;

// The hook, listening, when the variable names a socket; otherwise null. Destroyed before the
// application object, so its thread never waits for a GUI thread that has gone.
std::unique_ptr<OperatorHook> StartOperatorHook();

// Carries out one command on the calling (GUI) thread; the reply as described above.
std::string OperatorCommand(const std::string& line);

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
