// The manual-mode window: its design, its life cycle, the access rules and the refreshers the
// main window calls. The pages' handlers are in ManualModePages.cpp, the IXE tape-motor link in
// ManualModeIXE.cpp, the plain buttons' table in ManualButtons.cpp.
#include "ui/manual/ManualMode.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUnitIDCounter.h"
#include "sequence/CycleDisplay.h"
#include "ui/manual/Pellax.h"

#include <map>

// Builds the manual-mode window from one list of design rows and then keeps its controls in step
// with the program's state. The constructor runs BuildDesign first, as its later steps use the
// controls made there; BindLinks comes afterwards and supplies the settings, PLC and cycle links.
// Code here tests a link before using it, so until then a refresher does nothing or treats a
// module as not fitted. A timer drives ShowCycleDisplay, while the Update methods grey or enable
// groups by the fitted modules. Many controls have no member and are found by name, so a renamed
// one silently drops out of these rules.
TfrmManualMode* frmManualMode = nullptr;

namespace {

using F = TfrmManualMode;
using Row = vcl::design::Row<F>;
using vcl::design::MakeRow;

// The tape groups' own buttons, besides the table's: station n's row of each.
void TapeStationRows(std::vector<Row>& rows)
{
    using vcl::design::MakeArrayRow;
    // The # in a name or parent stands for the station number, 1 to 6: station 3 gets
    // btnTape3NewReel inside grpManualTape3. The group names must therefore keep this pattern.
    rows.push_back(MakeArrayRow(&F::btnTapeNewReel, "btnTape#NewReel", 1, 6)
                       .In("grpManualTape#")
                       .Caption("Abort Reel")
                       .Bounds(8, 20, 86, 27)
                       .OnClick(&F::btnTapeNewReelClick));
    rows.push_back(MakeArrayRow(&F::btnOnTS, "btnOnTS#", 1, 6)
                       .In("grpManualTape#")
                       .Caption("Switch On")
                       .Bounds(8, 52, 86, 27)
                       .OnClick(&F::btnOnTSClick));
    // The columns are 86 wide with a gap of 6: Switch On ends at 8 + 86 = 94, so this one starts
    // at 100, and the next column at 192.
    rows.push_back(MakeArrayRow(&F::btnOffTS, "btnOffTS#", 1, 6)
                       .In("grpManualTape#")
                       .Caption("Switch Off")
                       .Bounds(100, 52, 86, 27)
                       .OnClick(&F::btnOffTSClick));
    rows.push_back(MakeArrayRow(&F::btnStopScan, "btnStopScan#", 1, 6)
                       .In("grpManualTape#")
                       .Caption("Reset Scanner")
                       .Bounds(192, 20, 100, 27)
                       .OnClick(&F::btnStopScanClick));
}

}  // namespace

