#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// What the test-bin and the vision-bin summary log windows share: their design (a top panel with
// "Close" and "Clear Data", the page control and the read-only list the loggers write), closing
// that only minimises, "Clear Data", and the access rule of their resize. Never saved.
class TBinSummaryLogForm : public vcl::TForm {
public:
    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TPageControl* ctlTabKavronLogging;

    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;

protected:
    // Builds the design; the list's design name is listName.
    TBinSummaryLogForm(vcl::TComponent* owner, const char* formName, const char* caption,
                       const char* listName);
    vcl::TRichEdit* List = nullptr;
};
