#include "app/MainForm.h"

#include "app/ExchangeBinding.h"
#include "app/TemperatureBinding.h"
#include "links/scan/Scanner.h"
#include "machinelog/MachineDatalogForm.h"
#include "temperature/TemperatureLogForm.h"
#include "secsgem/SecsGemForm.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/main/SystemLog.h"
#include "ui/main/ErrorMsg.h"
#include "app/MainFormBinding.h"
#include "app/MainThreadBinding.h"
#include "app/ManualModeBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/FormShells.h"
#include "app/ScannerBinding.h"
#include "app/primary/TestHooks.h"
#include "links/scan/DetapeForm.h"
#include "platform/vcl/Threads.h"
#include "links/tester/Tester.h"
#include "hostlink/HostFileLink.h"
#include "links/vision/Vision.h"
#include "model/FlexiBin.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/Pellax.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "app/ReportsBinding.h"
#include "core/LogStrings.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinBarcode.h"
#include "plc/PCPLC.h"
#include "links/scan/CommHandheldScanner.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUnitIDCounter.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "plc/StartUpOwed.h"
#include "reports/ReportParser.h"
#include "reports/ReportVariableLists.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "ui/main/MasterTimerSteps.h"
#include "ui/setup/SetupLinks.h"
#include "ui/main/PlcInitialisation.h"
#include "ui/main/ErrHistory.h"
#include "ui/lot/StartLot.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

TfrmMainForm* frmMainForm = nullptr;

namespace {
// The shared windows' audit lines ask the station who is logged in, exactly while the main
// window exists.
[[maybe_unused]] const bool kStationUserProvided =
    (StationUser.Provide([]() -> IStationUser* { return frmMainForm; }), true);
// The shared setup dialogs (the user table's editor among them) judge the logged-in level by
// the main window's settings object.
[[maybe_unused]] const bool kStationSettingsProvided =
    (StationGlobalVar.Provide([]() -> TGlobalVariable* {
        return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
    }),
     true);
// The shared catalogue editors ask their texts of the main window's message catalogue.
[[maybe_unused]] const bool kStationStringsProvided =
    (StationStrings.Provide(
         []() -> CStringTable* { return frmMainForm ? frmMainForm->StringTable.get() : nullptr; }),
     true);
}  // namespace

AnsiString TfrmMainForm::StaffIDText() const
{
    return txtStaffID ? txtStaffID->Caption() : AnsiString();
}
AnsiString TfrmMainForm::OperatorText() const
{
    return lblOperator ? lblOperator->Caption() : AnsiString();
}

namespace {
constexpr const char* kMachineKey = "\\Software\\Velmarke\\Kavron\\";
}  // namespace

TGlobalVariable* ProgramSettings()
{
    return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
}

TfrmMainForm::TfrmMainForm(vcl::TComponent* owner)
    : vcl::TForm(owner),
      sysMasterTimer(new vcl::TTimer(this)),
      barMainStatusBar(new vcl::TStatusBar(this))
{
    using namespace vcl;
    // The frame of every other window: they open inside it, and the master timer closes those
    // above the user's level. Designed maximised; without a window manager the size is all that
    // says so.
    Build(*this,
          FormRow("frmMainForm")
              .Caption(AnsiString("VELMARKE - KAVRON  Ver ") + VersionText)
              .FormStyle(fsMDIForm)
              .BorderStyle(bsSingle)
              .BorderIcons(biMaximize)
              .Color(clNavy)
              .Font("Arial", -13)
              .Bounds(0, 0, Screen->Width(), Screen->Height())
              .WindowState(wsMaximized),
          {
              VCL_ROW(pnlToolBar).Caption("").Align(alTop).Bounds(0, 0, 800, 40),
              VCL_ROW(pnlUser).Caption("").Align(alTop).Bounds(0, 40, 800, 100),
          });
    HandheldScanner = std::make_unique<TCommHandheldScanner>(this);
    HandheldScanner->setName("HandheldScanner");
    BinScans.Bind(*HandheldScanner);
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
    MakeTapePanels();
    MakeMenus();
    MakeRunPanel();
    MakeToolBar();
    MakeUserPanel();
    MakeLinkRows();
}

// The worker thread goes first: it uses everything else the window owns.
TfrmMainForm::~TfrmMainForm()
{
    StopMainThread();
    StopExchange();
    plcstartup::Forget(this);
    CBinBarcode::OnBagLabelled = nullptr;
    if (PLCUnitIDCounter) PLCUnitIDCounter->SaveAtClose();
    ReleaseMachineData(*this);
}