// Nothing is created while the rows are collected; the Build call at the end makes the controls
// from the whole list. A setting that has no row method therefore goes into an Init function,
// which is handed the control, and not into a direct use of the member here.
void TfrmManualMode::BuildDesign()
{
    using namespace vcl;
    // The top panel takes the first 40 pixels and the page control the 321 below, which gives the
    // client height of 361 passed to Build. Change the three together.
    std::vector<Row> rows = {
        VCL_ROW(pnlTop).Align(alTop).Bounds(0, 0, 1008, 40).Caption(""),
        VCL_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close Form")
            .Bounds(8, 6, 90, 28)
            .OnClick(&F::btnCloseClick),
        VCL_ROW(ctlPageCtlManualMode).Bounds(0, 40, 1008, 321),
        VCL_ROW(VComIXE),
    };
    // The sheets are known by name only. Later rows place themselves with strings such as
    // "ctlTabManualReference", so a sheet's name and those strings must agree.
    for (const auto& s : ManualSheets())
        rows.push_back(MakeRow<TTabSheet, F>(s.Name).In("ctlPageCtlManualMode").Caption(s.Caption));

    // Reference page.
    const Style check = Style().Enabled(false);
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpRef1")
                       .In("ctlTabManualReference")
                       .Caption("Turntables and Stations Reference")
                       .Bounds(8, 8, 240, 128));
    rows.push_back(VCL_ROW(btnReference)
                       .In("grpRef1")
                       .Caption("Servo Motor Reference")
                       .Bounds(8, 20, 224, 28)
                       .OnClick(&F::btnReferenceClick));
    rows.push_back(VCL_ROW(btnReferenceWithoutTurntable)
                       .In("grpRef1")
                       .Caption("Stepper Motor Reference")
                       .Bounds(8, 56, 224, 28)
                       .OnClick(&F::btnReferenceWithoutTurntableClick));
    // Starts hidden but keeps its place in the column, whose rows are 36 apart (20, 56, 92), so
    // showing it moves nothing else.
    rows.push_back(VCL_ROW(btnReferenceTS)
                       .In("grpRef1")
                       .Caption("IXE Motor Reference")
                       .Bounds(8, 92, 224, 28)
                       .Visible(false)
                       .OnClick(&F::btnReferenceTSClick));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpGO")
                       .In("ctlTabManualReference")
                       .Caption("PC<->PLC Global Object")
                       .Bounds(256, 8, 300, 200));
    // Pairs each member with its caption; the component names are in checkNames, matched by
    // position.
    const std::pair<vcl::TCheckBox * F::*, const char*> checks[] = {
        {&F::chkSoftPLC, "PLC System Activated"}, {&F::chkPLCActivity, "PC<->PLC Link"},
        {&F::chkMachineStop, "Machine stop"},     {&F::chkErrorUpdated, "Error updated"},
        {&F::chkQtyUpdated, "Qty updated"},       {&F::chkManExe, "Manual Execute"}};
    // Must keep the order and the length of checks, as one index reads both. Reordering only one
    // of them would give a box another box's name.
    const char* checkNames[] = {"chkSoftPLC",      "chkPLCActivity", "chkMachineStop",
                                "chkErrorUpdated", "chkQtyUpdated",  "chkManExe"};
    // Rows are 24 apart: box 0 sits at 18 and box 5 at 18 + 120 = 138, ending at 158, just above
    // the cycle-time labels at 166.
    for (int i = 0; i < 6; ++i) {
        // The shared style disables the box: it is an indicator that ShowCycleDisplay sets, not
        // something the user ticks.
        rows.push_back(design::MakeMemberRow<TCheckBox>(checks[i].first, checkNames[i])
                           .In("grpGO")
                           .Like(check)
                           .Caption(checks[i].second)
                           .Bounds(8, 18 + 24 * i, 180, 20));
    }
    // Sits on the row of chkPLCActivity (18 + 24 * 1 = 42). The "0" stays until the cycle hands
    // over a text that is not empty.
    rows.push_back(VCL_ROW(lblStaticActivity).In("grpGO").Caption("0").Bounds(196, 42, 90, 16));
    // Sits on the row of chkErrorUpdated (18 + 24 * 3 = 90), so the code reads beside its flag.
    rows.push_back(VCL_ROW(lblLastErrCode).In("grpGO").Caption("0").Bounds(196, 90, 90, 16));
    rows.push_back(VCL_ROW(lblCycleTimeInfo)
                       .In("grpGO")
                       .Caption("Machine Cycle Time")
                       .Bounds(8, 166, 120, 16));
    rows.push_back(VCL_ROW(lblCycleTime).In("grpGO").Caption("").Bounds(140, 166, 100, 16));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpStartStop")
                       .In("ctlTabManualReference")
                       .Caption("PC Interlock / MC Safety Cover")
                       .Bounds(564, 8, 200, 72));
    rows.push_back(VCL_ROW(btnRefStop)
                       .In("grpStartStop")
                       .Caption("")
                       .Hint("PC Interlock")
                       .Bounds(8, 20, 86, 44)
                       .OnClick(&F::btnRefStopClick));
    rows.push_back(VCL_ROW(btnRefReady)
                       .In("grpStartStop")
                       .Caption("")
                       .Hint("Release PC Interlock")
                       .Bounds(100, 20, 86, 44)
                       .OnClick(&F::btnRefReadyClick));
    rows.push_back(VCL_ROW(btnClrErrFlag)
                       .In("ctlTabManualReference")
                       .Caption("Clear Error Flag in PLC")
                       .Bounds(564, 88, 200, 28)
                       .OnClick(&F::btnClrErrFlagClick));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpMiscControl")
                       .In("ctlTabManualReference")
                       .Caption("Misc Controls")
                       .Bounds(772, 8, 200, 200));
    // The Tag is the access level needed to tick the box; cbSlowMotionIndexClick reads it from
    // there, so changing the number here changes the rule.
    rows.push_back(VCL_ROW(cbSlowMotionIndex)
                       .In("grpMiscControl")
                       .Caption("Slow Motion Index")
                       .Tag(8)
                       .Bounds(8, 18, 180, 20)
                       .OnClick(&F::cbSlowMotionIndexClick));
    // The position depends on n, so it is set in Init and not by Bounds. As n starts at 1, the
    // first box lands at 42 and leaves the row at 18 to the slow-motion box; the sixth lands at
    // 162 and ends at 182, inside the group's 200.
    rows.push_back(VCL_ROWS(cbEmptyIndexTest, "cbEmptyIndexTest#", 1, 6)
                       .In("grpMiscControl")
                       .Like(check)
                       .Caption("Empty Index Test #")
                       .Hint("Status of DUT in each test site")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(8, 18 + 24 * n, 180, 20); }));

    // The table's groups, then its buttons, all bound to the one handler.
    for (const auto& g : ManualGroups()) {
        // The table's groups are added ahead of its buttons and of the rows below that sit in
        // them, so parents come before their children in the list.
        rows.push_back(MakeRow<TGroupBox, F>(g.Name.c_str())
                           .In(g.Parent)
                           .Caption(g.Caption)
                           .Bounds(g.Bounds[0], g.Bounds[1], g.Bounds[2], g.Bounds[3]));
    }
    for (const auto& b : ManualButtons()) {
        // With one handler for the whole table, a button's own data has to travel with the
        // control: the Tag carries its Gate.
        rows.push_back(MakeRow<TButton, F>(b.Name.c_str())
                           .In(b.Parent)
                           .Caption(b.Caption)
                           .Bounds(b.Bounds[0], b.Bounds[1], b.Bounds[2], b.Bounds[3])
                           .Tag(b.Gate)
                           .OnClick(&F::ManualButtonClick));
    }

    // Test Stations page: what the table does not hold.
    rows.push_back(VCL_ROW(txtOSTestResult)
                       .In("grpManualTest1")
                       .Caption("")
                       .Bounds(8, 80, 176, 22)
                       .Init([](TEdit& e) { e.setReadOnly(true); }));
    // Hidden at first; UpdateTestClamperStatus shows the panel for a fitted module and replaces
    // both caption and colour.
    rows.push_back(VCL_ROWS(PnlManualMCNoClamper, "PnlManualMCNo#Clamper", 1, 6)
                       .In("grpManualTest#")
                       .Caption("Clamper Open")
                       .Bounds(8, 56, 176, 24)
                       .Visible(false));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpDeviceCal")
                       .In("ctlTabManualTest")
                       .Caption("Device Calibration")
                       .Bounds(808, 128, 192, 56));
    rows.push_back(VCL_ROW(btnCalibrate)
                       .In("grpDeviceCal")
                       .Caption("Enable Cal.")
                       .Bounds(8, 20, 120, 28)
                       .OnClick(&F::btnCalibrateClick));
    rows.push_back(VCL_ROW_OF(TGroupBox, "GroupBox3")
                       .In("ctlTabManualTest")
                       .Caption("Test Time (ms)")
                       .Bounds(808, 188, 192, 48));
    rows.push_back(VCL_ROW(stxTesttime).In("GroupBox3").Caption("").Bounds(8, 20, 176, 20));
    // Starts hidden and disabled. The Tag is the level btParallelDisableClick asks for. The
    // caption names what the next press will do, not the present state, so it must change whenever
    // TestParallelDisable does.
    rows.push_back(VCL_ROW(btParallelDisable)
                       .In("ctlTabManualTest")
                       .Caption("Disable Parallel")
                       .Hint("Allow user to overwrite Parallel setting from ControlFile")
                       .Tag(5)
                       .Bounds(808, 240, 120, 28)
                       .Visible(false)
                       .Enabled(false)
                       .OnClick(&F::btParallelDisableClick));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpManualTestGRR")
                       .In("ctlTabManualTest")
                       .Caption("GRR")
                       .Bounds(608, 128, 192, 112));
    rows.push_back(VCL_ROW_OF(TLabel, "lblTestGRRQty")
                       .In("grpManualTestGRR")
                       .Caption("Quantity")
                       .Bounds(8, 22, 60, 16));
    rows.push_back(VCL_ROW_OF(TLabel, "lblTestGRRCycle")
                       .In("grpManualTestGRR")
                       .Caption("Cycle")
                       .Bounds(8, 50, 60, 16));
    // The mask takes at most two digits and shows 0 for a blank place, so both GRR boxes hold a
    // value from 00 to 99.
    const auto twoDigits = [](TMaskEdit& m) {
        m.setEditMask("99;1;0");
        m.setText("00");
    };
    rows.push_back(
        VCL_ROW(meditTestGRRQty).In("grpManualTestGRR").Bounds(80, 20, 40, 22).Init(twoDigits));
    rows.push_back(
        VCL_ROW(meditTestGRRCycle).In("grpManualTestGRR").Bounds(80, 48, 40, 22).Init(twoDigits));
    rows.push_back(VCL_ROW(btnTestGRR)
                       .In("grpManualTestGRR")
                       .Caption("Start GRR")
                       .Bounds(8, 76, 120, 28)
                       .OnClick(&F::btnTestGRRClick));

    // Turntable page's clamp position.
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpTurntable2")
                       .In("ctlTabManualTurntable")
                       .Caption("Initialise Clamp to Insertion Position")
                       .Bounds(216, 8, 280, 72));
    rows.push_back(VCL_ROW(btnInitializePosition)
                       .In("grpTurntable2")
                       .Caption("Initialise Position")
                       .Bounds(8, 20, 120, 28)
                       .OnClick(&F::btnInitializePositionClick));
    rows.push_back(VCL_ROW_OF(TLabel, "lblClampNo")
                       .In("grpTurntable2")
                       .Caption("Clamp No. :")
                       .Bounds(130, 26, 72, 16));
    rows.push_back(
        VCL_ROW(cmbClampNoInit).In("grpTurntable2").Bounds(204, 22, 60, 22).Init([](TComboBox& c) {
            // The items start at clamp 1, so an item's index is the clamp number less one: clamp
            // 40 is index 39.
            for (int i = 1; i <= 40; ++i) c.Items()->Add(std::to_string(i));
            c.setMaxLength(2);
        }));

    // Bin Sorter page.
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpBinSorter")
                       .In("ctlTabManualBinSorter")
                       .Caption("Bin Sorter")
                       .Bounds(8, 8, 280, 72));
    rows.push_back(VCL_ROW_OF(TLabel, "lblBinNo")
                       .In("grpBinSorter")
                       .Caption("Bin No. :")
                       .Bounds(8, 26, 60, 16));
    rows.push_back(VCL_ROW(cmbBinSorterBinNumber)
                       .In("grpBinSorter")
                       .Bounds(72, 22, 60, 22)
                       .Init([](TComboBox& c) {
                           for (int i = 1; i <= 128; ++i) c.Items()->Add(std::to_string(i));
                           c.setMaxLength(2);
                           // The same bin that FormShow selects by index, so the box names bin 1
                           // before the first show as well.
                           c.setText("1");
                       })
                       .OnClick(&F::cmbBinSorterBinNumberClick)
                       .OnExit(&F::cmbBinSorterBinNumberExit));
    rows.push_back(VCL_ROW(btnManualBinSorterActivate)
                       .In("grpBinSorter")
                       .Caption("Move to Position")
                       .Bounds(140, 20, 120, 28)
                       .OnClick(&F::btnManualBinSorterActivateClick));

    // Command page.
    rows.push_back(VCL_ROW_OF(TLabel, "lblCommandInfo")
                       .In("ctlTabCommand")
                       .Caption("Please manual key in the command and press 'Execute' button to "
                                "send to PLC.")
                       .Bounds(8, 8, 500, 16));
    rows.push_back(VCL_ROW_OF(TLabel, "lblCommandInfo1")
                       .In("ctlTabCommand")
                       .Caption("Prefix")
                       .Bounds(8, 36, 60, 16));
    rows.push_back(VCL_ROW(txtStrCommand).In("ctlTabCommand").Caption("").Bounds(8, 54, 60, 22));
    rows.push_back(VCL_ROW_OF(TLabel, "lblIntValue")
                       .In("ctlTabCommand")
                       .Caption("Integer Value")
                       .Bounds(80, 36, 90, 16));
    // Starts at "0" so that the box holds a number even when the user fills in only the prefix.
    rows.push_back(VCL_ROW(txtIntCommand).In("ctlTabCommand").Caption("0").Bounds(80, 54, 90, 22));
    rows.push_back(VCL_ROW(btnCommand)
                       .In("ctlTabCommand")
                       .Caption("Execute")
                       .Bounds(180, 52, 90, 26)
                       .OnClick(&F::btnCommandClick));
    // Fills its whole page by alignment, so it needs no bounds and follows the page's size.
    rows.push_back(VCL_ROW(txtRichEditPCPLC)
                       .In("ctlTabManualDiagnostic")
                       .Align(alClient)
                       .Init([](TRichEdit& r) { r.setReadOnly(true); }));

    // Tape pages' own buttons, the laser switch and the vision GRR.
    TapeStationRows(rows);
    // This button has its own member and handler, apart from the table's. UpdateModuleControls
    // therefore passes it as a member beside btnManualLaserMarking, which it finds by name.
    rows.push_back(VCL_ROW(btnManualOnOffLaser)
                       .In("grpLaserMark")
                       .Caption("Enable")
                       .Tag(5)
                       .Bounds(100, 20, 86, 27)
                       .OnClick(&F::btnManualOnOffLaserClick));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpGRR")
                       .In("tabVision")
                       .Caption("Vision GRR")
                       .Bounds(8, 128, 192, 56));
    rows.push_back(VCL_ROW(btnGRR)
                       .In("grpGRR")
                       .Caption("Start GRR")
                       .Bounds(8, 20, 120, 28)
                       .OnClick(&F::btnGRRClick));
    // Eight labels, one for each of the vision groups 1 to 8 that UpdateModuleControls also walks;
    // the two counts belong together.
    rows.push_back(VCL_ROWS(lblVision, "lblVision#", 1, 8)
                       .In("grpVision#")
                       .Caption("")
                       .Bounds(8, 20, 170, 16));

    // Refreshes the indicators four times a second. A VCL timer fires on the GUI thread, so
    // ShowCycleDisplay may touch controls directly. Ticks that come before BindLinks find no
    // display state and return.
    rows.push_back(VCL_ROW(tmrCycleDisplay).Init([this](TTimer& t) {
        t.setInterval(250);
        t.OnTimer = [this](TObject*) { ShowCycleDisplay(); };
    }));

    // Appends to the same list, so it has to run before Build reads it.
    LifespanRows(rows);
    Build(
        *this,
        FormRow("frmManualMode").Caption("Manual mode").FormStyle(fsMDIChild).ClientSize(1008, 361),
        rows);
}

