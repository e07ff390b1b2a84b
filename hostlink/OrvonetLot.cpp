// The module window's lot operations: the lot start (new lot, new lot with the kept program, the
// tester window's host-driven start), the chip-type re-registration, the continue, the end of
// lot and the master host's end-of-lot summary, each on the current lot side with its outcome a
// dated line in the online log; the tape stations' scanned products taken to side 1's summary.
#include "core/GlobalVariable.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "hostlink/Orvonet.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "station/Station.h"

namespace {

const CLotManager* DualLot()
{
    return frmDualLotSelection ? frmDualLotSelection->LotManager : nullptr;
}

bool DualLotActive()
{
    const CLotManager* dual = DualLot();
    return dual && dual->IsDualLotActive();
}

// The lot side's letter ("A", "B"), empty while dual lot is off: the side the lot-side dialog
// chose, which every path that picks a side presses together with making it current; before
// any choice, the current side's (side A at the start), never none: a lot with no letter would
// clear both sides' sorters and carry no side in its name.
AnsiString ChosenSide()
{
    const CLotManager* dual = DualLot();
    if (!dual || !dual->IsDualLotActive()) return AnsiString();
    const AnsiString chosen =
        frmDualLotSelection ? frmDualLotSelection->SelectedSide : AnsiString();
    if (chosen == "A" || chosen == "B") return chosen;
    return dual->CurrentSide && dual->CurrentSide == dual->SideB ? "B" : "A";
}

}  // namespace

TGlobalVariable* TfrmOrvonet::LotSettings() const
{
    if (Settings) return Settings;
    TMainServices* main = StationMain();
    return main ? main->GlobalVar.get() : nullptr;
}

TPCPLC* TfrmOrvonet::LotPlc() const
{
    if (Plc) return Plc;
    TMainServices* main = StationMain();
    return main ? main->PCPLC.get() : nullptr;
}

COrvoNet* TfrmOrvonet::LotSide() const { return Links.CurrentSide ? Links.CurrentSide() : nullptr; }

bool TfrmOrvonet::RunLotStart(bool resetBins)
{
    COrvoNet* side = LotSide();
    if (!side) return false;
    const TGlobalVariable* g = LotSettings();
    const AnsiString letter = ChosenSide();
    const AnsiString suffix = letter.empty() ? AnsiString() : "_Side" + letter;
    const AnsiString lot = (g ? g->StartLotNo : AnsiString()) + suffix;
    const bool ok = side->LotStart(lot, resetBins, ClearForLotStart(resetBins, lot),
                                   letter.empty() ? 0 : letter[0]);
    // The last lot's files went up before anything else of the start: one the station could not
    // delete afterwards is told here as the upload button tells it, and in a box.
    LogNotDeleted(*side);
    for (const AnsiString& name : side->DeleteFailures)
        vcl::Dialogs::MessageBox(name +
                                     " was uploaded, but could not be deleted from "
                                     "Orvonet\\: the next upload deletes it.",
                                 "OrvoNet - Data Upload", vcl::MB_OK | vcl::MB_ICONWARNING);
    for (const AnsiString& name : side->MaybeSentFiles) TellMaybeSent(name);
    Log(" ZN #" + side->Side + " OrvoNet: Start New Lot Process " + (ok ? "OK." : "Failed!!"));
    // A lot the side refused changed nothing: its bins and the PLC's counters stay as they were.
    if (!ok) return false;
    Log(" # OrvoNet: Updating tape station information.");
    UpdateTapeStationInfo();
    return true;
}

bool TfrmOrvonet::RunChipTypeReRegistration(bool resetBins)
{
    COrvoNet* side = LotSide();
    if (!side) return false;
    const bool ok =
        side->ChipTypeReRegistration(resetBins, ClearForLotStart(resetBins, side->LotID));
    Log(" ZN #" + side->Side + " OrvoNet: Start ChipType re-registration Process " +
        (ok ? "OK." : "Failed!!"));
    if (!ok) return false;
    Log(" # OrvoNet: ChipType re-registration updating tape station information.");
    UpdateTapeStationInfo();
    return true;
}

std::function<AnsiString()> TfrmOrvonet::ClearForLotStart(bool resetBins, const AnsiString& lot)
{
    if (!resetBins) return {};
    return [this, lot]() -> AnsiString {
        if (ResetPlcBinCounters()) return AnsiString();
        Log(" # OrvoNet: The PLC refused the clear of the bin counters.");
        return TPCPLC::LotClearRefusedText(lot);
    };
}

