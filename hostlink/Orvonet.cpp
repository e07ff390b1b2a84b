#include "hostlink/Orvonet.h"

#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/HostTesterCommands.h"
#include "hostlink/SelectMultipleDB.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"

#include <cstddef>
#include <vector>

TfrmOrvonet* frmOrvonet = nullptr;
std::function<TOrvonetLinks()> TfrmOrvonet::ProgramLinks;

namespace {

using Command = IHostTesterCommands::Command;
using ButtonPair = std::array<vcl::TButton*, 2> TfrmOrvonet::*;

// The twelve buttons of a tester panel: design name, caption, command, output device.
struct TesterButton {
    ButtonPair member;
    const char* pattern;
    const char* caption;
    Command command;
    char device;
};
const TesterButton kTesterButtons[] = {
    {&TfrmOrvonet::btnUpdateScr, "btnUpdateScr#", "Update Screen", Command::ScreenUpdate, '3'},
    {&TfrmOrvonet::btnLockKey, "btnLockKey#", "Lock Keybd", Command::LockKeyboard, 0},
    {&TfrmOrvonet::btnUnlockKey, "btnUnlockKey#", "Unlock Keybd", Command::UnlockKeyboard, 0},
    {&TfrmOrvonet::btnViewBinQty, "btnViewBinQty#", "View Bin Sum", Command::BinQtySummary, '1'},
    {&TfrmOrvonet::btnPrintBinSum, "btnPrintBinSum#", "Print Bin Sum", Command::BinQtySummary, '0'},
    {&TfrmOrvonet::btnStartDatalog, "btnStartDatalog#", "View Datalog", Command::DatalogOn, '1'},
    {&TfrmOrvonet::btnCaptureDatalog, "btnCaptureDatalog#", "Datalog to Term", Command::DatalogOn,
     '2'},
    {&TfrmOrvonet::btnPrintDatalog, "btnPrintDatalog#", "Print Datalog", Command::DatalogOn, '0'},
    {&TfrmOrvonet::btnStopDatalog, "btnStopDatalog#", "Stop Datalog", Command::DatalogOff, 0},
    {&TfrmOrvonet::btnViewHeader, "btnViewHeader#", "View Header", Command::DatalogHeader, '1'},
    {&TfrmOrvonet::btnPrintHeader, "btnPrintHeader#", "Print Header", Command::DatalogHeader, '0'},
    {&TfrmOrvonet::btnUpdateBinDef, "btnUpdateBinDef#", "Update Bin Def", Command::BinDadudoSummary,
     '3'},
};

// A path field with its Browse and Clear buttons and the side's setter.
struct PathField {
    vcl::TEdit* TfrmOrvonet::*edit;
    vcl::TButton* TfrmOrvonet::*browse;
    vcl::TButton* TfrmOrvonet::*clear;
    void (COrvoNet::*set)(AnsiString);
    AnsiString COrvoNet::*value;
};
const PathField kPaths[] = {
    {&TfrmOrvonet::editDatalog, &TfrmOrvonet::btnBrowseDatalog, &TfrmOrvonet::btnClearDatalog,
     &COrvoNet::SetDatalogPath, &COrvoNet::DatalogPath},
    {&TfrmOrvonet::editProtocol, &TfrmOrvonet::btnBrowseProtocol, &TfrmOrvonet::btnClearProtocol,
     &COrvoNet::SetProtocolPath, &COrvoNet::ProtocolPath},
    {&TfrmOrvonet::editDunmir, &TfrmOrvonet::btnBrowseDunmir, &TfrmOrvonet::btnClearDunmir,
     &COrvoNet::SetProductDirectoryPath, &COrvoNet::ProductDirectoryPath},
    {&TfrmOrvonet::editTestprograms, &TfrmOrvonet::btnBrowseTestprograms,
     &TfrmOrvonet::btnClearTestprograms, &COrvoNet::SetTestProgramPath, &COrvoNet::TestProgramPath},
};

// Either program's settings object: the variant's main window gives no TMainServices.
TGlobalVariable* StationSettings()
{
    if (TMainServices* main = StationMain()) return main->GlobalVar.get();
    return StationGlobalVar();
}

// The integer of a field, or the fallback when it holds none.
int IntOr(const vcl::TEdit* edit, int fallback)
{
    int value = 0;
    return TryStrToInt(Trim(edit->Text()), value) ? value : fallback;
}

}  // namespace

