// The system setup window's System Dir page, the three program pages (MES, IPCOMM, Q Drive) and
// the CFT page's rows and owners (the page's steps are SystemSetupCFT.cpp).
#include "core/GlobalVariable.h"
#include "model/CFTVarianceCount.h"
#include "reports/VarianceCount.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

namespace {

using F = TfrmSystemSetupForm;

}  // namespace

// The count engine belongs to the variance count window; this only borrows it. While that window
// does not exist the result is nullptr, and the CFT steps of filling, audit and storing then do
// nothing.
CCFTVarianceCount* TfrmSystemSetupForm::CFTEngine() const
{
    return TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
}

// Decides whether cbCFTClick may show the bin count group. Without a main window the type counts
// as 0, so the choice is offered; type 1, for example, keeps the group hidden, and
// ReportBinCountShown then returns the engine's own count.
bool TfrmSystemSetupForm::HasBinCountChoice() const
{
    const int type = StationMain() ? StationMain()->MachineType.load() : 0;
    return type == 0 || type == 2 || type == 3 || type == 4;
}

// Adds the rows of the directory page, the three program pages and the CFT page in one go; the
// constructor has no separate call for the CFT rows.
void TfrmSystemSetupForm::AddDirectoryRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* dir = "ctlTabSystemDir";
    // The label is set 4 below the given top, so a caller passes the same top as for the 24 high
    // box beside it and the text lines up with the box's.
    auto label = [&rows](const char* name, const char* caption, int left, int top) {
        rows.push_back(VCL_ROW_OF(TLabel, name)
                           .In("ctlTabSystemDir")
                           .Caption(caption)
                           .Bounds(left, top + 4, 110, 18));
    };
    // Run on each mask box as its Init step; it limits typing to four characters.
    auto mask = [](TEdit& e) { e.setMaxLength(4); };
    label("lblSysDir1", "Tester No.1 Test", 16, 20);
    rows.push_back(VCL_ROW(txtEditSystemTesterNo1Dir).In(dir).Bounds(130, 20, 230, 24));
    label("lblSysDir2", "Tester No.2 Test", 16, 52);
    rows.push_back(VCL_ROW(txtEditSystemTesterNo2Dir).In(dir).Bounds(130, 52, 230, 24));
    label("lblSysDir3", "Tester 1st Mask :", 16, 84);
    rows.push_back(VCL_ROW(txtEditTesterNo1Mask).In(dir).Bounds(130, 84, 60, 24).Init(mask));
    label("lblSysDir4", "Tester 2nd Mask :", 16, 116);
    rows.push_back(VCL_ROW(txtEditTesterNo2Mask).In(dir).Bounds(130, 116, 60, 24).Init(mask));
    label("Label1", "Tester No.1 Cal.", 380, 20);
    rows.push_back(VCL_ROW(txtEditSystemTesterNo1DirCal).In(dir).Bounds(494, 20, 230, 24));
    label("Label2", "Tester No.2 Cal.", 380, 52);
    rows.push_back(VCL_ROW(txtEditSystemTesterNo2DirCal).In(dir).Bounds(494, 52, 230, 24));
    label("Label3", "Tester 1st Mask :", 380, 84);
    rows.push_back(VCL_ROW(txtEditTesterNo1MaskCal).In(dir).Bounds(494, 84, 60, 24).Init(mask));
    label("Label4", "Tester 2nd Mask :", 380, 116);
    rows.push_back(VCL_ROW(txtEditTesterNo2MaskCal).In(dir).Bounds(494, 116, 60, 24).Init(mask));

    // The program pages: group "File", "Target :", the box and "Search".
    struct App {
        const char *page, *group, *label;
    };
    // The three pages share one layout, but their boxes and buttons are form members with
    // different handlers, so those are added one by one after the loop, each into the group named
    // here.
    const App apps[] = {{"ctlTabApp1", "grpFile", "lblTarget"},
                        {"ctlTabApp2", "grpApp2", "lblApp2"},
                        {"ctlTabApp3", "grpApp3", "lblApp3"}};
    for (const App& a : apps) {
        rows.push_back(
            VCL_ROW_OF(TGroupBox, a.group).In(a.page).Caption("File").Bounds(16, 16, 700, 64));
        rows.push_back(
            VCL_ROW_OF(TLabel, a.label).In(a.group).Caption("Target :").Bounds(12, 28, 60, 18));
    }
    rows.push_back(VCL_ROW(txtApp1).In("grpFile").Bounds(76, 24, 500, 24));
    rows.push_back(VCL_ROW(txtApp2).In("grpApp2").Bounds(76, 24, 500, 24));
    rows.push_back(VCL_ROW(txtApp3).In("grpApp3").Bounds(76, 24, 500, 24));
    rows.push_back(VCL_ROW(btnMES)
                       .In("grpFile")
                       .Caption("Search")
                       .Bounds(590, 22, 90, 28)
                       .OnClick(&F::btnMESClick));
    rows.push_back(VCL_ROW(btnSearchApp2)
                       .In("grpApp2")
                       .Caption("Search")
                       .Bounds(590, 22, 90, 28)
                       .OnClick(&F::btnSearchApp2Click));
    rows.push_back(VCL_ROW(btnSearchApp3)
                       .In("grpApp3")
                       .Caption("Search")
                       .Bounds(590, 22, 90, 28)
                       .OnClick(&F::btnSearchApp3Click));
    // A dialog component, not a control on a page, so it has neither a parent nor bounds.
    rows.push_back(VCL_ROW(ctlOpenDialog1));

    // The order must match ReportBinCountFromIndex and IndexFromReportBinCount, which work by
    // position: "128" is item 3 and "256" item 4.
    systemsetup::AddCFTRows(rows, {"20", "32", "64", "128", "256"});
}

// Borrowed from the main window, which keeps ownership; nullptr while there is no main window or
// it has no settings yet.
TGlobalVariable* TfrmSystemSetupForm::SetupSettings() const
{
    return StationMain() ? StationMain()->GlobalVar.get() : nullptr;
}
