// The lot end of a lot the SECS/GEM host runs: the side's summary and history as at every lot
// end, but no command to the testers, and the side may not run until its next lot start. And the
// lot's summary block the QM master host gets at the end of a lot, with the vision PC's part.
#include "hostlink/HostFileLink.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Strings.h"
#include "hostlink/Orvonet.h"
#include "station/EndLotStore.h"

bool COrvoNet::LotEndWithSecsGem()
{
    Trace("enter zn.lotend with secsgem");
    // Its steps' flushes the file does not take are told once for the end.
    station::EndLotStoreWarning storeWarning(LotID);
    AllowMachineToRun = false;
    // No lot started on the side: nothing to write or tell (as at the operator's end).
    if (Trim(LotID).empty()) return true;
    LotEndTester1Owed = LotEndTester2Owed = 0;
    LotEndTestersAsked = false;
    LotEndProtocolSize = 0;
    OweSummary(SummaryLayout::Single, false);
    SaveSettings(false);
    // On disk before the datalog and the history announce the end (a kill must not reopen it);
    // an end the file does not take goes on (the hosts were told) and is told first.
    station::CheckEndStepStored(registry::Store::MakeDurable("host lot closed"), LotID,
                                "its close on the host link");
    if (ActivateOrvoNet) {
        Trace("zn.lotend with secsgem, orvonet section");
        WriteOwedSummary();
    }
    LotHistory(" - LotID " + LotID + " ended.");
    Trace("exit zn.lotend with secsgem");
    return true;
}

void TfrmOrvonet::EndSecsGemLot()
{
    const bool ok = orvoNet && orvoNet->LotEndWithSecsGem();
    Log(AnsiString(" # OrvoNet: End Lot Process ") + (ok ? "OK." : "Failed!!"));
}

AnsiString COrvoNet::GetLotBinSummary(const AnsiString& extra) const
{
    if (!IsMasterLinkActive()) return AnsiString();
    return Joined(SummaryBlock(SummaryLayout::Single, true, false, extra));
}
