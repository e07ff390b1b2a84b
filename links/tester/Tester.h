#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class CBinSorter;
class CFlexiBin;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CVisionRejectBinSorter;
class TgButton;
class TTesterHandOverPeers;
class tManageXmtTestResultWtPLC;

// The tester window, created once at start after the main window and kept for the whole run. It
// owns the bin and lot model, the tester links and the result hand-over thread: every other
// window reaches them through frmTester. Closing it only minimises it. Its log `txtRETester`
// always takes the newest line on top.
class TfrmTester : public vcl::TForm {
public:
    explicit TfrmTester(vcl::TComponent* owner);
    ~TfrmTester() override;

    // ---- Components, in the order of the design ----
    vcl::TRichEdit* txtRETester;
    vcl::TPanel* pnlTop;
    TgButton* btnClose;
    TgButton* btnClear;
    vcl::TCheckBox* cbTesterRS232ResultDiagnostic;
    vcl::TCheckBox* cbTesterTCPIPResultDiagnostic;
    vcl::TCheckBox* cbQMDatalogDiagnostic;

    // ---- Members ----
    // Set and cleared by the host file-link window's "Diagnostics Mode" box.
    bool DiagnosticsMode = false;
    // 256 on machine types 4 and 5, else 128; fixed at construction.
    int SorterBinCount = 128;

    // The bin and lot model, created in the constructor in this order and freed in FormDestroy.
    CBinSorter* BinSorter = nullptr;
    COtherRejectBinSorter* OtherRejectBinSorter = nullptr;
    CLotInfo* LotInfo = nullptr;
    CHighYieldBinSorter* HighYieldBinSorter = nullptr;
    CVisionRejectBinSorter* VisionRejectBinSorter = nullptr;
    CHandlerBinSorter* HandlerBinSorter = nullptr;
    // The result hand-over thread, running from construction until FormDestroy stops it, and
    // what it reaches beyond DB52 and DB53.
    tManageXmtTestResultWtPLC* HandOverThread = nullptr;
    std::unique_ptr<TTesterHandOverPeers> HandOverPeers;

    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);

    // Inserts a line at the top of the tester log without trimming it.
    void InsertLogLine(const AnsiString& line);
    // Deletes lines from the 51st on, then inserts the line at the top: the log never holds more
    // than 51 lines through this writer.
    void InsertTrimmedLogLine(const AnsiString& line);

private:
    void CreateModel(int machineType);
    void CreateHandOverThread();
    void StopHandOverThread();
    void FreeModel();
};

extern TfrmTester* frmTester;