// The links are still unset throughout the constructor, so nothing called from here may depend on
// settings or the PLC; that work belongs in BindLinks.
TfrmManualMode::TfrmManualMode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // Has to come first: the lines below use members and named controls that exist only after the
    // build.
    BuildDesign();
    // Made from the table, so not reached by name: the linear motor starts on its reference.
    SetEnabled("btnManualLinearMotorUp", false);
    btnRefReady->setEnabled(true);
    ctlPageCtlManualMode->setActivePageIndex(0);
    OnShow = vcl::Bind(this, &F::FormShow);
    OnActivate = vcl::Bind(this, &F::FormActivate);
    OnResize = vcl::Bind(this, &F::FormResize);
    OnClose = vcl::Bind(this, &F::FormClose);
    OnHide = vcl::Bind(this, &F::FormHide);
    OnDestroy = vcl::Bind(this, &F::FormDestroy);
    // The lifespan page is reached by name. If it is not found, the cast gives null and the window
    // simply runs without this handler.
    if (auto* page = dynamic_cast<vcl::TTabSheet*>(FindComponent("ctlTabLifeSpanCounter")))
        page->OnEnter = vcl::Bind(this, &F::ctlTabLifeSpanCounterEnter);
    // The key is created before it is read. The results are not used: a failure has already shown
    // its message, and the window opens all the same.
    CreateRegistryKey();
    LoadSettings();
}