TfrmOrvonet::TfrmOrvonet(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmOrvonet;
    const auto label = [](const char* name, const char* caption, int x, int y, int width = 120) {
        return VCL_ROW_OF(TLabel, name)
            .In("tsOrvonetSetting")
            .Caption(caption)
            .Bounds(x, y, width, 16);
    };
    std::vector<design::Row<F>> rows = {
        VCL_ROW(pnlBottom).Caption("").Align(alBottom).Bounds(0, 430, 720, 41),
        VCL_ROW(btnOK).In("pnlBottom").Caption("OK").Bounds(520, 8, 89, 25).OnClick(&F::btnOKClick),
        VCL_ROW(btnCancel)
            .In("pnlBottom")
            .Caption("Close")
            .Bounds(616, 8, 89, 25)
            .OnClick(&F::btnCancelClick),
        VCL_ROW(pgctrlOrvonet).Align(alClient).Bounds(0, 0, 720, 430),
        VCL_ROW(tsOrvonetSetting).In("pgctrlOrvonet").Caption("Orvonet Setting"),
        VCL_ROW(tsLotIDSetting).In("pgctrlOrvonet").Caption("Lot ID Setting"),
        VCL_ROW(tsActiveOrvoNet).In("pgctrlOrvonet").Caption("Active OrvoNet"),
        // The settings page.
        label("lblMachineID", "Machine ID", 8, 12),
        VCL_ROW(editMachineID).In("tsOrvonetSetting").Bounds(130, 8, 160, 21),
        label("lblLotID", "Current Lot ID", 300, 12),
        VCL_ROW(editLotID)
            .In("tsOrvonetSetting")
            .Bounds(400, 8, 160, 21)
            .Enabled(false)
            .Init([](TEdit& e) { e.setReadOnly(true); }),
        label("lblDatalog", "Datalog Path", 8, 40),
        label("lblProtocol", "Protocol Path", 8, 68),
        label("lblDunmir", "Product Dir Path", 8, 96),
        label("lblTestprograms", "Testprograms Path", 8, 124),
        label("lblSampleInterval", "Sampling Interval", 8, 156),
        VCL_ROW(editSampleInterval).In("tsOrvonetSetting").Bounds(130, 152, 60, 21),
        label("lblSampleSize", "Limit Sample Size", 200, 156),
        VCL_ROW(editSampleSize).In("tsOrvonetSetting").Bounds(320, 152, 60, 21),
        label("lblAutoPurge", "Temp Folder Purging", 8, 184, 121),
        VCL_ROW(editAutoPurge).In("tsOrvonetSetting").Bounds(130, 180, 60, 21),
        label("lblAutoPurgeDays", "days", 196, 184),
        label("lblHistoryMaxLines", "History Max Lines", 200, 212),
        VCL_ROW(editHistoryMaxLines).In("tsOrvonetSetting").Bounds(320, 208, 60, 21),
        VCL_ROW(chkFullDatalog)
            .In("tsOrvonetSetting")
            .Caption("Full Datalogging")
            .Bounds(8, 210, 150, 20),
        VCL_ROW(cbActivatedZU300B1)
            .In("tsOrvonetSetting")
            .Caption("Orvonet activated ZU300B No.1")
            .Bounds(400, 152, 220, 20)
            .Enabled(false),
        VCL_ROW(cbActivatedZU300B2)
            .In("tsOrvonetSetting")
            .Caption("Orvonet activated ZU300B No.2")
            .Bounds(400, 176, 220, 20)
            .Enabled(false),
        VCL_ROW(chkDiagnosticMode)
            .In("tsOrvonetSetting")
            .Caption("Diagnostics Mode")
            .Bounds(400, 200, 160, 20)
            .OnClick(&F::chkDiagnosticModeClick),
        VCL_ROW(panelCommands).In("tsOrvonetSetting").Caption("").Bounds(560, 236, 140, 150),
        VCL_ROW(btnUploadDataFiles)
            .In("panelCommands")
            .Caption("Upload Datafiles")
            .Bounds(8, 8, 124, 28)
            .OnClick(&F::btnUploadDataFilesClick),
        VCL_ROW(btnEmptyTempFolder)
            .In("panelCommands")
            .Caption("Empty Temp Folder")
            .Bounds(8, 44, 124, 28)
            .OnClick(&F::btnEmptyTempFolderClick),
        VCL_ROWS(panelTester, "panelTester#", 1, 2)
            .In("tsOrvonetSetting")
            .Caption("ZU300B No. #")
            .Init([](TPanel& p, int n) { p.SetBounds(8 + 276 * (n - 1), 236, 270, 150); }),
        // The lot-number rules.
        VCL_ROW(cbActivateLotSetting)
            .In("tsLotIDSetting")
            .Caption("Activate")
            .Bounds(16, 16, 100, 20)
            .OnClick(&F::cbActivateLotSettingClick),
        VCL_ROW(grpLotSetting).In("tsLotIDSetting").Caption("").Bounds(16, 44, 400, 220),
        VCL_ROW_OF(TLabel, "lblLotNoMaxLength")
            .In("grpLotSetting")
            .Caption("Lot ID Maximum Length")
            .Bounds(12, 24, 160, 16),
        VCL_ROW(edtLotNoMaxLength).In("grpLotSetting").Caption("10").Bounds(180, 20, 60, 21),
        VCL_ROW_OF(TLabel, "lblLotHeader")
            .In("grpLotSetting")
            .Caption("Letters as Lot Header")
            .Bounds(12, 52, 160, 16),
        VCL_ROW(edtLotHeader).In("grpLotSetting").Caption("HT").Bounds(180, 48, 100, 21),
        VCL_ROW(grpAllowDot)
            .In("grpLotSetting")
            .Caption("Allow Dot (.) in Lot No ?")
            .Bounds(12, 80, 180, 60)
            .Init([](TRadioGroup& g) {
                g.Items()->Add("No");
                g.Items()->Add("Yes");
                g.setItemIndex(0);
            }),
        VCL_ROW(grpAllowDash)
            .In("grpLotSetting")
            .Caption("Allow Dash (-) in Lot No ?")
            .Bounds(200, 80, 180, 60)
            .Init([](TRadioGroup& g) {
                g.Items()->Add("No");
                g.Items()->Add("Yes");
                g.setItemIndex(0);
            }),
        // The side shown.
        VCL_ROW(rgActiveOrvoNet)
            .In("tsActiveOrvoNet")
            .Caption("Active OrvoNet")
            .Bounds(16, 16, 200, 80)
            .Init([](TRadioGroup& g) {
                g.Items()->Add("Side A");
                g.Items()->Add("Side B");
                g.setItemIndex(0);
            })
            .OnClick(&F::rgActiveOrvoNetClick),
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const PathField& p = kPaths[i];
        const int y = 36 + 28 * int(i);
        const char* names[] = {"Datalog", "Protocol", "Dunmir", "Testprograms"};
        const AnsiString n = names[i];
        rows.push_back(design::MakeMemberRow<TEdit>(p.edit, ("edit" + n).c_str())
                           .In("tsOrvonetSetting")
                           .Bounds(130, y, 400, 21)
                           .Init([](TEdit& e) { e.setReadOnly(true); }));
        rows.push_back(design::MakeMemberRow<TButton>(p.browse, ("btnBrowse" + n).c_str())
                           .In("tsOrvonetSetting")
                           .Caption("Browse")
                           .Bounds(540, y, 70, 23)
                           .OnClick(&F::btnBrowseClick));
        rows.push_back(design::MakeMemberRow<TButton>(p.clear, ("btnClear" + n).c_str())
                           .In("tsOrvonetSetting")
                           .Caption("Clear")
                           .Bounds(616, y, 70, 23)
                           .OnClick(&F::btnClearClick));
    }
    for (std::size_t i = 0; i < std::size(kTesterButtons); ++i) {
        const TesterButton& b = kTesterButtons[i];
        const int x = 8 + 130 * int(i % 2), y = 20 + 21 * int(i / 2);
        rows.push_back(design::MakeArrayRow(b.member, b.pattern, 1, 2)
                           .In("panelTester#")
                           .Caption(b.caption)
                           .Bounds(x, y, 124, 20)
                           .OnClick(&F::btnTesterClick));
    }
    Build(*this,
          FormRow("frmOrvonet")
              .Caption("OrvoNet Module")
              .FormStyle(fsMDIChild)
              .Bounds(150, 100, 720, 500),
          rows);
    pgctrlOrvonet->setActivePage(tsOrvonetSetting);
    if (ProgramLinks) {
        Links = ProgramLinks();
        StartUp();
    }
}

