#include "ui/main/MainForm.h"

#include "core/GlobalVariable.h"
#include "core/ShowException.h"
#include "core/StringTable.h"
#include "platform/rtl/Strings.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCTape.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "plc/Retest.h"
#include "ui/main/Flash.h"

#include <QBrush>
#include <QColor>
#include <QMdiArea>

#include <filesystem>
#include <system_error>

TfrmMainForm* frmMainForm = nullptr;

namespace {

// The caption: the maker's name, then the product and the build's version far to the right.
constexpr int kCaptionGap = 94;
constexpr const char* kSiteSuffix = "";

// Where each station's settings live.
struct StationMembers {
    AnsiString TGlobalVariable::*ScanLotNo;
    AnsiString TGlobalVariable::*ScanGroup;
    AnsiString TGlobalVariable::*ScanQty;
    AnsiString TGlobalVariable::*DisplayTapeQty;
    int TGlobalVariable::*TapeLength;
    int TGlobalVariable::*CTapeLength;
};

using G = TGlobalVariable;
const StationMembers kStations[6] = {
    {&G::Tape1ScanLotNo, &G::Tape1ScanGroup, &G::Tape1ScanQty, &G::Tape1DisplayTapeQty,
     &G::TapeLengthTS1, &G::CTapeLengthTS1},
    {&G::Tape2ScanLotNo, &G::Tape2ScanGroup, &G::Tape2ScanQty, &G::Tape2DisplayTapeQty,
     &G::TapeLengthTS2, &G::CTapeLengthTS2},
    {&G::Tape3ScanLotNo, &G::Tape3ScanGroup, &G::Tape3ScanQty, &G::Tape3DisplayTapeQty,
     &G::TapeLengthTS3, &G::CTapeLengthTS3},
    {&G::Tape4ScanLotNo, &G::Tape4ScanGroup, &G::Tape4ScanQty, &G::Tape4DisplayTapeQty,
     &G::TapeLengthTS4, &G::CTapeLengthTS4},
    {&G::Tape5ScanLotNo, &G::Tape5ScanGroup, &G::Tape5ScanQty, &G::Tape5DisplayTapeQty,
     &G::TapeLengthTS5, &G::CTapeLengthTS5},
    {&G::Tape6ScanLotNo, &G::Tape6ScanGroup, &G::Tape6ScanQty, &G::Tape6DisplayTapeQty,
     &G::TapeLengthTS6, &G::CTapeLengthTS6},
};

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const AnsiString& name, const AnsiString& caption,
                       int left, int top, int width)
{
    auto* label = new vcl::TLabel(parent);
    label->setName(name);
    label->setAutoSize(false);
    label->setCaption(caption);
    label->Font()->setColor(vcl::clWhite);
    label->SetBounds(left, top, width, 18);
    return label;
}

}  // namespace

TfrmMainForm::TfrmMainForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // The message table comes first: the settings groups report their failures with its texts.
    StringTable = std::make_unique<CStringTable>();

    setName("frmMainForm");
    setCaption(" ");
    setFormStyle(vcl::fsMDIForm);
    setBorderStyle(vcl::bsSingle);
    setPosition(vcl::poDesktopCenter);
    setColor(vcl::clNavy);
    // The frame's colour shows behind the child windows too.
    MdiArea()->setBackground(QBrush(QColor(0, 0, 128)));
    Font()->setName("Arial");
    Font()->setSize(10);
    // Designed maximised; without a window manager the size is all that says so.
    SetBounds(0, 0, vcl::Screen->Width(), vcl::Screen->Height());
    setWindowState(vcl::wsMaximized);

    sysMasterTimer = new vcl::TTimer(this);
    sysMasterTimer->setName("sysMasterTimer");
    sysMasterTimer->setEnabled(false);
    sysMasterTimer->setInterval(1000);
    sysMasterTimer->OnTimer = vcl::Bind(this, &TfrmMainForm::sysMasterTimerTimer);

    BuildUserPanel();
}

TfrmMainForm::~TfrmMainForm()
{
    // A window deleted without its OnDestroy (a test's plain delete) still frees what it owns.
    FreeOwnedObjects();
}

void TfrmMainForm::BuildUserPanel()
{
    pnlUser = new vcl::TPanel(this);
    pnlUser->setName("pnlUser");
    pnlUser->setCaption("");
    pnlUser->setColor(vcl::clNavy);
    pnlUser->SetBounds(8, 8, 1000, 190);

    const struct {
        vcl::TLabel* TfrmMainForm::*field;
        const char* name;
        const char* title;
    } userFields[] = {
        {&TfrmMainForm::txtLotNo, "txtLotNo", "Lot No :"},
        {&TfrmMainForm::txtStaffID, "txtStaffID", "Staff ID :"},
        {&TfrmMainForm::txtTimeStamp, "txtTimeStamp", "Time Stamp :"},
        {&TfrmMainForm::txtProduct, "txtProduct", "Product :"},
    };
    int top = 8;
    for (const auto& f : userFields) {
        MakeLabel(pnlUser, AnsiString("lbl") + (f.name + 3), f.title, 8, top, 100);
        this->*f.field = MakeLabel(pnlUser, f.name, " ", 110, top, 300);
        top += 22;
    }

    for (int i = 0; i < 6; ++i) {
        const AnsiString n = IntToStr(i + 1);
        TapeStationPanel& s = TapeStation[size_t(i)];
        s.Panel = new vcl::TPanel(pnlUser);
        s.Panel->setName("pnlTapeStation" + n);
        s.Panel->setCaption("");
        s.Panel->setColor(vcl::clNavy);
        s.Panel->SetBounds(8 + i * 164, 100, 160, 84);
        MakeLabel(s.Panel, "lblTapeStation" + n, "Tape Station " + n, 4, 2, 150);
        s.BauNo = MakeLabel(s.Panel, "lblTape" + n + "BauNo", " ", 4, 18, 150);
        s.Group = MakeLabel(s.Panel, "lblTape" + n + "Group", " ", 4, 34, 74);
        s.Qty = MakeLabel(s.Panel, "lblTape" + n + "Qty", " ", 80, 34, 74);
        s.QtyTaped = MakeLabel(s.Panel, "lblTape" + n + "QtyTaped", "0", 4, 50, 74);
        s.TapeLength = MakeLabel(s.Panel, "lblTapeLengthTS" + n, "0", 80, 50, 74);
        s.CTBalQty = MakeLabel(s.Panel, "lblCTBalQtyTS" + n, "0", 4, 66, 150);
    }
}

