// Every hook the variant program's start binds, walked once every form exists: a links struct's
// member that holds no function makes its step answer a silent "no". The system test compares
// what is unbound with the list of hooks still to come (app/bindings/Unbound.def of this
// program).
//
// To add a links struct: one block below that names the struct as the list names it, the object
// the program runs with (not a copy the start made before the forms), and the row list the
// struct is declared from (KV_HOOK rows are walked, KV_FIELD and KV_OWN rows are not). A
// form's plain wiring struct without a row list is walked member by member in Wirings().
#include "app/bindings/HookCensus.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "app/MainForm.h"
#include "app/MainThreadBinding.h"
#include "app/QmHostBinding.h"
#include "app/ReassignBinding.h"
#include "app/ScannerBinding.h"
#include "app/VarianceCountBinding.h"
#include "app/VisionTcpBinding.h"
#include "hostlink/Orvonet.h"
#include "links/vision/Vision.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/Barcode.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/Password.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimerForm.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/LotHeader.h"
#include "links/scan/QAResultForm.h"
#include "links/scan/Scanner.h"
#include "machinelog/HourlyStatsForm.h"
#include "machinelog/MachineDatalogForm.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "model/CreateNewLot.h"
#include "model/FlexiBinForm.h"
#include "model/LotCombine.h"
#include "model/ReassignBin.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "reports/MachineStats.h"
#include "reports/VarianceCount.h"
#include "secsgem/SecsGemForm.h"
#include "sequence/MainThreadHost.h"
#include "tapemotor/HiwinTapeMotorForm.h"
#include "ui/main/PrintBin.h"
#include "temperature/TemperatureLogForm.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/SystemLogWiring.h"
#include "visiontcp/ModuleSignalTimeForm.h"
#include "visiontcp/VisionTCPIP.h"

#include <functional>

