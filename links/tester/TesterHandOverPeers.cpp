#include "links/tester/TesterHandOverPeers.h"

#include "plc/PCPLC.h"
#include "ui/main/MainForm.h"

bool TTesterHandOverPeers::MachineStopped()
{
    // The main window and its PLC link outlive the tester form and its hand-over thread.
    return !frmMainForm || !frmMainForm->PCPLC || frmMainForm->PCPLC->MachineStopped;
}

void TTesterHandOverPeers::ReportLine(HandOverLine line, const AnsiString&, const AnsiString&)
{
    if (line == HandOverLine::StatusAndStop && frmMainForm && frmMainForm->PCPLC)
        frmMainForm->PCPLC->StopRequest = true;
}
