#include "ui/main/MainForm.h"

#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportParser.h"
#include "reports/ReportVariableLists.h"

#include "core/Base.h"
#include "core/DebugManager.h"
#include "core/Exception.h"
#include "core/GlobalVariable.h"
#include "core/LogStrings.h"
#include "core/HandoverHold.h"
#include "core/ShowException.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Threads.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "plc/ColletOrClamperActivation.h"
#include "dblink/BinBarcode.h"
#include "dblink/BinSlip.h"
#include "dblink/SqlServerManager.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "model/QuelmMaster.h"
#include "plc/PCPLC.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "plc/PLCManager.h"
#include "plc/PLCHYBDB.h"
#include "lifespan/CounterLifeSpan.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCTape.h"
#include "plc/PLCUnitIDCounter.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "plc/StartUpOwed.h"
#include "plc/PLCUserTimers.h"
#include "plc/Retest.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "reports/VarianceCount.h"
#include "ui/main/Flash.h"
#include "ui/main/SharedMainRows.h"

#include <chrono>
#include <filesystem>
#include <system_error>

TfrmMainForm* frmMainForm = nullptr;

namespace {
// Code below the windows reaches the main window through the station, exactly while frmMainForm
// is set.
[[maybe_unused]] const bool kStationMainProvided =
    (StationMain.Provide([]() -> TMainServices* { return frmMainForm; }),
     StationUser.Provide([]() -> IStationUser* { return frmMainForm; }),
     StationStrings.Provide(
         []() -> CStringTable* { return frmMainForm ? frmMainForm->StringTable.get() : nullptr; }),
     true);
}  // namespace

namespace {

// The caption: the maker's name, then the product and the build's version far to the right.
constexpr int kCaptionGap = 94;
constexpr const char* kSiteSuffix = "";

}  // namespace

TfrmMainForm::TfrmMainForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // The message table comes first: the settings groups report their failures with its texts.
    StringTable = std::make_unique<CStringTable>();

    using namespace vcl;
    // The texts of the user panel.
    const Style userText = Style().FontColor(clWhite).AutoSize(false);
    // Designed maximised; without a window manager the size is all that says so.
    const FormRow form = FormRow("frmMainForm")
                             .Caption(" ")
                             .FormStyle(fsMDIForm)
                             .BorderStyle(bsSingle)
                             .BorderIcons(biMaximize)
                             .Position(poDesktopCenter)
                             .Color(clNavy)
                             .Font("Arial", -13)
                             .Bounds(0, 0, Screen->Width(), Screen->Height())
                             .WindowState(wsMaximized);
    std::vector<design::Row<TfrmMainForm>> rows = {
        VCL_ROW(sysMasterTimer)
            .Enabled(false)
            .Init([](TTimer& t) { t.setInterval(1000); })
            .On(&TTimer::OnTimer, &TfrmMainForm::sysMasterTimerTimer),
        VCL_ROW(binSlipTimer)
            .Enabled(false)
            .Init([](TTimer& t) { t.setInterval(1000); })
            .On(&TTimer::OnTimer, &TfrmMainForm::binSlipTimerTimer),
        // The lot panel is the second strip along the top; the MDI children start below it.
        VCL_ROW(pnlUser).Caption("").Color(clNavy).Align(alTop).Bounds(0, 40, 800, 100),
    };
    const auto lotLabels = mainrows::LotLabelRows<TfrmMainForm>(userText);
    rows.insert(rows.end(), lotLabels.begin(), lotLabels.end());
    rows.insert(
        rows.end(),
        {
            VCL_ROW(lblOperator).In("pnlUser").Like(userText).Caption(" ").Bounds(430, 8, 160, 18),
            VCL_ROW(lblAutoLogOffRemainingSecond)
                .In("pnlUser")
                .Like(userText)
                .Caption("")
                .Bounds(430, 30, 60, 18)
                .Visible(false),
            VCL_ROWS(lblLifespanCriteria, "lblLifespanCriteria#", 1, 3)
                .In("pnlUser")
                .Caption("LIFESPAN #")
                .Color(clInfoBk)
                .AutoSize(false)
                .Bounds(600, 8, 160, 18)
                .OnClick(&TfrmMainForm::lblLifespanCriteriaClick)
                .Init([](TLabel& l, int n) { l.setTop(8 + (n - 1) * 22); }),
            VCL_ROW(barMainStatusBar).Init([](TStatusBar& bar) {
                // Time, program message, units per hour, cycle time, test time, mode.
                const std::pair<const char*, int> panels[] = {
                    {"Time", 100},     {"Program Message", 540}, {"UPH", 80},
                    {"CycleTime", 80}, {"TestTime", 80},         {"Mode", 120}};
                for (const auto& [text, width] : panels) {
                    TStatusPanel* p = bar.Panels()->Add();
                    p->setText(text);
                    p->setWidth(width);
                }
            }),
            VCL_ROW(barMainStatusBar2).Init([](TStatusBar& bar) {
                for (const char* text : {"TCP1 Status", "TCP2 Status", "TCP3 Status", "TCP4 Status",
                                         "Server Status"}) {
                    TStatusPanel* p = bar.Panels()->Add();
                    p->setText(text);
                    p->setWidth(205);
                }
            }),

            VCL_ROW(Panel1).Caption("").Align(alBottom).Bounds(0, 0, 800, 117),
#include "ui/main/TapePanelRows.def"
        });
    Build(*this, form, rows);
    BuildRunControls();
    BuildToolButtons();
    BindLoginDialog();
    BindTapePanelEvents();
    CreateMenu();
    BindDevices();
    LinkPanelColour.fill(clWindowText);
    ReadCursorPos = [] { return vcl::Screen->CursorPos(); };
}

