// The module setup pages both programs share, placed on the module setup window's own pages.
#include "ui/setup/ModuleSetupPages.h"

namespace modulesetup {

// The lookup goes by design name first, then by caption among the control's pages, and makes a
// sheet owned by the form only when both miss. The tag is set on a new sheet alone: one that was
// found keeps its own, and for the collet pages that is the value FormShow compares with the
// user's level.
vcl::TTabSheet* TModuleSetupCommonPages::Sheet(vcl::TForm& form, vcl::TPageControl* pages,
                                               const char* name, const char* caption, int tag)
{
    if (auto* s = dynamic_cast<vcl::TTabSheet*>(form.FindComponent(name))) return s;
    for (int i = 0; i < pages->PageCount(); ++i)
        if (pages->Pages(i)->Caption() == caption) return pages->Pages(i);
    auto* s = new vcl::TTabSheet(&form);
    s->setName(name);
    s->setCaption(caption);
    s->setTag(tag);
    s->setPageControl(pages);
    return s;
}

TModuleSetupCommonPages::TModuleSetupCommonPages(vcl::TForm& form, TModulePageLinks links)
{
    PageControl = dynamic_cast<vcl::TPageControl*>(form.FindComponent("ctlPageCtrlModuleSetup"));
    if (!PageControl) {
        PageControl = new vcl::TPageControl(&form);
        PageControl->setName("ctlPageCtrlModuleSetup");
        PageControl->setParent(&form);
        PageControl->SetBounds(0, 0, 820, 520);
    }
    TimersSheet = Sheet(form, PageControl, "ctlTabUserPLCTimers", "User PLC Timers", 8);
    TapeSheet = Sheet(form, PageControl, "ctlTabTapeStations", "Tape Stations", 8);
    ColletSheets = {Sheet(form, PageControl, "ctlTabColletOrClamperMT1Inactive",
                          "Maintenance 2 (Optional)", 10),
                    Sheet(form, PageControl, "ctlTabColletOrClamperMT2Inactive",
                          "Maintenance 3 (Optional)", 10),
                    Sheet(form, PageControl, "ctlTabColletOrClamperMT3Inactive",
                          "Maintenance 4 (Optional)", 10)};
    // The sheets must exist before these lines, since each page object is handed the sheet it
    // builds on.
    Timers = std::make_unique<TUserPLCTimersPage>(&form, TimersSheet, links);
    Tape = std::make_unique<TTapeAbortPage>(&form, TapeSheet, links);
    Collets = std::make_unique<TColletOrClamperPages>(
        &form, std::array<vcl::TWinControl*, 3>{ColletSheets[0], ColletSheets[1], ColletSheets[2]},
        links);
}

void TModuleSetupCommonPages::FormShow()
{
    const bool tape = Tape->PageAllowed();
    TapeSheet->setTabVisible(tape);
    TapeSheet->setEnabled(tape);
    Tape->Fill();
    Timers->Fill();
    const TModulePageLinks& l = Timers->Links;
    // The first collet sheet's tag decides for all three. With tag 10, a logged-in user of level 9
    // sees none of them and one of level 10 sees all.
    const bool collets = l.UserLoggedIn() && l.Level() >= ColletSheets[0]->Tag();
    for (vcl::TTabSheet* s : ColletSheets) s->setTabVisible(collets);
    // Filled even when hidden: the OK step compares the boxes with the stored flags, so boxes left
    // unfilled could count as changes.
    Collets->Fill();
}

void TModuleSetupCommonPages::FormClose() { Timers->FormClose(); }

}  // namespace modulesetup
