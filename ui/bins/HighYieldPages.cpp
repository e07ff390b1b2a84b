// The high-yield pages. The result-mapping page "High Yield Bin (1-20)": the pre-run settings
// group and its Save, the cans' double-click clear ("UH") and the hints of the first ten cans'
// test bins (the mapping itself is HighYieldMapping.cpp). The manual-assign page "High Yield Bin
// (Obselete)": the soft PLC's pre-run and its proposed map, or a map typed in by hand.
#include "ui/bins/DisplayBinsQty.h"

#include "ui/bins/BinDisplaySteps.h"
#include "ui/bins/HighYieldAssignSteps.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/HighYieldBinSorter.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "plc/HandshakeBits.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"

#include <string>

using bindisplay::EditNumber;
using bindisplay::Padded;

void TfrmDisplayBinsQty::SetupHighYieldPages()
{
    meHighYieldBinPreRunSettingQty->setEditMask("9999;1;0");
    meHighYieldBinPreRunInterval->setEditMask("9999;1;0");
    meThresholdPercentage->setEditMask("999;1;0");
    meHYBMappingLoopCounterSetting->setEditMask("9;1;0");
    meRejectYieldPercentage->setEditMask("999;1;0");
    BtnSave->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        BtnSaveMouseUp();
    };
    // The cans' columns: read-only, so that a double click on a quantity reaches its handler.
    // They show without a mask: a four-digit one would cut a can of 10000 units and a yield's
    // decimal point.
    for (size_t i = 0; i < meHighYieldBinQty.size(); ++i) {
        for (auto* column :
             {&meHighYieldBinAssignTestBin, &meHighYieldBinQty, &meHighYieldBinYieldPct}) {
            (*column)[i]->setEnabled(true);
            (*column)[i]->setReadOnly(true);
        }
        meHighYieldBinQty[i]->OnDblClick = [this, i](vcl::TObject*) {
            ClearHighYieldBinCan(int(i + 1));
        };
    }
    for (int can = 1; can <= 10; ++can)
        meHighYieldBinAssignTestBin[size_t(can - 1)]->OnMouseMove =
            [this, can](vcl::TObject*, vcl::TShiftState, int, int) { ShowHighYieldCanHint(can); };
}

void TfrmDisplayBinsQty::ShowHYBPreRunSettings()
{
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    meHighYieldBinPreRunSettingQty->setText(Padded(hyb->PreRunSetting, 4));
    meHighYieldBinPreRunInterval->setText(Padded(hyb->HYBPreRunInterval, 4));
    meThresholdPercentage->setText(Padded(hyb->HYBPreRunThresholdPercentage, 3));
    meRejectYieldPercentage->setText(Padded(hyb->HYBPreRunRejectYieldPercentage, 3));
    meHYBMappingLoopCounterSetting->setText(std::to_string(hyb->HYBMappingLoopCounterSetting));
    for (size_t n = 1; n <= 20; ++n)
        meHighYieldBinAssignTestBin[n - 1]->setText(std::to_string(hyb->DB88Words[n]));
}

