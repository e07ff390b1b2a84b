// The system setup window's "PC-Tester (TCP Client)" page: address, port, test site, device ID,
// information station and activation of the four TCP tester links. The page keeps nothing of
// its own: it shows the links' values and OK hands the edited ones to the links' setters. OK
// reconnects nothing; "Connect" and "Disconnect" act on the links at once.
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SystemSetupForm.h"

#include <algorithm>

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the error-history schedules, before the TCP server page.
constexpr int kTcpClient = 1100;

// Literal as the audit trail has always read them: station 1's address has no blank before
// its parenthesis, station 2's switch none after the colon.
constexpr const char* kNumber[4] = {
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station1)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station2)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station3)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station4)): \"%s \", Before: \"%d\", "
    "After: \"%d\""};
// The same four lines with %s in place of %d for the values. They serve the device ID and
// information station of each station, and the address of stations 2 to 4. A value's type must
// match its pattern, so a new number belongs with kNumber and a new text here.
constexpr const char* kText[4] = {
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station1)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station2)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station3)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station4)): \"%s \", Before: \"%s\", "
    "After: \"%s\""};
constexpr const char* kAddress1 =
    "%s, %s, %s, System Setup(PC-Tester(TCP Client - Test Station1)): \"%s \", Before: \"%s\", "
    "After: \"%s\"";
constexpr const char* kSwitch2 =
    "%s, %s, %s, System Setup (PC-Tester(TCP Client - Test Station2)):\"%s \", Before: \"%d\", "
    "After: \"%d\"";

const char* const kGroups[4] = {"Tester Station No.1 (A1-FT)", "Tester Station No.2 (A2-FC)",
                                "Tester Station No.3 (B1-FT)", "Tester Station No.4 (B2-FC)"};
const char* const kSwitches[4] = {
    "Activate Tester 1 TCP for Result", "Activate Tester 2 TCP for Result",
    "Activate Tester 3 TCP for Result", "Activate Tester4 TCP for Result"};
const char* const kPartDefaults[4] = {"127", "0", "0", "1"};
constexpr const char* kPortDefault = "8890";

// Turns a zero-based station index into its link. The result is null while there is no frmTester,
// and also when that link's own pointer is null, so callers test it before use. The index is not
// checked: it must be 0 to 3.
TTestTCPIP* Link(int i)
{
    if (!frmTester) return nullptr;
    TTestTCPIP* const l[] = {frmTester->TCPTester1, frmTester->TCPTester2, frmTester->TCPTester3,
                             frmTester->TCPTester4};
    return l[i];
}

// A whole number from lo to hi in decimal digits; false for anything else, an empty text
// included.
bool InRange(const AnsiString& text, int lo, int hi)
{
    return setupaudit::IsDecimalIn(text, lo, hi);
}

// Takes the zero-based index and shows the one-based number: Station(0) is "Tester Station No.1".
AnsiString Station(int i) { return "Tester Station No." + std::to_string(i + 1); }

}  // namespace