TfrmManualMode::~TfrmManualMode() = default;

// Gives null both for an unknown name and for a component that is not a control, such as a timer.
// Callers must test the result or pass it to something that does.
vcl::TControl* TfrmManualMode::Control(const AnsiString& name) const
{
    return dynamic_cast<vcl::TControl*>(FindComponent(name));
}

// An unknown name is ignored without a message, so a misspelt one shows up only as a control that
// never changes.
void TfrmManualMode::SetEnabled(const AnsiString& name, bool on)
{
    if (auto* c = Control(name)) c->setEnabled(on);
}

AnsiString TfrmManualMode::Msg(int n) const { return CStringTable::LoadStr(n); }

int TfrmManualMode::Box(const AnsiString& text, const AnsiString& caption, int flags) const
{
    return vcl::Dialogs::MessageBox(text, caption, flags);
}

// The order matters: the box waits for the user first, and MayDriveNow is asked only after OK.
// Cancel ends it at once, with no second check.
bool TfrmManualMode::Confirm(const AnsiString& text, const AnsiString& caption) const
{
    // Every press asks the window's level before its question; a log-out, another login or the
    // automatic log-off may come while the question waits, so the one answering is asked too.
    return Box(text, caption, vcl::MB_OKCANCEL) == vcl::IDOK && MayDriveNow(caption);
}