bool TfrmOrvonet::twin() const
{
    if (Links.TwinMachine) return Links.TwinMachine();
    const TMainServices* main = StationMain();
    return main && main->IsTwinMachine();
}

// ---- shown side, banding and refresh ----

void TfrmOrvonet::rgActiveOrvoNetClick(vcl::TObject*)
{
    COrvoNet* side1 = Links.Side ? Links.Side(1) : nullptr;
    COrvoNet* side2 = Links.Side ? Links.Side(2) : nullptr;
    shownOrvoNet = twin() && rgActiveOrvoNet->ItemIndex() == 1 && side2 ? side2 : side1;
    FormResize(this);
}

void TfrmOrvonet::ApplyAccessBanding()
{
    const TGlobalVariable* g = StationSettings();
    const bool in = g && g->PasswordOk;
    const int level = in ? g->AccessLevel : 0;
    if (!in || level < 5) setWindowState(vcl::wsMinimized);
    const bool edit = level >= 8;
    for (const PathField& p : kPaths) {
        (this->*p.browse)->setEnabled(edit);
        (this->*p.clear)->setEnabled(edit);
    }
    btnUploadDataFiles->setEnabled(level >= 5);
    btnOK->setEnabled(level >= 5);
    editMachineID->setEnabled(edit);
    editMachineID->setReadOnly(!edit);
    editMachineID->setColor(edit ? vcl::clWindow : vcl::clSilver);
    for (vcl::TEdit* e : {editSampleInterval, editSampleSize, editAutoPurge, editHistoryMaxLines})
        e->setReadOnly(!edit);
    chkDiagnosticMode->setEnabled(level >= 10);
    // The panels follow the testers of the side chosen; the commands go to testers 1 and 2.
    const bool sideB = rgActiveOrvoNet->ItemIndex() == 1;
    const bool panel[2] = {g && (sideB ? g->ActivateTesterNo3 : g->ActivateTesterNo1),
                           g && (sideB ? g->ActivateTesterNo4 : g->ActivateTesterNo2)};
    for (const TesterButton& b : kTesterButtons)
        for (std::size_t i = 0; i < 2; ++i) (this->*b.member)[i]->setEnabled(panel[i]);
    tsLotIDSetting->setTabVisible(level >= 8);
}

