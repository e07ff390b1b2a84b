/*
 * Answers the hand-over engine from two places: the PLC link of the main window and the atomic
 * flags of the tester form. The reel-report and detape methods share one lookup that turns a
 * 1-based number into a flag, and they go through it on each call, so no state is kept here beyond
 * the form pointer.
 */
#include "links/tester/TesterHandOverPeers.h"

#include "links/tester/Tester.h"
#include "plc/PCPLC.h"
#include "ui/main/MainForm.h"

// Without a main window or a PLC link the machine counts as stopped.
bool TTesterHandOverPeers::MachineStopped()
{
    // The main window and its PLC link outlive the tester form and its hand-over thread.
    return !frmMainForm || !frmMainForm->PCPLC || frmMainForm->PCPLC->MachineStopped;
}

void TTesterHandOverPeers::ReportLine(HandOverLine line, const AnsiString&, const AnsiString&)
{
    // StatusAndStop is the one line acted on; the source and text are dropped.
    if (line == HandOverLine::StatusAndStop && frmMainForm && frmMainForm->PCPLC)
        frmMainForm->PCPLC->StopRequest = true;
}

namespace {
// The flag of report n (1-based) of `flags`, or nullptr for a number out of range.
template <std::size_t N>
std::atomic<bool>* Flag(TfrmTester* form, std::atomic<bool> (TfrmTester::*flags)[N], int n)
{
    // The range is tested before indexing: with N = 6, n = 6 gives element 5, while 0 and 7 give
    // nullptr.
    return form && n >= 1 && n <= int(N) ? &(form->*flags)[n - 1] : nullptr;
}
}  // namespace

bool TTesterHandOverPeers::TapeReportAcknowledged(int tape)
{
    auto* f = Flag(form_, &TfrmTester::TapeReportAcknowledged, tape);
    return !f || *f;
}

void TTesterHandOverPeers::SetTapeReportAcknowledged(int tape)
{
    if (auto* f = Flag(form_, &TfrmTester::TapeReportAcknowledged, tape)) *f = true;
}

bool TTesterHandOverPeers::DetapeTapeReportAcknowledged(int tape)
{
    auto* f = Flag(form_, &TfrmTester::DetapeTapeReportAcknowledged, tape);
    return !f || *f;
}

void TTesterHandOverPeers::SetDetapeTapeReportAcknowledged(int tape)
{
    if (auto* f = Flag(form_, &TfrmTester::DetapeTapeReportAcknowledged, tape)) *f = true;
}

bool TTesterHandOverPeers::DetapeAbortAcknowledged(int detaper)
{
    auto* f = Flag(form_, &TfrmTester::DetapeAbortAcknowledged, detaper);
    return !f || *f;
}

void TTesterHandOverPeers::SetDetapeAbortAcknowledged(int detaper)
{
    if (auto* f = Flag(form_, &TfrmTester::DetapeAbortAcknowledged, detaper)) *f = true;
}

// Without a form this reads as not confirmed, the reverse of the reel flags above.
bool TTesterHandOverPeers::EndLotConfirmed() { return form_ && form_->EndLotConfirmed; }

void TTesterHandOverPeers::ClearEndLotConfirmed()
{
    if (form_) form_->EndLotConfirmed = false;
}