// A higher level includes the lower ones: a user at level 5 passes a check for 5 and fails one for
// 8. Without settings, or without an accepted password, the answer is no.
bool TfrmManualMode::LoggedInWith(int level) const
{
    const TGlobalVariable* g = Links.Global;
    return g && g->PasswordOk && int(g->AccessLevel) >= level;
}

void TfrmManualMode::ShowUnitIDActivation()
{
    if (!Links.UnitID) return;
    // Setting a box from code fires its click handler just as a user's click does. The flag is up
    // only around that call and marks the change as the program's own.
    fillingUnitID_ = true;
    chkActivateUnitIDCounter->setChecked(Links.UnitID->Activated);
    fillingUnitID_ = false;
}

// The port settings from the COMPORT group, the Parallel button's caption: what the form's
// creation takes from the settings, once the links are there.
void TfrmManualMode::BindLinks(const TManualModeLinks& links)
{
    Links = links;
    if (const TGlobalVariable* g = Links.Global) {
        VComIXE->Port = g->ComPortIXE.Port;
        // A rate of zero or less counts as not set and leaves the port's own value in place.
        if (g->ComPortIXE.BaudRate > 0) VComIXE->BaudRate = g->ComPortIXE.BaudRate;
        // Only the low byte of the stored number is kept before the cast to the enumeration, so
        // 0x103 would be taken as 3. Parity and stop bits are treated the same way.
        VComIXE->DataBits = TDataBits(g->ComPortIXE.DataBits & 0xFF);
        VComIXE->Parity = TParity(g->ComPortIXE.Parity & 0xFF);
        VComIXE->StopBits = TStopBits(g->ComPortIXE.StopBits & 0xFF);
        btParallelDisable->setCaption(g->TestParallelDisable ? "Enable Parallel"
                                                             : "Disable Parallel");
        BindOwn();
    }
}

