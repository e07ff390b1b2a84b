// The variant window's pages and its form events: 29 pages (table precisers, top turners and
// seven lifespan pages of its own, no knocker), the Reference page shown at each activation,
// "Misc Controls" from level 8, the lifespan settings to users of the limit-change level, and
// closing that only minimises.
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "plc/PCPLC.h"
#include "plc/PLCUnitIDCounter.h"
#include "ui/manual/ManualMode.h"

#include <cstdio>

// Lays out the manual window's pages and runs its form events on state shared through Links, whose
// members are tested before use. BindOwn fits the controls to this machine and hooks the page
// events. After that, activation and resize each load the IMQ information, apply the login-level
// gates, show the information and refresh the read counters. The lifespan settings are gated in
// one helper that both events call, so a changed login shows at the next of either. Closing keeps
// the form alive, so control state carries over to the next activation.
std::span<const TManualSheet> ManualSheets()
{
    // Static because the returned span only points at the array; a local one would be gone when
    // the caller reads it. Reference has to stay first, as FormActivate selects page index 0.
    static const TManualSheet kSheets[] = {{"ctlTabManualReference", "Reference"},
                                           {"ctlTabManualTest", "Test Stations"},
                                           {"ctlTabManualInsertion", "Insertion"},
                                           {"ctlTabManualTurntable", "Turntable"},
                                           {"ctlTabManualTape", "Tape Stations (1-3)"},
                                           {"ctlTabManualTape2", "Tape Stations (4-6)"},
                                           {"ctlTabManualBinSorter", "Bin Sorter"},
                                           {"ctlTabCommand", "Command"},
                                           {"ctlTabManualDiagnostic", "Diagnostic"},
                                           {"ctlTabPreciser", "Preciser(s)"},
                                           {"ctlTabTablePreciser", "Table Preciser(s)"},
                                           {"ctlTabTurnerPreciser", "Turner Preciser(s)"},
                                           {"ctlTabTurner", "Turner(s)"},
                                           {"ctlTabTopTurner", "Top Turner(s)"},
                                           {"ctlTabTransfer", "Transfer Station"},
                                           {"ctlTabOthers", "Others"},
                                           {"tabVision", "Vision"},
                                           {"ctlTabLifeSpanCounter1", "LifeSpan Counter 1"},
                                           {"ctlTabLifeSpanCounter2", "LifeSpan Counter 2"},
                                           {"ctlTabLifeSpanCounter3", "LifeSpan Counter 3"},
                                           {"ctlTabLifeSpanCounter4", "LifeSpan Counter 4"},
                                           {"ctlTabLifeSpanCounter5", "LifeSpan Counter 5"},
                                           {"ctlTabLifeSpanCounter6", "LifeSpan Counter 6"},
                                           {"ctlTabLifeSpanCounter7", "LifeSpan Counter 7"},
                                           {"ctlTabTubeStation", "Tube Station"},
                                           {"ctlTabDetape", "Detape"},
                                           {"ctlTabUnitIDCounter", "UnitID Counter"},
                                           {"ctlTabHYB", "HYB"},
                                           {"ctlTabMultiBin", "MultiBin"}};
    return kSheets;
}

// The variant's window takes its IMQ information at once, so the lifespan store knows every
// counter's IMQ address from the start of the run. Its machine has no vision or multi-bin
// pushers and no third multi-bin.
void TfrmManualMode::BindOwn()
{
    // A control name that is not found is skipped, here and in the loops below.
    for (int n = 1; n <= 8; ++n)
        if (auto* g = Control("grpVisionPusher" + std::to_string(n))) g->setVisible(false);
    // Visions 7 and 8 have their own trigger buttons; every trigger reads "Single Cycle".
    for (int n = 1; n <= 8; ++n)
        if (auto* b = dynamic_cast<vcl::TButton*>(Control("btnManualVision" + std::to_string(n))))
            n >= 7 ? b->setVisible(false) : b->setCaption("Single Cycle");
    for (const char* name : {"grpVisionOrientationPusher", "grpMultiBin3"})
        if (auto* g = Control(name)) g->setVisible(false);
    // Covers four names, from btnMultiBin1PusherUp to btnMultiBin2PusherDown.
    for (int n = 1; n <= 2; ++n)
        for (const char* way : {"Up", "Down"})
            if (auto* b = Control("btnMultiBin" + std::to_string(n) + "Pusher" + way))
                b->setVisible(false);
    if (auto* page = dynamic_cast<vcl::TTabSheet*>(FindComponent("ctlTabLifeSpanCounter1")))
        page->OnEnter = vcl::Bind(this, &TfrmManualMode::ctlTabLifeSpanCounterEnter);
    ctlPageCtlManualMode->OnChange = vcl::Bind(this, &TfrmManualMode::ctlPageCtlManualModeChange);
    if (auto* g = dynamic_cast<vcl::TGroupBox*>(Control("grpStartStop")))
        g->setCaption("PC Interlock MC / Safety Cover");
    // Labels 1 to 3 show the vision descriptions once the page is seen; 4 to 8 keep theirs.
    for (size_t i = 0; i < lblVision.size(); ++i)
        lblVision[i]->setCaption("Vis0" + std::to_string(i + 1));
    LoadIMQInfo();
    ApplyIMQAddresses();
}