// Describes the page's controls station by station. The names built here are a contract:
// FindTcpClientControls builds the same strings to find the edits, switches and buttons, and
// AddTcpClientItems finds the labels by name to put their captions in the audit lines. A name
// changed here must be changed there too.
void TfrmSystemSetupForm::AddTcpClientRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string group = "grpTCPTesterStationNo" + n;
        // The columns start at 8, 198, 388 and 578. A group is 182 wide, which leaves a gap of 8
        // between neighbours and ends the last one at 760. The switch below gets 360, except in
        // the last column, where 768 - 578 leaves 190.
        const int left = 8 + i * 190;
        rows.push_back(VCL_ROW_OF(TGroupBox, group.c_str())
                           .In("ctlTabTcpTester")
                           .Caption(kGroups[i])
                           .Bounds(left, 8, 182, 240));
        auto label = [&](const std::string& name, const char* caption, int top) {
            rows.push_back(VCL_ROW_OF(TLabel, name.c_str())
                               .In(group.c_str())
                               .Caption(caption)
                               .Bounds(8, top + 4, 74, 18));
        };
        // Returns the row instead of adding it, so that the caller can still chain an OnExit
        // handler before pushing it.
        auto edit = [&](const std::string& name, int left2, int top, int width, int max) {
            auto row =
                VCL_ROW_OF(TEdit, name.c_str()).In(group.c_str()).Bounds(left2, top, width, 24);
            // A max of 0 means that no length limit is set. The number is captured by value
            // because it is a parameter of this lambda, which has returned by the time the row is
            // used.
            if (max) row.Init([max](TEdit& e) { e.setMaxLength(max); });
            return row;
        };
        const std::string stem = "txtEditTesterNo" + n;
        label("lblTester" + n + "IPAddress", "IP:", 24);
        // The boxes start at 60, 89, 118 and 147 and are 26 wide; each dot fills the 3 left
        // between two boxes, the first one from 86 to 89. The dots follow the first three parts
        // only.
        for (int k = 0; k < 4; ++k) {
            rows.push_back(edit(stem + "IPAddress" + std::to_string(k + 1), 60 + k * 29, 24, 26, 3)
                               .OnExit(&F::TcpAddressExit));
            if (k < 3)
                rows.push_back(
                    VCL_ROW_OF(TLabel, ("lblTester" + n + "Dot" + std::to_string(k + 1)).c_str())
                        .In(group.c_str())
                        .Caption(".")
                        .Bounds(86 + k * 29, 28, 3, 18));
        }
        label("lblTester" + n + "IPPort", "Port:", 56);
        rows.push_back(edit(stem + "IPPort", 84, 56, 90, 5).OnExit(&F::TcpAddressExit));
        label("lblTester" + n + "Position", "Test Site:", 88);
        // The test site, device ID and information station have no exit handler. A wrong test site
        // is therefore reported only at OK, by CheckTcpClients; the two texts are not checked on
        // this page at all.
        rows.push_back(edit(stem + "Position", 84, 88, 90, 0));
        // The device labels carry "No" in their names (lblTesterNo1DeviceID) while the address,
        // port and test site labels do not (lblTester1Position). The audit looks them up in these
        // same two forms.
        label("lblTesterNo" + n + "DeviceID", "Device ID:", 120);
        rows.push_back(edit(stem + "DeviceID", 84, 120, 90, 0));
        label("lblTesterNo" + n + "DeviceName", "Info Station:", 152);
        rows.push_back(edit(stem + "DeviceName", 84, 152, 90, 0));
        rows.push_back(VCL_ROW_OF(TButton, ("btnTesterNo" + n + "Connect").c_str())
                           .In(group.c_str())
                           .Caption("Connect")
                           .Bounds(8, 196, 80, 30)
                           .OnClick(&F::btnTesterConnectClick));
        rows.push_back(VCL_ROW_OF(TButton, ("btnTesterNo" + n + "Disconnect").c_str())
                           .In(group.c_str())
                           .Caption("Disconnect")
                           .Bounds(94, 196, 80, 30)
                           .OnClick(&F::btnTesterDisconnectClick));
        // A switch's caption is wider than its station's column: it runs on under the next
        // column, every other station's a row lower; the last one ends at the page's edge.
        rows.push_back(VCL_ROW_OF(TCheckBox, ("cbActivateTCP" + n + "Result").c_str())
                           .In("ctlTabTcpTester")
                           .Caption(kSwitches[i])
                           .Bounds(left, i % 2 ? 280 : 256, std::min(360, 768 - left), 22)
                           .OnClick(&F::cbActivateTCPResultClick));
    }
}

// Fills the per-station arrays that the other methods of this page work with, so the rows of
// AddTcpClientRows must have become components before it runs, and it must run before the page is
// filled, checked or stored.
void TfrmSystemSetupForm::FindTcpClientControls()
{
    // The cast is unchecked: the name must belong to a control that was declared as a TEdit. An
    // unknown name is not reported here either, and would only show when the pointer is used.
    auto edit = [this](const std::string& name) {
        return static_cast<vcl::TEdit*>(FindComponent(name.c_str()));
    };
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string stem = "txtEditTesterNo" + n;
        for (int k = 0; k < 4; ++k)
            txtEditTesterIPAddress[i][k] = edit(stem + "IPAddress" + std::to_string(k + 1));
        txtEditTesterIPPort[i] = edit(stem + "IPPort");
        txtEditTesterPosition[i] = edit(stem + "Position");
        txtEditTesterDeviceID[i] = edit(stem + "DeviceID");
        txtEditTesterDeviceName[i] = edit(stem + "DeviceName");
        cbActivateTCPResult[i] =
            static_cast<vcl::TCheckBox*>(FindComponent(("cbActivateTCP" + n + "Result").c_str()));
        btnTesterConnect[i] =
            static_cast<vcl::TButton*>(FindComponent(("btnTesterNo" + n + "Connect").c_str()));
        btnTesterDisconnect[i] =
            static_cast<vcl::TButton*>(FindComponent(("btnTesterNo" + n + "Disconnect").c_str()));
    }
}