// The cycle writes its indicators into its display state on the GUI thread; the window shows
// them as they stand. The open/short box is written by its page too, so it takes only a result
// the cycle has newly handed on.
void TfrmManualMode::ShowCycleDisplay()
{
    // Two things may be absent: the function itself and the state it returns. Either one leaves
    // the window as it stands.
    const TCycleDisplay* d = Links.CycleDisplay ? Links.CycleDisplay() : nullptr;
    if (!d) return;
    const auto check = [](vcl::TCheckBox* box, bool on) {
        if (box->Checked() != on) box->setChecked(on);
    };
    const auto text = [](auto* control, const AnsiString& caption) {
        if (control->Caption() != caption) control->setCaption(caption);
    };
    check(chkSoftPLC, d->chkSoftPLC);
    check(chkPLCActivity, d->chkPLCActivity);
    check(chkMachineStop, d->chkMachineStop);
    check(chkErrorUpdated, d->chkErrorUpdated);
    check(chkQtyUpdated, d->chkQtyUpdated);
    check(chkManExe, d->chkManExe);
    // For this label and the error code an empty text means nothing new, so the old one stays. The
    // two times below are copied even when empty, which clears them.
    if (!d->lblStaticActivity.empty()) text(lblStaticActivity, d->lblStaticActivity);
    if (!d->lblLastErrCode.empty()) text(lblLastErrCode, d->lblLastErrCode);
    text(lblCycleTime, d->lblCycleTime);
    text(stxTesttime, d->stxTesttime);
    // Compared with the last result taken from the cycle, not with the box's text. If the page has
    // written something else there since, that stays until the cycle's result changes; comparing
    // with the box would overwrite it at the next tick.
    if (d->txtOSTestResult != shownOSTestResult_) {
        shownOSTestResult_ = d->txtOSTestResult;
        txtOSTestResult->setText(shownOSTestResult_);
    }
}

void TfrmManualMode::FormShow(vcl::TObject*)
{
    // Every show starts with this button disabled, whatever state the constructor or an earlier
    // visit left it in.
    btnRefReady->setEnabled(false);
    // Index 0 is bin 1, so the choice from an earlier visit does not carry over.
    cmbBinSorterBinNumber->setItemIndex(0);
}

// Only sets the status text through the link; no command is sent to the PLC from here.
void TfrmManualMode::FormHide(vcl::TObject*)
{
    if (Links.SetStatusText) Links.SetStatusText("PC is trying to STOP machine ");
}

// The port is purged while still connected and closed afterwards. A port that was never opened is
// left alone.
void TfrmManualMode::FormDestroy(vcl::TObject*)
{
    if (VComIXE && VComIXE->Connected()) {
        PurgeIXEPort();
        VComIXE->CloseConnection();
    }
}

