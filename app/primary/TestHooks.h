#pragma once
#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

namespace vcl {
class DialogBackend;
class TForm;
}  // namespace vcl

// Hooks through which system tests watch a real start from outside the process. They are only in
// the test-hook program `halbreck-testhooks` (TestHooks.cpp, OperatorHook.cpp); the release
// programs link NoTestHooks.cpp instead, where each is off whatever the environment says. In the
// test-hook program each is off unless its environment variable is set:
//
// - KAVRON_TEST_DIALOGS=FILE: no box is shown; each one answers at once with its default button
//   (a modal form, a file or printer dialog with Cancel) and is appended to FILE as one line of
//   tab-separated fields: kind, caption, text, buttons, icon, answer (see DialogLine).
//   With KAVRON_TEST_MODAL="form|edit=text|...|button" that form, when shown modally, has the
//   named edits and memos filled (a radio group: its item index; a combo box: the item of that
//   text, picked as the operator picks it) and the buttons clicked in order ("@name"
//   double-clicks), and closes as its own handlers decide; several forms' scripts go one a line.
//   A line named after a dialog kind as FILE writes it ("PrintDialog|socket://host:port",
//   "OpenDialog|PATH") answers that kind's showings with the printer or file it gives, as an
//   operator's choice; "PrintDialog|" cancels. The operator socket's MODAL queues a line for a
//   form's next showing only, ahead of the form's own lines (OperatorHook.h).
// - KAVRON_TEST_TRACE=FILE: the start appends what it does to FILE, one event a line
//   ("created <n> <class> <global pointer>", "run", "tick ...", "end").
// - KAVRON_TEST_FAIL_CREATION=N: creating form N raises an exception, as a failing constructor
//   would.
// - KAVRON_TEST_AUDIT=LINES: once the forms are made, each of the "|"-separated lines is added
//   to the audit trail, as a settings form's change audit would add it.
// - KAVRON_TEST_FORMS=FILE: each form, once created, is appended to FILE as its design table
//   (vcl::FormTable: one line for the form, one per control), followed by an empty line.
// - KAVRON_TEST_PROCESS_TAG=TAG: only processes of the same tag count as the soft PLC.
// - KAVRON_LOCK_DIR=FOLDER (absolute): the single-instance lock in FOLDER instead of the
//   machine's, so programs of tests running side by side do not refuse each other.
// - KAVRON_RUN_SECONDS=N (0 to 86400): the program ends by itself N seconds after its message
//   loop has started, as if the application were closed (0: as soon as it runs); another value
//   is reported on standard error and ignored.
// - KAVRON_TEST_CLOCK="yyyy-mm-dd hh:nn:ss": the program's wall clock reads that time at the
//   start and runs on from it (a schedule's hour reached at once); monotonic time is the
//   system's.
namespace starttest {

// The hooks that act before anything else (the process tag, the lock folder, the clock); called
// first thing in main.
void InstallProcessHooks();

// The dialog recorder, installed for its lifetime, when one is asked for; otherwise null. Made
// before the application object, so that it also records the boxes of the forms' destruction.
std::unique_ptr<vcl::DialogBackend> MakeDialogRecorder();

// The seconds after which the program ends by itself, or -1: it runs until it is closed.
long RunSeconds();

// Appends a line to the trace file, when there is one.
void Trace(const AnsiString& line);
bool Tracing();

// Appends the form's table to the forms file, when there is one.
void WriteFormTable(const vcl::TForm& form);

// The audit lines to add at the start, in order; none without the variable.
std::vector<AnsiString> AuditLines();

// The creation that is to fail (1 to 71), or 0.
int FailingCreation();

// A text with backslash, tab, carriage return and line feed written as \\, \t, \r and \n, so a
// field never spans a tab or a line.
AnsiString Escape(const AnsiString& text);

}  // namespace starttest