// Copies the links' present values to the screen. A station without a link is skipped and its
// controls stay as they were; the check, the audit and the store skip the same station, so those
// contents are never used.
void TfrmSystemSetupForm::FillTcpClients()
{
    for (int i = 0; i < 4; ++i) {
        TTestTCPIP* link = Link(i);
        if (!link) continue;
        const std::vector<AnsiString> parts = setupaudit::AddressParts(link->GetIPAddress());
        // Reads entries 0 to 3 without a size test, so it relies on AddressParts giving at least
        // four parts whatever address the link holds.
        for (int k = 0; k < 4; ++k) txtEditTesterIPAddress[i][k]->setText(parts[size_t(k)]);
        txtEditTesterIPPort[i]->setText(IntToStr(link->IPPort));
        cbActivateTCPResult[i]->setChecked(link->ConnectTester.load());
        txtEditTesterPosition[i]->setText(IntToStr(link->PositionTester.load()));
        txtEditTesterDeviceID[i]->setText(link->GetDeviceID());
        txtEditTesterDeviceName[i]->setText(link->GetDeviceName());
    }
}

// One handler for the sixteen address boxes and the four port boxes. It finds the box by comparing
// Sender with the stored pointers, then corrects that box alone. An empty part counts as wrong, so
// tabbing through a cleared first part shows the message and puts 127 back.
void TfrmSystemSetupForm::TcpAddressExit(vcl::TObject* Sender)
{
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            vcl::TEdit* e = txtEditTesterIPAddress[i][k];
            if (Sender != e || InRange(e->Text(), 0, 255)) continue;
            vcl::Dialogs::MessageBox("Please insert value between 0 to 255", "Invalid IP",
                                     vcl::MB_OK);
            e->setText(kPartDefaults[k]);
        }
        vcl::TEdit* port = txtEditTesterIPPort[i];
        // The port is judged as a whole: "0", "70000" and an empty box all end up as 8890.
        if (Sender == port && !InRange(port->Text(), setupaudit::kPortMin, setupaudit::kPortMax)) {
            vcl::Dialogs::MessageBox(setupaudit::kPortRangeBox, "Invalid Port", vcl::MB_OK);
            port->setText(kPortDefault);
        }
    }
}

// For stations 1 and 3, the TCP result switch and the "test result only" switch exclude each
// other; index 1 and 3 have no such partner here, so their clicks change nothing. Acting only when
// the switch is now on lets both be off, and keeps the two handlers from answering each other: the
// switch cleared here is off when its own handler looks at it.
void TfrmSystemSetupForm::cbActivateTCPResultClick(vcl::TObject* Sender)
{
    for (int i : {0, 2})
        if (Sender == cbActivateTCPResult[i] && cbActivateTCPResult[i]->Checked() &&
            cbActivateTesterForTestResultOnly[i])
            cbActivateTesterForTestResultOnly[i]->setChecked(false);
}

// The other half of the exclusion: turning on "test result only" clears the TCP result switch of
// the same station.
void TfrmSystemSetupForm::TesterResultOnlyClick(vcl::TObject* Sender)
{
    for (int i : {0, 2})
        if (Sender == cbActivateTesterForTestResultOnly[i] &&
            cbActivateTesterForTestResultOnly[i]->Checked() && cbActivateTCPResult[i])
            cbActivateTCPResult[i]->setChecked(false);
}