void TfrmManualMode::cbSlowMotionIndexClick(vcl::TObject*)
{
    // The box is enabled by level on a resize only, so a user logged off meanwhile (the automatic
    // log-off) could still tick it: the level is checked here. Unticking is always allowed.
    if (cbSlowMotionIndex->Checked() && !LoggedInWith(cbSlowMotionIndex->Tag())) {
        // The nested call finds the box unticked, skips this branch and stores false in
        // SlowMotionIndex. The return then keeps the outer call from doing the work again.
        cbSlowMotionIndex->setChecked(false);  // fires this handler again, which clears the flag
        return;
    }
    if (Links.PCPLC) Links.PCPLC->SlowMotionIndex = cbSlowMotionIndex->Checked();
}

void TfrmManualMode::btParallelDisableClick(vcl::TObject*)
{
    TGlobalVariable* g = Links.Global;
    if (!g) return;
    // Enabled by level on a resize only: a user logged off meanwhile is asked here.
    if (!MayChangeAt(btParallelDisable->Tag(), "Manual Mode")) {
        // Stays disabled until the level is applied again, so a refused user does not get the same
        // refusal at each press.
        btParallelDisable->setEnabled(false);
        return;
    }
    // Flag and caption change together: while parallel testing is disabled, the button offers to
    // enable it. For example, a press with the flag true sets it false and shows "Disable
    // Parallel".
    if (g->TestParallelDisable) {
        btParallelDisable->setCaption("Disable Parallel");
        g->TestParallelDisable = false;
    } else {
        btParallelDisable->setCaption("Enable Parallel");
        g->TestParallelDisable = true;
    }
    // Saved after the flag has been switched, so the new value is the one stored.
    g->SaveTestSettings();
    // A verification made under the other parallel setting no longer counts once the setting has
    // changed.
    g->TestProgramVerified = false;
}

// The window's own group holds no values: creating, loading and saving it only open the key.
bool TfrmManualMode::CreateRegistryKey() { return OpenOwnKey(141, "Manual Mode - Registry Setup"); }
bool TfrmManualMode::LoadSettings() { return OpenOwnKey(704, "Manual Mode - Get Registry"); }
bool TfrmManualMode::SaveSettings() { return OpenOwnKey(1623, "Manual Mode - Save Registry"); }

// Shared by the three methods above, which differ only in the string-table number and the caption
// shown on failure. An exception ends here as a message and false, so it does not leave the
// constructor that calls two of them.
bool TfrmManualMode::OpenOwnKey(int failure, const AnsiString& caption)
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        // The true argument creates the key when it is missing, so the first run for a new Windows
        // user succeeds too.
        reg.OpenKey(RegistryKey, true);
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        Box(Msg(failure), caption);
        return false;
    }
}

// The StationInUse link, when set, decides alone; the settings' flags are only the fallback. With
// neither, a station counts as not activated.
bool TfrmManualMode::StationActivated(int station) const
{
    if (Links.StationInUse) return Links.StationInUse(station);
    const TGlobalVariable* g = Links.Global;
    if (!g) return false;
    const bool on[6] = {g->ActivatedTS1, g->ActivatedTS2, g->ActivatedTS3,
                        g->ActivatedTS4, g->ActivatedTS5, g->ActivatedTS6};
    // The range is tested before the array is read: station 3 reads on[2], while 0 or 7 gives
    // false without touching the array.
    return station >= 1 && station <= 6 && on[station - 1];
}

// Fitted: the group in its face colour and its controls (or the group itself) enabled;
// otherwise greyed and disabled.
void TfrmManualMode::ApplyStationRule(bool fitted, vcl::TControl* group,
                                      std::initializer_list<vcl::TControl*> controls,
                                      bool wholeGroup)
{
    // Without the group nothing is changed, not even controls that were found. A missing control,
    // by contrast, is just skipped, so callers can pass Control's result untested.
    if (!group) return;
    group->setColor(fitted ? vcl::clBtnFace : vcl::clGrayText);
    // Disabling the group blocks everything in it without altering the controls' own enabled
    // state. Callers that pass false keep the group itself live and switch only the listed
    // controls.
    if (wholeGroup) group->setEnabled(fitted);
    for (auto* c : controls)
        if (c) c->setEnabled(fitted);
}

void TfrmManualMode::UpdateTestStationControls()
{
    // Without the ModuleFitted link every module counts as not fitted, so the groups come out
    // greyed and not wrongly offered.
    const auto fitted = [this](const AnsiString& box) {
        return Links.ModuleFitted && Links.ModuleFitted(box);
    };
    // Index 0 is the open/short station and 1 to 6 are the numbered ones, while the groups count
    // from 1. So g = 0 pairs cbTestOS with grpManualTest1, and g = 3 pairs cbTest3 with
    // grpManualTest4 and the btnManualMCNo3 buttons.
    for (int g = 0; g < 7; ++g) {
        const AnsiString stem = g == 0 ? "btnManualOS" : "btnManualMCNo" + std::to_string(g);
        ApplyStationRule(fitted(g == 0 ? AnsiString("cbTestOS") : "cbTest" + std::to_string(g)),
                         Control("grpManualTest" + std::to_string(g + 1)),
                         {Control(stem + "Activate"), Control(stem + "SOT")}, false);
    }
}

