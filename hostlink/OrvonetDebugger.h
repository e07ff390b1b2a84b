#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The host file link's debugger dialog "Orvonet Online Debugger", opened modally from the online
// log's "Debugger" button: a text area, a "Maximum Lines" field and its "Set" button, "Sync",
// "UnSync", "Flush" and "Close". Only "Close" does anything: the text area stays empty and the
// field has no effect. Made once at start-up, hidden.
class TfrmOrvonetDebugger : public vcl::TForm {
public:
    explicit TfrmOrvonetDebugger(vcl::TComponent* owner);

    vcl::TMemo* Memo;
    vcl::TLabel* lblMaxLines;
    vcl::TEdit* txtMaxLines;
    vcl::TButton *btnSetMaxLines, *btnSync, *btnUnsync, *btnFlush, *btnClose;

    void btnCloseClick(vcl::TObject* Sender);
    void btnSyncClick(vcl::TObject*) {}
    void btnUnsyncClick(vcl::TObject*) {}
    void btnFlushClick(vcl::TObject*) {}
    void btnSetMaxLinesClick(vcl::TObject*) {}
};

extern TfrmOrvonetDebugger* frmOrvonetDebugger;
