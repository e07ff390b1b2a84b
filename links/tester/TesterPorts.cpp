// The tester window's serial ports: opening, resetting and closing the ports of Tester1 to
// Tester6 and of the unit-ID tester, and the lines the testers' port events write into the log.
// The port events only write lines: none retries, resets or closes a port or sends anything.
#include "core/GlobalVariable.h"
#include "core/LogLine.h"
#include "core/StringTable.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/Tester.h"
#include "links/tester/TesterPortText.h"
#include "model/FlexiBin.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "station/Station.h"

#include <cstdint>

namespace {

// What differs from tester to tester. A tester with a result-only switch that is on delivers
// RS232 test results only: testers 1 and 3 then reduce their data, time-out and error lines to
// fixed texts and drop their responses; testers 5 and 6 reduce only their unknown frames.
struct PortFamily {
    // These are pointers to members, so one constant table serves whichever form, settings object
    // and FlexiBin exist at the time of the call.
    TMC300B* TfrmTester::*Link;
    ComPortSetting TGlobalVariable::*Settings;
    bool CFlexiBin::*ResultOnly;  // nullptr: testers 2 and 4 have no switch
    bool ReducesPortLines;        // testers 1 and 3
    bool DataThroughAddLogLine;   // tester 1
};

// The row order is the tester number: row 0 is tester 1. Moving a row would give a tester another
// one's link, settings and switch.
constexpr PortFamily kFamilies[6] = {
    {&TfrmTester::Tester1, &TGlobalVariable::ComPortTesterNo1,
     &CFlexiBin::ActivateTester1ForTestResultOnly, true, true},
    {&TfrmTester::Tester2, &TGlobalVariable::ComPortTesterNo2, nullptr, false, false},
    {&TfrmTester::Tester3, &TGlobalVariable::ComPortTesterNo3,
     &CFlexiBin::ActivateTester3ForTestResultOnly, true, false},
    {&TfrmTester::Tester4, &TGlobalVariable::ComPortTesterNo4, nullptr, false, false},
    {&TfrmTester::Tester5, &TGlobalVariable::ComPortTesterNo5,
     &CFlexiBin::ActivateTester5ForTestResultOnly, false, false},
    {&TfrmTester::Tester6, &TGlobalVariable::ComPortTesterNo6,
     &CFlexiBin::ActivateTester6ForTestResultOnly, false, false},
};

// n must be 1 to 6, as it is used as an index without a check.
const PortFamily& Family(int n) { return kFamilies[n - 1]; }

// This name opens the log lines and BoxCaption titles the message boxes: tester 3 is "Tester3" in
// the log and "Tester No3" on a box.
AnsiString TesterName(int n) { return "Tester" + IntToStr(n); }
AnsiString BoxCaption(int n) { return "Tester No" + IntToStr(n); }

// The settings each tester starts with, for a window made without the main window's settings.
ComPortSetting DefaultPortSetting(int n) { return {"COM" + IntToStr(n), 19200, 4, 0, 0}; }

// Reads the setting afresh on each call, so a change in the main window's settings is seen the
// next time a port is opened. Without them tester 3, for example, gets COM3 at 19200 baud.
ComPortSetting PortSetting(int n)
{
    // Family(n).Settings is evaluated before the .* operator, so the member pointer is fetched
    // first and then applied to the settings object.
    if (StationMain() && StationMain()->GlobalVar)
        return (*StationMain()->GlobalVar).*Family(n).Settings;
    return DefaultPortSetting(n);
}

// The wording comes from the main window's string table where there is one; the fixed English text
// keeps the box usable before the table exists.
AnsiString CannotOpenText()
{
    return StationMain() && StationMain()->StringTable
               ? StationMain()->StringTable->GetMsgComPortCannotOpen()
               : AnsiString("Com port cannot open !");
}

AnsiString CannotCloseText()
{
    return StationMain() && StationMain()->StringTable
               ? StationMain()->StringTable->GetMsgComPortCannotClose()
               : AnsiString("Com port cannot close !");
}

void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// Date and time, joined by a colon.
AnsiString Stamp()
{
    // The clock is read once, so the date and the time belong to the same moment even when
    // midnight falls between the two conversions.
    const TDateTime now = Now();
    return DateToStr(now) + ":" + TimeToStr(now);
}

// A tester's own text in the log: trimmed, and kept on one line so it cannot split the log or
// forge a line of its own.
AnsiString TesterText(const AnsiString& text) { return core::OneLine(Trim(text)); }

// The line carries none of the tester's own text, which is why it needs no trimming or joining
// into one line.
AnsiString ResultOnlyLine(int n, const char* what)
{
    return TesterName(n) + "(activated for test RS232 Result ONLY): " + what;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Binding

void TfrmTester::BindPortEvents()
{
    // Each handler captures n by value and so keeps its own tester number after the loop has moved
    // on. It also captures the form, which must therefore live as long as the links can raise
    // events. All six links must exist before this runs, since they are used without a null test.
    for (int n = 1; n <= 6; ++n) {
        TMC300B* link = this->*Family(n).Link;
        link->OnDataAvailable = [this, n](vcl::TObject*) { TesterDataAvailable(n); };
        link->OnUnknownEscData = [this, n](vcl::TObject*, const AnsiString& s) {
            TesterUnknownEscData(n, s);
        };
        link->OnZU300BResponse = [this, n](vcl::TObject*, EnumMCResponse code) {
            TesterZU300BResponse(n, code);
        };
        link->OnCommTimeout = [this, n](vcl::TObject*) { TesterCommTimeout(n); };
        link->OnErrorOccured = [this, n](vcl::TObject*, long code) { TesterErrorOccured(n, code); };
    }
}

// ---------------------------------------------------------------------------------------------
// Settings text and ports

void TfrmTester::BuildTesterCommSettings(int n)
{
    // The text is kept in the slot of the tester, n - 1, from which OpenTesterPort hands it to the
    // link.
    TesterCommSettings[n - 1] = testerport::SettingsText(PortSetting(n));
}

// Returns true when the port is open at the end, whether it was open before or has just been
// opened, and false after a box has told the user. A port name without a number leaves by
// exception instead, with no box from here.
bool TfrmTester::OpenTesterPort(int n)
{
    TMC300B* link = this->*Family(n).Link;
    // An open port only has its buffers cleared. Changed settings do not reach it this way: they
    // are read again once the port has been closed.
    if (link->Connected()) {
        ResetTesterPort(n);
        return true;
    }
    BuildTesterCommSettings(n);
    // "COM12" opens port 12; anything but a number after "COM" raises EConvertError.
    const int number = testerport::PortNumber(PortSetting(n).Port);
    // The number is tested first, so COM0 is refused without a call to the link and a negative
    // number never reaches the cast to unsigned.
    if (number <= 0 || !link->OpenConnection(static_cast<unsigned>(number),
                                             TesterCommSettings[n - 1], CommDeviceRS232::fcKeep)) {
        Box(CannotOpenText(), BoxCaption(n));
        return false;
    }
    // The buffers are cleared before success is logged, so the new connection starts without
    // leftover bytes.
    ResetTesterPort(n);
    InsertLogLine(DateToStr(Now()) + " " + TimeToStr(Now()) + " @# : " + TesterName(n) +
                  ": Com port opened successfully.");
    return true;
}

void TfrmTester::ResetTesterPort(int n)
{
    // A failed clear ends in a box and nothing more: the port is left as it is and the caller gets
    // no result.
    if (!(this->*Family(n).Link)->ClearCommBuffer(true, true))
        Box(TesterName(n) + " serial port for cannot reset !", BoxCaption(n));
}

void TfrmTester::CloseTesterPort(int n)
{
    // The reset comes first because it works on the open connection. Its outcome does not hold up
    // the close, so a port that fails at both shows two boxes.
    ResetTesterPort(n);
    if (!(this->*Family(n).Link)->CloseConnection()) Box(CannotCloseText(), BoxCaption(n));
}

bool TfrmTester::OpenUnitIDTesterPort()
{
    // Follows the same steps as OpenTesterPort, except that no port number or settings text is
    // passed to the link from here.
    if (CommUnitIDTester1->Connected()) {
        ResetUnitIDTesterPort();
        return true;
    }
    if (!CommUnitIDTester1->OpenComPort()) {
        Box(CannotOpenText(), "UnitID Tester 1");
        return false;
    }
    ResetUnitIDTesterPort();
    InsertLogLine("UnitID Tester 1: Com port opened successfully.");
    return true;
}

void TfrmTester::ResetUnitIDTesterPort()
{
    if (!CommUnitIDTester1->ResetComm())
        Box("UnitID Tester 1 serial port for cannot reset !", "UnitID Tester 1");
}

// Shut-down: every open port is reset (with its box) and closed, whatever the close says.
void TfrmTester::CloseOpenPorts()
{
    for (int n = 1; n <= 6; ++n) {
        TMC300B* link = this->*Family(n).Link;
        // A link that was not made or is not open is skipped, so it brings up no reset box during
        // shut-down.
        if (!link || !link->Connected()) continue;
        ResetTesterPort(n);
        // The result is ignored on purpose of the loop: one port that does not close must not keep
        // the next ones from being closed.
        link->CloseConnection();
    }
    if (CommUnitIDTester1 && CommUnitIDTester1->Connected()) {
        ResetUnitIDTesterPort();
        CommUnitIDTester1->CloseComPort();
    }
}

// ---------------------------------------------------------------------------------------------
// Port events

bool TfrmTester::TesterResultOnly(int n) const
{
    // Testers 2 and 4 have a null member pointer, which must be tested before it is applied.
    // Without a FlexiBin the answer is false as well, and the lines are then written in full.
    bool CFlexiBin::*resultOnly = Family(n).ResultOnly;
    return resultOnly && FlexiBin && FlexiBin->*resultOnly;
}

void TfrmTester::TesterDataAvailable(int n)
{
    // Taken in every case, so the text is consumed even when nothing is written.
    const AnsiString received = (this->*Family(n).Link)->ReadComm();
    // Both conditions are needed: testers 5 and 6 may have their switch on, yet their received
    // data is still logged in full.
    const bool reduced = Family(n).ReducesPortLines && TesterResultOnly(n);
    const AnsiString text = reduced ? ResultOnlyLine(n, "Data available.") : TesterText(received);
    // Tester 1's data goes to AddLogLine with its name as the source, whatever DiagnosticsMode
    // says. For the others the text is inserted only in diagnostics mode, and unless it was
    // reduced it carries no tester name.
    if (Family(n).DataThroughAddLogLine)
        AddLogLine(TesterName(n), text);
    else if (DiagnosticsMode)
        InsertLogLine(text);
}

void TfrmTester::TesterUnknownEscData(int n, const AnsiString& vString)
{
    // Unlike the other events this one looks at the switch alone and not at ReducesPortLines,
    // which is how testers 5 and 6 come to have these frames reduced.
    if (!DiagnosticsMode) return;
    InsertLogLine(TesterResultOnly(n) ? ResultOnlyLine(n, "Unknown esc data.")
                                      : TesterText(vString));
}

void TfrmTester::TesterZU300BResponse(int n, EnumMCResponse code)
{
    if (Family(n).ReducesPortLines && TesterResultOnly(n)) return;
    // The number in brackets is the code cut to a signed byte, so a code of 255 is printed as -1,
    // while the text is looked up with the code as it came.
    InsertLogLineUnlessRepeated("* " + TesterName(n) + " Response | " + Stamp() + " | " +
                                GetZU300BResponseText(code) + " (" +
                                IntToStr(static_cast<int>(static_cast<std::int8_t>(code))) + ")");
}

void TfrmTester::TesterCommTimeout(int n)
{
    // DiagnosticsMode governs the reduced line only; the full time-out line below is passed on in
    // either mode.
    if (Family(n).ReducesPortLines && TesterResultOnly(n)) {
        if (DiagnosticsMode) InsertLogLine(ResultOnlyLine(n, "Com timeout."));
        return;
    }
    InsertLogLineUnlessRepeated("* " + TesterName(n) + " Timeout | " + Stamp());
}

void TfrmTester::TesterErrorOccured(int n, long code)
{
    if (Family(n).ReducesPortLines && TesterResultOnly(n)) {
        if (DiagnosticsMode) InsertLogLine(ResultOnlyLine(n, "Error occured."));
        return;
    }
    // The code is cut to 32 bits, so the number reads the same where long has 64 bits.
    InsertLogLineUnlessRepeated("* " + TesterName(n) + " Error | " + Stamp() +
                                " | Error Code = " + IntToStr(static_cast<std::int32_t>(code)));
}

// ---------------------------------------------------------------------------------------------
// Resizing and the diagnostic boxes

// Customer 0: a user at least at the window's own tag; customer 1: level 10; nobody else.
bool TfrmTester::DiagnosticBoxesAllowed() const
{
    // Without the main window both values are 0, so the customer 0 rule applies and level 0 is
    // compared with the window's tag.
    const int customer = StationMain() ? StationMain()->CustomerID.load() : 0;
    const int level =
        StationMain() && StationMain()->GlobalVar ? StationMain()->GlobalVar->AccessLevel : 0;
    if (customer == 0) return level >= Tag();
    if (customer == 1) return level >= 10;
    return false;
}

void TfrmTester::ShowDiagnosticBoxes()
{
    // For a user who is not allowed the boxes are not touched, so they keep the visibility they
    // had.
    if (!DiagnosticBoxesAllowed()) return;
    // Being allowed is not enough: each box also needs its own wanted flag, and one whose flag is
    // off is hidden here.
    cbTesterRS232ResultDiagnostic->setVisible(RS232BoxWanted);
    cbTesterTCPIPResultDiagnostic->setVisible(TCPIPBoxWanted);
    cbQMDatalogDiagnostic->setVisible(DatalogBoxWanted);
}

void TfrmTester::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    // The order of the tests matters: g is null when there is no main window, so the menu item is
    // asked for its tag only when the main window exists. The tag is the lowest access level that
    // may see this window.
    if (!g || !g->PasswordOk || g->AccessLevel < StationMain()->TesterOnlineItem()->Tag()) {
        // Without a valid password or the needed level, a resize ends with the window minimised,
        // and neither the layout nor the boxes are touched.
        setWindowState(vcl::wsMinimized);
        return;
    }
    StationMain()->RearrangeChildren();
    // The boxes are set on each permitted resize, so a change of access level or of a wanted flag
    // shows at the next one.
    ShowDiagnosticBoxes();
}

// ---------------------------------------------------------------------------------------------
// The family members

void TfrmTester::BuildTester1CommSettings() { BuildTesterCommSettings(1); }
// These members fix the tester number and leave the work to the numbered method, so a change in
// behaviour belongs there.
void TfrmTester::BuildTester2CommSettings() { BuildTesterCommSettings(2); }
void TfrmTester::BuildTester3CommSettings() { BuildTesterCommSettings(3); }
void TfrmTester::BuildTester4CommSettings() { BuildTesterCommSettings(4); }
void TfrmTester::BuildTester5CommSettings() { BuildTesterCommSettings(5); }
void TfrmTester::BuildTester6CommSettings() { BuildTesterCommSettings(6); }
// The result is passed through unchanged, and so is the EConvertError of a port name without a
// number.
bool TfrmTester::OpenTester1Port() { return OpenTesterPort(1); }
bool TfrmTester::OpenTester2Port() { return OpenTesterPort(2); }
bool TfrmTester::OpenTester3Port() { return OpenTesterPort(3); }
bool TfrmTester::OpenTester4Port() { return OpenTesterPort(4); }
bool TfrmTester::OpenTester5Port() { return OpenTesterPort(5); }
bool TfrmTester::OpenTester6Port() { return OpenTesterPort(6); }
void TfrmTester::ResetTester1Port() { ResetTesterPort(1); }
void TfrmTester::ResetTester2Port() { ResetTesterPort(2); }
void TfrmTester::ResetTester3Port() { ResetTesterPort(3); }
void TfrmTester::ResetTester4Port() { ResetTesterPort(4); }
void TfrmTester::ResetTester5Port() { ResetTesterPort(5); }
void TfrmTester::ResetTester6Port() { ResetTesterPort(6); }
void TfrmTester::CloseTester1Port() { CloseTesterPort(1); }
void TfrmTester::CloseTester2Port() { CloseTesterPort(2); }

// BindPortEvents does not use these handlers but calls the numbered methods directly; both ways
// end in the same code, so a link must not be bound to both.
void TfrmTester::Tester1DataAvailable(vcl::TObject*) { TesterDataAvailable(1); }
void TfrmTester::Tester2DataAvailable(vcl::TObject*) { TesterDataAvailable(2); }
void TfrmTester::Tester3DataAvailable(vcl::TObject*) { TesterDataAvailable(3); }
void TfrmTester::Tester4DataAvailable(vcl::TObject*) { TesterDataAvailable(4); }
void TfrmTester::Tester5DataAvailable(vcl::TObject*) { TesterDataAvailable(5); }
void TfrmTester::Tester6DataAvailable(vcl::TObject*) { TesterDataAvailable(6); }

void TfrmTester::Tester1UnknownEscData(vcl::TObject*, const AnsiString& s)
{
    TesterUnknownEscData(1, s);
}
void TfrmTester::Tester2UnknownEscData(vcl::TObject*, const AnsiString& s)
{
    TesterUnknownEscData(2, s);
}
void TfrmTester::Tester3UnknownEscData(vcl::TObject*, const AnsiString& s)
{
    TesterUnknownEscData(3, s);
}
void TfrmTester::Tester4UnknownEscData(vcl::TObject*, const AnsiString& s)
{
    TesterUnknownEscData(4, s);
}
void TfrmTester::Tester5UnknownEscData(vcl::TObject*, const AnsiString& s)
{
    TesterUnknownEscData(5, s);
}
void TfrmTester::Tester6UnknownEscData(vcl::TObject*, const AnsiString& s)
{
    TesterUnknownEscData(6, s);
}

void TfrmTester::Tester1ZU300BResponse(vcl::TObject*, EnumMCResponse c)
{
    TesterZU300BResponse(1, c);
}
void TfrmTester::Tester2ZU300BResponse(vcl::TObject*, EnumMCResponse c)
{
    TesterZU300BResponse(2, c);
}
void TfrmTester::Tester3ZU300BResponse(vcl::TObject*, EnumMCResponse c)
{
    TesterZU300BResponse(3, c);
}
void TfrmTester::Tester4ZU300BResponse(vcl::TObject*, EnumMCResponse c)
{
    TesterZU300BResponse(4, c);
}
void TfrmTester::Tester5ZU300BResponse(vcl::TObject*, EnumMCResponse c)
{
    TesterZU300BResponse(5, c);
}
void TfrmTester::Tester6ZU300BResponse(vcl::TObject*, EnumMCResponse c)
{
    TesterZU300BResponse(6, c);
}

// The sender is ignored: the tester is known from the handler itself, not from the link that
// raised the event.
void TfrmTester::Tester1CommTimeout(vcl::TObject*) { TesterCommTimeout(1); }
void TfrmTester::Tester2CommTimeout(vcl::TObject*) { TesterCommTimeout(2); }
void TfrmTester::Tester3CommTimeout(vcl::TObject*) { TesterCommTimeout(3); }
void TfrmTester::Tester4CommTimeout(vcl::TObject*) { TesterCommTimeout(4); }
void TfrmTester::Tester5CommTimeout(vcl::TObject*) { TesterCommTimeout(5); }
void TfrmTester::Tester6CommTimeout(vcl::TObject*) { TesterCommTimeout(6); }

void TfrmTester::Tester1ErrorOccured(vcl::TObject*, long c) { TesterErrorOccured(1, c); }
void TfrmTester::Tester2ErrorOccured(vcl::TObject*, long c) { TesterErrorOccured(2, c); }
void TfrmTester::Tester3ErrorOccured(vcl::TObject*, long c) { TesterErrorOccured(3, c); }
void TfrmTester::Tester4ErrorOccured(vcl::TObject*, long c) { TesterErrorOccured(4, c); }
void TfrmTester::Tester5ErrorOccured(vcl::TObject*, long c) { TesterErrorOccured(5, c); }
void TfrmTester::Tester6ErrorOccured(vcl::TObject*, long c) { TesterErrorOccured(6, c); }
