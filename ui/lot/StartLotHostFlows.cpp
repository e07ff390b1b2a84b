// The lot start's steps that wait for the host file link: the lot start (new lot, new lot with
// the kept program), the host's chip-type re-registration, the continue and the end of lot, each
// run by the host link's module window on the lot's side; a refusal is told to the operator here.
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "platform/vcl/Dialogs.h"
#include "ui/lot/StartLot.h"

// A refusal the operator must see: a lot id that cannot name the lot files gets the lot-number
// box; a command while another waits for the testers is told in the status line.
bool TfrmStartLot::TellHostRefusal(bool ok)
{
    const COrvoNet* side = frmOrvonet ? frmOrvonet->LotSide() : nullptr;
    if (ok || !side || side->LastFlowError.empty()) return ok;
    paMessage->setCaption(side->LastFlowError);
    if (side->LastFlowError != COrvoNet::kFlowBusyText)
        vcl::Dialogs::MessageDlg(side->LastFlowError, vcl::mtError, {vcl::mbOK}, 0);
    return ok;
}

bool TfrmStartLot::RunHostLotStart(bool keptProgram)
{
    if (!HostSide || !frmOrvonet) return false;
    return TellHostRefusal(keptProgram ? frmOrvonet->StartNewLotSameProgram()
                                       : frmOrvonet->StartNewLot());
}

bool TfrmStartLot::RunHostReRegistration()
{
    if (!HostSide || !frmOrvonet) return false;
    return TellHostRefusal(frmOrvonet->ReRegisterChipType());
}

bool TfrmStartLot::RunHostLotContinue()
{
    if (!HostSide || !frmOrvonet) return false;
    return TellHostRefusal(frmOrvonet->ContinueLot());
}

bool TfrmStartLot::RunHostEndLot()
{
    if (!HostSide || !frmOrvonet) return false;
    return TellHostRefusal(frmOrvonet->EndLot());
}

void TfrmStartLot::TellHostLotEndedOnce()
{
    if (HostSide && frmOrvonet) frmOrvonet->TellLotEndedOnce();
}
