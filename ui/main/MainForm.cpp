#include "ui/main/MainForm.h"

#include "core/GlobalVariable.h"
#include "core/HandoverHold.h"
#include "core/ShowException.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "plc/ColletOrClamperActivation.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "plc/PCPLC.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "plc/PLCManager.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCTape.h"
#include "plc/PLCUnitIDCounter.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "plc/Retest.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "reports/VarianceCount.h"
#include "ui/main/Flash.h"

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

}  // namespace

TfrmMainForm::TfrmMainForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // The message table comes first: the settings groups report their failures with its texts.
    StringTable = std::make_unique<CStringTable>();

    using namespace vcl;
    // The texts of the user panel.
    const Style userText = Style().FontColor(clWhite).AutoSize(false);
    // The station panels sit side by side in the lower strip.
    const auto stationLeft = [](TPanel& p, int n) { p.setLeft(1 + (n - 1) * 96); };
    Build(
        *this,
        // Designed maximised; without a window manager the size is all that says so.
        FormRow("frmMainForm")
            .Caption(" ")
            .FormStyle(fsMDIForm)
            .BorderStyle(bsSingle)
            .BorderIcons(biMaximize)
            .Position(poDesktopCenter)
            .Color(clNavy)
            .Font("Arial", -13)
            .Bounds(0, 0, Screen->Width(), Screen->Height())
            .WindowState(wsMaximized),
        {
            VCL_ROW(sysMasterTimer)
                .Enabled(false)
                .Init([](TTimer& t) { t.setInterval(1000); })
                .On(&TTimer::OnTimer, &TfrmMainForm::sysMasterTimerTimer),
            VCL_ROW(pnlUser).Caption("").Color(clNavy).Bounds(8, 8, 420, 100),
            VCL_ROW_OF(TLabel, "lblLotNo")
                .In("pnlUser")
                .Like(userText)
                .Caption("Lot No :")
                .Bounds(8, 8, 100, 18),
            VCL_ROW(txtLotNo).In("pnlUser").Like(userText).Caption(" ").Bounds(110, 8, 300, 18),
            VCL_ROW_OF(TLabel, "lblStaffID")
                .In("pnlUser")
                .Like(userText)
                .Caption("Staff ID :")
                .Bounds(8, 30, 100, 18),
            VCL_ROW(txtStaffID).In("pnlUser").Like(userText).Caption(" ").Bounds(110, 30, 300, 18),
            VCL_ROW_OF(TLabel, "lblTimeStamp")
                .In("pnlUser")
                .Like(userText)
                .Caption("Time Stamp :")
                .Bounds(8, 52, 100, 18),
            VCL_ROW(txtTimeStamp)
                .In("pnlUser")
                .Like(userText)
                .Caption(" ")
                .Bounds(110, 52, 300, 18),
            VCL_ROW_OF(TLabel, "lblProduct")
                .In("pnlUser")
                .Like(userText)
                .Caption("Product :")
                .Bounds(8, 74, 100, 18),
            VCL_ROW(txtProduct).In("pnlUser").Like(userText).Caption(" ").Bounds(110, 74, 300, 18),

            VCL_ROW(Panel1).Caption("").Align(alBottom).Bounds(0, 0, 800, 117),
            VCL_ROWS(pnlTape, "pnlTape#", 1, 6)
                .In("Panel1")
                .Caption("")
                .ShowHint(true)
                .Bounds(1, 1, 95, 115)
                .Visible(false)
                .Init(stationLeft),
            VCL_ROWS(btnTape, "btnTape#", 1, 6)
                .In("pnlTape#")
                .Caption("#")
                .Hint("Manually activate scanner no #")
                .Bounds(2, 2, 23, 30)
                .Init([](TSpeedButton& b) { b.setFlat(true); }),
            VCL_ROWS(lblTapeQtyTaped, "lblTape#QtyTaped", 1, 6)
                .In("pnlTape#")
                .Hint("Tape# Quantity Taped")
                .AutoSize(false)
                .Bounds(27, 2, 66, 15),
            VCL_ROWS(lblEmptyPocketTP, "lblEmptyPocketTP#", 1, 6)
                .In("pnlTape#")
                .Hint("Tape # Empty Pocket Count")
                .AutoSize(false)
                .Bounds(27, 19, 66, 15),
            VCL_ROWS(lblTapingBottomOrientation, "lblTapingBottomOrientation#", 1, 6)
                .In("pnlTape#")
                .Hint("Tape # Bottom Orientation Pocket")
                .AutoSize(false)
                .Bounds(27, 36, 66, 15)
                .Visible(false),
            VCL_ROWS(ctlBevelTape, "ctlBevelTape#", 1, 5).In("pnlTape#").Bounds(2, 35, 91, 2),
            VCL_ROW(Bevel2).In("pnlTape6").Bounds(2, 35, 91, 2),
            VCL_ROWS(lblTapeBauNo, "lblTape#BauNo", 1, 6)
                .In("pnlTape#")
                .Hint("Tape# Product's Bau No.")
                .AutoSize(false)
                .Bounds(2, 39, 91, 18),
            VCL_ROWS(lblTapeGroup, "lblTape#Group", 1, 6)
                .In("pnlTape#")
                .Hint("Tape# Product's Group No")
                .AutoSize(false)
                .Bounds(2, 57, 91, 18),
            VCL_ROWS(lblTapeLengthTS, "lblTapeLengthTS#", 1, 6)
                .In("pnlTape#")
                .Hint("Balanced uncoiling tape's length for Tape Station No # (Estimation)")
                .AutoSize(false)
                .Bounds(2, 75, 45, 18),
            VCL_ROWS(lblTapeQty, "lblTape#Qty", 1, 6)
                .In("pnlTape#")
                .Hint("Tape# Product Required Quantity")
                .AutoSize(false)
                .Bounds(48, 75, 45, 18),
            VCL_ROWS(lblCTBalQtyTS, "lblCTBalQtyTS#", 1, 6)
                .In("pnlTape#")
                .Hint("Balanced uncoiling cover tape's length for Tape Station No # "
                      "(Estimation)")
                .AutoSize(false)
                .Bounds(2, 95, 91, 18),
        });
    CreateMenu();
}