TfrmMainForm::~TfrmMainForm()
{
    // A window deleted without its OnDestroy (a test's plain delete) still frees what it owns,
    // the worker thread first.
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
    // The lot's, the bags' and the reels' counts outlive a power cut that takes the soft PLC's
    // image with the program.
    PCPLC->KeepCountsCopy();
    CBinBarcode::OnBagLabelled = [this](char letter, int value, std::uint32_t labelled) {
        if (PCPLC) PCPLC->MarkBagLabelled(letter, value, labelled);
    };
    PLCLinkHost = MakePLCLinkHost();
    PCPLC->SetHost(PLCLinkHost.get());
    GlobalVar->PasswordOk = false;
    GlobalVar->AccessLevel = 0;
    GlobalVar->AccountLevel = 0;
    GlobalVar->MachineDataSent = false;
    GlobalVar->LastPlcErrorNo = 0;
    // Every hint of the program goes to the program-message panel.
    if (vcl::Application)
        vcl::Application->OnHint = [this](vcl::TObject*) {
            SetProgramMessage(vcl::Application->Hint());
        };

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

    StatusModeText1.clear();
    StatusModeText2.clear();
    StatusModeText3.clear();
    AutoLogOffRemaining = 0;
    LastCursorX = 0;
    LastCursorY = 0;
    for (vcl::TLabel* l : lblLifespanCriteria)
        l->setVisible(GlobalVar->ActivateAdvancedLifespanCounter);

    BuildOwnedObjects();
}

namespace {
constexpr const char* kMachineKey = "\\Software\\Velmarke\\Kavron\\";
}

bool TfrmMainForm::ReadMachineRegistry()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, kMachineKey, [this](TRegistry& reg) {
        for (auto [name, member] :
             {std::pair{"MachineType", &MachineType}, std::pair{"CustomerID", &CustomerID},
              std::pair{"LotTravelerScannerTimeOut", &LotTravelerScannerTimeOut}}) {
            if (reg.ValueExists(name))
                *member = reg.ReadInteger(name);
            else
                reg.WriteInteger(name, *member);
        }
    });
}

