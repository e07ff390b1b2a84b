#pragma once
#include "platform/rtl/Types.h"
#include "plc/HandshakeBits.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

class CPLCUserSettings;
class TPCPLC;

// What the QM lot dialog reaches beyond itself: the module setup's machine capability, the QM
// and detape options, DB52 and the PLC link, the dual-lot side, the tester form's end-lot reel
// datalog and its acknowledgement flags, and the end-lot module's combine path. The program binds
// it once the forms exist (BindLotCombine); an unbound part answers "no": no capability hides
// Combine Lot, no option skips the reel abort, no flag is acknowledged, no datalog starts.
struct TLotCombineLinks {
    // The module setup's "Machine Capability" item index (0 FT, 1 FC, 2 FTFC); -1 for none.
    std::function<int()> MachineCapability;
    std::function<bool()> PartialOrFullReelAbortFeature;  // the QM master option
    std::function<bool()> DetapeActivated;                // detape station 1
    CPLCUserSettings* UserSettings = nullptr;             // DB52
    TPCPLC* PLCLink = nullptr;
    std::function<int()> MachineType;
    std::function<bool()> DualLotActive;
    std::function<AnsiString()> ChosenSide;  // the dual-lot selection's "A" or "B"
    // The tester form's end-lot tape datalog: marked running, then started for side 0 (every
    // station), 1 (A) or 2 (B); false when one is still running.
    std::function<void()> MarkEndLotTapeDatalogRunning;
    std::function<bool(int side)> StartEndLotTapeReelDatalog;
    // Tape station n (1 to 6) activated, its reel report acknowledged by the QM host; detaper n
    // (1, 2) acknowledged.
    std::function<bool(int station)> TapeStationActivated;
    std::function<bool(int station)> TapeReelAcknowledged;
    std::function<bool(int detaper)> DetapeAcknowledged;
    // The end-lot module's combine path, run when the operator has confirmed Combine Lot (the
    // choice is also kept in CombineChosen). Bound by the end-lot module.
    std::function<void()> CombineLot;
};

// The QM lot handling dialog ("Combine Lot" or "End Lot"), shown modally by the end-lot module
// at every end of lot in the QM master-host mode. After it returns the module reads
// ClosedWithoutChoice (closed with the close box: abort the end lot) and CombineChosen. Its End
// Lot aborts the tape reels when the QM reel abort option or detape is on: it pulses the side's
// end-lot bit in DB52, starts the reel datalog to the host and follows the host's
// acknowledgements in frmMessageBox for 11 seconds. Created once at start-up; GUI thread only.
class TfrmLotCombine : public vcl::TForm {
public:
    explicit TfrmLotCombine(vcl::TComponent* owner);

    vcl::TLabel* lblCombineLot;
    vcl::TButton* btnYes;
    vcl::TButton* btnNo;
    vcl::TTimer* AckTimer;

    TLotCombineLinks Links;

    // True from every showing until a button's question is answered Yes.
    bool ClosedWithoutChoice = true;
    // The confirmed answer was Combine Lot.
    bool CombineChosen = false;
    // The acknowledgement wait: milliseconds left, and what is waited for (1 the six tape
    // stations' reels, 2 detape stations 1 and 2).
    int AckRemaining = 0;
    int AckWaitMode = 0;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void btnYesClick(vcl::TObject* Sender);
    void btnNoClick(vcl::TObject* Sender);
    // The message box emptied, its labels black, its buttons hidden, 11 s to wait, timer off.
    void PrepareAckWait();
    // Once a second during the wait.
    void AckTimerTick(vcl::TObject* Sender);

private:
    void ShowChoices();
    // The question of Combine Lot or End Lot; No shows the cancel note and gives false.
    static bool ConfirmCombineLot();
    static bool ConfirmEndLot();
    void AbortTapeReels();
    void PulseEndLotBit(HandshakeBit bit);
    // The end-lot bit of the lot's side pulsed: 0 the whole lot, 1 side A, 2 side B; -1 (no
    // bit) for a dual lot whose side is neither.
    int PulseSideEndLotBit();
    // The countdown runs while the message box shows.
    void WaitForAcknowledgements();
    void CloseWith(vcl::TModalResult result);
};

extern TfrmLotCombine* frmLotCombine;