TfrmMainForm::~TfrmMainForm()
{
    // A window deleted without its OnDestroy (a test's plain delete) still frees what it owns,
    // the worker thread first.
    StopMainThread();
    FreeOwnedObjects();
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

    MachineType = 0;
    CustomerID = 0;
    LotTravelerScannerTimeOut = 2000;
    ReadMachineRegistry();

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

namespace {
constexpr const char* kMachineKey = "\\Software\\Velmarke\\Kavron\\";
}

bool TfrmMainForm::ReadMachineRegistry()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kMachineKey, true)) return false;
        for (auto [name, member] :
             {std::pair{"MachineType", &MachineType}, std::pair{"CustomerID", &CustomerID},
              std::pair{"LotTravelerScannerTimeOut", &LotTravelerScannerTimeOut}}) {
            if (reg.ValueExists(name))
                *member = reg.ReadInteger(name);
            else
                reg.WriteInteger(name, *member);
        }
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

bool TfrmMainForm::WriteMachineRegistry()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kMachineKey, true)) return false;
        reg.WriteInteger("MachineType", MachineType);
        reg.WriteInteger("CustomerID", CustomerID);
        reg.WriteInteger("LotTravelerScannerTimeOut", LotTravelerScannerTimeOut);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

// The handler bins read DB94 and write DB11 through the block manager, which knows only the
// blocks in its registry list. On a machine whose list was never made (a fresh settings store)
// the two are put in it, so the first start does not raise two boxes per handler bin; a list
// an engineer has edited is left as it is.
void TfrmMainForm::RegisterFixedDataBlocks()
{
    CPLCManager* manager = CPLCManager::GetInstance();
    try {
        TRegistry reg(KEY_READ);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.KeyExists(manager->RegistryKey)) {
            TRegistry list(KEY_READ);
            list.setRootKey(HKEY_LOCAL_MACHINE);
            std::vector<AnsiString> names;
            if (list.OpenKeyReadOnly(manager->RegistryKey)) list.GetValueNames(names);
            if (!names.empty()) return;
        }
    } catch (const ERegistryException&) {
        return;
    }
    for (int db : {CHandlerBin::ResultBlock, CHandlerBin::CountBlock}) manager->AddDataBlock(db);
}

