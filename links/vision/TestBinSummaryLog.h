#pragma once
#include "links/vision/BinDataLogger.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <memory>

// The test-bin summary log window, owner of the six test stations' data loggers, which show each
// unit line here (the newest on top, 51 lines). Created once at start-up and kept for the whole
// run; never saved.
class TfrmTestBinSummaryLog : public vcl::TForm {
public:
    explicit TfrmTestBinSummaryLog(vcl::TComponent* owner);
    ~TfrmTestBinSummaryLog() override;

    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TPageControl* ctlTabKavronLogging;
    vcl::TRichEdit* txtRETestBinSummaryLog;

    // Tester numbers 1 to 6; nullptr for any other.
    CTestBinDataLogger* Logger(int testerNo) const;

    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;

private:
    std::array<std::unique_ptr<CTestBinDataLogger>, 6> FLoggers;
};

extern TfrmTestBinSummaryLog* frmTestBinSummaryLog;
