// The scanner window and its tape stations, bound to the variant program.
//
// Bound: the settings (lot number, port settings), the message table, the SECS/GEM link's label
// data while it is activated, the exchange's DB52 object for the new-reel bits, the access level,
// the error window's program message for the stations' errors (no PLC request);
// the window's own services to the hand-over thread's tape-abort job (the tape-station log), the
// QM combined datalog's tape records (the label data), the lot start's station clearing and its
// switching of each station's barcode processor by the running lot's use.
// AutoPurgeAfterDays is the host file link's (app/HostLinkBinding.cpp, 30 days without a side).
// The main window binds the required quantities and its closing flag, and gives each station its
// panel, button and taped-quantity text.
// The stations' forced reel scan is the tester form's master-host option.
#include "app/HostLinkBinding.h"
#include "app/ScannerBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/MainForm.h"
#include "app/TesterBinding.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/Scanner.h"
#include "links/tester/ExchangeLinks.h"
#include "model/QuelmMaster.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "ui/lot/StartLot.h"
#include "plc/PCPLC.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"

namespace {

TSecsGemTHDataClientTCPIP* SecsGemClient() { return frmSECSGEM ? frmSECSGEM->Client() : nullptr; }

}  // namespace

TapeStationLinks ScannerStationLinks()
{
    TapeStationLinks l;
    l.PostProgramError = ErrorWindowProgramMessage();
    l.Messages = frmMainForm ? frmMainForm->StringTable.get() : nullptr;
    l.SecsGemActivated = [] {
        TSecsGemTHDataClientTCPIP* c = SecsGemClient();
        return c && c->Activate;
    };
    l.SecsGemTapeLabel = [](int station, const AnsiString& label) {
        if (TSecsGemTHDataClientTCPIP* c = SecsGemClient()) c->SetTapeLabelData(station, label);
    };
    l.UserSettings = [] { return ExchangeUserSettings(); };
    l.ForceNewTapeReelScan = [] {
        const CQuelmMaster* qm = ProgramQuelmMaster();
        return qm && qm->ForceNewTapeReelScan;
    };
    return l;
}

void StartScanner()
{
    if (!frmScanner) return;
    TfrmScanner& scanner = *frmScanner;
    scanner.Links.Settings = [] { return ProgramSettings(); };
    scanner.Links.AutoPurgeAfterDays = HostPurgeDays;
    scanner.AccessLevel = [] {
        const TGlobalVariable* g = ProgramSettings();
        return g && g->PasswordOk ? int(g->AccessLevel) : -1;
    };
}

bool SetupScannerStation(int station)
{
    const TGlobalVariable* g = ProgramSettings();
    if (!frmScanner || !g || !frmMainForm || station < 1 || station > 6) return false;
    TfrmScanner& scanner = *frmScanner;
    const ComPortSetting* ports[6] = {&g->ComPortScannerNo1, &g->ComPortScannerNo2,
                                      &g->ComPortScannerNo3, &g->ComPortScannerNo4,
                                      &g->ComPortScannerNo5, &g->ComPortScannerNo6};
    const ComPortSetting& port = *ports[station - 1];
    scanner.BuildTapeScannerCommSettings(station);
    TapeStationSetup s;
    s.Port = port.Port;
    s.BaudRate = port.BaudRate;
    s.DataBits = port.DataBits;
    s.Parity = port.Parity;
    s.StopBits = port.StopBits;
    s.TapeScannerType = g->TapeScannerType;
    s.ScanRate = g->ScanRate;
    s.Plc = frmMainForm->PCPLC.get();
    // The station's panel shows the scan (lime while it runs, red after a failure), its button
    // waits meanwhile, and the taped quantity is what the scan reports.
    const size_t i = size_t(station - 1);
    s.Panel = frmMainForm->pnlTape[i];
    s.Button = frmMainForm->btnTape[i];
    s.TapedQty = frmMainForm->lblTapeQtyTaped[i];
    s.Links = ScannerStationLinks();
    try {
        return scanner.SetupTapeStationScanner(station, s);
    } catch (const std::exception&) {
        // A port text that is no "COMn": the station has no processor.
        return false;
    }
}

void BindScannerExchange(TExchangeLinks& l)
{
    l.WriteTapeStationLog = [](int tape) {
        if (frmScanner) frmScanner->WriteTapeStationLog(short(tape));
    };
}

void BindScannerCombine(TQMCombineLinks& l)
{
    l.ReelLabelText = [](int tape) {
        return frmScanner ? frmScanner->TapeLabelData(tape) : AnsiString();
    };
}

void BindScannerStartLot(TStartLotFormLinks& l)
{
    // The scanner window's barcode processor of the station stops, its reel label is emptied.
    l.ClearStationScanner = [](int station) {
        if (!frmScanner) return;
        if (CBarcodeGUI* p = frmScanner->Processor(station)) p->SetEnabled(false);
        frmScanner->SetTapeLabelData(station, "");
    };
    l.EnableStationScanner = [](int station, bool on) {
        if (!frmScanner) return;
        if (CBarcodeGUI* p = frmScanner->Processor(station)) p->SetEnabled(on);
    };
}