void TfrmMainForm::FormCreate(vcl::TObject*)
{
    // An exception here is shown and the start goes on, as for any form's creation handler.
    try {
        CreateOwnedObjects();
    } catch (...) {
        ShowException(CurrentExceptionMessage());
    }
}

void TfrmMainForm::CreateOwnedObjects()
{
    PlcInitPending = true;
    PlcInitCountdown = 0;

    GlobalVar = std::make_unique<TGlobalVariable>(StringTable.get());
    PCPLC = std::make_unique<TPCPLC>();
    PLCLinkHost = std::make_unique<CPLCLinkSettings>(*GlobalVar);
    PCPLC->SetHost(PLCLinkHost.get());
    GlobalVar->PasswordOk = false;
    GlobalVar->AccessLevel = 0;
    GlobalVar->AccountLevel = 0;
    GlobalVar->MachineDataSent = false;
    GlobalVar->LastPlcErrorNo = 0;

    // The default-key writer, then every start-up loader; each failure shows its boxes and the
    // load goes on with the next group.
    GlobalVar->LoadSettingsAtStartUp();
    ShowLastLot();

    GlobalVar->TestProgramVerified = false;
    PCPLC->StopRequest = true;
    PCPLC->AlarmRequest = false;
    PCPLC->AutoRunRequest = false;
    PCPLC->CycleRunRequest = false;
    PCPLC->FeedingStop = false;

    BuildOwnedObjects();
}

void TfrmMainForm::ShowLastLot()
{
    txtLotNo->setCaption(GlobalVar->StartLotNo);
    txtStaffID->setCaption(GlobalVar->StaffID);
    txtTimeStamp->setCaption(GlobalVar->TimeStamp);
    txtProduct->setCaption(GlobalVar->ChipType);
    for (size_t i = 0; i < TapeStation.size(); ++i) {
        const StationMembers& m = kStations[i];
        TapeStationPanel& s = TapeStation[i];
        s.BauNo->setCaption((*GlobalVar).*m.ScanLotNo);
        s.Group->setCaption((*GlobalVar).*m.ScanGroup);
        s.QtyTaped->setCaption((*GlobalVar).*m.DisplayTapeQty);
        s.Qty->setCaption((*GlobalVar).*m.ScanQty);
        s.TapeLength->setCaption(IntToStr((*GlobalVar).*m.TapeLength));
        s.CTBalQty->setCaption(IntToStr((*GlobalVar).*m.CTapeLength));
    }
}

// The rest of the main window's creation, after its FormCreate.
void TfrmMainForm::BuildOwnedObjects()
{
    setCaption("VELMARKE" + AnsiString(kCaptionGap, ' ') + "KAVRON  Ver " + VersionText +
               kSiteSuffix);

    std::error_code ec;
    StartDirectory = std::filesystem::current_path(ec).string();

    // Each block reads its data block and its registry group in its own constructor and reports
    // its own failures. The lifespan counters, the unit-ID counters and the module timers of
    // other subsystems take their places in this order when they come.
    PLCTimersDB = std::make_unique<CPLCTimersDB>();
    PLCUserTimers = std::make_unique<CPLCUserTimers>();
    PLCTape = std::make_unique<CPLCTape>();
    PLCUserSettings = std::make_unique<CPLCUserSettings>();
    PLCReadDB53 = std::make_unique<CPLCReadDB53>();
    PLCHYBDB = std::make_unique<CPLCHYBDB>();
    ColletOrClamper = std::make_unique<CColletOrClamperActivation>();
    Retest = std::make_unique<CRetest>();
    Retest->LoadFromRegistry();
}

void TfrmMainForm::FormShow(vcl::TObject*)
{
    // The device opening and the worker thread come with the rest of the main window; what is
    // here already is the splash screen's last step.
    if (frmFlash) {
        frmFlash->ProgressBar1->StepBy(5);
        frmFlash->Close();
    }
}

void TfrmMainForm::FormDestroy(vcl::TObject*)
{
    Closing = true;
    FreeOwnedObjects();
    vcl::Application->Terminate();
}

// In the order the owned objects go: the PLC link, the settings object, the parameter blocks,
// the message table last. The collet and clamper activation and the retest settings go too,
// rather than staying behind until the process ends.
void TfrmMainForm::FreeOwnedObjects()
{
    PCPLC.reset();
    PLCLinkHost.reset();
    GlobalVar.reset();
    PLCTimersDB.reset();
    PLCUserTimers.reset();
    PLCTape.reset();
    PLCUserSettings.reset();
    PLCReadDB53.reset();
    PLCHYBDB.reset();
    ColletOrClamper.reset();
    Retest.reset();
    StringTable.reset();
}

void TfrmMainForm::sysMasterTimerTimer(vcl::TObject*)
{
    if (!StartUpDone) return;
    // The status bar, the delayed PLC initialisation and the link check come with the rest of
    // the main window.
}