bool TfrmMainForm::WriteMachineRegistry()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, kMachineKey, [this](TRegistry& reg) {
        reg.WriteInteger("MachineType", MachineType);
        reg.WriteInteger("CustomerID", CustomerID);
        reg.WriteInteger("LotTravelerScannerTimeOut", LotTravelerScannerTimeOut);
    });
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

void TfrmMainForm::ShowLotIdentity()
{
    if (!GlobalVar) return;
    txtLotNo->setCaption(GlobalVar->StartLotNo);
    txtStaffID->setCaption(GlobalVar->StaffID);
    txtTimeStamp->setCaption(GlobalVar->TimeStamp);
    txtProduct->setCaption(GlobalVar->ChipType);
}

void TfrmMainForm::ShowLastLot()
{
    ShowLotIdentity();
    tapepanels::ShowLastUse(TapePanelTexts(), *GlobalVar);
}

// The rest of the main window's creation, after its FormCreate.
void TfrmMainForm::BuildOwnedObjects()
{
    setCaption("VELMARKE" + AnsiString(kCaptionGap, ' ') + "KAVRON  Ver " + VersionText +
               kSiteSuffix);

    // The report sink: the machine data and the error log look it up by this name.
    CDebugManager* debugManager = CDebugManager::GetInstance();
    ReportLogLines = std::make_unique<TStringList>();
    ReportLogSink = std::make_unique<CLogStrings>(ReportLogLines.get());
    try {
        debugManager->AddDebugger("MACHINEREPORT", ReportLogSink.get());
    } catch (const EException&) {
        // Registered already (its exception has written the application log): the machine
        // data logs through the first sink, and the rest of the window is still built.
    }
    // The machine statistics: their stored totals and down-time watches are picked up, and a day
    // that ended while the program was off is closed. A store that cannot be read leaves the
    // statistics out (its application-log line says why); the rest of the window is built.
    try {
        CMachineData::GetInstance()->SetDebugger("MACHINEREPORT");
    } catch (const EException&) {
    }
    BuildReportParser();

    std::error_code ec;
    StartDirectory = std::filesystem::current_path(ec).string();

    // Each block reads its data block and its registry group in its own constructor and reports
    // its own failures. The module timers of another subsystem take their place in this order
    // when they come (after the collet and clamper activation).
    // Beside a soft PLC that answers nothing, a block's start-up transfers are owed (the PLC
    // initialisation makes them once the link is up) and their boxes left out. The ones that
    // give the soft PLC the program's settings are made again to a soft PLC started again.
    RegisterFixedDataBlocks();
    const auto build = [this](
                           const std::function<void()>& make, std::function<bool()> redo,
                           plcstartup::TOnNewImage onNewImage = plcstartup::TOnNewImage::Nothing) {
        plcstartup::Make(this, make, std::move(redo), onNewImage);
    };
    constexpr plcstartup::TOnNewImage again = plcstartup::TOnNewImage::Again;
    PLCTimersDB = std::make_unique<CPLCTimersDB>();
    build([&] { PLCUserTimers = std::make_unique<CPLCUserTimers>(); },
          [this] { return !PLCUserTimers || PLCUserTimers->SendStartUp(); }, again);
    build([&] { PLCTape = std::make_unique<CPLCTape>(); },
          [this] { return !PLCTape || PLCTape->SendStartUp(); }, again);
    build([&] { PLCUserSettings = std::make_unique<CPLCUserSettings>(); },
          [this] {
              return !PLCUserSettings ||
                     (PLCUserSettings->ReadUserSettings() && PLCUserSettings->WriteUserSettings());
          },
          again);
    build([&] { PLCReadDB53 = std::make_unique<CPLCReadDB53>(); },
          [this] { return !PLCReadDB53 || PLCReadDB53->RefreshDB53(); });
    build([&] { PLCHYBDB = std::make_unique<CPLCHYBDB>(PCPLC.get()); },
          [this] { return !PLCHYBDB || PLCHYBDB->SendStartUp(); });
    build([&] { CounterLifeSpan = std::make_unique<CCounterLifeSpan>(); },
          [this] { return !CounterLifeSpan || CounterLifeSpan->ReadCounters(); });
    build([&] { PLCUnitIDCounter = std::make_unique<CPLCUnitIDCounter>(); },
          [this] { return !PLCUnitIDCounter || PLCUnitIDCounter->ReadDataBlocks(); });
    build([&] { ColletOrClamper = std::make_unique<CColletOrClamperActivation>(); },
          [this] {
              return !ColletOrClamper ||
                     ColletOrClamper->SetAllDeactivations(ColletOrClamper->Flags());
          },
          again);
    Retest = std::make_unique<CRetest>();
    Retest->LoadFromRegistry();
    BinSlipFeature = std::make_unique<CBinSlip>();
    SqlServerManager =
        std::make_unique<CSqlServerManager>(CSqlServerManager::RecipeManagementKey, true);

    lblAutoLogOffRemainingSecond->setVisible(GlobalVar->ActivateUiAutoLogOffForHigherLevel);

    // The utility helper; its change-audit lines go to the audit-trail window.
    Base = std::make_unique<CBase>();
    CBase::SetAuditTrail([this](const AnsiString& line) {
        if (Devices.AddAuditLine) Devices.AddAuditLine(line);
    });

    SetMachineLogFolder("MachineLog\\");
    SetSpcLogFolder(MachineLogFolder + "SPCFeature\\");
    SetHybMappingLogFolder(MachineLogFolder + "HYBMapping\\");
    SetPusherDownDegLogFolder(MachineLogFolder + "PusherDownDeg\\");
    SetLifespanLogFolder(MachineLogFolder + "LifespanCounter\\");
    for (const AnsiString* folder : {&MachineLogFolder, &SpcLogFolder, &HybMappingLogFolder,
                                     &PusherDownDegLogFolder, &LifespanLogFolder})
        Base->EnsureDirectory(*folder);
}

