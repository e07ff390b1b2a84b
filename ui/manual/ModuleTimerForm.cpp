#include "ui/manual/ModuleTimerForm.h"

#include "core/BuildTraits.h"
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "sequence/CycleDisplay.h"
#include "ui/manual/ModuleTimer.h"

#include <stdexcept>

TfrmModuleTimer* frmModuleTimer = nullptr;

namespace {

using F = TfrmModuleTimer;
using Row = vcl::design::Row<F>;

AnsiString D(long long n) { return std::to_string(n); }

// a / b rounded up; b > 0.
long long CeilDiv(long long a, long long b) { return (a + b - 1) / b; }

struct CalcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

const std::vector<F::TCalcBox>& TfrmModuleTimer::NormalBoxes()
{
    static const std::vector<TCalcBox> boxes = {
        {"txtTestTime", "a. Test Time (ms)", "MCTestTime", 80, 80},
        {"txtMechanicalTime", "b. Mechanical Time (ms)", "MechanicalTime", 60, 60},
        {"txtTestModuleTime", "c. Test Module Tiime [a+b]", "TestModuleTime", 140, 140},
        {"txtIndexTime", "d. Index Time (ms)", "MCIndexTime", 30, 30},
        {"txtCycleTime", "e. Cycle Time (ms) [c+d]", "MCCycleTime", 170, 170},
        {"txtUPH", "f. UPH [3600 / e]", "MCUPH", 21176, 21176},
        {"txtTurretCycleTime", "g. Cycle Time (ms)", "MCTurretCycleTime", 140, 120},
        {"txtTurretIndexTime", "h. Index (ms)", "MCTurretIndexTime", 30, 50},
        {"txtTurretTime", "i. Turret (ms) [g+h]", "MCTurretTime", 170, 170},
        {"txtTestTableCycleTime", "j. Cycle Time (ms)", "MCTestTableCycleTime", 140, 140},
        {"txtTestTableIndexTime", "k. Index (ms)", "MCTestTableIndexTime", 30, 30},
        {"txtTestTableTime", "l. Test Table (ms) [j+k]", "MCTestTableTime", 170, 170}};
    return boxes;
}

const std::vector<F::TCalcBox>& TfrmModuleTimer::ParallelBoxes()
{
    static const std::vector<TCalcBox> boxes = {
        {"txtPATestTime", "a. Test Time (ms)", "ParallelMCTestTime", 400, 400},
        {"txtPAMechanicalTime", "b. Mechanical Time (ms)", "ParallelMechanicalTime", 60, 60},
        {"txtPATestModuleTime", "c. Test Module Tiime (ms) [a+b]", "ParallelTestModuleTime", 460,
         460},
        {"txtPACycleTime", "d. Cycle Time (ms) (m/2)", "ParallelMCCycleTime", 300, 300},
        {"txtPAUph", "e. UPH [3600 / d]", "ParallelMCUph", 12000, 12000},
        {"txtPATurretCycleTime", "f. Cycle Time (ms)", "ParallelMCTurretCycleTime", 570, 550},
        {"txtPATurretIndexTime", "g. Index (ms)", "ParallelMCTurretIndexTime", 30, 50},
        {"txtPATurretTime", "h. Turret (ms) [f+g]", "ParallelMCTurretTime", 600, 600},
        {"txtPATestTableShortCycleTime", "i. Short Cycle (ms)", "ParallelMCTestTableShortCycleTime",
         80, 80},
        {"txtPATestTableIndex1Time", "j. Index1 (ms)", "ParallelMCTestTableIndex1Time", 30, 30},
        {"txtPATestTableLongCycleTime", "k. Long Cycle (ms) [c]",
         "ParallelMCTestTableLongCycleTime", 460, 460},
        {"txtPATestTableIndex2Time", "l. Index2 (ms)", "ParallelMCTestTableIndex2Time", 30, 30},
        {"txtPATotalCycleTimeFor2Cycle", "m. Total Cycle Time (ms) [i+j+k+l]",
         "ParallelTotalCycleTimeFor2Cycle", 600, 600}};
    return boxes;
}

void TfrmModuleTimer::BuildDesign()
{
    using namespace vcl;
    const Style readOnly = Style().Color(clBtnFace);
    std::vector<Row> rows = {
        VCL_ROW(pnlTop).Align(alTop).Bounds(0, 0, 1000, 48).Caption(""),
        VCL_ROW_OF(TLabel, "lblOverall")
            .In("pnlTop")
            .Caption("Module Timer (Longest)")
            .Bounds(8, 4, 160, 16),
        VCL_ROW(txtOverallModuleTimer)
            .In("pnlTop")
            .Caption("")
            .Bounds(8, 20, 120, 22)
            .Init([](TEdit& e) { e.setReadOnly(true); }),
        VCL_ROW(txtMachineSpecInformation)
            .In("pnlTop")
            .Like(readOnly)
            .Caption(build::kModuleTimerRatingText)
            .Hint("User can key in machine spec in here !")
            .Bounds(140, 20, 300, 22)
            .Init([](TEdit& e) { e.setReadOnly(true); }),
        VCL_ROW(chkAllowChangeModuleTimerLabels)
            .In("pnlTop")
            .Caption("Change timer labels")
            .Hint("Check if want to change label description then click Apply Label and Timer")
            .Tag(build::kModuleTimerControlsTag)
            .Bounds(450, 20, 150, 20),
        VCL_ROW(btnChangeLabelAndTimer)
            .In("pnlTop")
            .Caption("Apply Label")
            .Tag(build::kModuleTimerControlsTag)
            .Bounds(610, 16, 90, 28)
            .OnClick(&F::btnChangeLabelAndTimerClick),
        VCL_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close Form")
            .Bounds(710, 16, 90, 28)
            .OnClick(&F::btnCloseClick),
        VCL_ROW(ctlPageCtlModuleTimer).Bounds(0, 48, 1000, 420),
        VCL_ROW_OF(TTabSheet, "ctlTabModuleTimer#")
            .Over(1, 5)
            .In("ctlPageCtlModuleTimer")
            .Caption("Module Timer #"),
        VCL_ROW(ctlTabMachineTimingCalc)
            .In("ctlPageCtlModuleTimer")
            .Caption("Theoritical Calculation")
            .Tag(build::kModuleTimerControlsTag),
        VCL_ROW(tmrRepaint).Init([](TTimer& t) { t.setInterval(250); }),
    };
    // Each page's three columns are headed over their current times.
    for (int page = 1; page <= 5; ++page)
        for (int col = 0; col < 3; ++col)
            rows.push_back(
                design::MakeRow<TLabel, F>(("lblCurrent" + D(page) + "_" + D(col + 1)).c_str())
                    .In("ctlTabModuleTimer" + D(page))
                    .Caption("Current (ms)")
                    .Bounds(212 + 330 * col, 4, 100, 16));
    for (int n = 1; n <= 120; ++n) {
        const int page = (n - 1) / 24 + 1, k = (n - 1) % 24, col = k / 8, line = k % 8;
        const AnsiString sheet = "ctlTabModuleTimer" + D(page);
        rows.push_back(vcl::design::MakeSlotRow(&F::edtLabel, size_t(n - 1), "edtLabel" + D(n))
                           .In(sheet)
                           .Like(readOnly)
                           .Caption("TimerLabel")
                           .Bounds(8 + 330 * col, 24 + 28 * line, 200, 22)
                           .Init([](TEdit& e) {
                               e.setReadOnly(true);
                               e.setMaxLength(25);
                           }));
        rows.push_back(
            vcl::design::MakeSlotRow(&F::txtCurrentTimer, size_t(n - 1), "txtCurrentTimer" + D(n))
                .In(sheet)
                .Caption("")
                .Bounds(212 + 330 * col, 24 + 28 * line, 100, 22)
                .Init([](TEdit& e) { e.setReadOnly(true); }));
    }
    rows.push_back(VCL_ROW(grpMachineTimingInfo)
                       .In("ctlTabMachineTimingCalc")
                       .Caption(" Normal Machine ")
                       .Bounds(8, 8, 460, 390));
    rows.push_back(VCL_ROW(grpPAMachineTimingInfo)
                       .In("ctlTabMachineTimingCalc")
                       .Caption(" Parallel Machine ")
                       .Bounds(8, 8, 460, 390)
                       .Visible(false));
    const auto boxes = [&](const std::vector<TCalcBox>& list, const char* group) {
        int i = 0;
        for (const TCalcBox& b : list) {
            rows.push_back(design::MakeRow<TLabel, F>((std::string("lbl") + b.Name).c_str())
                               .In(group)
                               .Caption(b.Caption)
                               .Bounds(8, 20 + 26 * i, 260, 16));
            rows.push_back(design::MakeRow<TEdit, F>(b.Name)
                               .In(group)
                               .Caption(D(b.FormText))
                               .Bounds(280, 18 + 26 * i, 100, 22)
                               .Init([i](TEdit& e) { e.setReadOnly(i != 0); }));
            ++i;
        }
    };
    boxes(NormalBoxes(), "grpMachineTimingInfo");
    boxes(ParallelBoxes(), "grpPAMachineTimingInfo");
    rows.push_back(VCL_ROW(btnCalculateNormalMC)
                       .In("grpMachineTimingInfo")
                       .Caption("Calculate")
                       .Bounds(280, 350, 100, 28)
                       .OnClick(&F::btnCalculateNormalMCClick));
    rows.push_back(VCL_ROW(btnCalculatePaMC)
                       .In("grpPAMachineTimingInfo")
                       .Caption("Calculate")
                       .Bounds(280, 356, 100, 28)
                       .OnClick(&F::btnCalculatePaMCClick));
    // A child of the main window, made visible and minimised: its icon is the operator's way to
    // it. The client area holds the top panel and the page control whole.
    Build(*this,
          FormRow("frmModuleTimer")
              .Caption("Module Timer")
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .ClientSize(1000, 468),
          rows);
}

TfrmModuleTimer::TfrmModuleTimer(vcl::TComponent* owner) : vcl::TForm(owner)
{
    BuildDesign();
    OnShow = vcl::Bind(this, &F::FormShow);
    OnResize = vcl::Bind(this, &F::FormResize);
    OnClose = vcl::Bind(this, &F::FormClose);
    // The page's showing: the page control's change to it.
    ctlPageCtlModuleTimer->OnChange = [this](vcl::TObject* Sender) {
        if (ctlPageCtlModuleTimer->ActivePage() == ctlTabMachineTimingCalc)
            ctlTabMachineTimingCalcShow(Sender);
    };
    chkAllowChangeModuleTimerLabels->OnKeyUp =
        vcl::Bind(this, &F::chkAllowChangeModuleTimerLabelsKeyUp);
    tmrRepaint->OnTimer = [this](vcl::TObject*) {
        if (Repaint) Repaint(*this);
    };
    LoadTimingCalculation();
}

TfrmModuleTimer::~TfrmModuleTimer() = default;

void TfrmModuleTimer::ShowCycleFigures(const TCycleDisplay& d)
{
    txtOverallModuleTimer->setText(d.txtOverallModuleTimer);
    for (size_t n = 0; n < txtCurrentTimer.size(); ++n) {
        if (txtCurrentTimer[n]->Text() != d.txtCurrentTimer[n])
            txtCurrentTimer[n]->setText(d.txtCurrentTimer[n]);
        txtCurrentTimer[n]->setColor(d.CurrentTimerColour[n]);
    }
}

vcl::TEdit* TfrmModuleTimer::Box(const char* name) const
{
    return dynamic_cast<vcl::TEdit*>(FindComponent(name));
}

bool TfrmModuleTimer::LoadTimingCalculation()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        if (reg.ValueExists("MachineSpecInformation"))
            txtMachineSpecInformation->setText(reg.ReadString("MachineSpecInformation"));
        else
            reg.WriteString("MachineSpecInformation", "27k 80ms Test Time With Parallel");
        for (const auto* list : {&NormalBoxes(), &ParallelBoxes()}) {
            for (const TCalcBox& b : *list) {
                if (reg.ValueExists(b.Value))
                    Box(b.Name)->setText(D(reg.ReadInteger(b.Value)));
                else
                    reg.WriteInteger(b.Value, b.Seed);
            }
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmModuleTimer::SaveTimingCalculation()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        reg.WriteString("MachineSpecInformation", txtMachineSpecInformation->Text());
        for (const auto* list : {&NormalBoxes(), &ParallelBoxes()}) {
            for (const TCalcBox& b : *list) {
                int value = 0;
                if (!TryStrToInt(Box(b.Name)->Text(), value)) {
                    reg.CloseKey();
                    return false;
                }
                reg.WriteInteger(b.Value, value);
            }
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Shown before the program has bound the timers (the windows are made before they are bound),
// the labels come with the binding instead.
void TfrmModuleTimer::FormShow(vcl::TObject*)
{
    if (!Timers) return;
    for (int n = 0; n < 120; ++n) edtLabel[size_t(n)]->setText(Timers->TimerLabel[size_t(n)]);
    tmrRepaint->setEnabled(true);
}

void TfrmModuleTimer::FormResize(vcl::TObject*)
{
    const auto allowed = [this](int tag) {
        return Global && Global->PasswordOk && Global->AccessLevel >= tag;
    };
    ctlTabMachineTimingCalc->setTabVisible(allowed(ctlTabMachineTimingCalc->Tag()));
    chkAllowChangeModuleTimerLabels->setVisible(allowed(chkAllowChangeModuleTimerLabels->Tag()));
    btnChangeLabelAndTimer->setVisible(allowed(btnChangeLabelAndTimer->Tag()));
}

void TfrmModuleTimer::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TfrmModuleTimer::btnCloseClick(vcl::TObject*)
{
    ctlPageCtlModuleTimer->setActivePageIndex(0);
    Close();
}

void TfrmModuleTimer::ctlTabMachineTimingCalcShow(vcl::TObject*)
{
    const bool parallel = TestModeMark && TestModeMark() == "+#PA";
    grpPAMachineTimingInfo->setVisible(parallel);
    grpMachineTimingInfo->setVisible(!parallel);
}

void TfrmModuleTimer::SetEditable(bool editable)
{
    for (auto* e : edtLabel) e->setReadOnly(!editable);
    txtMachineSpecInformation->setReadOnly(!editable);
    for (const auto* list : {&NormalBoxes(), &ParallelBoxes()})
        for (size_t i = 1; i < list->size(); ++i) Box((*list)[i].Name)->setReadOnly(!editable);
}

void TfrmModuleTimer::chkAllowChangeModuleTimerLabelsKeyUp(vcl::TObject*, unsigned short& Key,
                                                           vcl::TShiftState)
{
    constexpr unsigned short VK_F2 = 0x71;
    if (Key == VK_F2) SetEditable(true);
}

bool TfrmModuleTimer::MayApply()
{
    if (Global && Global->PasswordOk && Global->AccessLevel >= kApplyLevel) return true;
    constexpr const char* caption = "ModuleTimer - Change Label and Preset Timer";
    if (build::kModuleTimerApplyAccessDenied)
        vcl::Dialogs::MessageBox(
            "Access denied !!\nMake sure you have administrator access before continue !!", caption,
            vcl::MB_OK);
    else
        vcl::Dialogs::MessageBox("Master password is not valid (>= Level " + D(kApplyLevel) + ")",
                                 caption, vcl::MB_OK | vcl::MB_ICONWARNING);
    // What the level no longer opens goes away, and edits the gesture opened close again.
    SetEditable(false);
    FormResize(this);
    return false;
}

void TfrmModuleTimer::btnChangeLabelAndTimerClick(vcl::TObject*)
{
    // The controls are gated at a resize only, so the one pressing is asked here, and again
    // once the question returns: a log-out, a lower login or the automatic log-off may come
    // while the window stays open or the box waits.
    if (!MayApply()) return;
    if (vcl::Dialogs::MessageBox("Proceed to do changes on Label Description And Preset Timer?",
                                 "ModuleTimer - Change Label and Preset Timer",
                                 vcl::MB_YESNO) != vcl::IDYES)
        return;
    if (!MayApply()) return;
    if (Timers) {
        for (int n = 0; n < 120; ++n) Timers->TimerLabel[size_t(n)] = edtLabel[size_t(n)]->Text();
    } else {
        vcl::Dialogs::MessageBox(
            "Fail to change label description and preset timer! Please get vendor support.",
            "ModuleTimer - Change Label And PreSet Timer", vcl::MB_OK);
    }
    SetEditable(false);
    chkAllowChangeModuleTimerLabels->setChecked(false);
    if (Timers) Timers->SaveLabels();
    SaveTimingCalculation();
}

namespace {

// The calculator's steps over named boxes: read a box, write a result.
struct Calc {
    const TfrmModuleTimer& form;
    long long Get(const char* name) const
    {
        int v = 0;
        if (!TryStrToInt(form.Box(name)->Text(), v))
            throw CalcError("'" + form.Box(name)->Text() + "' is not a valid integer value");
        return v;
    }
    void Put(const char* name, long long v) const { form.Box(name)->setText(D(v)); }
    long long Rate(const char* cycle) const
    {
        const long long c = Get(cycle);
        if (c <= 0) throw CalcError("The cycle time must be above 0");
        return c;
    }
};

void Report(const CalcError& e)
{
    vcl::Dialogs::MessageBox(e.what(), "Module Timer - Calculate", vcl::MB_OK);
}

}  // namespace

void TfrmModuleTimer::btnCalculateNormalMCClick(vcl::TObject*)
{
    const Calc c{*this};
    try {
        c.Put("txtTestModuleTime", c.Get("txtTestTime") + c.Get("txtMechanicalTime"));
        c.Put("txtCycleTime", c.Get("txtTestModuleTime") + c.Get("txtIndexTime"));
        c.Put("txtUPH", CeilDiv(3600000, c.Rate("txtCycleTime")));
        c.Put("txtTurretCycleTime", c.Get("txtCycleTime") - c.Get("txtTurretIndexTime"));
        c.Put("txtTurretTime", c.Get("txtTurretCycleTime") + c.Get("txtTurretIndexTime"));
        c.Put("txtTestTableCycleTime", c.Get("txtCycleTime") - c.Get("txtTestTableIndexTime"));
        c.Put("txtTestTableTime", c.Get("txtTestTableCycleTime") + c.Get("txtTestTableIndexTime"));
    } catch (const CalcError& e) {
        Report(e);
    }
}

void TfrmModuleTimer::btnCalculatePaMCClick(vcl::TObject*)
{
    const Calc c{*this};
    try {
        c.Put("txtPATestModuleTime", c.Get("txtPATestTime") + c.Get("txtPAMechanicalTime"));
        c.Put("txtPATestTableLongCycleTime", c.Get("txtPATestModuleTime"));
        c.Put("txtPATotalCycleTimeFor2Cycle",
              c.Get("txtPATestTableShortCycleTime") + c.Get("txtPATestTableIndex1Time") +
                  c.Get("txtPATestTableLongCycleTime") + c.Get("txtPATestTableIndex2Time"));
        c.Put("txtPACycleTime", CeilDiv(c.Get("txtPATotalCycleTimeFor2Cycle"), 2));
        c.Put("txtPAUph", CeilDiv(3600000, c.Rate("txtPACycleTime")));
        c.Put("txtPATurretCycleTime",
              c.Get("txtPATotalCycleTimeFor2Cycle") - c.Get("txtPATurretIndexTime"));
        c.Put("txtPATurretTime", c.Get("txtPATurretCycleTime") + c.Get("txtPATurretIndexTime"));
    } catch (const CalcError& e) {
        Report(e);
    }
}