void TfrmMainForm::ShowLastLot()
{
    txtLotNo->setCaption(GlobalVar->StartLotNo);
    txtStaffID->setCaption(GlobalVar->StaffID);
    txtTimeStamp->setCaption(GlobalVar->TimeStamp);
    txtProduct->setCaption(GlobalVar->ChipType);
    for (size_t i = 0; i < 6; ++i) {
        const StationMembers& m = kStations[i];
        lblTapeBauNo[i]->setCaption((*GlobalVar).*m.ScanLotNo);
        lblTapeGroup[i]->setCaption((*GlobalVar).*m.ScanGroup);
        lblTapeQtyTaped[i]->setCaption((*GlobalVar).*m.DisplayTapeQty);
        lblTapeQty[i]->setCaption((*GlobalVar).*m.ScanQty);
        lblTapeLengthTS[i]->setCaption(IntToStr((*GlobalVar).*m.TapeLength));
        lblCTBalQtyTS[i]->setCaption(IntToStr((*GlobalVar).*m.CTapeLength));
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
    // its own failures. The lifespan counters and the module timers of other subsystems take
    // their places in this order when they come (the lifespan counters before the unit-ID
    // counters, the module timers after the collet and clamper activation).
    RegisterFixedDataBlocks();
    PLCTimersDB = std::make_unique<CPLCTimersDB>();
    PLCUserTimers = std::make_unique<CPLCUserTimers>();
    PLCTape = std::make_unique<CPLCTape>();
    PLCUserSettings = std::make_unique<CPLCUserSettings>();
    PLCReadDB53 = std::make_unique<CPLCReadDB53>();
    PLCHYBDB = std::make_unique<CPLCHYBDB>();
    PLCUnitIDCounter = std::make_unique<CPLCUnitIDCounter>();
    ColletOrClamper = std::make_unique<CColletOrClamperActivation>();
    Retest = std::make_unique<CRetest>();
    Retest->LoadFromRegistry();
}

void TfrmMainForm::FormShow(vcl::TObject*)
{
    // The device opening and the worker thread come with the rest of the main window; what is
    // here already is the hand-over start and the splash screen's last step.
    OpenTesterPorts();
    StartHandOver();
    if (frmFlash) {
        frmFlash->ProgressBar1->StepBy(5);
        frmFlash->Close();
    }
    StartMainThread();
    // DB52 word 6 carries the count report's bin count from the program's start.
    if (TfrmVarianceCount && TfrmVarianceCount->VarianceCount)
        WriteReportBinCountToPLC(PLCUserSettings.get(),
                                 TfrmVarianceCount->VarianceCount->ReportBinCount);
}

void TfrmMainForm::OpenTesterPorts()
{
    if (!frmTester || !GlobalVar) return;
    TfrmTester& t = *frmTester;
    const CFlexiBin* flexi = t.FlexiBin;
    const bool resultOnly[6] = {flexi && flexi->ActivateTester1ForTestResultOnly,
                                false,
                                flexi && flexi->ActivateTester3ForTestResultOnly,
                                false,
                                flexi && flexi->ActivateTester5ForTestResultOnly,
                                flexi && flexi->ActivateTester6ForTestResultOnly};
    const bool active[6] = {GlobalVar->ActivateTesterNo1, GlobalVar->ActivateTesterNo2,
                            GlobalVar->ActivateTesterNo3, GlobalVar->ActivateTesterNo4,
                            GlobalVar->ActivateTesterNo5, GlobalVar->ActivateTesterNo6};
    bool (TfrmTester::*open[6])() = {&TfrmTester::OpenTester1Port, &TfrmTester::OpenTester2Port,
                                     &TfrmTester::OpenTester3Port, &TfrmTester::OpenTester4Port,
                                     &TfrmTester::OpenTester5Port, &TfrmTester::OpenTester6Port};
    const auto tryOpen = [](const std::function<bool()>& fn, const char* caption) {
        try {
            fn();
        } catch (...) {
            vcl::Dialogs::MessageBox(CurrentExceptionMessage(), caption, vcl::MB_OK);
        }
    };
    for (int i = 0; i < 6; ++i) {
        if (active[i] || resultOnly[i])
            tryOpen([&] { return (t.*open[i])(); }, "Tester - Com Port");
    }
    if (t.CommUnitIDTester1 && t.CommUnitIDTester1->Activated)
        tryOpen([&] { return t.OpenUnitIDTesterPort(); }, "UnitID Tester 1 - Com Port");
}

void TfrmMainForm::StartMainThread()
{
    if (ThreadMain) return;
    TMainThreadHost host = MainThreadHost();

    CycleDisplay = std::make_unique<TCycleDisplay>();
    ThreadMain = std::make_unique<TThreadMain>(std::move(host), *CycleDisplay);
    for (size_t i = 0; i < 6; ++i) {
        ThreadMain->TapeLabels.QtyTaped[i] = lblTapeQtyTaped[i];
        ThreadMain->TapeLabels.EmptyPocket[i] = lblEmptyPocketTP[i];
        ThreadMain->TapeLabels.TapeLength[i] = lblTapeLengthTS[i];
        ThreadMain->TapeLabels.CTBal[i] = lblCTBalQtyTS[i];
    }
    ThreadMain->TapeLabels.BottomOrientation1 = lblTapingBottomOrientation[0];
    ThreadMain->Start();
}

void TfrmMainForm::StopMainThread()
{
    if (!ThreadMain) return;
    ThreadMain->Terminate();
    ThreadMain->WaitFor();
    ThreadMain.reset();
}

void TfrmMainForm::StartHandOver()
{
    if (HandOverStarted) return;
    HandOverStarted = true;
    tManageXmtTestResultWtPLC* handOver = frmTester ? frmTester->HandOverThread : nullptr;
    // The switches whose settings exist so far; the others (the TCP testers' "IOEOT", the master
    // host's "PartialOrFullReelAbortFeature", the machine data's
    // "ActivatePartialReelRemovalFeature", the data loggers' "Activated", detaper 1's
    // "DetapeActivated") stay off until their owners are built.
    const bool testBinLogger = false;
    const bool visionBinLogger = false;
    if (handOver) {
        handOver->SwitchLogEndReelTime = GlobalVar && GlobalVar->ActivateLogEndReelTime;
        handOver->SwitchTestBinLogger = testBinLogger;
        handOver->SwitchVisionBinLogger = visionBinLogger;
    }
    if (PLCUserSettings) {
        PLCUserSettings->SetHandshakeBit(8, 0x08, testBinLogger);
        PLCUserSettings->WriteUserSettings();
    }
    HandoverHold = false;
    if (!handOver) return;
    for (int station : handOver->ArmDataLoggerMonitors(testBinLogger, visionBinLogger)) {
        const AnsiString what =
            station == 7 ? AnsiString("Vision 1") : "Tester " + std::to_string(station);
        vcl::Dialogs::MessageBox(
            "Cant execute or start " + what + " EOT internal handshake process !",
            what + " EOT Internal Handshake", vcl::MB_OK | vcl::MB_ICONWARNING);
    }
}

void TfrmMainForm::FormDestroy(vcl::TObject*)
{
    Closing = true;
    StopMainThread();
    FreeOwnedObjects();
    vcl::Application->Terminate();
}

// In the order the owned objects go: the PLC link, the settings object, the parameter blocks,
// the message table last. The unit-ID counters, the collet and clamper activation and the
// retest settings go too, rather than staying behind until the process ends.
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
    PLCUnitIDCounter.reset();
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