// The first showing, step by step in its fixed order. The splash screen's bar advances by 5
// between the steps, 21 times in all.
void TfrmMainForm::FormShow(vcl::TObject*)
{
    if (FirstShowDone || !GlobalVar || !PCPLC) return;
    FirstShowDone = true;
    TGlobalVariable& g = *GlobalVar;

    // 1-2. The start runs as a logged-in user until the worker thread exists.
    if (frmTester) QuelmMaster = frmTester->QuelmMaster;
    g.PasswordOk = true;
    if (g.ActivateUiAutoLogOffForHigherLevel)
        EnsureDefaultUser("operator", "Operator", 5, DefaultOperatorPasswordHash());
    StepSplash();
    // 3-4.
    ShowStartUpWindows();
    StepSplash();
    // 5-14: the devices, then the last windows; the splash screen ends.
    OpenDevices();
    // 15. The worker thread is the last thing made before the access rights apply.
    StartMainThread();
    g.PasswordOk = false;
    StepSplash();
    // 16.
    ApplyAccessLevel();
    StepSplash();
    // 17.
    PCPLC->Reset();
    Tile();
    StepSplash();
    // 18.
    const bool detape = Devices.DetapeActivated && Devices.DetapeActivated();
    btnDetape->setVisible(detape);
    if (Devices.ShowDetapeButton) Devices.ShowDetapeButton(detape);
    if (Devices.ShowWindow) {
        Devices.ShowWindow(detape ? TStartWindow::Detape : TStartWindow::DisplayBinsQty,
                           vcl::wsMaximized);
        // The detape window is a window of its own, shown before this frame is on the screen:
        // the frame would come up over it. It is brought to the front once the frame is up. The
        // bin display under it stays normal, a title bar alone while the frame was hidden: it is
        // given the room above the icons then.
        if (detape)
            vcl::Queue([this] {
                TileAboveIcons();
                Devices.ShowWindow(TStartWindow::Detape, vcl::wsMaximized);
            });
    }
    StepSplash();
    // 19-21. DB52 start-up bits, the count report's bin count, the QA sample.
    WriteStartUpBits();
    // 22-24. The result hand-over thread.
    StartHandOver();
    StepSplash();
    // 25.
    RefreshMachineIdentity();
    StepSplash();
    // 26.
    PCPLC->PcReady = true;
    if (Devices.StartStatsTimer) Devices.StartStatsTimer();
    StepSplash();
    // 27.
    if (g.ActivateProcessorCoreAssignmentForSoftPLC) AssignSoftPlcCores("plc416.exe");
    // The first paint starts the wait of the delayed PLC initialisation.
    FormPaint(this);
}

