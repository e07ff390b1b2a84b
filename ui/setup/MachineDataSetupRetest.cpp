// The pages of the machine data setup window that act at once: "Retest Feature" (bins, switch,
// the "RT"/"RA"/"RB" download and the rate monitor), "QA Sampling" (the size into DB11.DBW126)
// and "QA Tape Sample" (a request per tape station, its DB51 bit with the auto-cut option).
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "station/Station.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/MachineDataSettings.h"
#include "ui/setup/SetupLinks.h"

namespace {

using mdsettings::Messages;

// The QA-sample request bits of DB51 for stations 1 .. 6.
constexpr int kSampleByte[6] = {12, 12, 12, 12, 16, 16};
constexpr uint8_t kSampleMask[6] = {0x01, 0x02, 0x04, 0x08, 0x01, 0x02};

constexpr int kMonitorLimit = 60000;

// The window stays up (or minimised, or restored) across log-outs and until the master timer's
// next tick: each of these presses acts on the soft PLC or the settings in force at once, so the
// one pressing must still hold the window's level. Refused, the window goes down as its OK does.
bool StillAllowedAtClick(TfrmMachineDataSetup& form, const TGlobalVariable* settings)
{
    if (setup::CheckStillAllowedBy(form, settings)) return true;
    form.setWindowState(vcl::wsMinimized);
    return false;
}

}  // namespace

void TfrmMachineDataSetup::cmbBin1Click(vcl::TObject*)
{
    if (TGlobalVariable* g = Settings(); g && cmbBin1->ItemIndex() >= 0)
        g->FirstBinNo = cmbBin1->ItemIndex();
}

void TfrmMachineDataSetup::cmbBin2Click(vcl::TObject*)
{
    if (TGlobalVariable* g = Settings(); g && cmbBin2->ItemIndex() >= 0)
        g->SecondBinNo = cmbBin2->ItemIndex();
}

void TfrmMachineDataSetup::chkActivateRetestClick(vcl::TObject*)
{
    if (filling_) return;
    if (TGlobalVariable* g = Settings()) g->ActivatedRetest = chkActivateRetest->Checked();
}

void TfrmMachineDataSetup::btnRetestClick(vcl::TObject*)
{
    if (!StillAllowedAtClick(*this, Settings())) return;
    for (vcl::TStaticText* t :
         {lbl1stBinNo, lbl2ndBinNo, lblTotal, lbl1stBinNoRate, lbl2ndBinNoRate})
        t->setCaption("0");
    TGlobalVariable* g = Settings();
    TPCPLC* plc = Plc();
    if (!g || !plc) return;
    g->FirstBinNoCounter = g->SecondBinNoCounter = g->TotalUnitTested = 0;
    // Each command shows its own refusal; the next is sent all the same.
    plc->SendRetestActivation(g->ActivatedRetest);
    plc->SendRetestFirstBinNo();
    plc->SendRetestSecondBinNo();
}

void TfrmMachineDataSetup::lblRetestRateLimitDblClick(vcl::TObject*)
{
    if (!StillAllowedAtClick(*this, Settings())) return;
    AnsiString text;
    if (!vcl::Dialogs::InputQuery("Set Retest Rate Limit (%)", "Percentage (%)", text)) return;
    double limit = 0;
    if (!TryStrToFloat(Trim(text), limit)) {
        Box(Messages().GetMsgNotAnInteger(), "Error - Not An Integer");
        return;
    }
    if (TGlobalVariable* g = Settings()) g->RetestRateLimit = float(limit);
    ShowRetestMonitor();
}

bool TfrmMachineDataSetup::ShowRetestMonitor()
{
    const TGlobalVariable* g = Settings();
    if (!g) return true;
    filling_ = true;
    cmbBin1->setText(IntToStr(g->FirstBinNo));
    cmbBin2->setText(IntToStr(g->SecondBinNo));
    filling_ = false;
    lbl1stBinNo->setCaption(IntToStr(g->FirstBinNoCounter));
    lbl2ndBinNo->setCaption(IntToStr(g->SecondBinNoCounter));
    lblTotal->setCaption(IntToStr(g->TotalUnitTested));
    if (g->TotalUnitTested == 0) {
        lbl1stBinNoRate->setCaption("NA");
        lbl2ndBinNoRate->setCaption("NA");
    } else if (g->TotalUnitTested >= kMonitorLimit) {
        if (StationErrors())
            StationErrors()->PostProgramError("DUT has exceeded 60,000, reset the setting");
        return true;
    } else {
        const double total = g->TotalUnitTested;
        const auto show = [&](vcl::TStaticText* t, int counter) {
            const double rate = counter * 100.0 / total;
            t->setCaption(FormatFloat("#,##0.000", rate));
            t->setColor(rate > g->RetestRateLimit ? vcl::clRed : vcl::clBtnFace);
        };
        show(lbl1stBinNoRate, g->FirstBinNoCounter);
        show(lbl2ndBinNoRate, g->SecondBinNoCounter);
    }
    filling_ = true;
    chkActivateRetest->setChecked(g->ActivatedRetest);
    filling_ = false;
    lblRetestRateLimit->setCaption(FormatFloat("#,##0.000", g->RetestRateLimit));
    return true;
}

void TfrmMachineDataSetup::btnQAClick(vcl::TObject*)
{
    if (!StillAllowedAtClick(*this, Settings())) return;
    const auto size = mdfields::ReadNumber(txtQASamplingSize->Text());
    if (!size || *size == 0) {
        Box(Messages().GetMsgValueMustBePositive(), "Machine Data Setup");
        return;
    }
    if (*size < 0 || *size > 2000) {
        Box(Messages().GetMsgValueTooLarge("2000"), "Machine Data Setup - KeyIn Value");
        return;
    }
    TPCPLC* plc = Plc();
    if (!plc || !plc->SetQASamplingQty(IntToStr(*size)))
        Box(Messages().GetMsgSendQASamplingSizeFailed(), "Machine Data Setup");
}

void TfrmMachineDataSetup::btnTSSamplingClick(int station)
{
    if (station < 1 || station > kStations) return;
    if (!StillAllowedAtClick(*this, Settings())) return;
    const size_t s = size_t(station - 1);
    TapeSampleRequest[s] = true;
    btnTSSampling[s]->setEnabled(false);
    if (TGlobalVariable* g = Settings()) g->*mdsettings::kNewReel[s] = false;
    CPLCTape* tape = Tape();
    if (tape && tape->TapeAbortQASampleAutoCut) tape->SetTapeFlag(kSampleByte[s], kSampleMask[s]);
}

void TfrmMachineDataSetup::EndTapeSampleRequest(int station)
{
    if (station < 1 || station > kStations) return;
    TapeSampleRequest[size_t(station - 1)] = false;
    btnTSSampling[size_t(station - 1)]->setEnabled(true);
}