void TfrmMainForm::FormCreate(vcl::TObject*)
{
    // The message table first: the settings' failure boxes read it.
    StringTable = std::make_unique<CStringTable>();
    GlobalVariable = std::make_unique<TGlobalVariable>(StringTable.get());
    GlobalVariable->LoadSettingsAtStartUp();
    tapepanels::ShowLastUse(TapePanelTexts(), *GlobalVariable);
    txtStaffID->setCaption(GlobalVariable->StaffID);
    ShowLot(GlobalVariable->ChipType, GlobalVariable->TimeStamp, GlobalVariable->StartLotNo);
    // Beside a soft PLC that answers nothing, a block's start-up transfers are owed (the PLC
    // initialisation makes them once the link is up) and their boxes left out.
    const auto build = [this](
                           const std::function<void()>& make, std::function<bool()> redo,
                           plcstartup::TOnNewImage onNewImage = plcstartup::TOnNewImage::Nothing) {
        return plcstartup::Make(this, make, std::move(redo), onNewImage);
    };
    // The settings' transfers are made again to a soft PLC started again; the yield copy's is
    // not (the restart's carry gives the counts back).
    constexpr plcstartup::TOnNewImage again = plcstartup::TOnNewImage::Again;
    // The link's start puts the yield counter's copy back into DB3; owed, it is made before DB3
    // is read at all. Made against a link that answers, it is done, its boxes telling a failure,
    // as at a start beside such a link.
    const bool linkStarted = build(
        [&] {
            PCPLC = std::make_unique<TPCPLC>();
            // The high-yield containers' counts have no copy in the settings: a power cut
            // that takes the soft PLC's image would leave a full container at 0 for its label.
            PCPLC->KeepCountsCopy({84});
            CBinBarcode::OnBagLabelled = [this](char letter, int value, std::uint32_t labelled) {
                if (PCPLC) PCPLC->MarkBagLabelled(letter, value, labelled);
            };
        },
        [this] {
            if (!PCPLC) return true;
            // Taken, or refused by a link that answers (its box
            // told it): either way no longer owed.
            if (!PCPLC->MirrorYieldCountersAtStart() && !plcstartup::LinkAnswers()) return false;
            PCPLC->YieldMirrorOwed = false;
            return true;
        });
    if (!linkStarted) PCPLC->YieldMirrorOwed = true;
    // The stored user values wait in the image as pending over a read that failed; the first good
    // read takes them and the write sends them.
    build(
        [&] {
            PLCUserSettings = std::make_unique<CPLCUserSettings>();
            PLCUserSettings->Activate();
        },
        [this] {
            return !PLCUserSettings ||
                   (PLCUserSettings->ReadUserSettings() && PLCUserSettings->WriteUserSettings());
        },
        again);
    build(
        [&] {
            PLCReadDB53 = std::make_unique<CPLCReadDB53>();
            PLCReadDB53->Activate();
        },
        [this] { return !PLCReadDB53 || PLCReadDB53->RefreshDB53(); });
    build([&] { PLCHYBDB = std::make_unique<CPLCHYBDB>(PCPLC.get()); },
          [this] { return !PLCHYBDB || PLCHYBDB->SendStartUp(); });
    build([&] { PLCUnitIDCounter = std::make_unique<CPLCUnitIDCounter>(); },
          [this] { return !PLCUnitIDCounter || PLCUnitIDCounter->ReadDataBlocks(); });
    // Made with the window, so the windows that paint it are bound to it before the worker runs.
    CycleDisplay = std::make_unique<TCycleDisplay>();
    MakeMachineData(*this);
    GlobalVariable->PasswordOk = false;
    GlobalVariable->AccessLevel = 0;
    GlobalVariable->TestProgramVerified = false;
    // The stop request stays down: until the lot start verifies a test program no start passes
    // the run panel, and a held stop would keep the soft PLC's own start from running.
    PCPLC->AlarmRequest = false;
    PCPLC->AutoRunRequest = false;
    PCPLC->CycleRunRequest = false;
    PCPLC->FeedingStop = false;
    MachineType = 0;
    ReadMachineRegistry();
    PlcInitPending = true;
    PlcInitCountdown = 0;
}

