// What the machine data setup window hands to the soft PLC: the tube limit (DB11.DBW144), the
// bin-sorter and high-yield limits ("BL", "HL"), the tester bin of each tube and the tape
// stations' reel data (DB11, through the PLC link, which writes only the words it places), the
// tape commands "D1".."D6" with the reel abort, and the clamp settings. A DB11 transfer writes
// only its own words, so a word the soft PLC changes meanwhile next to them survives. A value
// that does not fit a PLC word is refused with a box, never cut to 16 bits.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"
#include "plc/PCPLC.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/MachineDataSettings.h"

namespace {

constexpr const char* kCaption = "Machine Data Setup";
constexpr int kParameterDB = 11;
constexpr int kTubeLimitWord = 72;  // DBW144

using mdsettings::Messages;

}  // namespace

bool TfrmMachineDataSetup::ShowTapeSettings()
{
    using namespace mdsettings;
    if (const TGlobalVariable* g = Settings()) {
        for (size_t s = 0; s < kStations; ++s) {
            for (size_t b = 0; b < kTapeBins; ++b)
                txtMETapeMCResult[s][b]->setText(IntToStr(g->*kMCResult[s][b]));
            txtMEditTapeSizeSet[s]->setText(IntToStr(g->*kSize[s]));
            txtMEditTapeLeaderSet[s]->setText(IntToStr(g->*kLeader[s]));
            txtMEditTapeTrailerSet[s]->setText(IntToStr(g->*kTrailer[s]));
        }
        chkTapeConEmptyPocket->setChecked(g->UseTapeConsecutiveEmptyPocket);
    }
    return ShowRetestMonitor();
}

bool TfrmMachineDataSetup::SendTubeLimit()
{
    if (!FitsWord(TubeLimit, kCaption)) return false;
    uint16_t word = 0;
    if (!ReadVals('D', kTubeLimitWord, kParameterDB, 1, &word)) {
        Box(Messages().GetMsgReadTubeLimitFailed(), kCaption);
        return false;
    }
    word = uint16_t(TubeLimit);
    if (!WriteVals('D', kTubeLimitWord, kParameterDB, 1, &word)) {
        Box(Messages().GetMsgSendTubeLimitFailed(), kCaption);
        return false;
    }
    return true;
}

bool TfrmMachineDataSetup::SendBinLimit()
{
    if (!FitsWord(BinLimit, kCaption)) return false;
    TPCPLC* plc = Plc();
    if (plc && plc->SendPlcCommand("BL", BinLimit)) return true;
    Box(Messages().GetMsgSendBinLimitFailed(), kCaption);
    return false;
}

bool TfrmMachineDataSetup::SendTubeBinNumbers()
{
    for (int32_t bin : TubeBinNo)
        if (!FitsWord(bin, kCaption)) return false;
    TPCPLC* plc = Plc();
    if (plc && plc->SendTubeBinNo(99, TubeBinNo.data())) return true;
    Box(Messages().GetMsgSendTubeBinNumbersFailed(), kCaption);
    return false;
}

// The station's size, leader, trailer and first tester bin into DB11; for an activated station
// then its "Dn" command with the size and the reel abort. False when anything of it failed, so
// Save & Send reports the failure; the steps after a failed one are still made, as each shows
// its own box.
bool TfrmMachineDataSetup::SendTapeSettings(int station, int abortMode, bool* abortRefused)
{
    if (abortRefused) *abortRefused = false;
    using namespace mdsettings;
    const TGlobalVariable* g = Settings();
    TPCPLC* plc = Plc();
    if (!g || !plc || station < 1 || station > kStations) return false;
    const size_t s = size_t(station - 1);
    const AnsiString caption = "Machine Data Setup - Tape No. " + IntToStr(station);
    for (int value : {g->*kSize[s], g->*kLeader[s], g->*kTrailer[s], g->*kMCResult[s][0]})
        if (!FitsWord(value, caption)) return false;
    bool ok = plc->SendTapeSettings(station);
    if (!ok) Box(Messages().GetMsgSendFailed(), caption);
    if (!(g->*kActivated[s])) return ok;
    ok = plc->SendTapeStationBinNo(station, g->*kSize[s]) && ok;
    const bool settingsTaken = ok;
    if (abortMode == 1 || abortMode == 2) {
        // The abort reports its own refusal; whether the mailbox took it is read back here.
        const AnsiString letters = AnsiString("M") + char('O' + station - 1);
        if (!plc->SendPlcCommand(letters, abortMode == 1 ? 0x3031 : 0x3032)) {
            Box("Send " + letters + (abortMode == 1 ? "01" : "02") + " command unsuccessful !",
                "TPCPLC");
            ok = false;
        }
    } else if (abortMode == 0) {
        // The request reports its own refusal.
        ok = plc->AbortTapeReel(station, 0) && ok;
    }
    if (abortRefused) *abortRefused = settingsTaken && !ok;
    return ok;
}

bool TfrmMachineDataSetup::SendAllTapeSettings()
{
    TPCPLC* plc = Plc();
    if (!plc) return false;
    bool ok = true;
    for (int station = 1; station <= kStations; ++station)
        ok = plc->SendTapeSettings(station) && ok;
    return ok;
}

bool TfrmMachineDataSetup::SendClampSettings()
{
    // The clamp boxes reach the soft PLC through the servo reference, not from this window.
    return true;
}
