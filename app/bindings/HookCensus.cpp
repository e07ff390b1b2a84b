// Every hook the start-up wiring binds, walked once it has run: a links struct's member that holds
// no function, or a hand-over peer question the tester form's peers leave to the interface's
// default answer, or a form's peer object left to the form's "no peers" stand-in, makes its step
// answer a silent "no". The reel setup's links are not here: the lot start binds them each time it
// opens that window (TfrmStartLot::ShowReelSetup).
#include "app/bindings/HookCensus.h"
#include "app/bindings/ProgramWiring.h"
#include "core/GlobalVariable.h"
#include "dblink/BinSlipBinMapping.h"
#include "dblink/ReprintBinSlipLabel.h"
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
#include "reports/VarianceCount.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormBinScans.h"
#include "ui/main/PrintBin.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/MultiBinModuleSetup.h"
#include "ui/setup/Password.h"

#include <functional>
#include <type_traits>

namespace {

void Add(std::vector<HookState>& out, const std::string& name, bool bound)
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

// Each links struct's hooks come from the list its members are declared from, so a hook added to
// a struct is walked here without a line of its own.
void LinksStructs(std::vector<HookState>& out)
{
    std::string prefix;
#define KV_FIELD(...)
#define KV_OWN(...)
#define KV_HOOK(name, ...) Add(out, prefix + #name, bool(l.name));
    if (frmStartLot) {
        const TfrmStartLot& l = *frmStartLot;
        prefix = "TfrmStartLot::";
#include "ui/lot/StartLotHooks.def"
    }
    if (frmViewBinSetting) {
        const TfrmViewBinSetting& l = *frmViewBinSetting;
        prefix = "TfrmViewBinSetting::";
#include "ui/lot/ViewBinSettingHooks.def"
    }
    {
        const TfrmMultiBinModuleSetup::TBinDisplayLinks& l = TfrmMultiBinModuleSetup::BinDisplay;
        prefix = "TBinDisplayLinks::";
#include "ui/setup/MultiBinSetupLinks.def"
    }
    {
        const TfrmPassword::TLinks& l = TfrmPassword::Links;
        prefix = "TfrmPassword::Links.";
#include "ui/setup/PasswordLinks.def"
    }
    if (frmStartLot) {
        const TStartLotSteps& l = frmStartLot->Steps;
        prefix = "TStartLotSteps::";
#include "ui/lot/StartLotSteps.def"
    }
    if (frmStartLot) {
        const TEndLotLinks& l = frmStartLot->EndLotLinks;
        prefix = "TEndLotLinks::";
#include "ui/lot/EndLotLinks.def"
    }
    if (frmCreateNewLot) {
        const TCreateNewLotLinks::TRecipeDatabase& l = frmCreateNewLot->Links.RecipeDatabase;
        prefix = "TCreateNewLotLinks::RecipeDatabase.";
#include "model/RecipeDatabaseLinks.def"
    }
    if (frmCreateNewLot) {
        const TCreateNewLotLinks& l = frmCreateNewLot->Links;
        prefix = "TCreateNewLotLinks::";
#include "model/CreateNewLotLinks.def"
    }
    if (frmManualMode) {
        const TManualModeLinks& l = frmManualMode->Links;
        prefix = "TManualModeLinks::";
#include "ui/manual/ManualModeLinks.def"
    }
    if (frmErrorMsg) {
        const TErrorMsgLinks& l = frmErrorMsg->Links;
        prefix = "TErrorMsgLinks::";
#include "ui/main/ErrorMsgLinks.def"
    }
    if (frmMainForm) {
        const TBinScanLinks& l = frmMainForm->BinScanLinks;
        prefix = "TBinScanLinks::";
#include "ui/main/BinScanLinks.def"
    }
    if (frmBinSlipBinMapping) {
        Add(out, "TfrmBinSlipBinMapping::BinSlip", bool(frmBinSlipBinMapping->BinSlip));
        Add(out, "TfrmBinSlipBinMapping::ShowVisionRejectBinNames",
            bool(frmBinSlipBinMapping->ShowVisionRejectBinNames));
    }
    if (frmReprintBinSlipLabel)
        Add(out, "TfrmReprintBinSlipLabel::BinSlip", bool(frmReprintBinSlipLabel->BinSlip));
    if (frmOrvonet) {
        const TOrvonetLinks& l = frmOrvonet->Links;
        prefix = "TOrvonetLinks::";
#include "hostlink/OrvonetLinks.def"
    }
    if (TfrmPrintBin) {
        const TTfrmPrintBin& l = *TfrmPrintBin;
        prefix = "TTfrmPrintBin::";
#include "ui/main/PrintBinHooks.def"
    }
    if (frmMainForm) {
        const TMainServices::TMenuLinks& l = frmMainForm->MenuLinks;
        prefix = "TMenuLinks::";
#include "station/MenuLinks.def"
    }
    if (frmVision) {
        const TVisionLinks& l = frmVision->Links;
        prefix = "TVisionLinks::";
#include "links/vision/VisionLinks.def"
    }
    if (frmQAResultForm) {
        const TQAResultLinks& l = frmQAResultForm->Links;
        prefix = "TQAResultLinks::";
#include "links/scan/QAResultLinks.def"
    }
    if (frmDetape) {
        const TDetapeLinks& l = frmDetape->Links;
        prefix = "TDetapeLinks::";
#include "links/scan/DetapeLinks.def"
    }
    if (frmPLCUserSettings) {
        const TPLCUserSettingsLinks& l = frmPLCUserSettings->Links;
        prefix = "TPLCUserSettingsLinks::";
#include "ui/setup/PLCUserSettingsLinks.def"
    }
    if (frmLotHeader) {
        const TLotHeaderLinks& l = frmLotHeader->Links;
        prefix = "TLotHeaderLinks::";
#include "links/scan/LotHeaderLinks.def"
    }
    if (frmMachineStats) {
        const TfrmMachineStats::Links& l = frmMachineStats->StatsLinks;
        prefix = "TfrmMachineStats::Links::";
#include "reports/MachineStatsLinks.def"
    }
    if (frmTester) {
        const TReassignBinLinks l = frmTester->ReassignBinLinks();
        prefix = "TReassignBinLinks::";
#include "model/ReassignBinLinks.def"
    }
    if (frmTester) {
        const TTesterQMBindings& l = frmTester->QMBindings;
        prefix = "TTesterQMBindings::";
#include "links/tester/TesterQMBindings.def"
    }
    if (frmMainForm) {
        const TMainThreadHost l = frmMainForm->MainThreadHost();
        prefix = "TMainThreadHost::";
#include "sequence/MainThreadHost.def"
    }
#undef KV_HOOK
#undef KV_OWN
#undef KV_FIELD
}

// The peer objects the forms ask the wiring for: one still the form's "no peers" stand-in (or
// none at all) is unbound.
void PeerObjects(std::vector<HookState>& out)
{
    if (TfrmVarianceCount)
        Add(out, "IVarianceCountPeers", IsProgramPeers(TfrmVarianceCount->Peers()));
    if (frmDisplayBinsQty) Add(out, "IBinDisplayPeers", IsProgramPeers(frmDisplayBinsQty->Peers()));
    // The main window asks the tape-station scanners only of stations whose scanner is
    // activated; the scanner window hands itself over when it sets up the first of them.
    if (frmMainForm && frmMainForm->GlobalVar) {
        const TGlobalVariable& g = *frmMainForm->GlobalVar;
        const bool asked = g.ActivateScanner1 || g.ActivateScanner2 || g.ActivateScanner3 ||
                           g.ActivateScanner4 || g.ActivateScanner5 || g.ActivateScanner6;
        Add(out, "ITapeStationScanners", !asked || frmMainForm->TapeStationScanners != nullptr);
    }
}

// Each question comes from the list the interface declares its virtual functions from, so a
// question added later is in the census by construction.
void HandOverPeers(std::vector<HookState>& out)
{
#define KV_PEER(name, ...) \
    Peer(out, #name, Overrides(&TTesterHandOverPeers::name, &IHandOverPeers::name));
#include "links/tester/HandOverPeers.def"
#undef KV_PEER
}

}  // namespace

std::vector<HookState> HookCensus()
{
    std::vector<HookState> out;
    LinksStructs(out);
    PeerObjects(out);
    HandOverPeers(out);
    return out;
}