void TfrmMainForm::FormShow(vcl::TObject*)
{
    Closing = false;
    EndLotRun = false;
    // The start runs as a logged-in user until the worker thread exists.
    if (GlobalVariable) GlobalVariable->PasswordOk = true;
    OpenDevicePorts();
    starttest::Trace("show ports opened");
    if (frmFlash) frmFlash->Close();
    StartMainThread();
    // Nobody is logged in once the start is through: the operator band's rights apply.
    if (GlobalVariable) GlobalVariable->PasswordOk = false;
    ApplyAccessLevel();
    Tile();
    // The production screen: the detape window while detaper 1 is on, else the bin display.
    const bool detape = DetapeInUse();
    btnDetape->setVisible(detape);
    PlaceToolButtons();
    vcl::TForm* screen = detape ? static_cast<vcl::TForm*>(frmDetape) : frmDisplayBinsQty;
    if (screen) {
        screen->Show();
        screen->setWindowState(vcl::wsMaximized);
    }
    // The detape window is a window of its own, shown before this frame is on the screen: the
    // frame would come up over it. It is brought to the front once the frame is up. The bin
    // display under it stays normal, a title bar alone while the frame was hidden: it is given
    // the room above the icons then.
    if (detape)
        vcl::Queue([this] {
            TileAboveIcons();
            if (frmDetape && frmDetape->Visible()) frmDetape->Show();
        });
    StartExchange(*this);
    // The first paint starts the wait of the soft PLC's initialisation.
    FormPaint(this);
}

void TfrmMainForm::FormPaint(vcl::TObject*) { PlcInitCountdown = 10; }

void TfrmMainForm::FormResize(vcl::TObject*)
{
    if (WindowState() != vcl::wsMaximized) setWindowState(vcl::wsMaximized);
}

