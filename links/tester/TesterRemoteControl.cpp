// The QM host's remote control through a tester link: the alert window, the reset of the
// result-only testers' ports and the host's bin maps. Tester2, normally the QM link, serves all of
// it; Testers 1 and 3 only the alert; Tester4 nothing.
#include "links/tester/Tester.h"

#include "core/LogLine.h"
#include "links/tester/QMAlert.h"
#include "model/FlexiBin.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "plc/PCPLC.h"
#include "station/Station.h"

// A link switched to results only drops the command without a diagnostic line. With no FlexiBin
// the call goes on, and RemoteControlAlertOnly ends it with one.
void TfrmTester::Tester1RemoteControl(vcl::TObject*, const AnsiString& strCmd,
                                      const AnsiString& strData)
{
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    RemoteControlAlertOnly(1, strCmd, strData);
}

void TfrmTester::Tester2RemoteControl(vcl::TObject*, const AnsiString& strCmd,
                                      const AnsiString& strData)
{
    RemoteControlQMLink(strCmd, strData);
}

void TfrmTester::Tester3RemoteControl(vcl::TObject*, const AnsiString& strCmd,
                                      const AnsiString& strData)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    RemoteControlAlertOnly(3, strCmd, strData);
}

void TfrmTester::Tester4RemoteControl(vcl::TObject*, const AnsiString&, const AnsiString&)
{
    if (DiagnosticsMode)
        InsertLogLine("Tester4: Remote Control - Received. Pls use only tester1 or tester2 ");
}

void TfrmTester::RemoteControlAlertOnly(int n, const AnsiString& cmd, const AnsiString& data)
{
    const AnsiString head = "Tester" + std::to_string(n) + ": Remote Control - ";
    // The alert of testers 1 and 3 depends on the sorter option, while the QM link below serves
    // its alert before looking at that option.
    if (!FlexiBin || !FlexiBin->SorterActivated) {
        if (DiagnosticsMode) InsertLogLine(head + "FlexiBin sorter option not activated!");
        return;
    }
    if (DiagnosticsMode) InsertLogLine(core::OneLine(head + "Received: " + cmd + data));
    // Data other than "01" or "00" leaves the window as it is, and nothing is replied from here.
    if (cmd != "AL") return;
    if (data == "01") TfrmQMAlert::ShowAlert(true);
    if (data == "00") TfrmQMAlert::ShowAlert(false);
}

// The order of the blocks matters: the alert and the port reset come before the sorter check and
// so work with the sorter option off, while the maps need it on.
void TfrmTester::RemoteControlQMLink(const AnsiString& cmd, const AnsiString& data)
{
    TTesterQMBindings& b = QMBindings;
    const auto diagnostic = [this](const AnsiString& text) {
        if (DiagnosticsMode) InsertLogLine(core::OneLine("Tester2: " + text));
    };
    diagnostic("Remote Control - Received: " + cmd + data);

    if (cmd == "AL") {
        // A PLC set in the bindings goes before the station's own. With neither, the pointer is
        // null and only the window follows the host.
        TPCPLC* plc =
            b.PLCLink ? b.PLCLink : (StationMain() ? StationMain()->PCPLC.get() : nullptr);
        if (data == "01") {
            if (plc) {
                plc->AlarmHold = true;
                plc->AlarmRequest = true;
            }
            TfrmQMAlert::ShowAlert(true);
        } else if (data == "00") {
            if (plc) {
                plc->AlarmHold = false;
                plc->AlarmRequest = false;
            }
            TfrmQMAlert::ShowAlert(false);
        }
        return;
    }

    // Data "01" resets tester 1 and then tester 3, "03" resets tester 3 alone, and other data
    // touches no port. For example "02" only writes the unknown-data line, and only while the
    // RS232 diagnostic box is checked.
    if (cmd == "ES") {
        const bool lines = cbTesterRS232ResultDiagnostic->Checked();
        const auto reset = [&](int n, TMC300B* t, bool resultOnly, const AnsiString& line) {
            // The port is touched only on a link set to results only, but the diagnostic line is
            // written either way, so the line alone does not prove that a reset took place.
            if (resultOnly) {
                if (b.ResetTesterPort) b.ResetTesterPort(n);
                t->ReadComm();
            }
            if (lines) InsertLogLine(line);
        };
        const bool t1 = FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly;
        const bool t3 = FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly;
        if (data == "01")
            reset(1, Tester1, t1,
                  "Tester2: QM-><esc>RES01: Reset tester1 (activate for RS232 Result ONLY).");
        if (data == "01" || data == "03")
            reset(3, Tester3, t3,
                  "Tester3: QM-><esc>RES03: Reset tester3 (activate for RS232 Result ONLY).");
        if (data != "01" && data != "03" && lines)
            InsertLogLine(
                core::OneLine("Tester2: QM-><esc>RES: Unknown reset com data, " + data + " ."));
        return;
    }

    // With the sorter off, a map command ends here without a reply to the host.
    if (!FlexiBin || !FlexiBin->SorterActivated) {
        diagnostic("Remote Control - FlexiBin sorter option not activated!");
        return;
    }
    // The maps' checks, processing and replies are the result path's (TesterResults.cpp).
    if (cmd == "MF")
        RemoteFullBinMap(data);
    else if (cmd == "MS")
        RemoteSingleBinMap(data);
}