void TfrmMainForm::StepSplash()
{
    if (frmFlash && frmFlash->ProgressBar1) frmFlash->ProgressBar1->StepBy(5);
}

// The 0.5 s pause between device opens: a wait in which nothing else runs, as the devices need.
void TfrmMainForm::Pause() { rtl::CurrentClock().SleepFor(std::chrono::milliseconds(500)); }

void TfrmMainForm::ShowStartUpWindows()
{
    if (!Devices.ShowWindow) return;
    Devices.ShowWindow(TStartWindow::ErrorMsg, vcl::wsNormal);
    Devices.ShowWindow(TStartWindow::ErrHistory, vcl::wsMinimized);
    Devices.ShowWindow(TStartWindow::ManualMode, vcl::wsMinimized);
    if (GlobalVar->ActivateAdvancedLifespanCounter)
        Devices.ShowWindow(TStartWindow::LifespanCounter, vcl::wsMinimized);
    Devices.ShowWindow(TStartWindow::Tester, vcl::wsMinimized);
}

namespace {

// Runs one open; an exception out of it is shown in the device's box and counts as a failure.
// A refused open is shown only when boxOnRefusal (some windows show their own).
bool TryOpen(const std::function<bool()>& open, const AnsiString& text, const AnsiString& caption,
             bool boxOnRefusal = true)
{
    bool opened = false;
    try {
        opened = open();
    } catch (...) {
        vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
        return false;
    }
    if (!opened && boxOnRefusal) vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
    return opened;
}

}  // namespace

void TfrmMainForm::OpenTesterPorts()
{
    if (!GlobalVar) return;
    const TGlobalVariable& g = *GlobalVar;
    const CFlexiBin* flexi = frmTester ? frmTester->FlexiBin : nullptr;
    const bool resultOnly[6] = {flexi && flexi->ActivateTester1ForTestResultOnly,
                                false,
                                flexi && flexi->ActivateTester3ForTestResultOnly,
                                false,
                                flexi && flexi->ActivateTester5ForTestResultOnly,
                                flexi && flexi->ActivateTester6ForTestResultOnly};
    const bool active[6] = {g.ActivateTesterNo1, g.ActivateTesterNo2, g.ActivateTesterNo3,
                            g.ActivateTesterNo4, g.ActivateTesterNo5, g.ActivateTesterNo6};
    // A false result has been reported by the tester window already.
    for (int i = 0; i < 6; ++i) {
        if (!(active[i] || resultOnly[i]) || !Devices.OpenTesterPort) continue;
        const int n = i + 1;
        TryOpen([&] { return Devices.OpenTesterPort(n); },
                StringTable->GetMsgZU300PortOpenFailed(IntToStr(n)), "Tester - Com Port", false);
    }
    if (Devices.UnitIDTesterActivated && Devices.UnitIDTesterActivated() &&
        Devices.OpenUnitIDTesterPort)
        TryOpen(Devices.OpenUnitIDTesterPort, StringTable->GetMsgZU300PortOpenFailed("1"),
                "UnitID Tester 1 - Com Port", false);
}