// Closing needs a user of the Exit command's level, unless the host file link asked for the
// restart (its marker, once it is not the one this run started with). The last-use, test, retest
// and vision groups are saved before the thread stops, so a close the thread blocks still keeps
// them.
void TfrmMainForm::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    const TGlobalVariable* g = GlobalVariable.get();
    const COrvoNet* host = frmTester ? frmTester->OrvoNet1 : nullptr;
    const bool restart = host && host->IsRestartPending();
    if (!restart && !(g && g->PasswordOk && g->AccessLevel >= mnuExit->Tag())) {
        SetProgramMessage("Master password is not valid ! ");
        Action = vcl::caNone;
        return;
    }
    if (GlobalVariable) {
        tapepanels::StoreLastUse(TapePanelTexts(), *GlobalVariable);
        GlobalVariable->StaffID = txtStaffID->Caption();
        GlobalVariable->StartLotNo = txtLotNo->Caption();
        GlobalVariable->TimeStamp = txtTimeStamp->Caption();
        GlobalVariable->SaveLastUseData();
        GlobalVariable->SaveTestSettings();
        GlobalVariable->SaveRetestSettings();
        GlobalVariable->SaveVisionSettings();
    }
    Closing = true;
    // The worker is told to end and given 9 x 100 ms to leave its cycle; it is joined when the
    // window is destroyed. A join here could wait for ever on a cycle whose synchronised call waits
    // for the close itself to return.
    if (ThreadMain) {
        ThreadMain->Terminate();
        for (int i = 0; i < 9 && PCPLC && PCPLC->ThreadRunning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    StopExchange();
}

void TfrmMainForm::FormDestroy(vcl::TObject*)
{
    Destroying = true;
    StopMainThread();
    StopExchange();
    // The owed transfers use the blocks that go here.
    plcstartup::Forget(this);
    PLCHYBDB.reset();
    if (PLCUnitIDCounter) PLCUnitIDCounter->SaveAtClose();
    PLCUnitIDCounter.reset();
}

namespace {

void Step()
{
    if (frmFlash && frmFlash->ProgressBar1) frmFlash->ProgressBar1->StepBy(5);
}

void PortBox(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// The start's windows wait minimised until the operator brings one up.
void ShowMinimised(vcl::TForm* form)
{
    if (!form) return;
    form->Show();
    form->setWindowState(vcl::wsMinimized);
    starttest::Trace("show minimised " + form->Name());
}

}  // namespace

// The serial devices, one after the other: a device given time to settle after its port opens
// (the testers together, each tape scanner that opened). A port that does not open is told in its
// box and the start goes on without it.
void TfrmMainForm::OpenDevicePorts()
{
    const TGlobalVariable* g = GlobalVariable.get();
    if (!g) return;
    const auto pause = [this] {
        if (PortPause)
            PortPause();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    if (frmErrorMsg) frmErrorMsg->Hide();
    Step();
    ShowMinimised(frmErrHistory);
    Step();
    ShowMinimised(frmManualMode);
    Step();
    ShowMinimised(frmTester);
    const bool testers[6] = {g->ActivateTesterNo1, g->ActivateTesterNo2, g->ActivateTesterNo3,
                             g->ActivateTesterNo4, g->ActivateTesterNo5, g->ActivateTesterNo6};
    const CFlexiBin* flexi = frmTester ? frmTester->FlexiBin : nullptr;
    // Testers 1, 3, 5 and 6 also serve the flexible bins' test-result-only mode.
    const bool resultOnly[6] = {flexi && flexi->ActivateTester1ForTestResultOnly,
                                false,
                                flexi && flexi->ActivateTester3ForTestResultOnly,
                                false,
                                flexi && flexi->ActivateTester5ForTestResultOnly,
                                flexi && flexi->ActivateTester6ForTestResultOnly};
    // Each opener tells its own failure.
    const auto open = [](TfrmTester& t, int n) {
        switch (n) {
            case 1:
                t.OpenTester1Port();
                break;
            case 2:
                t.OpenTester2Port();
                break;
            case 3:
                t.OpenTester3Port();
                break;
            case 4:
                t.OpenTester4Port();
                break;
            case 5:
                t.OpenTester5Port();
                break;
            case 6:
                t.OpenTester6Port();
                break;
        }
    };
    for (int n = 1; n <= 6; ++n) {
        if (frmTester && (testers[n - 1] || resultOnly[n - 1])) try {
                open(*frmTester, n);
            } catch (const std::exception&) {
                PortBox(StringTable->GetMsgZU300PortOpenFailed(IntToStr(n)), "Tester - Com Port");
            }
        Step();
    }
    pause();
    ShowMinimised(frmScanner);
    const bool scanners[6] = {g->ActivateScanner1, g->ActivateScanner2, g->ActivateScanner3,
                              g->ActivateScanner4, g->ActivateScanner5, g->ActivateScanner6};
    for (int n = 1; n <= 6; ++n) {
        if (scanners[n - 1]) {
            if (SetupScannerStation(n))
                pause();
            else
                PortBox(StringTable->GetMsgScannerPortOpenFailed(IntToStr(n)),
                        "TapeScanner - Com Port");
        }
        Step();
    }
    // The tape motors must be referenced before the first run; their controller's port is the
    // manual mode window's.
    if (PCPLC) PCPLC->IXEReferencePending = g->ActivateIXE;
    if (g->ActivateIXE && frmManualMode) {
        bool opened = false;
        try {
            opened = frmManualMode->VComIXE->OpenConnection();
        } catch (const std::exception&) {
        }
        if (opened) {
            frmManualMode->VComIXE->SetConnection();
            pause();
        } else {
            PortBox(StringTable->GetMsgIXEPortOpenFailed(), "KAVRON");
        }
        frmManualMode->btnReferenceTS->setVisible(true);
    }
    Step();
    ShowMinimised(frmVision);
    if (frmVision) {
        if (g->ActivateVision && !frmVision->OpenVision1Port())
            PortBox("Cannot open serial port for Vision", "Vision No.1 - Com Port");
        if (g->ActivateVision2 && !frmVision->OpenVision2Port())
            PortBox("Cannot open serial port for Vision", "Vision No.2 - Com Port");
    }
    ShowMinimised(frmMachineDataSetup);
    Step();
    ShowMinimised(frmSystemLog);
    Step();
    // The detapers' readers, each on its own port settings.
    for (int n = 1; n <= 3; ++n) {
        if (frmDetape && frmDetape->DetapeScanner[size_t(n - 1)]->Activated &&
            !frmDetape->OpenDetapeScannerPort(n))
            PortBox(StringTable->GetMsgDetapeScannerPortOpenFailed(IntToStr(n)),
                    "Detape Scanner" + IntToStr(n) + " - Com Port");
        Step();
    }
    ShowMinimised(frmSECSGEM);
    Step();
    ShowMinimised(frmTemperatureLog);
    OpenTemperatureControllers();
    Step();
    ShowMinimised(frmMachineDatalog);
    Step();
}

void TfrmMainForm::StartMainThread()
{
    if (ThreadMain || !PCPLC) return;
    ThreadMain = std::make_unique<TThreadMain>(VariantMainThreadHost(*this), *CycleDisplay);
    tapepanels::BindCycleLabels(TapePanelTexts(), ThreadMain->TapeLabels);
    // The worker's STOP and RUN displays give the run buttons back and show the state.
    TRunControls& run = ThreadMain->RunControls;
    run.btnStopRun = btnStopRun;
    run.btnAutoRun = btnAutoRun;
    run.btnCycleRun = btnCycleRun;
    run.labelMachineStatus = labelMachineStatus;
    ThreadMain->Start();
    starttest::Trace("show worker started");
}

// The thread's destructor tells it to terminate and waits for it, serving its synchronised calls
// meanwhile, so a cycle blocked in one cannot hang the close.
void TfrmMainForm::StopMainThread() { ThreadMain.reset(); }

void TfrmMainForm::sysMasterTimerTimer(vcl::TObject*)
{
    // Ticks before every form exists would reach forms not made yet.
    if (!MasterTimerArmed) return;
    if (!PCPLC || !GlobalVariable) return;
    vcl::TStatusPanels& p = *barMainStatusBar->Panels();
    p.Items(0)->setText(mastertimer::TimeText());
    p.Items(2)->setText("U: " + PCPLC->UphText());
    p.Items(3)->setText("C: " + PCPLC->CycleTimeText());
    p.Items(4)->setText("T: " + PCPLC->TestTimeText());
    p.Items(5)->setText(FeatureTags + TestModeTag + SplitTag + CrossTag);
    DrawLinkRows();
    TickPlcInitialisation(PlcInitCountdown, PlcInitPending, PlcInitProgress, *PCPLC, *StringTable,
                          VariantPlcInitSteps());
    // A lot close the last stop cut short completes once the soft PLC has been set up again: its
    // statistics are read from the PLC and its lot-running bit cleared there.
    if (!PlcInitPending && frmStartLot) frmStartLot->CompleteInterruptedEndLot();
    const TGlobalVariable& g = *GlobalVariable;
    mastertimer::CloseChildrenAboveLevel(*this, g.PasswordOk, g.AccessLevel);
    // The setups shown modally and the alert limits beside the machine follow the user's level
    // the same way.
    setup::CloseWindowsNotAllowed();
    if (!Destroying) BlinkErrorWindow();
    mastertimer::StepRunningIndicator(labelMachineStatus);
    mastertimer::RunErrorHistorySchedules(g, Now(), [](char schedule) {
        if (frmErrHistory) frmErrHistory->AutoSaveForShift(schedule);
    });
    ManualGUIStatus();
    mastertimer::HoldWhileReassigning(ReassignmentShown(), *PCPLC);
}

void TfrmMainForm::ManualGUIStatus()
{
    if (!PCPLC || !PLCReadDB53) return;
    mastertimer::ShowManualTestSites(*PCPLC, *PLCReadDB53, frmManualMode, [] {
        if (frmManualMode) frmManualMode->UpdateTestClamperStatus();
    });
}

// ---- Machine state ----

bool TfrmMainForm::ReadMachineRegistry()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, kMachineKey, [this](TRegistry& reg) {
        if (reg.ValueExists("MachineType"))
            MachineType = reg.ReadInteger("MachineType");
        else
            reg.WriteInteger("MachineType", MachineType);
        // A first start writes "stopped with a lot" but keeps 0, so the first status after it
        // is reported only when it differs from 0.
        if (reg.ValueExists("MachineStatus"))
            MachineStatus = short(reg.ReadInteger("MachineStatus"));
        else
            reg.WriteInteger("MachineStatus", 3);
        if (reg.ValueExists("LotActive"))
            LotActive = reg.ReadBool("LotActive");
        else
            reg.WriteBool("LotActive", false);
    });
}

bool TfrmMainForm::SaveMachineState()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, kMachineKey, [this](TRegistry& reg) {
        reg.WriteInteger("MachineType", MachineType);
        reg.WriteInteger("MachineStatus", int(std::uint16_t(MachineStatus)));
        reg.WriteBool("LotActive", LotActive);
    });
}

void TfrmMainForm::SetMachineStatus(short status)
{
    if (status == MachineStatus) return;
    MachineStatus = status;
    SaveMachineState();
}

void TfrmMainForm::SetLotActive(bool active)
{
    if (active == LotActive) return;
    LotActive = active;
    SaveMachineState();
}

void TfrmMainForm::CancelPrerun()
{
    if (ThreadMain) ThreadMain->CancelPrerun();
}