void TfrmDisplayBinsQty::BtnSaveMouseUp()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    // The group is enabled for level 8 when a login changes through the File menu only: an
    // editor's close, another login or the automatic log-off leaves it as it was. The one
    // pressing, and the one answering the question, is asked.
    const auto allowed = [this] {
        const TGlobalVariable* g = peers_.GlobalVar();
        if (g && g->PasswordOk && g->AccessLevel >= kPreRunLevel) return true;
        Box("Master password is not valid (>= Level " + std::to_string(kPreRunLevel) + ")",
            "High Yield Bin - Setting", vcl::MB_ICONWARNING);
        UpdateHYBPreRunAccess();
        return false;
    };
    if (!allowed()) return;
    if (vcl::Dialogs::MessageBox("Save all Setting ?", "High Yield Bin - Setting",
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    if (!allowed()) return;
    auto refuse = [] {
        vcl::Dialogs::MessageBox(
            "Invalid integer value entry Setting!\r\nPlease enter a valid integer value !",
            "High Yield Bin - Setting", vcl::MB_OK);
    };
    // Each value is stored as it is read, as far as the first that is no number.
    uint32_t setting = 0, frequency = 0, interval = 0, threshold = 0, rejectYield = 0;
    if (!EditNumber(*meHighYieldBinPreRunSettingQty, setting)) return refuse();
    hyb->SetDB88Word(0, int(setting));
    hyb->WriteDB88();
    hyb->PreRunSetting = int32_t(setting);
    hyb->HYBPreRunCounter = int32_t(setting);
    if (!EditNumber(*meHYBMappingLoopCounterSetting, frequency)) return refuse();
    hyb->HYBMappingLoopCounterSetting = uint16_t(frequency);
    hyb->HYBMappingLoopCounter = uint16_t(frequency);
    if (!EditNumber(*meHighYieldBinPreRunInterval, interval)) return refuse();
    if (interval == 0) {
        vcl::Dialogs::MessageBox("PreRun Interval cannot be 0, Interval set to 100",
                                 "HYB PreRun Interval", vcl::MB_OK | vcl::MB_ICONWARNING);
        meHighYieldBinPreRunInterval->setText(Padded(100, 4));
        interval = 100;
    }
    hyb->HYBPreRunInterval = int32_t(interval);
    if (!EditNumber(*meThresholdPercentage, threshold)) return refuse();
    hyb->PreRunByCalculateThreshold = threshold != 0;
    HYBPreRunCountdown = uint32_t(hyb->HYBPreRunCounter);
    HYBPreRunIntervalQty = uint32_t(hyb->HYBPreRunInterval);
    hyb->HYBPreRunThresholdPercentage = int32_t(threshold);
    hyb->MinimumThreshold = int32_t(uint32_t(hyb->HYBPreRunInterval) * threshold / 100u);
    HYBThresholdQty = uint32_t(hyb->MinimumThreshold);
    if (!EditNumber(*meRejectYieldPercentage, rejectYield)) return refuse();
    hyb->SetHYBPreRunRejectYieldPercentage(uint16_t(rejectYield));
    hyb->SaveSettings();
}

void TfrmDisplayBinsQty::ClearHighYieldBinCan(int can)
{
    if (!CheckLevel5("HYB")) return;
    if (peers_.BinSlipWait().Activated || can == 0) return;
    if (!Confirm("Clear HYB Can H " + std::to_string(can) + " quantity?")) return;
    if (TPCPLC* link = peers_.PCPLC()) link->SendClearHYBBinQty(can);
}

void TfrmDisplayBinsQty::ShowHighYieldCanHint(int can)
{
    vcl::TMaskEdit* edit = meHighYieldBinAssignTestBin[size_t(can - 1)];
    edit->setShowHint(true);
    const CHighYieldBinSorter* cans = peers_.HighYieldBinSorter();
    const CHighYieldBin* c = cans ? cans->GetBin(can) : nullptr;
    edit->setHint(c ? c->BinName : AnsiString());
}

// ---- The manual-assign pages "High Yield Bin (Obselete)" ----
//
// The soft PLC runs the pre-run and proposes a map in DB86, or the operator types one in; the
// steps both programs share are bindisplay's (HighYieldAssignSteps.h).

namespace {
constexpr int kAssignCans = bindisplay::kHYBAssignCans;
}  // namespace

bool TfrmDisplayBinsQty::HYBPreRunRunning() const { return bindisplay::HYBPreRunRunning(*this); }
bool TfrmDisplayBinsQty::HYBManualAssignOpen() const
{
    return bindisplay::HYBManualAssignOpen(*this);
}

bindisplay::THYBAssignPeers TfrmDisplayBinsQty::HYBAssignPeers() const
{
    // The pages are the bin display's, at its level, their refusal under their own caption.
    return {peers_.PLCHYBDB(), peers_.PCPLC(), peers_.PLCUserSettings(), peers_.PLCReadDB53(),
            [this] { return bindisplay::LevelFive(peers_.GlobalVar(), "HYB"); }};
}

void TfrmDisplayBinsQty::SetupHighYieldAssignPages()
{
    btnHYBPreRunStart->OnClick = vcl::Bind(this, &TfrmDisplayBinsQty::btnHYBPreRunStartClick);
    btHYBManualAssign->OnClick = vcl::Bind(this, &TfrmDisplayBinsQty::btHYBManualAssignClick);
    btHYBSave->OnClick = vcl::Bind(this, &TfrmDisplayBinsQty::btHYBSaveClick);
    btHYBcancel->OnClick = vcl::Bind(this, &TfrmDisplayBinsQty::btHYBcancelClick);
    meHYBPreRunSettingQty->OnExit = vcl::Bind(this, &TfrmDisplayBinsQty::meHYBPreRunSettingQtyExit);
    for (int n = 1; n <= kAssignCans; ++n)
        meAssignTestBin[size_t(n - 1)]->OnExit = [this, n](vcl::TObject*) {
            meAssignTestBinExit(n);
        };
}

void TfrmDisplayBinsQty::ShowHYBAssignEdits()
{
    if (CPLCHYBDB* hyb = peers_.PLCHYBDB()) bindisplay::ShowHYBAssignEdits(*this, *hyb);
}

void TfrmDisplayBinsQty::SetHYBAssignEditable(bool on)
{
    bindisplay::SetHYBAssignEditable(*this, on);
}

void TfrmDisplayBinsQty::ShowHYBManualAssignPages()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    ShowHYBAssignEdits();
    meHYBPreRunSettingQty->setText(Padded(hyb->PreRunSetting, 4));
    hyb->SetDB88Word(0, hyb->PreRunSetting);
    hyb->WriteDB88();
    SetHYBBit(true, hyb->PreRunActive);
    if (hyb->PreRunActive) bindisplay::ShowPreRunRunning(*this);
    ColourHYBAssignEdits(false);
}