namespace {

void Add(std::vector<HookState>& out, const std::string& name, bool bound)
{
    out.push_back({name, bound});
}

// Each links struct's hooks come from the list its members are declared from, so a hook added to
// a struct is walked here without a line of its own.
void LinksStructs(std::vector<HookState>& out)
{
    std::string prefix;
#define KV_FIELD(...)
#define KV_OWN(...)
#define KV_HOOK(name, ...) Add(out, prefix + #name, bool(l.name));
    if (frmMainForm) {
        // The host the worker thread was given: the same function builds it.
        const TMainThreadHost l = VariantMainThreadHost(*frmMainForm);
        prefix = "TMainThreadHost::";
#include "sequence/MainThreadHost.def"
    }
    {
        const TfrmPassword::TLinks& l = TfrmPassword::Links;
        prefix = "TfrmPassword::Links.";
#include "ui/setup/PasswordLinks.def"
    }
    if (frmMainForm) {
        const THandheldScanLinks& l = frmMainForm->BinScans.Links;
        prefix = "THandheldScanLinks::";
#include "ui/main/HandheldScanLinks.def"
    }
    if (frmManualMode) {
        const TManualModeLinks& l = frmManualMode->Links;
        prefix = "TManualModeLinks::";
#include "ui/manual/ManualModeLinks.def"
    }
    if (frmSECSGEM && frmSECSGEM->Client()) {
        const TSecsGemLinks& l = frmSECSGEM->Client()->Links();
        prefix = "TSecsGemLinks::";
#include "secsgem/SecsGemLinks.def"
    }
    if (frmMachineStats) {
        const TfrmMachineStats::Links& l = frmMachineStats->StatsLinks;
        prefix = "TfrmMachineStats::Links::";
#include "reports/MachineStatsLinks.def"
    }
    if (frmQAResultForm) {
        const TQAResultLinks& l = frmQAResultForm->Links;
        prefix = "TQAResultLinks::";
#include "links/scan/QAResultLinks.def"
    }
    if (frmViewBinSetting) {
        const TfrmViewBinSetting& l = *frmViewBinSetting;
        prefix = "TfrmViewBinSetting::";
#include "ui/lot/ViewBinSettingHooks.def"
    }
    if (TfrmPrintBin) {
        const TTfrmPrintBin& l = *TfrmPrintBin;
        prefix = "TTfrmPrintBin::";
#include "ui/main/PrintBinHooks.def"
    }
    if (frmVision) {
        // The links the vision window made its vision PC link with.
        const TVisionLinks& l = frmVision->TcpLinksMade();
        prefix = "TVisionLinks::";
#include "visiontcp/VisionLinks.def"
    }
    if (frmTester && frmTester->ResultThread) {
        // The links the tester form gave its hand-over thread.
        const TExchangeLinks& l = frmTester->ResultThread->Links;
        prefix = "TExchangeLinks::";
#include "links/tester/ExchangeLinks.def"
    }
    if (frmOrvonet) {
        const TOrvonetLinks& l = frmOrvonet->Links;
        prefix = "TOrvonetLinks::";
#include "hostlink/OrvonetLinks.def"
    }
    if (frmTester) {
        const TTesterFormLinks& l = frmTester->Links;
        prefix = "TTesterFormLinks::";
#include "links/tester/TesterFormLinks.def"
    }
    if (frmScanner) {
        const TScannerFormLinks& l = frmScanner->Links;
        prefix = "TScannerFormLinks::";
#include "links/scan/ScannerFormLinks.def"
    }
    if (frmVision) {
        const TVisionFormLinks& l = frmVision->Links;
        prefix = "TVisionFormLinks::";
#include "links/vision/VisionLinks.def"
    }
    if (frmStartLot) {
        const TStartLotFormLinks& l = frmStartLot->Links;
        prefix = "TStartLotFormLinks::";
#include "ui/lot/StartLotFormLinks.def"
    }
    if (frmBarcode) {
        const TBarcodeFormLinks& l = frmBarcode->Links;
        prefix = "TBarcodeFormLinks::";
#include "ui/lot/BarcodeFormLinks.def"
    }
    if (frmDisplayBinsQty) {
        const TDisplayBinsQtyLinks& l = frmDisplayBinsQty->Links;
        prefix = "TDisplayBinsQtyLinks::";
#include "ui/bins/DisplayBinsQtyLinks.def"
    }
    if (frmErrorMsg) {
        const TErrorMsgLinks& l = frmErrorMsg->Links;
        prefix = "TErrorMsgLinks::";
#include "ui/main/ErrorMsgLinks.def"
    }
    if (frmModuleSetupForm) {
        const TModuleSetupFormLinks& l = frmModuleSetupForm->Links;
        prefix = "TModuleSetupFormLinks::";
#include "ui/setup/ModuleSetupFormLinks.def"
    }
    if (frmSystemSetupForm) {
        const TSystemSetupFormLinks& l = frmSystemSetupForm->Links;
        prefix = "TSystemSetupFormLinks::";
#include "ui/setup/SystemSetupFormLinks.def"
    }
    if (frmMachineDataSetup) {
        const TMachineDataSetupLinks& l = TfrmMachineDataSetup::Wiring();
        prefix = "TMachineDataSetupLinks::";
#include "ui/setup/MachineDataSetupLinks.def"
    }
    if (frmPLCUserSettings) {
        const TPLCUserSettingsLinks& l = frmPLCUserSettings->Links;
        prefix = "TPLCUserSettingsLinks::";
#include "ui/setup/PLCUserSettingsLinks.def"
    }
    if (frmDetape) {
        const TDetapeLinks& l = frmDetape->Links;
        prefix = "TDetapeLinks::";
#include "links/scan/DetapeLinks.def"
    }
    if (frmLotHeader) {
        const TLotHeaderLinks& l = frmLotHeader->Links;
        prefix = "TLotHeaderLinks::";
#include "links/scan/LotHeaderLinks.def"
    }
    if (frmReassignBin) {
        // What each window is given when it opens: the same function builds it.
        const TReassignBinLinks l = VariantReassignBinLinks();
        prefix = "TReassignBinLinks::";
#include "model/ReassignBinLinks.def"
    }
#undef KV_HOOK
#undef KV_OWN
#undef KV_FIELD
}

// The QM host links' hooks, which their structs declare without a row list: one name each.
// clang-format off
#define KV_QM_LINKS(X) \
    X(LotStartTime) \
    X(LotNo) \
    X(AddLogLine) \
    X(AddDiagnosticLine) \
    X(PostTcpIpError) \
    X(SetAlarm) \
    X(StopRequest) \
    X(HostAlarm) \
    X(MachineStopped) \
    X(ShowQMAlert) \
    X(ParseBinDefinition) \
    X(LoadDunmirBinTable) \
    X(SecsGemActivated) \
    X(SetSecsGemChipType) \
    X(VisionBinSummary) \
    X(BuildProtocolSummary) \
    X(DetapeActivated) \
    X(DetapeSummary) \
    X(ProductDirectoryPath) \
    X(AutoPurgeAfterDays) \
    X(LotPrerunActive) \
    X(SetLotPrerunActive) \
    X(ClearLotData) \
    X(ResetTesterCounters) \
    X(StartHostFileLot) \
    X(LotOpen) \
    X(RemoteNewLot) \
    X(RemotePreRunBeginLot) \
    X(PreRunEndHandlerClear) \
    X(PreRunEndWtZNStartLot) \
    X(RequestQmReference) \
    X(WritePreRunBits) \
    X(MachineType) \
    X(SmartBinActivated) \
    X(ProcessRMF) \
    X(ProcessRMS) \
    X(ClearLocationMap) \
    X(ReassignDialogVisible) \
    X(ShowReassignDialog) \
    X(TapeReportInputs) \
    X(ShowReplyWait)
#define KV_QM_COMBINE_LINKS(X) \
    X(AddLogLine) \
    X(AddDiagnosticLine) \
    X(PostTcpIpError) \
    X(SetAlarm) \
    X(TableDriveA1) \
    X(TableDriveB1) \
    X(TurretA1) \
    X(VisionNames) \
    X(GetQMBinNo) \
    X(PocketNumber) \
    X(ReelLabelText) \
    X(AutoPurgeAfterDays) \
    X(PositionFlag)
// clang-format on

// The links the tester form made them with.
void QmHostLinks(std::vector<HookState>& out)
{
    if (!frmTester || !frmTester->QMLink || !frmTester->QMCombineDatalogLink) return;
    std::string prefix = "TQMLinks::";
#define KV_WALK(name) Add(out, prefix + #name, bool(l.name));
    {
        const TQMLinks& l = frmTester->QMLink->Links();
        KV_QM_LINKS(KV_WALK)
    }
    prefix = "TQMCombineLinks::";
    {
        const TQMCombineLinks& l = frmTester->QMCombineDatalogLink->Links();
        KV_QM_COMBINE_LINKS(KV_WALK)
    }
#undef KV_WALK
}

// The windows' wiring the start fills before the forms are made.
void Wirings(std::vector<HookState>& out)
{
    if (frmScanner) {
        // What each tape station's processor is built with (the scanner window adds its own).
        const TapeStationLinks station = ScannerStationLinks();
        Add(out, "TapeStationLinks::PostProgramError", bool(station.PostProgramError));
        Add(out, "TapeStationLinks::SecsGemActivated", bool(station.SecsGemActivated));
        Add(out, "TapeStationLinks::SecsGemTapeLabel", bool(station.SecsGemTapeLabel));
        Add(out, "TapeStationLinks::ForceNewTapeReelScan", bool(station.ForceNewTapeReelScan));
        Add(out, "TapeStationLinks::UserSettings", bool(station.UserSettings));
        Add(out, "TapeStationLinks::Messages", station.Messages != nullptr);
        Add(out, "TfrmScanner::AccessLevel", bool(frmScanner->AccessLevel));
    }
    const TSecsGemWiring& secsGem = TfrmSECSGEM::Wiring();
    Add(out, "TSecsGemWiring::Globals", bool(secsGem.Globals));
    Add(out, "TTemperatureLogWiring::Globals", bool(TfrmTemperatureLog::Wiring().Globals));
    const THourlyStatsWiring& hourly = TfrmHourlyStats::Wiring();
    Add(out, "THourlyStatsWiring::MachineData", bool(hourly.MachineData));
    Add(out, "THourlyStatsWiring::SetStatusPanel1", bool(hourly.SetStatusPanel1));
    Add(out, "TMachineDatalogWiring::LoggedIn", bool(TfrmMachineDatalog::Wiring().LoggedIn));
    const TTrolleyExchangeWiring& trolley = TfrmTrolleyExchange::Wiring();
    Add(out, "TTrolleyExchangeWiring::MachineType", bool(trolley.MachineType));
    Add(out, "TTrolleyExchangeWiring::Trolleys", bool(trolley.Trolleys));
    const THiwinTapeMotorWiring& drives = TfrmHiwinTapeMotorConfiguration::Wiring();
    Add(out, "THiwinTapeMotorWiring::Mpi", bool(drives.Mpi));
    Add(out, "THiwinTapeMotorWiring::Globals", bool(drives.Globals));
    const TModuleSignalTimeWiring& signalTimes = TfrmModuleSignalTimeMeasurement::Wiring();
    Add(out, "TModuleSignalTimeWiring::LoggedIn", bool(signalTimes.LoggedIn));
    Add(out, "TModuleSignalTimeWiring::AccessLevel", bool(signalTimes.AccessLevel));
    const TErrHistoryWiring& history = TfrmErrHistory::Wiring();
    Add(out, "TErrHistoryWiring::Settings", bool(history.Settings));
    Add(out, "TErrHistoryWiring::Messages", bool(history.Messages));
    Add(out, "TErrHistoryWiring::CommandStatus", bool(history.CommandStatus));
    Add(out, "TErrHistoryWiring::ShowReview", bool(history.ShowReview));
    Add(out, "TErrHistoryWiring::ReviewError", bool(history.ReviewError));
    const TSystemLogWiring& systemLog = SystemLogWiring();
    Add(out, "TSystemLogWiring::Settings", bool(systemLog.Settings));
    Add(out, "TSystemLogWiring::MainWindowClosing", bool(systemLog.MainWindowClosing));
    if (frmModuleTimer) {
        Add(out, "TfrmModuleTimer::Timers", frmModuleTimer->Timers != nullptr);
        Add(out, "TfrmModuleTimer::Global", frmModuleTimer->Global != nullptr);
        Add(out, "TfrmModuleTimer::Repaint", bool(frmModuleTimer->Repaint));
        Add(out, "TfrmModuleTimer::TestModeMark", bool(frmModuleTimer->TestModeMark));
    }
    if (frmFlexiBin) {
        Add(out, "TfrmFlexiBin::Sorter", bool(frmFlexiBin->Sorter));
        Add(out, "TfrmFlexiBin::FlexiBin", bool(frmFlexiBin->FlexiBin));
    }
    // The count window's peers: the program's, or a window made before they were bound.
    if (TfrmVarianceCount)
        Add(out, "IVarianceCountPeers", IsVariantVarianceCountPeers(TfrmVarianceCount->Peers()));
    if (frmCreateNewLot) {
        const TCreateNewLotLinks& l = frmCreateNewLot->Links;
        Add(out, "TCreateNewLotLinks::HostLotIdRules", bool(l.HostLotIdRules));
        Add(out, "TCreateNewLotLinks::DualLotRunning", bool(l.DualLotRunning));
        Add(out, "TCreateNewLotLinks::FilterChipTypes", bool(l.FilterChipTypes));
    }
    if (frmLotCombine) {
        const TLotCombineLinks& l = frmLotCombine->Links;
        const std::string p = "TLotCombineLinks::";
        Add(out, p + "MachineCapability", bool(l.MachineCapability));
        Add(out, p + "PartialOrFullReelAbortFeature", bool(l.PartialOrFullReelAbortFeature));
        Add(out, p + "DetapeActivated", bool(l.DetapeActivated));
        Add(out, p + "MachineType", bool(l.MachineType));
        Add(out, p + "DualLotActive", bool(l.DualLotActive));
        Add(out, p + "ChosenSide", bool(l.ChosenSide));
        Add(out, p + "TapeStationActivated", bool(l.TapeStationActivated));
        Add(out, p + "TapeReelAcknowledged", bool(l.TapeReelAcknowledged));
        Add(out, p + "DetapeAcknowledged", bool(l.DetapeAcknowledged));
    }
}

}  // namespace

std::vector<HookState> HookCensus()
{
    std::vector<HookState> out;
    LinksStructs(out);
    QmHostLinks(out);
    Wirings(out);
    return out;
}
