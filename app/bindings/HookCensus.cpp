// Every hook the start-up wiring binds, walked once it has run: a links struct's member that holds
// no function, or a hand-over peer question the tester form's peers leave to the interface's
// default answer, makes its step answer a silent "no". The reel setup's links are not here: the
// lot start binds them each time it opens that window (TfrmStartLot::ShowReelSetup).
#include "app/bindings/HookCensus.h"
#include "hostlink/Orvonet.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/LotHeader.h"
#include "links/scan/QAResultForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "model/ReassignBin.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "links/tester/TesterQMBindings.h"
#include "sequence/MainThreadHost.h"
#include "links/vision/Vision.h"
#include "model/CreateNewLot.h"
#include "reports/MachineStats.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormBinScans.h"
#include "ui/main/PrintBin.h"
#include "ui/manual/ManualMode.h"

#include <functional>
#include <type_traits>

namespace {

void Add(std::vector<HookState>& out, const char* name, bool bound)
{
    out.push_back({name, bound});
}

// A question the tester form's peers answer themselves: &Derived::F names the interface's member
// when the class does not declare its own.
template <class Own, class Base>
constexpr bool Overrides(Own, Base)
{
    return !std::is_same_v<Own, Base>;
}

void Peer(std::vector<HookState>& out, const char* name, bool overridden)
{
    out.push_back({std::string("IHandOverPeers::") + name, overridden});
}

void LinksStructs(std::vector<HookState>& out)
{
    if (frmStartLot) Add(out, "TfrmStartLot::MCResult9999", bool(frmStartLot->MCResult9999));
    if (frmViewBinSetting)
        Add(out, "TfrmViewBinSetting::MCResult9999", bool(frmViewBinSetting->MCResult9999));
    if (frmStartLot) {
        const TEndLotLinks& l = frmStartLot->EndLotLinks;
        Add(out, "TStartLotSteps::ResetHighYieldMap", bool(frmStartLot->Steps.ResetHighYieldMap));
        Add(out, "TEndLotLinks::ShowLotCombine", bool(l.ShowLotCombine));
        Add(out, "TEndLotLinks::ChooseQMHostLink", bool(l.ChooseQMHostLink));
        Add(out, "TEndLotLinks::MasterHostEndLotSummary", bool(l.MasterHostEndLotSummary));
        Add(out, "TEndLotLinks::DetapeActivated", bool(l.DetapeActivated));
        Add(out, "TEndLotLinks::WriteEndLotDetapeSummary", bool(l.WriteEndLotDetapeSummary));
        Add(out, "TEndLotLinks::CopyDetapeSummaryToHost", bool(l.CopyDetapeSummaryToHost));
        Add(out, "TEndLotLinks::SendDetapeSummaryToQMHost", bool(l.SendDetapeSummaryToQMHost));
        Add(out, "TEndLotLinks::SendQMPrerunEndLot", bool(l.SendQMPrerunEndLot));
        Add(out, "TEndLotLinks::PostProgramError", bool(l.PostProgramError));
        Add(out, "TEndLotLinks::Pause", bool(l.Pause));
        Add(out, "TEndLotLinks::DualLotActive", bool(l.DualLotActive));
        Add(out, "TEndLotLinks::BinSlipActivated", bool(l.BinSlipActivated));
        Add(out, "TEndLotLinks::ShowBinScanList", bool(l.ShowBinScanList));
        Add(out, "TEndLotLinks::DebugMode", bool(l.DebugMode));
        Add(out, "TEndLotLinks::TwinSplit", bool(l.TwinSplit));
        Add(out, "TEndLotLinks::ParseTemplate", bool(l.ParseTemplate));
        Add(out, "TEndLotLinks::ReportLotNo", bool(l.ReportLotNo));
        Add(out, "TEndLotLinks::OfferReportPrint", bool(l.OfferReportPrint));
        Add(out, "TEndLotLinks::ClearPrevBinSorter", bool(l.ClearPrevBinSorter));
        Add(out, "TEndLotLinks::AddPrevBinSorterLine", bool(l.AddPrevBinSorterLine));
        Add(out, "TEndLotLinks::AddPrevBinSorterBin", bool(l.AddPrevBinSorterBin));
        Add(out, "TEndLotLinks::AddPrevBinSorterNamed", bool(l.AddPrevBinSorterNamed));
        Add(out, "TEndLotLinks::SavePrevBinSorter", bool(l.SavePrevBinSorter));
        Add(out, "TEndLotLinks::VisionEndLot", bool(l.VisionEndLot));
        Add(out, "TEndLotLinks::Vision2EndLot", bool(l.Vision2EndLot));
        Add(out, "TEndLotLinks::VisionEndLotBoth", bool(l.VisionEndLotBoth));
        Add(out, "TEndLotLinks::VisionLog", bool(l.VisionLog));
        Add(out, "TEndLotLinks::RecipeMode", bool(l.RecipeMode));
        Add(out, "TEndLotLinks::UnitIDTesterActivated", bool(l.UnitIDTesterActivated));
        Add(out, "TEndLotLinks::SwitchOffBarcodeInspection", bool(l.SwitchOffBarcodeInspection));
        Add(out, "TEndLotLinks::CloseTcpTestDatalogs", bool(l.CloseTcpTestDatalogs));
        Add(out, "TEndLotLinks::EndTestBinDataLoggers", bool(l.EndTestBinDataLoggers));
        Add(out, "TEndLotLinks::EndVisionBinDataLogger", bool(l.EndVisionBinDataLogger));
        Add(out, "TEndLotLinks::EndReelScanInfoFiles", bool(l.EndReelScanInfoFiles));
        Add(out, "TEndLotLinks::SaveDailyErrorLine", bool(l.SaveDailyErrorLine));
        Add(out, "TEndLotLinks::UploadScannerLog", bool(l.UploadScannerLog));
        Add(out, "TEndLotLinks::PurgeOldFiles", bool(l.PurgeOldFiles));
        Add(out, "TEndLotLinks::SpcLog", bool(l.SpcLog));
        Add(out, "TEndLotLinks::StaffID", bool(l.StaffID));
        Add(out, "TEndLotLinks::OperatorName", bool(l.OperatorName));
        Add(out, "TEndLotLinks::SetSpcLotActive", bool(l.SetSpcLotActive));
    }
    if (frmCreateNewLot) {
        const TCreateNewLotLinks& l = frmCreateNewLot->Links;
        Add(out, "TCreateNewLotLinks::RecipeDatabase.Activated", bool(l.RecipeDatabase.Activated));
        Add(out, "TCreateNewLotLinks::RecipeDatabase.PriorityByMachineId",
            bool(l.RecipeDatabase.PriorityByMachineId));
        Add(out, "TCreateNewLotLinks::RecipeDatabase.Connect", bool(l.RecipeDatabase.Connect));
        Add(out, "TCreateNewLotLinks::RecipeDatabase.Disconnect",
            bool(l.RecipeDatabase.Disconnect));
        Add(out, "TCreateNewLotLinks::RecipeDatabase.WriteRecipeFileHeader",
            bool(l.RecipeDatabase.WriteRecipeFileHeader));
        Add(out, "TCreateNewLotLinks::RecipeDatabase.RetrieveDevice",
            bool(l.RecipeDatabase.RetrieveDevice));
        Add(out, "TCreateNewLotLinks::RecipeDatabase.StatusText",
            bool(l.RecipeDatabase.StatusText));
        Add(out, "TCreateNewLotLinks::CustomerID", bool(l.CustomerID));
        Add(out, "TCreateNewLotLinks::ScannerTimeOutMs", bool(l.ScannerTimeOutMs));
        Add(out, "TCreateNewLotLinks::MachineCapability", bool(l.MachineCapability));
        Add(out, "TCreateNewLotLinks::MachineModeAnswer", bool(l.MachineModeAnswer));
        Add(out, "TCreateNewLotLinks::SpcLotDue", bool(l.SpcLotDue));
        Add(out, "TCreateNewLotLinks::ProgramNameFeature", bool(l.ProgramNameFeature));
        Add(out, "TCreateNewLotLinks::PartialReelRemoval", bool(l.PartialReelRemoval));
        Add(out, "TCreateNewLotLinks::UserFactorPercent", bool(l.UserFactorPercent));
        Add(out, "TCreateNewLotLinks::LabelWord1", bool(l.LabelWord1));
        Add(out, "TCreateNewLotLinks::HostLotIdRules", bool(l.HostLotIdRules));
        Add(out, "TCreateNewLotLinks::DualLotRunning", bool(l.DualLotRunning));
        Add(out, "TCreateNewLotLinks::HistoryLine", bool(l.HistoryLine));
        Add(out, "TCreateNewLotLinks::FilterChipTypes", bool(l.FilterChipTypes));
        Add(out, "TCreateNewLotLinks::NewLotPending", bool(l.NewLotPending));
        Add(out, "TCreateNewLotLinks::ReopenMasterTables", bool(l.ReopenMasterTables));
    }
    if (frmManualMode) {
        const TManualModeLinks& l = frmManualMode->Links;
        Add(out, "TManualModeLinks::PostProgramError", bool(l.PostProgramError));
        Add(out, "TManualModeLinks::ReelProcessor", bool(l.ReelProcessor));
        Add(out, "TManualModeLinks::AddScannerLogLine", bool(l.AddScannerLogLine));
        Add(out, "TManualModeLinks::SamplingActivated", bool(l.SamplingActivated));
        Add(out, "TManualModeLinks::EndSampling", bool(l.EndSampling));
        Add(out, "TManualModeLinks::ShowTapeLength", bool(l.ShowTapeLength));
        Add(out, "TManualModeLinks::ModuleFitted", bool(l.ModuleFitted));
        Add(out, "TManualModeLinks::VisionDescriptions", bool(l.VisionDescriptions));
        Add(out, "TManualModeLinks::UnfreezeMainSorter", bool(l.UnfreezeMainSorter));
        Add(out, "TManualModeLinks::UnfreezeOtherSorters", bool(l.UnfreezeOtherSorters));
        Add(out, "TManualModeLinks::IssueDadudoCommand", bool(l.IssueDadudoCommand));
        Add(out, "TManualModeLinks::UncheckMenuItem", bool(l.UncheckMenuItem));
        Add(out, "TManualModeLinks::SetStatusText", bool(l.SetStatusText));
        Add(out, "TManualModeLinks::AddAuditLine", bool(l.AddAuditLine));
        Add(out, "TManualModeLinks::StaffID", bool(l.StaffID));
        Add(out, "TManualModeLinks::OperatorName", bool(l.OperatorName));
        Add(out, "TManualModeLinks::StationInUse", bool(l.StationInUse));
    }
    if (frmErrorMsg) {
        const TErrorMsgLinks& l = frmErrorMsg->Links;
        Add(out, "TErrorMsgLinks::RecordError", bool(l.RecordError));
        Add(out, "TErrorMsgLinks::LifespanDailyLog", bool(l.LifespanDailyLog));
        Add(out, "TErrorMsgLinks::BinSlipDailyLog", bool(l.BinSlipDailyLog));
    }
    if (frmMainForm) {
        const TBinScanLinks& l = frmMainForm->BinScanLinks;
        Add(out, "TBinScanLinks::BinBarcode", bool(l.BinBarcode));
        Add(out, "TBinScanLinks::BinSlipActivated", bool(l.BinSlipActivated));
        Add(out, "TBinScanLinks::BinSorter", bool(l.BinSorter));
        Add(out, "TBinScanLinks::OtherRejectBinSorter", bool(l.OtherRejectBinSorter));
        Add(out, "TBinScanLinks::VisionRejectBinSorter", bool(l.VisionRejectBinSorter));
        Add(out, "TBinScanLinks::FlexiBin", bool(l.FlexiBin));
        Add(out, "TBinScanLinks::MachineID", bool(l.MachineID));
        Add(out, "TBinScanLinks::HostLotID", bool(l.HostLotID));
        Add(out, "TBinScanLinks::IssueDadudoCommand", bool(l.IssueDadudoCommand));
        Add(out, "TBinScanLinks::NoOfBinPerTwinRVSorter", bool(l.NoOfBinPerTwinRVSorter));
        Add(out, "TBinScanLinks::CloseReassignment", bool(l.CloseReassignment));
        Add(out, "TBinScanLinks::SetCondition", bool(l.SetCondition));
        Add(out, "TBinScanLinks::ShowLastScan", bool(l.ShowLastScan));
        Add(out, "TBinScanLinks::BringBinDisplayForward", bool(l.BringBinDisplayForward));
        Add(out, "TBinScanLinks::ShowSortBinPage", bool(l.ShowSortBinPage));
        Add(out, "TBinScanLinks::ShowHighYieldPage", bool(l.ShowHighYieldPage));
        Add(out, "TBinScanLinks::PendingMemo", bool(l.PendingMemo));
        Add(out, "TBinScanLinks::ClosePrintBinDialog", bool(l.ClosePrintBinDialog));
    }
    if (frmOrvonet)
        Add(out, "TOrvonetLinks::SetDiagnosticsMode", bool(frmOrvonet->Links.SetDiagnosticsMode));
    if (TfrmPrintBin) {
        const TTfrmPrintBin& f = *TfrmPrintBin;
        Add(out, "TTfrmPrintBin::PendingBinList", bool(f.PendingBinList));
        Add(out, "TTfrmPrintBin::BinSlipActive", bool(f.BinSlipActive));
        Add(out, "TTfrmPrintBin::DebugMode", bool(f.DebugMode));
    }
    if (frmMainForm) {
        const TMainServices::TMenuLinks& l = frmMainForm->MenuLinks;
        Add(out, "TMenuLinks::DetapeActivated", bool(l.DetapeActivated));
        Add(out, "TMenuLinks::BinSlipActivated", bool(l.BinSlipActivated));
        Add(out, "TMenuLinks::OpenIXEPort", bool(l.OpenIXEPort));
        Add(out, "TMenuLinks::RefreshHighYieldGroup", bool(l.RefreshHighYieldGroup));
        Add(out, "TMenuLinks::ApplyMenuLevels", bool(l.ApplyMenuLevels));
        Add(out, "TMenuLinks::CloseTestBinDataLoggers", bool(l.CloseTestBinDataLoggers));
        Add(out, "TMenuLinks::CloseVisionBinDataLogger", bool(l.CloseVisionBinDataLogger));
    }
    if (frmVision) {
        const TVisionLinks& l = frmVision->Links;
        Add(out, "TVisionLinks::Settings", bool(l.Settings));
        Add(out, "TVisionLinks::MachineType", bool(l.MachineType));
        Add(out, "TVisionLinks::CustomerID", bool(l.CustomerID));
        Add(out, "TVisionLinks::HostMachineID", bool(l.HostMachineID));
        Add(out, "TVisionLinks::StatusDialog", bool(l.StatusDialog));
        Add(out, "TVisionLinks::UnitIDTesterActivated", bool(l.UnitIDTesterActivated));
        Add(out, "TVisionLinks::BarcodeInspectionActivated", bool(l.BarcodeInspectionActivated));
        Add(out, "TVisionLinks::SetBarcodeInspectionActivated",
            bool(l.SetBarcodeInspectionActivated));
        Add(out, "TVisionLinks::TopVisionUnitIDReceived", bool(l.TopVisionUnitIDReceived));
        Add(out, "TVisionLinks::SetStopRequest", bool(l.SetStopRequest));
        Add(out, "TVisionLinks::PostErrorWithText", bool(l.PostErrorWithText));
        Add(out, "TVisionLinks::PostProgramError", bool(l.PostProgramError));
    }
    if (frmQAResultForm) {
        const TQAResultLinks& l = frmQAResultForm->Links;
        Add(out, "TQAResultLinks::LifespanLimitReached", bool(l.LifespanLimitReached));
        Add(out, "TQAResultLinks::SetTapedQtyLabel", bool(l.SetTapedQtyLabel));
        Add(out, "TQAResultLinks::AutoRun", bool(l.AutoRun));
    }
    if (frmDetape) {
        const TDetapeLinks& l = frmDetape->Links;
        Add(out, "TDetapeLinks::LotNumber", bool(l.LotNumber));
        Add(out, "TDetapeLinks::TapeStationActivated", bool(l.TapeStationActivated));
        Add(out, "TDetapeLinks::TapeGroup", bool(l.TapeGroup));
        Add(out, "TDetapeLinks::TapeBauNo", bool(l.TapeBauNo));
        Add(out, "TDetapeLinks::TapeQtyTaped", bool(l.TapeQtyTaped));
        Add(out, "TDetapeLinks::ScannedLabelInUse", bool(l.ScannedLabelInUse));
        Add(out, "TDetapeLinks::ScannedLabel", bool(l.ScannedLabel));
        Add(out, "TDetapeLinks::TapeStationTotal", bool(l.TapeStationTotal));
        Add(out, "TDetapeLinks::SendToTester1", bool(l.SendToTester1));
        Add(out, "TDetapeLinks::StartDetapeAbortReport", bool(l.StartDetapeAbortReport));
        Add(out, "TDetapeLinks::UserAccessLevel", bool(l.UserAccessLevel));
        Add(out, "TDetapeLinks::SetStatusText", bool(l.SetStatusText));
        Add(out, "TDetapeLinks::PurgeDaysText", bool(l.PurgeDaysText));
    }
    if (frmLotHeader) {
        const TLotHeaderLinks& l = frmLotHeader->Links;
        Add(out, "TLotHeaderLinks::SetLotHeader", bool(l.SetLotHeader));
    }
    if (frmMachineStats) {
        const TfrmMachineStats::Links& l = frmMachineStats->StatsLinks;
        Add(out, "TfrmMachineStats::Links::MachineStopped", bool(l.MachineStopped));
        Add(out, "TfrmMachineStats::Links::CopyMachineIdentity", bool(l.CopyMachineIdentity));
        Add(out, "TfrmMachineStats::Links::RemindSPC", bool(l.RemindSPC));
        Add(out, "TfrmMachineStats::Links::ShowSPCIndicator", bool(l.ShowSPCIndicator));
        Add(out, "TfrmMachineStats::Links::PostErrorByNumber", bool(l.PostErrorByNumber));
        Add(out, "TfrmMachineStats::Links::LotInputQuantity", bool(l.LotInputQuantity));
        Add(out, "TfrmMachineStats::Links::StationActivated", bool(l.StationActivated));
        Add(out, "TfrmMachineStats::Links::StationScanQty", bool(l.StationScanQty));
        Add(out, "TfrmMachineStats::Links::StationTapedQty", bool(l.StationTapedQty));
        Add(out, "TfrmMachineStats::Links::LabelWord1", bool(l.LabelWord1));
        Add(out, "TfrmMachineStats::Links::LotManagementActive", bool(l.LotManagementActive));
        Add(out, "TfrmMachineStats::Links::LotManagementAllowsRun", bool(l.LotManagementAllowsRun));
        Add(out, "TfrmMachineStats::Links::TwinMachine", bool(l.TwinMachine));
        Add(out, "TfrmMachineStats::Links::Side1AllowsRun", bool(l.Side1AllowsRun));
    }
    if (frmTester) {
        const TReassignBinLinks l = frmTester->ReassignBinLinks();
        Add(out, "TReassignBinLinks::MachineType", bool(l.MachineType));
        Add(out, "TReassignBinLinks::StopMachine", bool(l.StopMachine));
        Add(out, "TReassignBinLinks::SetManualScanBin", bool(l.SetManualScanBin));
        Add(out, "TReassignBinLinks::AckRemoteControl", bool(l.AckRemoteControl));
        Add(out, "TReassignBinLinks::AddLogLine", bool(l.AddLogLine));
        Add(out, "TReassignBinLinks::InsertLogLine", bool(l.InsertLogLine));
        Add(out, "TReassignBinLinks::StartFullBinMapTransfer", bool(l.StartFullBinMapTransfer));
    }
    if (frmTester) {
        const TTesterQMBindings& l = frmTester->QMBindings;
        Add(out, "TTesterQMBindings::MachineType", bool(l.MachineType));
        Add(out, "TTesterQMBindings::SetLotPrerunActive", bool(l.SetLotPrerunActive));
        Add(out, "TTesterQMBindings::LotPrerunActive", bool(l.LotPrerunActive));
        Add(out, "TTesterQMBindings::ClearLotData", bool(l.ClearLotData));
        Add(out, "TTesterQMBindings::ResetTesterCounters", bool(l.ResetTesterCounters));
        Add(out, "TTesterQMBindings::SendLotProtocol", bool(l.SendLotProtocol));
        Add(out, "TTesterQMBindings::RunLotStart", bool(l.RunLotStart));
        Add(out, "TTesterQMBindings::RemotePreRunBeginLot", bool(l.RemotePreRunBeginLot));
        Add(out, "TTesterQMBindings::RemoteNewLot", bool(l.RemoteNewLot));
        Add(out, "TTesterQMBindings::RemoteReRegisterChipType", bool(l.RemoteReRegisterChipType));
        Add(out, "TTesterQMBindings::OpenReassignment", bool(l.OpenReassignment));
        Add(out, "TTesterQMBindings::ResetTesterPort", bool(l.ResetTesterPort));
        Add(out, "TTesterQMBindings::LogDatalogHeader", bool(l.LogDatalogHeader));
        Add(out, "TTesterQMBindings::LogDatalog", bool(l.LogDatalog));
        Add(out, "TTesterQMBindings::LogSummary", bool(l.LogSummary));
        Add(out, "TTesterQMBindings::HasTester1", bool(l.HasTester1));
        Add(out, "TTesterQMBindings::HasTester2", bool(l.HasTester2));
        Add(out, "TTesterQMBindings::AddOnlineLogLine", bool(l.AddOnlineLogLine));
        Add(out, "TTesterQMBindings::TestModeText", bool(l.TestModeText));
        Add(out, "TTesterQMBindings::SideActivated", bool(l.SideActivated));
        Add(out, "TTesterQMBindings::QueryBinDefinitions", bool(l.QueryBinDefinitions));
        Add(out, "TTesterQMBindings::TapeBauNo", bool(l.TapeBauNo));
        Add(out, "TTesterQMBindings::TapeRequiredQuantity", bool(l.TapeRequiredQuantity));
        Add(out, "TTesterQMBindings::TapeScannerActivated", bool(l.TapeScannerActivated));
        Add(out, "TTesterQMBindings::BarcodeScanOption", bool(l.BarcodeScanOption));
        Add(out, "TTesterQMBindings::ScannedLabelData", bool(l.ScannedLabelData));
        Add(out, "TTesterQMBindings::DetapeTapedRecord", bool(l.DetapeTapedRecord));
        Add(out, "TTesterQMBindings::ClearDetapeTapedRecord", bool(l.ClearDetapeTapedRecord));
        Add(out, "TTesterQMBindings::DetapeRunningRecord", bool(l.DetapeRunningRecord));
        Add(out, "TTesterQMBindings::DetapeTotalReelQty", bool(l.DetapeTotalReelQty));
        Add(out, "TTesterQMBindings::DetapedQty", bool(l.DetapedQty));
        Add(out, "TTesterQMBindings::PostProgramError", bool(l.PostProgramError));
    }
    if (frmMainForm) {
        const TMainThreadHost l = frmMainForm->MainThreadHost();
        Add(out, "TMainThreadHost::MachineType", bool(l.MachineType));
        Add(out, "TMainThreadHost::DebugMode", bool(l.DebugMode));
        Add(out, "TMainThreadHost::DetapeActivated", bool(l.DetapeActivated));
        Add(out, "TMainThreadHost::LotPrerunActive", bool(l.LotPrerunActive));
        Add(out, "TMainThreadHost::PostProgramError", bool(l.PostProgramError));
        Add(out, "TMainThreadHost::ShowPlcError", bool(l.ShowPlcError));
        Add(out, "TMainThreadHost::ResetErrorIfVisible", bool(l.ResetErrorIfVisible));
        Add(out, "TMainThreadHost::LotManagementActive", bool(l.LotManagementActive));
        Add(out, "TMainThreadHost::LotManagementAllowsRun", bool(l.LotManagementAllowsRun));
        Add(out, "TMainThreadHost::Side1AllowsRun", bool(l.Side1AllowsRun));
        Add(out, "TMainThreadHost::Side2AllowsRun", bool(l.Side2AllowsRun));
        Add(out, "TMainThreadHost::StartLot", bool(l.StartLot));
        Add(out, "TMainThreadHost::RunEndLotModule", bool(l.RunEndLotModule));
        Add(out, "TMainThreadHost::EndLotButton", bool(l.EndLotButton));
        Add(out, "TMainThreadHost::StepperReference", bool(l.StepperReference));
        Add(out, "TMainThreadHost::AckLotFunction", bool(l.AckLotFunction));
        Add(out, "TMainThreadHost::SmartBinActivated", bool(l.SmartBinActivated));
        Add(out, "TMainThreadHost::BinFullReachThreshold", bool(l.BinFullReachThreshold));
        Add(out, "TMainThreadHost::GetSendBinFullReachCommand", bool(l.GetSendBinFullReachCommand));
        Add(out, "TMainThreadHost::SetSendBinFullReachCommand", bool(l.SetSendBinFullReachCommand));
        Add(out, "TMainThreadHost::HasFreeLocationBinDualDrawer",
            bool(l.HasFreeLocationBinDualDrawer));
        Add(out, "TMainThreadHost::LocationBinPgmBin", bool(l.LocationBinPgmBin));
        Add(out, "TMainThreadHost::SendBinFullReach", bool(l.SendBinFullReach));
        Add(out, "TMainThreadHost::AddTesterLogLine", bool(l.AddTesterLogLine));
        Add(out, "TMainThreadHost::RefreshYieldPages", bool(l.RefreshYieldPages));
        Add(out, "TMainThreadHost::RefreshPLCCounterLabels", bool(l.RefreshPLCCounterLabels));
        Add(out, "TMainThreadHost::RefreshHighYieldBinPages", bool(l.RefreshHighYieldBinPages));
        Add(out, "TMainThreadHost::RefreshHighYieldBinResultMapping",
            bool(l.RefreshHighYieldBinResultMapping));
        Add(out, "TMainThreadHost::PostHighYieldBinMessage", bool(l.PostHighYieldBinMessage));
        Add(out, "TMainThreadHost::TapeStationCounter", bool(l.TapeStationCounter));
        Add(out, "TMainThreadHost::TapeScannerReady", bool(l.TapeScannerReady));
        Add(out, "TMainThreadHost::TriggerTapeStationScan", bool(l.TriggerTapeStationScan));
        Add(out, "TMainThreadHost::UpdateScanByIndex", bool(l.UpdateScanByIndex));
        Add(out, "TMainThreadHost::PartialOrFullReelAbortFeature",
            bool(l.PartialOrFullReelAbortFeature));
        Add(out, "TMainThreadHost::TapeAbortQASampleAutoCut", bool(l.TapeAbortQASampleAutoCut));
        Add(out, "TMainThreadHost::SetTapeFlag", bool(l.SetTapeFlag));
        Add(out, "TMainThreadHost::ShowSamplingReached", bool(l.ShowSamplingReached));
        Add(out, "TMainThreadHost::EnableSamplingButton", bool(l.EnableSamplingButton));
        Add(out, "TMainThreadHost::TapeSampleRequested", bool(l.TapeSampleRequested));
        Add(out, "TMainThreadHost::TapePanelRed", bool(l.TapePanelRed));
        Add(out, "TMainThreadHost::DetapeCounter", bool(l.DetapeCounter));
        Add(out, "TMainThreadHost::UnitIdActivated", bool(l.UnitIdActivated));
        Add(out, "TMainThreadHost::RefreshUnitIdCounters", bool(l.RefreshUnitIdCounters));
        Add(out, "TMainThreadHost::MachineDataCount", bool(l.MachineDataCount));
    }
}

void HandOverPeers(std::vector<HookState>& out)
{
    Peer(out, "AddTestBinRecord",
         Overrides(&TTesterHandOverPeers::AddTestBinRecord, &IHandOverPeers::AddTestBinRecord));
    Peer(out, "AddVisionBinRecord",
         Overrides(&TTesterHandOverPeers::AddVisionBinRecord, &IHandOverPeers::AddVisionBinRecord));
    Peer(out, "CheckTapeReelEnd",
         Overrides(&TTesterHandOverPeers::CheckTapeReelEnd, &IHandOverPeers::CheckTapeReelEnd));
    Peer(out, "ClearEndLotConfirmed",
         Overrides(&TTesterHandOverPeers::ClearEndLotConfirmed,
                   &IHandOverPeers::ClearEndLotConfirmed));
    Peer(out, "DatalogDiagnosticChecked",
         Overrides(&TTesterHandOverPeers::DatalogDiagnosticChecked,
                   &IHandOverPeers::DatalogDiagnosticChecked));
    Peer(out, "DetapeAbortAcknowledged",
         Overrides(&TTesterHandOverPeers::DetapeAbortAcknowledged,
                   &IHandOverPeers::DetapeAbortAcknowledged));
    Peer(out, "DetapeTapeReportAcknowledged",
         Overrides(&TTesterHandOverPeers::DetapeTapeReportAcknowledged,
                   &IHandOverPeers::DetapeTapeReportAcknowledged));
    Peer(out, "EndLotConfirmed",
         Overrides(&TTesterHandOverPeers::EndLotConfirmed, &IHandOverPeers::EndLotConfirmed));
    Peer(out, "FCBinNo", Overrides(&TTesterHandOverPeers::FCBinNo, &IHandOverPeers::FCBinNo));
    Peer(out, "MachineStopped",
         Overrides(&TTesterHandOverPeers::MachineStopped, &IHandOverPeers::MachineStopped));
    Peer(out, "ProcessDetapeInfo",
         Overrides(&TTesterHandOverPeers::ProcessDetapeInfo, &IHandOverPeers::ProcessDetapeInfo));
    Peer(out, "QMAckReceived",
         Overrides(&TTesterHandOverPeers::QMAckReceived, &IHandOverPeers::QMAckReceived));
    Peer(out, "QMConnectServer",
         Overrides(&TTesterHandOverPeers::QMConnectServer, &IHandOverPeers::QMConnectServer));
    Peer(out, "QMDatalogType",
         Overrides(&TTesterHandOverPeers::QMDatalogType, &IHandOverPeers::QMDatalogType));
    Peer(out, "QMLastDatalog",
         Overrides(&TTesterHandOverPeers::QMLastDatalog, &IHandOverPeers::QMLastDatalog));
    Peer(out, "QMReelOption",
         Overrides(&TTesterHandOverPeers::QMReelOption, &IHandOverPeers::QMReelOption));
    Peer(out, "QMReplyPending",
         Overrides(&TTesterHandOverPeers::QMReplyPending, &IHandOverPeers::QMReplyPending));
    Peer(out, "QMSendCombinedDatalog",
         Overrides(&TTesterHandOverPeers::QMSendCombinedDatalog,
                   &IHandOverPeers::QMSendCombinedDatalog));
    Peer(out, "QMSendDatalog",
         Overrides(&TTesterHandOverPeers::QMSendDatalog, &IHandOverPeers::QMSendDatalog));
    Peer(out, "ReportLine",
         Overrides(&TTesterHandOverPeers::ReportLine, &IHandOverPeers::ReportLine));
    Peer(out, "RestoreDetapeGroupBox",
         Overrides(&TTesterHandOverPeers::RestoreDetapeGroupBox,
                   &IHandOverPeers::RestoreDetapeGroupBox));
    Peer(out, "SETVARType",
         Overrides(&TTesterHandOverPeers::SETVARType, &IHandOverPeers::SETVARType));
    Peer(out, "SendDetapeAbortReport",
         Overrides(&TTesterHandOverPeers::SendDetapeAbortReport,
                   &IHandOverPeers::SendDetapeAbortReport));
    Peer(out, "SendDetapeTapeReelReport",
         Overrides(&TTesterHandOverPeers::SendDetapeTapeReelReport,
                   &IHandOverPeers::SendDetapeTapeReelReport));
    Peer(out, "SendTapeReelReport",
         Overrides(&TTesterHandOverPeers::SendTapeReelReport, &IHandOverPeers::SendTapeReelReport));
    Peer(out, "SetDetapeAbortAcknowledged",
         Overrides(&TTesterHandOverPeers::SetDetapeAbortAcknowledged,
                   &IHandOverPeers::SetDetapeAbortAcknowledged));
    Peer(out, "SetDetapeTapeReportAcknowledged",
         Overrides(&TTesterHandOverPeers::SetDetapeTapeReportAcknowledged,
                   &IHandOverPeers::SetDetapeTapeReportAcknowledged));
    Peer(out, "SetQMAckReceived",
         Overrides(&TTesterHandOverPeers::SetQMAckReceived, &IHandOverPeers::SetQMAckReceived));
    Peer(out, "SetQMReplyPending",
         Overrides(&TTesterHandOverPeers::SetQMReplyPending, &IHandOverPeers::SetQMReplyPending));
    Peer(out, "SetTCPSETVARAcknowledged",
         Overrides(&TTesterHandOverPeers::SetTCPSETVARAcknowledged,
                   &IHandOverPeers::SetTCPSETVARAcknowledged));
    Peer(out, "SetTCPSETVARSent",
         Overrides(&TTesterHandOverPeers::SetTCPSETVARSent, &IHandOverPeers::SetTCPSETVARSent));
    Peer(out, "SetTapeReportAcknowledged",
         Overrides(&TTesterHandOverPeers::SetTapeReportAcknowledged,
                   &IHandOverPeers::SetTapeReportAcknowledged));
    Peer(out, "StationActivated",
         Overrides(&TTesterHandOverPeers::StationActivated, &IHandOverPeers::StationActivated));
    Peer(out, "TCPConnectTester",
         Overrides(&TTesterHandOverPeers::TCPConnectTester, &IHandOverPeers::TCPConnectTester));
    Peer(out, "TCPConnected",
         Overrides(&TTesterHandOverPeers::TCPConnected, &IHandOverPeers::TCPConnected));
    Peer(out, "TCPGetResultBin",
         Overrides(&TTesterHandOverPeers::TCPGetResultBin, &IHandOverPeers::TCPGetResultBin));
    Peer(out, "TCPIPDiagnosticChecked",
         Overrides(&TTesterHandOverPeers::TCPIPDiagnosticChecked,
                   &IHandOverPeers::TCPIPDiagnosticChecked));
    Peer(out, "TCPLastDataRequest",
         Overrides(&TTesterHandOverPeers::TCPLastDataRequest, &IHandOverPeers::TCPLastDataRequest));
    Peer(out, "TCPLastSetVar",
         Overrides(&TTesterHandOverPeers::TCPLastSetVar, &IHandOverPeers::TCPLastSetVar));
    Peer(out, "TCPPositionTester",
         Overrides(&TTesterHandOverPeers::TCPPositionTester, &IHandOverPeers::TCPPositionTester));
    Peer(out, "TCPSETVARAcknowledged",
         Overrides(&TTesterHandOverPeers::TCPSETVARAcknowledged,
                   &IHandOverPeers::TCPSETVARAcknowledged));
    Peer(out, "TCPSETVARSent",
         Overrides(&TTesterHandOverPeers::TCPSETVARSent, &IHandOverPeers::TCPSETVARSent));
    Peer(out, "TCPSendDataRequest",
         Overrides(&TTesterHandOverPeers::TCPSendDataRequest, &IHandOverPeers::TCPSendDataRequest));
    Peer(out, "TCPSendFTBin",
         Overrides(&TTesterHandOverPeers::TCPSendFTBin, &IHandOverPeers::TCPSendFTBin));
    Peer(out, "TCPSendSplitTestAndFTBin",
         Overrides(&TTesterHandOverPeers::TCPSendSplitTestAndFTBin,
                   &IHandOverPeers::TCPSendSplitTestAndFTBin));
    Peer(out, "TCPSendSplitTestBin",
         Overrides(&TTesterHandOverPeers::TCPSendSplitTestBin,
                   &IHandOverPeers::TCPSendSplitTestBin));
    Peer(out, "TCPShiftResults",
         Overrides(&TTesterHandOverPeers::TCPShiftResults, &IHandOverPeers::TCPShiftResults));
    Peer(out, "TapeReportAcknowledged",
         Overrides(&TTesterHandOverPeers::TapeReportAcknowledged,
                   &IHandOverPeers::TapeReportAcknowledged));
    Peer(out, "TapeStationActivated",
         Overrides(&TTesterHandOverPeers::TapeStationActivated,
                   &IHandOverPeers::TapeStationActivated));
    Peer(out, "UnitIDActivated",
         Overrides(&TTesterHandOverPeers::UnitIDActivated, &IHandOverPeers::UnitIDActivated));
    Peer(out, "UnitIDAtTestPosition",
         Overrides(&TTesterHandOverPeers::UnitIDAtTestPosition,
                   &IHandOverPeers::UnitIDAtTestPosition));
    Peer(out, "UnitIDSend",
         Overrides(&TTesterHandOverPeers::UnitIDSend, &IHandOverPeers::UnitIDSend));
    Peer(out, "UnitIDShift",
         Overrides(&TTesterHandOverPeers::UnitIDShift, &IHandOverPeers::UnitIDShift));
    Peer(out, "UnitIDVisionBarcodeInspection",
         Overrides(&TTesterHandOverPeers::UnitIDVisionBarcodeInspection,
                   &IHandOverPeers::UnitIDVisionBarcodeInspection));
    Peer(out, "WriteDetapeInputRecord",
         Overrides(&TTesterHandOverPeers::WriteDetapeInputRecord,
                   &IHandOverPeers::WriteDetapeInputRecord));
    Peer(out, "WriteFullBinMap",
         Overrides(&TTesterHandOverPeers::WriteFullBinMap, &IHandOverPeers::WriteFullBinMap));
    Peer(out, "WriteReelTapedQuantity",
         Overrides(&TTesterHandOverPeers::WriteReelTapedQuantity,
                   &IHandOverPeers::WriteReelTapedQuantity));
}

}  // namespace

std::vector<HookState> HookCensus()
{
    std::vector<HookState> out;
    LinksStructs(out);
    HandOverPeers(out);
    return out;
}