// Steps 5 to 14 of the first showing.
void TfrmMainForm::OpenDevices()
{
    TGlobalVariable& g = *GlobalVar;
    const CStringTable& msg = *StringTable;
    const auto show = [this](TStartWindow w, vcl::TWindowState state) {
        if (Devices.ShowWindow) Devices.ShowWindow(w, state);
    };
    // 5-6.
    OpenTesterPorts();
    StepSplash();
    // 7.
    Pause();
    show(TStartWindow::Scanner, vcl::wsMinimized);
    StepSplash();
    // 8. Each scanner that opens is given its pause.
    const bool scanners[6] = {g.ActivateScanner1, g.ActivateScanner2, g.ActivateScanner3,
                              g.ActivateScanner4, g.ActivateScanner5, g.ActivateScanner6};
    for (int i = 0; i < 6; ++i) {
        if (!scanners[i] || !Devices.SetupTapeStationScanner) continue;
        const int n = i + 1;
        const AnsiString failed = msg.GetMsgScannerPortOpenFailed(IntToStr(n));
        if (TryOpen([&] { return Devices.SetupTapeStationScanner(n); }, failed,
                    "TapeScanner - Com Port"))
            Pause();
    }
    StepSplash();
    // 9. The tape motors must be referenced before the first run.
    PCPLC->IXEReferencePending = g.ActivateIXE;
    if (g.ActivateIXE && Devices.OpenIXEPort) {
        if (TryOpen(Devices.OpenIXEPort, msg.GetMsgIXEPortOpenFailed(), "KAVRON")) {
            if (Devices.SetIXEConnection) Devices.SetIXEConnection();
            Pause();
        }
    }
    StepSplash();
    // 10.
    if (g.ActivateARC && Devices.OpenReelChangerPort) {
        const AnsiString failed = "Cannot Open Serial Com Port for ARC";
        if (TryOpen(Devices.OpenReelChangerPort, failed, "ARC - Com Port")) Pause();
    }
    StepSplash();
    // 11.
    show(TStartWindow::Vision, vcl::wsMinimized);
    if (g.ActivateVision && Devices.OpenVisionPort) {
        TryOpen([&] { return Devices.OpenVisionPort(1); }, msg.GetMsgVisionPortOpenFailed(),
                "Vision No.1 - Com Port");
        if (Devices.SetVision1LogFolder) Devices.SetVision1LogFolder(MachineLogFolder);
    }
    if (g.ActivateVision2 && Devices.OpenVisionPort)
        TryOpen([&] { return Devices.OpenVisionPort(2); }, msg.GetMsgVisionPortOpenFailed(),
                "Vision No.2 - Com Port");
    StepSplash();
    // 12.
    show(TStartWindow::MachineDataSetup, vcl::wsMinimized);
    show(TStartWindow::SystemLog, vcl::wsMinimized);
    StepSplash();
    // 13.
    for (int n = 1; n <= 3; ++n) {
        if (!Devices.DetapeScannerActivated || !Devices.DetapeScannerActivated(n) ||
            !Devices.OpenDetapeScannerPort)
            continue;
        TryOpen([&] { return Devices.OpenDetapeScannerPort(n); },
                msg.GetMsgDetapeScannerPortOpenFailed(IntToStr(n)),
                "Detape Scanner" + IntToStr(n) + " - Com Port");
    }
    StepSplash();
    // 14.
    show(TStartWindow::TestBinSummaryLog, vcl::wsMinimized);
    show(TStartWindow::VisionBinSummaryLog, vcl::wsMinimized);
    StepSplash();
    if (frmFlash) frmFlash->Close();
}

