// The manual-mode window's pages and its form events: what each program's window does in its own
// way (the variant's file of this path has its own).
#include "core/GlobalVariable.h"
#include "ui/manual/ManualMode.h"
#include "plc/PCPLC.h"

// Gives the manual-mode window its list of pages and handles its activate, resize, close and
// Close-button events. Activation fits the pages to the machine options held in Links, and
// resizing checks the login again and refills the lifespan pages. The captions of the other
// lifespan counters are loaded by BindOwn and stored by btnCloseClick, both just while the
// advanced lifespan counter is off. Several page names are looked up again with FindComponent, so
// a name changed here must be changed there too.
std::span<const TManualSheet> ManualSheets()
{
    // Static, because the span returned refers to this array and not to a copy.
    static const TManualSheet kSheets[] = {{"ctlTabManualReference", "Reference"},
                                           {"ctlTabManualTest", "Test Stations"},
                                           {"ctlTabManualInsertion", "Insertion"},
                                           {"ctlTabManualTurntable", "Turntable"},
                                           {"ctlTabManualTape", "Tape Stations (1-3)"},
                                           {"ctlTabManualTape2", "Tape Stations (4-6)"},
                                           {"ctlTabManualBinSorter", "Bin Sorter"},
                                           {"ctlTabCommand", "Command"},
                                           {"ctlTabManualDiagnostic", "Diagnostic"},
                                           {"ctlTabPrecisor", "Precisor(s)"},
                                           {"ctlTabTurner", "Turner(s)"},
                                           {"ctlTabTransfer", "Transfer Station"},
                                           {"ctlTabOthers", "Others"},
                                           {"ctlTabLifeSpanCounter", "LifeSpan Counter"},
                                           {"ctlTabLifeSpanCounter2", "LifeSpan Counter 2"},
                                           {"ctlTabLifeSpanCounterLimit", "LifeSpan Counter Limit"},
                                           {"ctlTabTubeStation", "Tube Station"},
                                           {"ctlTabDetape", "Detape"},
                                           {"ctlTabUnitIDCounter", "UnitID Counter"},
                                           {"ctlTabHYB", "HYB"},
                                           {"ctlTabMultiBin", "MultiBin"},
                                           {"tabVision", "Vision"},
                                           {"ctlTabKnocker", "Knocker"}};
    return kSheets;
}

void TfrmManualMode::BindOwn()
{
    if (!Links.Global->ActivateAdvancedLifespanCounter) LoadLifeSpanLimitLabels();
}

void TfrmManualMode::FormActivate(vcl::TObject*)
{
    // Bins count from 1 and combo box items from 0: bin 3 selects item 2.
    cmbBinSorterBinNumber->setItemIndex(BinSorterBinNumber - 1);
    for (int n = 1; n <= 8; ++n)
        if (auto* g = Control("grpVisionPusher" + std::to_string(n)))
            g->setVisible(Links.VisionPusherActivated);
    if (auto* g = Control("grpVisionOrientationPusher")) g->setVisible(Links.VisionPusherActivated);
    if (Links.VisionDescriptions) {
        const auto texts = Links.VisionDescriptions();
        // Stops at the shorter of the two lists; labels beyond the texts keep their captions.
        for (size_t i = 0; i < texts.size() && i < lblVision.size(); ++i)
            lblVision[i]->setCaption(texts[i]);
    }
    if (auto* s = dynamic_cast<vcl::TTabSheet*>(FindComponent("ctlTabHYB")))
        s->setTabVisible(Links.HYBActivated);
    if (auto* s = dynamic_cast<vcl::TTabSheet*>(FindComponent("ctlTabDetape")))
        s->setTabVisible(Links.DetapeActivated);
}

void TfrmManualMode::FormResize(vcl::TObject*)
{
    // A login too low for the form's Tag minimises the window instead of centring its pages.
    if (!LoggedInWith(Tag())) {
        if (WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
    } else {
        ctlPageCtlManualMode->setLeft((Width() - ctlPageCtlManualMode->Width()) / 2);
    }
    // Runs whatever the login and puts the limits in force back into the boxes, so typing not yet
    // taken over by Change does not outlive a resize.
    FillLifeSpanPages();
    btParallelDisable->setEnabled(LoggedInWith(btParallelDisable->Tag()));
    cbSlowMotionIndex->setEnabled(LoggedInWith(cbSlowMotionIndex->Tag()));
}

void TfrmManualMode::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (Links.UncheckMenuItem) Links.UncheckMenuItem();
    ctlPageCtlManualMode->setActivePageIndex(0);
    // Closing minimises the form instead of destroying it, so its controls keep their contents.
    Action = vcl::caMinimize;
}

void TfrmManualMode::btnCloseClick(vcl::TObject*)
{
    // FormClose stores nothing itself, so the saving is done here before Close().
    if (Links.Global) Links.Global->SaveRetestSettings();
    SaveSettings();
    if (Links.Global && !Links.Global->ActivateAdvancedLifespanCounter) SaveLifeSpanLimitLabels();
    Close();
}
