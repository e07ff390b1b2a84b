#include "app/MainForm.h"

#include "app/ExchangeBinding.h"
#include "app/MainThreadBinding.h"
#include "app/ReportsBinding.h"
#include "core/LogStrings.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "platform/rtl/StringList.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"

#include <utility>

TfrmMainForm* frmMainForm = nullptr;

TGlobalVariable* ProgramSettings()
{
    return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
}

TfrmMainForm::TfrmMainForm(vcl::TComponent* owner)
    : vcl::TForm(owner),
      sysMasterTimer(new vcl::TTimer(this)),
      barMainStatusBar(new vcl::TStatusBar(this))
{
    setName("frmMainForm");
    sysMasterTimer->setName("sysMasterTimer");
    sysMasterTimer->setInterval(1000);
    sysMasterTimer->OnTimer = [this](vcl::TObject* sender) { sysMasterTimerTimer(sender); };
    barMainStatusBar->setName("barMainStatusBar");
    barMainStatusBar->setParent(this);
    const std::pair<const char*, int> panels[] = {{"Time", 100},    {"Program Message", 540},
                                                  {"UPH", 80},      {"CycleTime", 80},
                                                  {"TestTime", 80}, {"Mode", 120}};
    for (const auto& [text, width] : panels) {
        vcl::TStatusPanel* p = barMainStatusBar->Panels()->Add();
        p->setText(text);
        p->setWidth(width);
    }
}

// The worker thread goes first: it uses everything else the window owns.
TfrmMainForm::~TfrmMainForm()
{
    StopMainThread();
    StopExchange();
    ReleaseMachineData(*this);
}

void TfrmMainForm::FormCreate(vcl::TObject*)
{
    // The message table first: the settings' failure boxes read it.
    StringTable = std::make_unique<CStringTable>();
    GlobalVariable = std::make_unique<TGlobalVariable>(StringTable.get());
    GlobalVariable->LoadSettingsAtStartUp();
    PCPLC = std::make_unique<TPCPLC>();
    PLCUserSettings = std::make_unique<CPLCUserSettings>();
    PLCUserSettings->Activate();
    PLCReadDB53 = std::make_unique<CPLCReadDB53>();
    PLCReadDB53->Activate();
    MakeMachineData(*this);
}

void TfrmMainForm::FormShow(vcl::TObject*)
{
    StartMainThread();
    StartExchange(*this);
}

void TfrmMainForm::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    StopMainThread();
    StopExchange();
}

void TfrmMainForm::FormDestroy(vcl::TObject*)
{
    StopMainThread();
    StopExchange();
}

void TfrmMainForm::StartMainThread()
{
    if (ThreadMain || !PCPLC) return;
    CycleDisplay = std::make_unique<TCycleDisplay>();
    ThreadMain = std::make_unique<TThreadMain>(VariantMainThreadHost(*this), *CycleDisplay);
    ThreadMain->Start();
}

// The thread's destructor tells it to terminate and waits for it, serving its synchronised calls
// meanwhile, so a cycle blocked in one cannot hang the close.
void TfrmMainForm::StopMainThread() { ThreadMain.reset(); }

void TfrmMainForm::sysMasterTimerTimer(vcl::TObject*)
{
    // Ticks before every form exists would reach forms not made yet.
    if (!MasterTimerArmed) return;
    if (!PCPLC) return;
    vcl::TStatusPanels& p = *barMainStatusBar->Panels();
    p.Items(2)->setText("U: " + PCPLC->UphText());
    p.Items(3)->setText("C: " + PCPLC->CycleTimeText());
    p.Items(4)->setText("T: " + PCPLC->TestTimeText());
}