// Steps 19 to 21: the start-up bits of DB52, the count report's bin count in DB52 word 6, the
// QA sample quantity of DB51.
void TfrmMainForm::WriteStartUpBits()
{
    const TGlobalVariable& g = *GlobalVar;
    const bool master = QuelmMaster && QuelmMaster->Activated;
    const bool prerun = master && Devices.LotPrerunActive && Devices.LotPrerunActive();
    if (PLCUserSettings) {
        PLCUserSettings->SetHandshakeBit(db52::PreRunLotActive, prerun);
        PLCUserSettings->SetHandshakeBit(db52::LotActiveSideA, prerun);
        PLCUserSettings->SetHandshakeBit(db52::LotActiveSideB, prerun);
        PLCUserSettings->WriteUserSettings();
    }
    StepSplash();
    if (TfrmVarianceCount && TfrmVarianceCount->VarianceCount)
        WriteReportBinCountToPLC(PLCUserSettings.get(),
                                 TfrmVarianceCount->VarianceCount->ReportBinCount);
    if (g.ActivateIXE && Devices.ShowIXEReferenceButton) Devices.ShowIXEReferenceButton(true);
    if (PLCTape) PLCTape->SetQASampleQty(static_cast<uint16_t>(g.QASampleValue));
    StepSplash();
    const bool reelAbort = QuelmMaster && QuelmMaster->PartialOrFullReelAbortFeature;
    const bool reelRemoval = Devices.PartialReelRemoval && Devices.PartialReelRemoval();
    if (PLCUserSettings) {
        PLCUserSettings->SetHandshakeBit(db52::PartialReelRemovalFeature,
                                         reelAbort || reelRemoval || g.ActivateLogEndReelTime);
        PLCUserSettings->WriteUserSettings();
    }
    StepSplash();
}

void TfrmMainForm::StartMainThread()
{
    if (ThreadMain) return;
    TMainThreadHost host = MainThreadHost();

    CycleDisplay = std::make_unique<TCycleDisplay>();
    ThreadMain = std::make_unique<TThreadMain>(std::move(host), *CycleDisplay);
    tapepanels::BindCycleLabels(TapePanelTexts(), ThreadMain->TapeLabels);
    BindRunControls();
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
    const auto on = [](const std::function<bool()>& f) { return f && f(); };
    const bool testBinLogger = on(Devices.TestBinLoggerActivated);
    const bool visionBinLogger = on(Devices.VisionBinLoggerActivated);
    if (handOver) {
        handOver->SwitchIOEOT = on(Devices.TcpResultWithIOEOT);
        handOver->SwitchDetape = on(Devices.DetapeActivated);
        handOver->SwitchQMReelAbort = QuelmMaster && QuelmMaster->PartialOrFullReelAbortFeature;
        handOver->SwitchPartialReelRemoval = on(Devices.PartialReelRemoval);
        handOver->SwitchTestBinLogger = testBinLogger;
        handOver->SwitchLogEndReelTime = GlobalVar && GlobalVar->ActivateLogEndReelTime;
    }
    if (PLCUserSettings) {
        PLCUserSettings->SetHandshakeBit(db52::TestBinLoggerActivated, testBinLogger);
        PLCUserSettings->WriteUserSettings();
    }
    if (handOver) handOver->SwitchVisionBinLogger = visionBinLogger;
    HandoverHold = false;
    if (testBinLogger && Devices.ApplyTestStationFlags) Devices.ApplyTestStationFlags();
    if (visionBinLogger && Devices.ApplyModuleFlags) Devices.ApplyModuleFlags();
    if (!handOver) return;
    for (int station : handOver->ArmDataLoggerMonitors(testBinLogger, visionBinLogger)) {
        const AnsiString what =
            station == 7 ? AnsiString("Vision 1") : "Tester " + std::to_string(station);
        vcl::Dialogs::MessageBox(
            "Cant execute or start " + what + " EOT internal handshake process !",
            what + " EOT Internal Handshake", vcl::MB_OK | vcl::MB_ICONWARNING);
    }
}

void TfrmMainForm::RefreshMachineIdentity()
{
    GlobalVar->SoftwareVersion = VersionText;
    GlobalVar->SaveMachineIdentity();
    if (Devices.SetMachineIdentity)
        Devices.SetMachineIdentity(GlobalVar->MachineID, GlobalVar->SoftwareVersion);
}

void TfrmMainForm::FormResize(vcl::TObject*)
{
    if (WindowState() != vcl::wsMaximized) setWindowState(vcl::wsMaximized);
}

void TfrmMainForm::FormPaint(vcl::TObject*) { PlcInitCountdown = 10; }