bool TfrmOrvonet::ResetPlcBinCounters()
{
    Log(" # OrvoNet: Reseting KAVRON bin counters.");
    TPCPLC* plc = LotPlc();
    if (!plc) return true;
    const TMainServices* main = StationMain();
    const int machineType = main ? main->MachineType.load() : 0;
    // Machine types 4 and 5 have 256 sorter bins: 129 would clear bin 129 alone.
    const int allBins = machineType == 4 || machineType == 5 ? 257 : 129;
    return plc->ClearCountsForLotStart(ChosenSide(), allBins);
}

bool TfrmOrvonet::StartNewLot() { return RunLotStart(true); }

bool TfrmOrvonet::StartNewLotSameProgram() { return RunLotStart(true); }

bool TfrmOrvonet::ReRegisterChipType() { return RunChipTypeReRegistration(true); }

bool TfrmOrvonet::ContinueLot()
{
    COrvoNet* side = LotSide();
    if (!side) return false;
    const bool ok = side->LotContinue();
    Log(AnsiString(" # OrvoNet: Continue Lot Process ") + (ok ? "OK." : "Failed!!"));
    Log(" # OrvoNet: Updating tape station information.");
    UpdateTapeStationInfo();
    return ok;
}

void TfrmOrvonet::UpdateTapeStationInfo()
{
    const TGlobalVariable* settings = LotSettings();
    if (!settings) return;
    const TGlobalVariable& g = *settings;
    const AnsiString lots[6] = {g.Tape1ScanLotNo, g.Tape2ScanLotNo, g.Tape3ScanLotNo,
                                g.Tape4ScanLotNo, g.Tape5ScanLotNo, g.Tape6ScanLotNo};
    const AnsiString groups[6] = {g.Tape1ScanGroup, g.Tape2ScanGroup, g.Tape3ScanGroup,
                                  g.Tape4ScanGroup, g.Tape5ScanGroup, g.Tape6ScanGroup};
    AnsiString line = " # OrvoNet: ";
    for (int n = 0; n < 6; ++n)
        line += (n ? "| TS" : "TS") + std::to_string(n + 1) + " - " + lots[n] + ", " + groups[n];
    Log(line);
    // The products are booked on side 1, which keeps the machine's tape stations.
    COrvoNet* side1 = Links.Side ? Links.Side(1) : nullptr;
    if (!side1) side1 = LotSide();
    if (!side1) return;
    const AnsiString letter = ChosenSide();
    for (unsigned n = 1; n <= 6; ++n)
        side1->ChangeTapeStation(letter, n, lots[n - 1], groups[n - 1]);
}

bool TfrmOrvonet::EndLot()
{
    COrvoNet* side = LotSide();
    if (!side) return false;
    if (DualLotActive()) {
        const bool ok = side->LotEndForSide(ChosenSide());
        Log(AnsiString(" # OrvoNet Twin: End Lot Process ") + (ok ? "OK." : "Failed!!"));
        return ok;
    }
    const bool ok = side->LotEnd();
    Log(AnsiString(" # OrvoNet: End Lot Process ") + (ok ? "OK." : "Failed!!"));
    return ok;
}

void TfrmOrvonet::TellLotEndedOnce()
{
    if (COrvoNet* side = LotSide()) side->TellLotEndedOnce(DualLotActive() ? ChosenSide() : "");
}

bool TfrmOrvonet::EndLotForMasterHost()
{
    COrvoNet* side = LotSide();
    const auto told = [this](const char* prefix, bool ok) {
        Log(AnsiString(prefix) + (ok ? "OK." : "Failed!!"));
        return ok;
    };
    if (DualLotActive())
        return told(" # OrvoNet Twin: QM End Lot Process ",
                    side && side->SendMasterHostSummaryForSide(ChosenSide()));
    const TMainServices* main = StationMain();
    const int machineType = main ? main->MachineType.load() : side ? side->MachineType : 0;
    if (machineType == 2)
        return told(" # OrvoNet: QM DuplicateDrawer End Lot Process ",
                    side && side->SendMasterHostSummaryDuplicateDrawer());
    return told(" # OrvoNet: QM End Lot Process ", side && side->SendMasterHostSummary());
}
