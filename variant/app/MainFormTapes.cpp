// The variant main window's tape stations: their panels in the lower strip (the design rows
// both programs share), the manual reel-label scan of each station's Microscan reader, and the
// run panel's two checks of the reels. A station's panel turns red when its reel-label scan
// fails (the scanner window's processor); no start passes while one shows red.
#include "app/MainForm.h"

#include "app/TesterBinding.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/Scanner.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"

void TfrmMainForm::MakeTapePanels()
{
    using namespace vcl;
    Build(*this, FormRow("frmMainForm"),
          {
              VCL_ROW(Panel1).Caption("").Align(alBottom).Bounds(0, 0, 800, 117),
#include "ui/main/TapePanelRows.def"
          });
    void (TfrmMainForm::*const click[6])(TObject*) = {
        &TfrmMainForm::btnTape1Click, &TfrmMainForm::btnTape2Click, &TfrmMainForm::btnTape3Click,
        &TfrmMainForm::btnTape4Click, &TfrmMainForm::btnTape5Click, &TfrmMainForm::btnTape6Click};
    for (size_t i = 0; i < 6; ++i) btnTape[i]->OnClick = vcl::Bind(this, click[i]);
}

bool TfrmMainForm::TapeScannerReady(int station) const
{
    const TGlobalVariable* g = GlobalVariable.get();
    return g && tapepanels::ScannerActivated(*g, station) && frmScanner &&
           frmScanner->IsReaderPortOpen(station, false);
}

// Only the Microscan reader is asked: with Honeywell readers the button says the port is not
// open, as the worker thread's automatic trigger that presses it does.
void TfrmMainForm::TapeButtonClick(int station)
{
    if (station < 1 || station > 6) return;
    if (!TapeScannerReady(station)) {
        if (StringTable)
            vcl::Dialogs::MessageBox(StringTable->GetMsgComPortNotOpened(),
                                     "Scanner" + IntToStr(station), vcl::MB_OK);
        return;
    }
    CBarcodeGUI* process = frmScanner->Processor(station);
    if (!process) return;
    // Tapes 1 and 2 may still be scanning on their own; the manual scan starts afresh.
    if (station == 1 || station == 2) process->StopScan();
    process->TriggerManualScan(tapepanels::TapedQuantity(lblTapeQtyTaped[size_t(station - 1)]));
}

bool TfrmMainForm::ReelLabelsScanned()
{
    const CQuelmMaster* qm = ProgramQuelmMaster();
    const TGlobalVariable* g = GlobalVariable.get();
    if (!qm || !qm->ForceNewTapeReelScan || EndLotRun || !g) return true;
    // The reel setup dialog sets the accepted bits in the soft PLC's copy; read it afresh.
    if (PLCUserSettings) PLCUserSettings->ReadUserSettings();
    struct Tape {
        bool activated;
        std::uint8_t mask;
    };
    const Tape tapes[2] = {{g->ActivatedTS1, 1}, {g->ActivatedTS2, 2}};
    for (int n = 1; n <= 2; ++n) {
        const Tape& t = tapes[n - 1];
        if (!t.activated || tapepanels::Caption(lblTapeBauNo, n).empty()) continue;
        if (PLCUserSettings && PLCUserSettings->GetHandshakeBit(10, t.mask)) continue;
        if (PostProgramError)
            PostProgramError("Machine is lock from running!! Please scan Tape" + IntToStr(n) +
                             " BPL first before continue to run machine !!");
        return false;
    }
    return true;
}

bool TfrmMainForm::NoRedTapeReel()
{
    const int red = tapepanels::FirstRedPanel(TapePanelTexts());
    if (red == 0) return true;
    if (PostProgramError)
        PostProgramError("Please make sure TapeReel " + IntToStr(red) +
                         " is not in RED color before run machine !");
    return false;
}
