#include "app/bindings/TesterProgramBindings.h"

#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetOnline.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/Tester.h"
#include "ui/lot/StartLot.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

namespace {

// Host file-link side 1 or 2 of the tester form; none for another number or a form gone.
COrvoNet* Side(TfrmTester* form, int side)
{
    if (!form) return nullptr;
    return side == 1 ? form->OrvoNet1 : side == 2 ? form->OrvoNet2 : nullptr;
}

// A tape panel label's text of station 1 to 6; empty without the main window.
AnsiString TapeLabel(std::array<vcl::TStaticText*, 6> TfrmMainForm::*labels, int station)
{
    if (!frmMainForm || station < 1 || station > 6) return "";
    const vcl::TStaticText* label = (frmMainForm->*labels)[std::size_t(station - 1)];
    return label ? label->Caption() : AnsiString();
}

}  // namespace

void BindTesterProgramLinks(TfrmTester& form)
{
    TTesterQMBindings& b = form.QMBindings;
    TfrmTester* f = &form;

    b.MachineType = [] { return frmMainForm ? frmMainForm->MachineType.load() : 0; };

    // Side 1 carries the QM host's pre-run lot.
    b.SetLotPrerunActive = [f](bool on) {
        COrvoNet* side = Side(f, 1);
        if (!side) return false;
        if (on) return side->SetLotPrerunActive();
        side->LotPrerunActive = false;
        return side->SaveSettings(false);
    };
    b.LotPrerunActive = [f] {
        const COrvoNet* side = Side(f, 1);
        return side && side->LotPrerunActive;
    };
    b.ClearLotData = [f] {
        if (COrvoNet* side = Side(f, 1)) side->ClearLotData();
    };
    b.ResetTesterCounters = [f] {
        if (COrvoNet* side = Side(f, 1)) side->ResetTesterCounters();
    };
    b.SendLotProtocol = [f] {
        if (COrvoNet* side = Side(f, 1)) side->SendMasterHostProtocolSummary();
    };
    b.QueryBinDefinitions = [f] {
        if (COrvoNet* side = Side(f, 1)) side->QueryBinDefinitions();
    };
    // The testers' datalog headers, unit records and bin summaries go to their side's lot files.
    b.LogDatalogHeader = [f](int n, const AnsiString& header, int tester) {
        COrvoNet* side = Side(f, n);
        return side && side->LogDatalogHeader(header, tester);
    };
    b.LogDatalog = [f](int n, const AnsiString& record, int tester) {
        COrvoNet* side = Side(f, n);
        return side && side->LogDatalog(record, tester) == 1;
    };
    b.LogSummary = [f](int n, const AnsiString& summary, int tester) {
        COrvoNet* side = Side(f, n);
        return side && side->LogSummary(summary, tester) == 1;
    };
    // A host-driven new lot starts on the current lot side through the host link's window.
    b.RunLotStart = [](bool resetBins) {
        if (frmOrvonet) frmOrvonet->RunLotStart(resetBins);
    };
    b.HasTester1 = [f](int n) {
        const COrvoNet* side = Side(f, n);
        return side && side->HasTester1();
    };
    b.HasTester2 = [f](int n) {
        const COrvoNet* side = Side(f, n);
        return side && side->HasTester2();
    };
    // The lot's test mode as its control file set it: "+#PA" in the parallel test mode, in which
    // every record goes to the side as a single tester's.
    b.TestModeText = [] { return frmStartLot ? frmStartLot->ParallelTestMarker : AnsiString(); };
    b.SideActivated = [f](int n) {
        const COrvoNet* side = Side(f, n);
        return side && side->ActivateOrvoNet;
    };

    // While a lot flow waits for its testers the windows go on answering; a lot command reached
    // from there is refused by the host link.
    COrvoNet::KeepResponsive = [] {
        if (vcl::Application) vcl::Application->ProcessMessages();
    };

    // The records' and summaries' lines go to the host file link's online log.
    b.AddOnlineLogLine = [](const AnsiString& line) {
        if (TfrmOrvonetOnline) TfrmOrvonetOnline->AddLogLine(line);
    };

    // The remote control's purges are the tester form's own port resets.
    b.ResetTesterPort = [f](int tester) {
        if (tester == 1)
            f->ResetTester1Port();
        else if (tester == 3)
            f->ResetTester3Port();
    };

    // The reel reports read the main window's tape panels and the detape window's records.
    b.TapeBauNo = [](int station) { return TapeLabel(&TfrmMainForm::lblTapeBauNo, station); };
    b.TapeRequiredQuantity = [](int station) {
        return TapeLabel(&TfrmMainForm::lblTapeQty, station);
    };
    b.DetapeTapedRecord = [](int station) {
        if (!frmDetape || station < 1 || station > 2) return AnsiString();
        return frmDetape->DetapeTapedRecord[station - 1];
    };
    b.ClearDetapeTapedRecord = [](int station, const AnsiString& reported) {
        if (frmDetape) frmDetape->ClearDetapeTapedRecord(station, reported);
    };
    // The reel reports' give-up texts stop the machine through the error window.
    b.PostProgramError = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostProgramError(text);
    };
}