void TfrmDisplayBinsQty::RefreshHighYieldBinPages()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb || !hyb->Activated) return;
    hyb->ReadHYBBlocks();
    for (int n = 1; n <= kAssignCans; ++n)
        meHYBqty[size_t(n - 1)]->setText(Padded(hyb->GetDB84Word(n), 5));
    ColourHYBAssignEdits(false);
    for (int n = 1; n <= kAssignCans; ++n) {
        meHYBpreRunResultTest[size_t(n - 1)]->setText(Padded(hyb->GetDB86Word(n), 4));
        meHYBpreRunQty[size_t(n - 1)]->setText(Padded(hyb->GetDB87Word(n), 5));
    }
    // Whole percent of the pre-run quantity, as the page has always shown it.
    const uint32_t preRun = uint32_t(hyb->GetDB88Word(0));
    for (int n = 1; n <= kAssignCans; ++n)
        meHYBpreRunResultPct[size_t(n - 1)]->setText(
            preRun ? FormatFloat("00.0", double(uint32_t(hyb->GetDB87Word(n)) * 100u / preRun))
                   : AnsiString("0.00"));
    meHYBPreRunCounter->setText(Padded(hyb->GetDB87Word(0), 5));
}

void TfrmDisplayBinsQty::ColourHYBAssignEdits(bool reset)
{
    auto colour = [this](int n, bool red) {
        meHYBqty[size_t(n - 1)]->setColor(red ? vcl::clRed : vcl::clBtnFace);
    };
    if (reset) {
        for (int n = 1; n <= kAssignCans; ++n) colour(n, false);
        return;
    }
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb || !hyb->Activated) return;
    // Red: a can whose test bin is about to change while it still holds units.
    if (HYBManualAssignOpen())
        for (int n = 1; n <= kAssignCans; ++n)
            colour(n, hyb->GetDB88Word(n) != HYBPendingMap[size_t(n)] && hyb->GetDB84Word(n) != 0);
    if (HYBPreRunRunning())
        for (int n = 1; n <= kAssignCans; ++n)
            colour(n, hyb->GetDB88Word(n) != hyb->GetDB86Word(n) && hyb->GetDB84Word(n) != 0);
}

void TfrmDisplayBinsQty::meHYBPreRunSettingQtyExit(vcl::TObject*)
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    // Leaving the edit stores what it holds: only for the one who may use the page.
    if (!hyb || !CheckLevel5("HYB")) return;
    uint32_t value = 0;
    if (!EditNumber(*meHYBPreRunSettingQty, value)) {
        vcl::Dialogs::MessageBox(
            "Invalid integer value entry in PreRun Quantity Setting !\r\n"
            "Please enter a valid integer value !",
            "High Yield Bin - PreRun Quantity Setting", vcl::MB_OK);
        return;
    }
    hyb->SetDB88Word(0, int(value));
    hyb->WriteDB88();
    hyb->PreRunSetting = int32_t(value);
    hyb->SaveSettings();
}

void TfrmDisplayBinsQty::btnHYBPreRunStartClick(vcl::TObject*)
{
    bindisplay::StartHYBPreRun(*this, HYBAssignPeers());
}

void TfrmDisplayBinsQty::btHYBManualAssignClick(vcl::TObject*)
{
    bindisplay::OpenHYBManualAssign(*this, HYBAssignPeers());
}

void TfrmDisplayBinsQty::meAssignTestBinExit(int n) { bindisplay::TakeHYBAssignEdit(*this, n); }

void TfrmDisplayBinsQty::btHYBSaveClick(vcl::TObject*)
{
    bindisplay::SaveHYBMap(*this, HYBAssignPeers());
}

void TfrmDisplayBinsQty::btHYBcancelClick(vcl::TObject*)
{
    bindisplay::CancelHYBMap(*this, HYBAssignPeers());
}

bool TfrmDisplayBinsQty::RefreshHYBMapReady()
{
    return bindisplay::RefreshHYBMapReady(peers_.PLCReadDB53(), *cbPLCHYBMapReady);
}

bool TfrmDisplayBinsQty::HYBPreRunBit() const
{
    return bindisplay::HYBPreRunBit(peers_.PLCUserSettings());
}