// Closing needs a user of the Exit command's level, unless the host asked for the restart.
void TfrmMainForm::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (!GlobalVar) return;
    TGlobalVariable& g = *GlobalVar;
    const bool restart = Devices.IsRestartRequested && Devices.IsRestartRequested();
    const int exitLevel = ExitLevel();
    if (!restart && !(g.PasswordOk && g.AccessLevel >= exitLevel)) {
        SetProgramMessage("Master password is not valid ! ");
        Action = vcl::caNone;
        return;
    }
    tapepanels::StoreLastUse(TapePanelTexts(), g);
    g.StartLotNo = txtLotNo->Caption();
    g.StaffID = txtStaffID->Caption();
    g.TimeStamp = txtTimeStamp->Caption();
    g.SaveLastUseData();
    g.SaveTestSettings();
    g.SaveRetestSettings();
    g.SaveVisionSettings();
    // The worker is asked to stop and given 9 x 150 ms to leave its loop; FormDestroy then waits
    // for it whatever it does.
    if (ThreadMain) {
        ThreadMain->Terminate();
        for (int i = 0; i < 9 && PCPLC && PCPLC->ThreadRunning; ++i)
            rtl::CurrentClock().SleepFor(std::chrono::milliseconds(150));
    }
}

void TfrmMainForm::FormDestroy(vcl::TObject*)
{
    Closing = true;
    FreeOwnedObjects();
    vcl::Application->Terminate();
}

// In the order the owned objects go: the worker thread first (it uses the others), the PLC link,
// the settings object and the parameter blocks; then the process-wide singletons, the report
// sink after everything that logs through it, the message table, the utility helper last. The
// unit-ID counters, the collet and clamper activation and the retest settings go too, rather than
// staying behind until the process ends.
void TfrmMainForm::FreeOwnedObjects()
{
    StopMainThread();
    plcstartup::Forget(this);
    // Only the first call releases the singletons; a second (the destructor after FormDestroy)
    // must not release those made since.
    const bool built = Base != nullptr;
    if (built && vcl::Application) vcl::Application->OnHint = nullptr;
    if (built) CBinBarcode::OnBagLabelled = nullptr;
    PCPLC.reset();
    PLCLinkHost.reset();
    GlobalVar.reset();
    PLCTimersDB.reset();
    PLCUserTimers.reset();
    PLCTape.reset();
    PLCUserSettings.reset();
    PLCReadDB53.reset();
    PLCHYBDB.reset();
    CounterLifeSpan.reset();
    if (PLCUnitIDCounter) PLCUnitIDCounter->SaveAtClose();
    PLCUnitIDCounter.reset();
    ColletOrClamper.reset();
    Retest.reset();
    BinSlipFeature.reset();
    SqlServerManager.reset();
    ReportParser.reset();
    ReportVariables.reset();
    if (built) {
        if (CMachineData* md = CMachineData::Existing()) md->SetDebugger("");
        CMachineErrorLog::ReleaseInstance();
        CMachineData::ReleaseInstance();  // saves every value
    }
    if (built) CPLCManager::DestroyInstance();
    ReportLogSink.reset();
    ReportLogLines.reset();
    if (built) CDebugManager::ReleaseInstance();
    StringTable.reset();
    if (built) CBase::SetAuditTrail(nullptr);
    Base.reset();
}

void TfrmMainForm::SetProgramMessage(const AnsiString& text)
{
    if (vcl::TStatusPanel* p = barMainStatusBar->Panels()->Items(1)) p->setText(text);
}

void TfrmMainForm::BindDevices()
{
    if (ProgramDevices) Devices = ProgramDevices();
}

std::function<TMainFormDevices()> TfrmMainForm::ProgramDevices;
std::function<TMainThreadHost(TfrmMainForm&)> TfrmMainForm::ProgramMainThreadHost;

TMainThreadHost TfrmMainForm::MainThreadHost()
{
    return ProgramMainThreadHost ? ProgramMainThreadHost(*this) : TMainThreadHost{};
}