void TfrmOrvonet::FillSettings()
{
    const COrvoNet* s = shownOrvoNet;
    if (!s) return;
    editMachineID->setText(s->MachineID);
    editLotID->setText(s->LotID);
    for (const PathField& p : kPaths) (this->*p.edit)->setText(s->*p.value);
    editSampleInterval->setText(IntToStr(s->SampleInterval));
    editSampleSize->setText(IntToStr(s->SampleLimitSize));
    editAutoPurge->setText(IntToStr(s->AutoPurgeAfterDays));
    editHistoryMaxLines->setText(IntToStr(s->HistoryLogMaxLines));
    chkFullDatalog->setChecked(!s->DoSamplingCheck);
    cbActivatedZU300B1->setChecked(s->HasTester1());
    cbActivatedZU300B2->setChecked(s->HasTester2());
}

void TfrmOrvonet::FormResize(vcl::TObject*)
{
    if (vcl::Application && vcl::Application->Terminated()) return;
    ApplyAccessBanding();
    // The Manual Mode window's level, 0 as designed: any user logged in sees the values.
    const TGlobalVariable* g = StationSettings();
    if (g && g->PasswordOk)
        FillSettings();
    else
        setWindowState(vcl::wsMinimized);
}

void TfrmOrvonet::FormActivate(vcl::TObject*)
{
    orvoNet = Links.Side ? Links.Side(1) : nullptr;
    shownOrvoNet = orvoNet;
    rgActiveOrvoNetClick(this);
    ApplyAccessBanding();
    FillSettings();
}

