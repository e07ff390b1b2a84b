#pragma once
#include "links/vision/BinDataLogger.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

// The vision-bin summary log window, owner of the vision station's data logger, which shows each
// unit line here (the newest on top, 51 lines). Created once at start-up and kept for the whole
// run; never saved.
class TfrmVisionBinSummaryLog : public vcl::TForm {
public:
    explicit TfrmVisionBinSummaryLog(vcl::TComponent* owner);
    ~TfrmVisionBinSummaryLog() override;

    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TPageControl* ctlTabKavronLogging;
    vcl::TRichEdit* txtREVisionBinSummaryLog;

    CVisionBinDataLogger* Logger() const { return FLogger.get(); }

    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;

private:
    std::unique_ptr<CVisionBinDataLogger> FLogger;
};

extern TfrmVisionBinSummaryLog* frmVisionBinSummaryLog;
