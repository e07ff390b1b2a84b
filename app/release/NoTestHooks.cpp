// The release programs' side of the test hooks: every hook is off whatever the environment says,
// so no variable can write the audit trail, open a form or read an edit of a program on a
// machine. The system tests and the demo drive `halbreck-testhooks`, which links the real hooks.
#include "app/primary/OperatorHook.h"
#include "app/primary/TestHooks.h"

#include "platform/vcl/Dialogs.h"

namespace starttest {

void InstallProcessHooks() {}
std::unique_ptr<vcl::DialogBackend> MakeDialogRecorder() { return nullptr; }
void Trace(const AnsiString&) {}
bool Tracing() { return false; }
long RunSeconds() { return -1; }
void WriteFormTable(const vcl::TForm&) {}
std::vector<AnsiString> AuditLines() { return {}; }
int FailingCreation() { return 0; }
AnsiString Escape(const AnsiString& text) { return text; }

struct OperatorHook::State {};
OperatorHook::OperatorHook(int) {}
OperatorHook::~OperatorHook() = default;
std::unique_ptr<OperatorHook> StartOperatorHook() { return nullptr; }
std::string OperatorCommand(const std::string&) { return "ERR no operator hook in this program"; }

}  // namespace starttest