void TfrmOrvonet::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

void TfrmOrvonet::btnCancelClick(vcl::TObject*) { Close(); }

// ---- settings ----

void TfrmOrvonet::CopySide1ToSide2()
{
    if (!twin() || !Links.Side) return;
    COrvoNet* one = Links.Side(1);
    COrvoNet* two = Links.Side(2);
    if (!one || !two) return;
    two->SetActivated(one->ActivateOrvoNet);
    two->SetMachineID(one->MachineID);
    two->SetDatalogPath(one->DatalogPath);
    two->SetProtocolPath(one->ProtocolPath);
    two->SetProductDirectoryPath(one->ProductDirectoryPath);
    two->SetTestProgramPath(one->TestProgramPath);
    two->SetSampleInterval(one->SampleInterval);
    two->SetSampleLimitSize(one->SampleLimitSize);
    two->SetDoSamplingCheck(one->DoSamplingCheck);
    two->SetAutoPurgeAfterDays(one->AutoPurgeAfterDays);
    two->SetHistoryLogMaxLines(one->HistoryLogMaxLines);
}

void TfrmOrvonet::btnOKClick(vcl::TObject*)
{
    vcl::TTabSheet* page = pgctrlOrvonet->ActivePage();
    if (page == tsOrvonetSetting) {
        if (orvoNet) {
            orvoNet->SetMachineID(editMachineID->Text());
            orvoNet->SetAutoPurgeAfterDays(IntOr(editAutoPurge, 30));
            orvoNet->SetHistoryLogMaxLines(IntOr(editHistoryMaxLines, 200));
            orvoNet->SetSampleInterval(IntOr(editSampleInterval, 1));
            orvoNet->SetSampleLimitSize(IntOr(editSampleSize, 0));
            orvoNet->SetDoSamplingCheck(!chkFullDatalog->Checked());
        }
        CopySide1ToSide2();
        Close();
    } else if (page == tsLotIDSetting) {
        if (!ValidateLotRules()) return;
        SaveLotRules();
        Close();
    } else {
        Close();
    }
}

void TfrmOrvonet::btnBrowseClick(vcl::TObject* Sender)
{
    for (const PathField& p : kPaths) {
        if (Sender != this->*p.browse) continue;
        AnsiString folder;
        if (!orvoNet || !vcl::Dialogs::SelectDirectory("Select a folder", folder)) return;
        (orvoNet->*p.set)(folder + "\\");
        (this->*p.edit)->setText(orvoNet->*p.value);
    }
}

void TfrmOrvonet::btnClearClick(vcl::TObject* Sender)
{
    for (const PathField& p : kPaths) {
        if (Sender != this->*p.clear || !orvoNet) continue;
        (orvoNet->*p.set)("");
        (this->*p.edit)->setText(orvoNet->*p.value);
    }
}

void TfrmOrvonet::chkDiagnosticModeClick(vcl::TObject*)
{
    if (Links.SetDiagnosticsMode) Links.SetDiagnosticsMode(chkDiagnosticMode->Checked());
}

void TfrmOrvonet::cbActivateLotSettingClick(vcl::TObject*)
{
    grpLotSetting->setVisible(cbActivateLotSetting->Checked());
}

// ---- tester buttons ----

void TfrmOrvonet::btnTesterClick(vcl::TObject* Sender)
{
    for (const TesterButton& b : kTesterButtons)
        for (int i = 0; i < 2; ++i) {
            if (Sender != (this->*b.member)[std::size_t(i)]) continue;
            IHostTesterCommands* tester = Links.Tester ? Links.Tester(i + 1) : nullptr;
            if (tester) tester->HostCommand(b.command, b.device);
            if (b.command == Command::ScreenUpdate) {
                if (tester) tester->HostCommand(Command::RecordOn, '3');
                // Panel 1 also switches tester 3's records on, panel 2 tester 4's.
                if (IHostTesterCommands* twin = Links.Tester ? Links.Tester(i + 3) : nullptr)
                    twin->HostCommand(Command::RecordOn, '3');
            } else if (b.command == Command::BinDadudoSummary) {
                vcl::Dialogs::MessageBox("Bin definition update command sent!!", "", vcl::MB_OK);
            }
            return;
        }
}
