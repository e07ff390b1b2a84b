// The result-mapping page "High Yield Bin (1-20)": the pre-run settings group and its Save, the
// cans' double-click clear ("UH") and the hints of the first ten cans' test bins. The mapping
// itself is HighYieldMapping.cpp.
#include "ui/bins/DisplayBinsQty.h"

#include "core/GlobalVariable.h"
#include "model/HighYieldBinSorter.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"

#include <string>

namespace {

// A whole number of the edit, or false: a mask admits digits only, but an empty field is none.
bool EditNumber(const vcl::TMaskEdit& edit, uint32_t& value)
{
    const AnsiString text = edit.Text();
    AnsiString digits;
    for (char c : text)
        if (c != ' ') digits += c;
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    value = uint32_t(std::stoul(digits));
    return true;
}

AnsiString Padded(int64_t v, int width)
{
    AnsiString s = std::to_string(v);
    return s.size() >= size_t(width) ? s : AnsiString(size_t(width) - s.size(), '0') + s;
}

}  // namespace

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
        for (auto* column : {&meHighYieldBinAssignTestBin, &meHighYieldBinQty,
                             &meHighYieldBinYieldPct}) {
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
    if (vcl::Dialogs::MessageBox("Save all Setting ?", "High Yield Bin - Setting",
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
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