// Runs when the vision page is selected and when the window is activated with that page in front.
void TfrmManualMode::RefreshVisionLabels()
{
    // Without the hook the labels keep the captions BindOwn gave them.
    if (!Links.VisionDescriptions) return;
    const auto texts = Links.VisionDescriptions();
    // Bounded by both the list and the three labels: two texts change labels 1 and 2 only, and a
    // fourth text is ignored.
    for (size_t i = 0; i < texts.size() && i < 3; ++i) lblVision[i]->setCaption(texts[i]);
}

void TfrmManualMode::ctlPageCtlManualModeChange(vcl::TObject*)
{
    if (ctlPageCtlManualMode->ActivePage() == FindComponent("tabVision")) RefreshVisionLabels();
}

void TfrmManualMode::ShowLifespanSettings()
{
    const CCounterLifeSpan* life = Links.LifeSpan;
    // The null test comes first because the level is read from the store itself. With no store the
    // settings are hidden from everyone.
    const bool shown = life && LoggedInWith(life->SetLimitPasswordLevel);
    for (auto* g : grpLifeSpanPanel) g->setVisible(shown);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
             lblChangeLimitPasswordLevel, lblResetErrorPasswordLevel, meditSetLimitPasswordLevel,
             meditResetErrorPasswordLevel, chkActivateLifeSpanCounter, btnChangeActivation,
             cbChangeLabel, btnChangeLabelAndLimitCounter})
        c->setVisible(shown);
}

void TfrmManualMode::FormActivate(vcl::TObject*)
{
    // Bin numbers count from 1 and the list from 0, so bin 1 selects item 0. A bin number of 0
    // would give -1, which is no selection.
    cmbBinSorterBinNumber->setItemIndex(BinSorterBinNumber - 1);
    // Has to come before the switch to page 0 below; after it the vision page is no longer the
    // active one and the test would fail.
    if (ctlPageCtlManualMode->ActivePage() == FindComponent("tabVision")) RefreshVisionLabels();
    ctlPageCtlManualMode->setActivePageIndex(0);
    LoadIMQInfo();
    ShowLifespanSettings();
    // The level alone, logged in or not.
    if (auto* misc = Control("grpMiscControl"))
        misc->setVisible(Links.Global && int(Links.Global->AccessLevel) > 7);
    ShowIMQInfo();
    // Calls the button's handler directly, so the counters are read again without a click.
    btnRefreshReadCounterClick(this);
}

void TfrmManualMode::FormResize(vcl::TObject*)
{
    // The form's Tag holds the level the window needs. Without that login the window goes back to
    // minimised, and the state test avoids setting it again when the minimising itself causes a
    // resize. The refresh further down runs in both cases.
    if (!LoggedInWith(Tag())) {
        if (WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
    } else {
        // Centres the page control: a width of 1200 around pages of 1000 gives a left edge of 100.
        ctlPageCtlManualMode->setLeft((Width() - ctlPageCtlManualMode->Width()) / 2);
    }
    // Each resize writes the stored values back into the fields, so text typed but not yet stored
    // is replaced.
    if (const CCounterLifeSpan* life = Links.LifeSpan) {
        chkActivateLifeSpanCounter->setChecked(life->Activated);
        meditSetLimitPasswordLevel->setText(std::to_string(life->SetLimitPasswordLevel));
        meditResetErrorPasswordLevel->setText(std::to_string(life->ResetErrorPasswordLevel));
        // Pads to ten digits, the length of the largest 32-bit value, 4294967295, so 2500 shows as
        // 0000002500. The 16 bytes hold that and the terminator.
        const auto ten = [](uint32_t v) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%010u", v);
            return AnsiString(buf);
        };
        for (size_t i = 0; i < 8; ++i)
            meditTestProbeCounterLimit[i]->setText(ten(life->TestProbeCounterLimit[i]));
        for (size_t i = 0; i < 4; ++i)
            meditSorterChuteCounterLimit[i]->setText(ten(life->SorterChuteCounterLimit[i]));
        // The number of edit fields sets the bound, so the store's array must have at least as
        // many entries.
        for (size_t i = 0; i < meditOtherLifeSpanCounterLimit.size(); ++i)
            meditOtherLifeSpanCounterLimit[i]->setText(ten(life->OtherLifeSpanCounterLimit[i]));
    }
    ShowUnitIDActivation();
    LoadIMQInfo();
    ShowLifespanSettings();
    ShowIMQInfo();
    btnRefreshReadCounterClick(this);
    // The button's own Tag is its required level, separate from the window's.
    btParallelDisable->setEnabled(LoggedInWith(btParallelDisable->Tag()));
}

void TfrmManualMode::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Minimising instead of freeing keeps the form and its controls valid for the next activation.
    Action = vcl::caMinimize;
    if (Links.UncheckMenuItem) Links.UncheckMenuItem();
}

// "Close Form" minimises the window, which lives for the whole run.
void TfrmManualMode::btnCloseClick(vcl::TObject*)
{
    setWindowState(vcl::wsMinimized);
    // Needs the global settings object; the window's own settings are saved with or without it.
    if (Links.Global) Links.Global->SaveRetestSettings();
    SaveSettings();
}
