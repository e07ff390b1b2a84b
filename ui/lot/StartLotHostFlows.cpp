// The lot start's steps that wait for the host file link: the lot start (new lot, new lot with
// the kept program), the continue and the end of lot on the lot's side, each outcome a dated line
// in the host link's online log; the tape stations' products taken to the side's summary.
#include "core/GlobalVariable.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "hostlink/OrvonetOnline.h"
#include "links/tester/Tester.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "ui/lot/StartLot.h"

namespace {

AnsiString LineStamp()
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now);
}

const CLotManager* DualLot() { return frmTester ? frmTester->LotManager : nullptr; }

bool DualLotActive()
{
    const CLotManager* dual = DualLot();
    return dual && dual->IsDualLotActive();
}

}  // namespace

void TfrmStartLot::HostLog(const AnsiString& text)
{
    const AnsiString line = LineStamp() + text;
    if (OnlineLog)
        OnlineLog(line);
    else if (TfrmOrvonetOnline)
        TfrmOrvonetOnline->AddLogLine(line);
}

AnsiString TfrmStartLot::HostSideLetter() const
{
    if (!DualLotActive()) return "";
    return frmDualLotSelection ? frmDualLotSelection->SelectedSide : SideText;
}

// A refusal the operator must see: a lot id that cannot name the lot files gets the lot-number
// box; a command while another waits for the testers is told in the status line.
void TfrmStartLot::TellHostRefusal()
{
    if (!HostSide || HostSide->LastFlowError.empty()) return;
    paMessage->setCaption(HostSide->LastFlowError);
    if (HostSide->LastFlowError != COrvoNet::kFlowBusyText)
        vcl::Dialogs::MessageDlg(HostSide->LastFlowError, vcl::mtError, {vcl::mbOK}, 0);
}

bool TfrmStartLot::RunHostLotStart(bool resetBins)
{
    if (!HostSide) return false;
    const AnsiString suffix =
        DualLotActive() && frmDualLotSelection ? frmDualLotSelection->SideSuffix : AnsiString();
    const AnsiString lot = (Settings ? Settings->StartLotNo : NewLotNo) + suffix;
    const bool ok = HostSide->LotStart(lot, resetBins);
    HostLog(" ZN #" + HostSide->Side + " OrvoNet: Start New Lot Process " +
            (ok ? "OK." : "Failed!!"));
    if (!ok) {
        TellHostRefusal();
        return false;
    }
    if (resetBins) {
        HostLog(" # OrvoNet: Reseting KAVRON bin counters.");
        if (Plc) {
            const AnsiString side = HostSideLetter();
            if (side == "A" || side == "B")
                Plc->SendClearSorterQty(side + "1");
            else
                Plc->SendClearSortBinQty(129);
            Plc->SendUpdateBinNoCommand();
        }
    }
    HostLog(" # OrvoNet: Updating tape station information.");
    UpdateHostTapeStationInfo();
    return true;
}

bool TfrmStartLot::RunHostLotContinue()
{
    if (!HostSide) return false;
    const bool ok = HostSide->LotContinue();
    HostLog(AnsiString(" # OrvoNet: Continue Lot Process ") + (ok ? "OK." : "Failed!!"));
    if (!ok) TellHostRefusal();
    HostLog(" # OrvoNet: Updating tape station information.");
    UpdateHostTapeStationInfo();
    return ok;
}

void TfrmStartLot::UpdateHostTapeStationInfo()
{
    if (!Settings) return;
    const TGlobalVariable& g = *Settings;
    const AnsiString lots[6] = {g.Tape1ScanLotNo, g.Tape2ScanLotNo, g.Tape3ScanLotNo,
                                g.Tape4ScanLotNo, g.Tape5ScanLotNo, g.Tape6ScanLotNo};
    const AnsiString groups[6] = {g.Tape1ScanGroup, g.Tape2ScanGroup, g.Tape3ScanGroup,
                                  g.Tape4ScanGroup, g.Tape5ScanGroup, g.Tape6ScanGroup};
    AnsiString line = " # OrvoNet: ";
    for (int n = 0; n < 6; ++n)
        line += (n ? "| TS" : "TS") + std::to_string(n + 1) + " - " + lots[n] + ", " + groups[n];
    HostLog(line);
    // The products are booked on side 1, which keeps the machine's tape stations.
    const CLotManager* dual = DualLot();
    COrvoNet* side1 = dual && dual->SideA ? dual->SideA : HostSide;
    if (!side1) return;
    const AnsiString letter = HostSideLetter();
    for (unsigned n = 1; n <= 6; ++n)
        side1->ChangeTapeStation(letter, n, lots[n - 1], groups[n - 1]);
}

bool TfrmStartLot::RunHostEndLot()
{
    if (!HostSide) return false;
    bool ok;
    if (DualLotActive()) {
        ok = HostSide->LotEndForSide(HostSideLetter());
        HostLog(AnsiString(" # OrvoNet Twin: End Lot Process ") + (ok ? "OK." : "Failed!!"));
    } else {
        ok = HostSide->LotEnd();
        HostLog(AnsiString(" # OrvoNet: End Lot Process ") + (ok ? "OK." : "Failed!!"));
    }
    if (!ok) TellHostRefusal();
    return ok;
}
