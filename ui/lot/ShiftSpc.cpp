// The shift SPC lot lines: a shift that requires an SPC lot marks its SPC/CAL lot started at the
// lot start and ended at the end of lot, in the machine data, for the soft PLC and in the SPC
// daily log.
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineData.h"
#include "ui/lot/StartLot.h"

#include <cstdio>

namespace {

// The shift whose SPC lot the line is about, or 0 when no line is due.
std::uint16_t SpcShift(const TfrmStartLot& form, const CMachineData* data)
{
    const TEndLotLinks& L = form.EndLotLinks;
    if (form.MachineInfo.customerID != 1 || !data || !data->ActivateShiftSPCFeature) return 0;
    if (!L.RecipeMode || L.RecipeMode() != 1) return 0;
    const std::uint16_t shift = data->GetCurrentSPCShift();
    return shift != 0 && data->IsSPCRequired(shift) ? shift : 0;
}

AnsiString SpcLine(const TfrmStartLot& form, const char* what, std::uint16_t shift, bool status)
{
    const TEndLotLinks& L = form.EndLotLinks;
    const AnsiString id = L.StaffID ? L.StaffID() : AnsiString();
    const AnsiString name = L.OperatorName ? L.OperatorName() : AnsiString();
    return "ID: \"" + id + "\", Name: \"" + name + "\", Start Lot (Shift SPC Feature): Shift " +
           IntToStr(shift) + ", " + what + " Lot Status: \"" + (status ? "1" : "0") + "\"";
}

}  // namespace

void TfrmStartLot::WriteShiftSpcStartLine()
{
    RefreshMachineInfo();
    CMachineData* data = CMachineData::Existing();
    const std::uint16_t shift = SpcShift(*this, data);
    if (shift == 0 || data->IsSPCLotStarted(shift)) return;
    data->SetSPCLotStarted(shift, true);
    if (EndLotLinks.SetSpcLotActive) EndLotLinks.SetSpcLotActive(true);
    if (EndLotLinks.SpcLog)
        EndLotLinks.SpcLog(
            SpcLine(*this, "Start lot for SPC Mode, Start", shift, data->IsSPCLotStarted(shift)));
}

void TfrmStartLot::WriteShiftSpcEndLine()
{
    RefreshMachineInfo();
    CMachineData* data = CMachineData::Existing();
    const std::uint16_t shift = SpcShift(*this, data);
    if (shift == 0 || !data->IsSPCLotStarted(shift)) return;
    data->SetSPCLotEnd(shift, true);
    if (EndLotLinks.SetSpcLotActive) EndLotLinks.SetSpcLotActive(false);
    if (EndLotLinks.SpcLog)
        EndLotLinks.SpcLog(
            SpcLine(*this, "End lot for SPC Mode, End", shift, data->IsSPCLotEnd(shift)));
}
