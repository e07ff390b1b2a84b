#include "app/MainForm.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"

#include <utility>

TfrmMainForm* frmMainForm = nullptr;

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

TfrmMainForm::~TfrmMainForm() = default;

void TfrmMainForm::FormCreate(vcl::TObject*)
{
    // The message table first: the settings' failure boxes read it.
    StringTable = std::make_unique<CStringTable>();
    GlobalVariable = std::make_unique<TGlobalVariable>(StringTable.get());
    GlobalVariable->LoadSettingsAtStartUp();
}

void TfrmMainForm::sysMasterTimerTimer(vcl::TObject*)
{
    // Ticks before every form exists would reach forms not made yet.
    if (!MasterTimerArmed) return;
    vcl::TStatusPanels& p = *barMainStatusBar->Panels();
    p.Items(2)->setText("U: " + UphText);
    p.Items(3)->setText("C: " + CycleTimeText);
    p.Items(4)->setText("T: " + TestTimeText);
}