// Goes through the modules one by one, in two manners: some groups keep their frame enabled and
// switch only named buttons, others pass an empty list and true so that the whole group is
// switched. A button added to a group of the first kind must be listed here as well.
void TfrmManualMode::UpdateModuleControls()
{
    const auto fitted = [this](const AnsiString& box) {
        return Links.ModuleFitted && Links.ModuleFitted(box);
    };
    const auto d = [](int n) { return std::to_string(n); };
    ApplyStationRule(
        fitted("cbVisionOrientation"), Control("grpVisionOrientation"),
        {Control("btnManualVisionOrientation"), Control("btnManualVisionOrientationPusherUp"),
         Control("btnManualVisionOrientationPusherDown")},
        false);
    for (int n = 1; n <= 8; ++n) {
        ApplyStationRule(
            fitted("cbVision" + d(n)), Control("grpVision" + d(n)),
            {Control("btnManualVision" + d(n)), Control("btnManualVisionPusher" + d(n) + "Up"),
             Control("btnManualVisionPusher" + d(n) + "Down")},
            false);
    }
    // btnManualOnOffLaser is set here by the module alone; the level in its Tag plays no part in
    // this step.
    ApplyStationRule(fitted("cbLaser"), Control("grpLaserMark"),
                     {Control("btnManualLaserMarking"), btnManualOnOffLaser}, false);
    ApplyStationRule(fitted("cbLinearMotor"), Control("grpLinear"), {}, true);
    for (int n = 1; n <= 6; ++n)
        ApplyStationRule(fitted("cbPrecisor" + d(n)), Control("grpPrecisor" + d(n)), {}, true);
    for (int n = 1; n <= 4; ++n) {
        ApplyStationRule(fitted("cbTurner" + d(n)), Control("grpTurner" + d(n)),
                         {Control("btnManualOrientator" + d(n) + "Activate")}, false);
    }
    for (int n = 1; n <= 6; ++n) {
        // The motorised sealing group needs both the station and the sealing option. With cbTS2
        // fitted and cbTapeMotoriseSealing not, grpManualTape2 is enabled and
        // grpManualMotoriseTape2 greyed.
        const bool tape = fitted("cbTS" + d(n));
        ApplyStationRule(tape, Control("grpManualTape" + d(n)), {}, true);
        ApplyStationRule(tape && fitted("cbTapeMotoriseSealing"),
                         Control("grpManualMotoriseTape" + d(n)), {}, true);
    }
    // One module covers both transfer groups, so they are always switched together.
    const bool transfer = fitted("cbTransferSt");
    ApplyStationRule(transfer, Control("grpTransfer1"), {}, true);
    ApplyStationRule(transfer, Control("grpTransfer2"), {}, true);
}

// Shows each fitted test module's clamper state as it is at the moment of the call; it does not
// poll, so the caller decides how fresh the panels are.
void TfrmManualMode::UpdateTestClamperStatus()
{
    for (int n = 1; n <= 6; ++n) {
        // The members are counted from 0 and the modules from 1, hence n - 1 both here and in the
        // bit mask below.
        vcl::TPanel* panel = PnlManualMCNoClamper[size_t(n - 1)];
        if (Links.ModuleFitted && Links.ModuleFitted("cbTest" + std::to_string(n))) {
            panel->setVisible(true);
            // Each module has one bit of the handshake value: module 1 tests 0x01, module 6 tests
            // 0x20. The pointer is checked first, so without the PLC block no bit is read and
            // closed is false.
            const bool closed =
                Links.PLCReadDB53 && Links.PLCReadDB53->GetHandshakeBit(2, uint8_t(1u << (n - 1)));
            panel->setColor(closed ? vcl::clRed : vcl::clLime);
            // Colour and text come from the same flag, so they cannot disagree: red with string
            // 3502 for closed, lime with 3501 for open.
            panel->setCaption(Msg(closed ? 3502 : 3501));
        } else {
            // The colour is reset as well as the panel hidden, so no old red or lime is left on it
            // if the module is fitted later.
            panel->setColor(vcl::clBtnFace);
            panel->setVisible(false);
        }
    }
}