// Serves both buttons of all stations. Sender gives the station first and, further down, the
// direction. Disconnecting needs the switch on just as connecting does.
void TfrmSystemSetupForm::btnTesterConnectClick(vcl::TObject* Sender)
{
    if (!setup::CheckStillAllowed(*this)) return;
    for (int i = 0; i < 4; ++i) {
        if (Sender != btnTesterConnect[i] && Sender != btnTesterDisconnect[i]) continue;
        // The switch on the screen decides, whatever the link holds; the link works with the
        // address and port it holds, which a typed value reaches only with OK.
        if (!cbActivateTCPResult[i]->Checked()) {
            vcl::Dialogs::MessageBox("Please activate Tester " + std::to_string(i + 1) + " TCP",
                                     "Invalid operation", vcl::MB_OK);
            return;
        }
        TTestTCPIP* link = Link(i);
        if (!link) return;
        // A failure of the link ends in a message box, so the window stays open and usable. Only
        // exceptions derived from std::exception are caught.
        try {
            if (Sender == btnTesterConnect[i])
                link->Connect();
            else
                link->Disconnect();
        } catch (const std::exception& e) {
            vcl::Dialogs::MessageBox(e.what(), "PC-Tester (TCP Client)",
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        }
        return;
    }
}
void TfrmSystemSetupForm::btnTesterDisconnectClick(vcl::TObject* Sender)
{
    // Sender is passed on unchanged; it is still the Disconnect button, and that is what makes the
    // shared handler disconnect.
    btnTesterConnectClick(Sender);
}

// Throws at the first bad value, going through the stations in order and through address, port and
// test site within each. It changes nothing, so a refused OK leaves the links and the typed texts
// as they are.
void TfrmSystemSetupForm::CheckTcpClients() const
{
    // The links refuse a port outside 1 to 65535 and a test site outside 0 to 39 without a
    // word, and an empty part would shift the later parts: each is refused here, by name.
    for (int i = 0; i < 4; ++i) {
        if (!Link(i)) continue;
        const AnsiString where = " (" + Station(i) + ")";
        for (int k = 0; k < 4; ++k)
            if (!InRange(txtEditTesterIPAddress[i][k]->Text(), 0, 255))
                throw EConvertError("IP: part " + std::to_string(k + 1) + " must be 0 to 255" +
                                    where);
        const AnsiString port = txtEditTesterIPPort[i]->Text();
        // The number itself is dropped. The call is there so that text which is no number is
        // refused under the field's name before the range is looked at.
        setupaudit::ToInt(port, "Port:" + where);
        if (!InRange(port, setupaudit::kPortMin, setupaudit::kPortMax))
            throw EConvertError("Port: must be 1 to 65535" + where);
        const int site = setupaudit::ToInt(txtEditTesterPosition[i]->Text(), "Test Site:" + where);
        // Both ends are allowed: with a highest site of 39, 0 and 39 pass while -1 and 40 are
        // refused.
        if (site < 0 || site > TTestTCPIP::MaxPositionTester)
            throw EConvertError("Test Site: must be 0 to " +
                                std::to_string(TTestTCPIP::MaxPositionTester) + where);
    }
}

// Adds six before and after pairs for each linked station, in the order in which StoreTcpClients
// sets them. "Before" is read from the link, so this has to run before the store; afterwards both
// sides would be equal.
void TfrmSystemSetupForm::AddTcpClientItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    // Comes first because the StrToInt calls below expect numbers, and so that a bad value at
    // station 4 stops the OK before any item of this page is added.
    CheckTcpClients();
    for (int i = 0; i < 4; ++i) {
        TTestTCPIP* link = Link(i);
        if (!link) continue;
        const std::string n = std::to_string(i + 1);
        auto caption = [this](const std::string& name) {
            auto* l = static_cast<vcl::TLabel*>(FindComponent(name.c_str()));
            // A missing label gives an audit line with an empty name instead of a null access.
            return l ? l->Caption() : AnsiString();
        };
        AnsiString address;
        for (int k = 0; k < 4; ++k)
            address += (k ? "." : "") + txtEditTesterIPAddress[i][k]->Text();
        items.push_back(setupaudit::Text(kTcpClient, i == 0 ? kAddress1 : kText[i],
                                         caption("lblTester" + n + "IPAddress"),
                                         link->GetIPAddress(), address));
        items.push_back(Number(kTcpClient, kNumber[i], caption("lblTester" + n + "IPPort"),
                               link->IPPort, StrToInt(txtEditTesterIPPort[i]->Text())));
        items.push_back(Switch(kTcpClient, i == 1 ? kSwitch2 : kNumber[i],
                               cbActivateTCPResult[i]->Caption(), link->ConnectTester.load(),
                               cbActivateTCPResult[i]->Checked()));
        items.push_back(Number(kTcpClient, kNumber[i], caption("lblTester" + n + "Position"),
                               link->PositionTester.load(),
                               StrToInt(txtEditTesterPosition[i]->Text())));
        items.push_back(setupaudit::Text(kTcpClient, kText[i],
                                         caption("lblTesterNo" + n + "DeviceID"),
                                         link->GetDeviceID(), txtEditTesterDeviceID[i]->Text()));
        items.push_back(
            setupaudit::Text(kTcpClient, kText[i], caption("lblTesterNo" + n + "DeviceName"),
                             link->GetDeviceName(), txtEditTesterDeviceName[i]->Text()));
    }
}

// Must run only after AddTcpClientItems has accepted the same texts. The links are set one after
// the other with no way back, so a StrToInt that threw at station 3 would leave stations 1 and 2
// already changed.
void TfrmSystemSetupForm::StoreTcpClients()
{
    // Checked by the audit, which refuses the OK on a value the links would not take.
    for (int i = 0; i < 4; ++i) {
        TTestTCPIP* link = Link(i);
        if (!link) continue;
        AnsiString address;
        for (int k = 0; k < 4; ++k)
            address += (k ? "." : "") + txtEditTesterIPAddress[i][k]->Text();
        link->SetIPAddress(address);
        link->SetIPPort(StrToInt(txtEditTesterIPPort[i]->Text()));
        link->SetConnectTester(cbActivateTCPResult[i]->Checked());
        link->SetPositionTester(StrToInt(txtEditTesterPosition[i]->Text()));
        link->SetDeviceID(txtEditTesterDeviceID[i]->Text());
        link->SetDeviceName(txtEditTesterDeviceName[i]->Text());
    }
}
