// The system setup window's "PC-Tester (TCP Server)" page: the values the four TCP tester links
// share, the FT and split-test bin names and the datalog option each link holds (edited for all
// four at once), and the QM host server's port, bind address, reply time-out, activation and
// datalog option.
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/SystemSetupForm.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the TCP client page, before the handheld scanner page.
constexpr int kTcpServer = 1200;

// The patterns differ in two ways: kA and kB are for the values of the tester links, kC and kD for
// the QM server, and the first of each pair prints numbers while the second prints texts. The
// radio groups use the text patterns, because they are logged by caption.
constexpr const char* kA =
    "%s, %s, %s, System Setup (PC-Tester(TCP Server)): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kB =
    "%s, %s, %s, System Setup (PC-Tester(TCP Server)): \"%s \", Before: \"%s\", After: \"%s\"";
constexpr const char* kC =
    "%s, %s, %s, System Setup (PC-Tester(TCP Server - QM)): \"%s \", "
    "Before: \"%d\", After: \"%d\"";
constexpr const char* kD =
    "%s, %s, %s, System Setup (PC-Tester(TCP Server - QM)): \"%s \", "
    "Before: \"%s\", After: \"%s\"";
// Indexed by link, for the datalog option that each link holds for itself. The bin names are also
// held by each link but are logged with kB, which does not say which link is meant.
constexpr const char* kE[4] = {
    "%s, %s, %s, System Setup (PC-Tester(TCP Client1 Settings)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client2 Settings)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client3 Settings)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(TCP Client4 Settings)): \"%s \", Before: \"%d\", "
    "After: \"%d\""};

// The position in this list is the value that is stored: choosing "Test 1 (FC)" hands 3 to
// SetSETVARType. Inserting or reordering entries would give values already stored another meaning.
const char* const kModes[] = {"Test 1 > Test 2 (FTFC)",
                              "Test 1 > Test 2 (Split FT)",
                              "Test 1 > Test 2 (Split FC)",
                              "Test 1 (FC)",
                              "Test 2 (FC)",
                              "Test 1 + 2 (FC)",
                              "None"};
// Here too the index is the stored value, from 0 for "Test 1" to 4 for "None".
const char* const kDatalogs[] = {"Test 1", "Test 2", "Test 1 + 2 (Combine)",
                                 "Test 1 + 2 (Individual)", "None"};

// Null without a frmTester or without that link; the index must be 0 to 3.
TTestTCPIP* Link(int i)
{
    if (!frmTester) return nullptr;
    TTestTCPIP* const l[] = {frmTester->TCPTester1, frmTester->TCPTester2, frmTester->TCPTester3,
                             frmTester->TCPTester4};
    return l[i];
}
TTestTCPIPServer* Server() { return frmTester ? frmTester->QMServer : nullptr; }

// True for a whole number of at least 1. Empty text, letters and numbers too large for an int fail
// in TryStrToInt, which does not throw, so the exit handlers can use this on whatever was typed.
bool Above0(const AnsiString& text)
{
    int v = 0;
    return TryStrToInt(text, v) && v > 0;
}

// Empty when nothing is selected (index -1) or when the index lies past the end of the list, so a
// stored value without a matching entry cannot read outside the items.
AnsiString ItemCaption(const vcl::TRadioGroup* g)
{
    const int i = g->ItemIndex();
    return i >= 0 && i < g->Items()->Count() ? g->Items()->Strings(i) : AnsiString();
}

}  // namespace

// Describes the page's controls. Label and group captions are more than decoration:
// AddTcpServerItems reads them back and writes them to the audit trail as the names of the values,
// so rewording one changes the log lines too. The labels are found again by the names given here.
void TfrmSystemSetupForm::AddTcpServerRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabTcpTester2";
    auto label = [&rows](const char* name, const char* in, const char* caption, int l, int t) {
        rows.push_back(VCL_ROW_OF(TLabel, name).In(in).Caption(caption).Bounds(l, t + 4, 300, 18));
    };
    label("lblRetry", page, "Number of Reconnection", 16, 16);
    rows.push_back(
        VCL_ROW(txtEditNumRetry).In(page).Bounds(320, 16, 80, 24).OnExit(&F::txtEditNumRetryExit));
    label("lblTCPMessageTimeout", page, "TCP Message timeout (ms)", 16, 46);
    rows.push_back(VCL_ROW(txtEditTCPMessageTimeout)
                       .In(page)
                       .Bounds(320, 46, 80, 24)
                       .OnExit(&F::txtEditTCPMessageTimeoutExit));
    // The blank at the end of this caption also reaches the audit line, as the group's own caption
    // is its name there.
    rows.push_back(VCL_ROW(rgSETVARType)
                       .In(page)
                       .Caption("FT / Split Bin Info Transmission Mode ")
                       .Bounds(16, 80, 384, 200)
                       .Init([](TRadioGroup& g) {
                           for (const char* m : kModes) g.Items()->Add(m);
                       }));
    label("lblFTBinName", page, "FTBin Variable Name (FTFC / FC)", 16, 290);
    // A single box for a name that four links hold separately. It shows the first link's name, and
    // OK gives what it contains to all of them. The split-test name and the datalog option work
    // the same way.
    rows.push_back(VCL_ROW(txtEditFTBinName).In(page).Bounds(320, 290, 150, 24));
    label("lblSplitTestBinName", page, "SplitTestBin Variable Name (SplitTest FT / Split FC)", 16,
          320);
    rows.push_back(VCL_ROW(txtEditSplitTestBinName).In(page).Bounds(320, 320, 150, 24));
    rows.push_back(VCL_ROW(cbActivateTestDatalogLogOption)
                       .In(page)
                       .Caption("Activate Test Datalog Log Option")
                       .Bounds(16, 352, 300, 22));
    rows.push_back(VCL_ROW_OF(TLabel, "lblFTFCDescription")
                       .In(page)
                       .Caption("*FT = Sorter, FC = Taper")
                       .Bounds(16, 384, 300, 18));
    rows.push_back(VCL_ROW(grpServerSetting)
                       .In(page)
                       .Caption("QM Host Server Setting")
                       .Bounds(420, 16, 330, 292));
    label("lblServerIPPort", "grpServerSetting", "Port:", 12, 24);
    rows.push_back(VCL_ROW(txtEditServerIPPort)
                       .In("grpServerSetting")
                       .Bounds(180, 24, 120, 24)
                       .Init([](TEdit& e) { e.setMaxLength(5); })
                       .OnExit(&F::txtEditServerIPPortExit));
    // The QM host protocol has no login: the server listens on loopback unless told otherwise.
    label("lblServerBindAddress", "grpServerSetting", "Bind Address:", 12, 56);
    // Without an exit handler, unlike the port: a wrong address is reported only at OK, by
    // CheckTcpServer.
    rows.push_back(VCL_ROW(txtEditServerBindAddress)
                       .In("grpServerSetting")
                       .Bounds(180, 56, 140, 24)
                       .Init([](TEdit& e) { e.setMaxLength(45); }));
    label("lblQMHostMessageTimeout", "grpServerSetting", "Message Timeout (ms)", 12, 88);
    rows.push_back(VCL_ROW(txtEditServerMessageTimeout)
                       .In("grpServerSetting")
                       .Bounds(180, 88, 120, 24)
                       .OnExit(&F::txtEditServerMessageTimeoutExit));
    rows.push_back(VCL_ROW(cbActivateTCPServer)
                       .In("grpServerSetting")
                       .Caption("Activate QM Host Server")
                       .Bounds(12, 120, 240, 22));
    rows.push_back(VCL_ROW(rgQMHostDATALogType)
                       .In("grpServerSetting")
                       .Caption(" Datalog Options ")
                       .Bounds(12, 152, 306, 120)
                       .Init([](TRadioGroup& g) {
                           // Items are added in the order of kDatalogs, which keeps ItemIndex
                           // equal to the stored value.
                           for (const char* d : kDatalogs) g.Items()->Add(d);
                           g.setColumns(2);
                       }));
}

// Loads the page from three places: the values common to all links from TTestTCPIP itself, the bin
// names and datalog option from the first link, and the rest from the QM server. Without a first
// link or a server, the controls of that part are left as they are.
void TfrmSystemSetupForm::FillTcpServer()
{
    txtEditNumRetry->setText(IntToStr(TTestTCPIP::NumberOfRetry.load()));
    txtEditTCPMessageTimeout->setText(IntToStr(TTestTCPIP::TCPMessageTimeout.load()));
    rgSETVARType->setItemIndex(TTestTCPIP::SETVARType.load());
    // The caption is remembered as the "before" text of the audit, since the selection on the
    // screen will have moved by the time OK is pressed. It has to be taken after setItemIndex.
    // DATALogTypeShown is taken the same way.
    SETVARTypeShown = ItemCaption(rgSETVARType);
    if (TTestTCPIP* link = Link(0)) {
        txtEditFTBinName->setText(link->GetFTBinName());
        txtEditSplitTestBinName->setText(link->GetSplitTestBinName());
        cbActivateTestDatalogLogOption->setChecked(link->ActivateTestDatalogLogOption);
    }
    if (TTestTCPIPServer* s = Server()) {
        txtEditServerIPPort->setText(IntToStr(s->ServerPort));
        txtEditServerBindAddress->setText(s->BindAddress);
        txtEditServerMessageTimeout->setText(IntToStr(s->QMReplyTimeout));
        cbActivateTCPServer->setChecked(s->ConnectServer.load());
        rgQMHostDATALogType->setItemIndex(s->DATALogType.load());
        DATALogTypeShown = ItemCaption(rgQMHostDATALogType);
    }
}

// Runs when the box loses the focus. A usable value returns at once; anything else is reported and
// replaced by 10, so "0" or "abc" does not stay in the box.
void TfrmSystemSetupForm::txtEditNumRetryExit(vcl::TObject*)
{
    if (Above0(txtEditNumRetry->Text())) return;
    vcl::Dialogs::MessageBox("Please insert value above 0", "Invalid Retry Number", vcl::MB_OK);
    txtEditNumRetry->setText("10");
}

void TfrmSystemSetupForm::txtEditTCPMessageTimeoutExit(vcl::TObject*)
{
    if (Above0(txtEditTCPMessageTimeout->Text())) return;
    vcl::Dialogs::MessageBox("Please insert value above 0", "Invalid TCP Message Timeout value",
                             vcl::MB_OK);
    txtEditTCPMessageTimeout->setText("5");
}

// The server's reply time-out has its own check, so a 0 or letters never reach the OK.
void TfrmSystemSetupForm::txtEditServerMessageTimeoutExit(vcl::TObject*)
{
    if (Above0(txtEditServerMessageTimeout->Text())) return;
    vcl::Dialogs::MessageBox("Please insert value above 0", "Invalid Message Timeout value",
                             vcl::MB_OK);
    txtEditServerMessageTimeout->setText("30");
}

void TfrmSystemSetupForm::txtEditServerIPPortExit(vcl::TObject*)
{
    // Uses the same test and limits as CheckTcpServer, so a port that passes here is not refused
    // later at OK.
    if (setupaudit::IsDecimalIn(txtEditServerIPPort->Text(), setupaudit::kPortMin,
                                setupaudit::kPortMax))
        return;
    vcl::Dialogs::MessageBox(setupaudit::kPortRangeBox, "Invalid Port", vcl::MB_OK);
    txtEditServerIPPort->setText("8910");
}

// The last check before the values are used. It repeats the tests of the exit handlers, since the
// texts can also be set without a box being left, and adds the one for the bind address. The first
// bad value throws, and nothing has been changed by then.
void TfrmSystemSetupForm::CheckTcpServer() const
{
    // The links and the server refuse these without a word; each is refused here, by name.
    const AnsiString where = " (PC-Tester (TCP Server))";
    // 0 and negative numbers are refused, 1 is the smallest value that passes.
    if (setupaudit::ToInt(txtEditNumRetry->Text(), "Number of Reconnection") <= 0)
        throw EConvertError("Number of Reconnection must be above 0" + where);
    if (setupaudit::ToInt(txtEditTCPMessageTimeout->Text(), "TCP Message timeout (ms)") <= 0)
        throw EConvertError("TCP Message timeout (ms) must be above 0" + where);
    const AnsiString port = txtEditServerIPPort->Text();
    // Called for its refusal of text that is no number; the value is not needed, as the next test
    // works on the text again.
    setupaudit::ToInt(port, "Port:" + where);
    if (!setupaudit::IsDecimalIn(port, setupaudit::kPortMin, setupaudit::kPortMax))
        throw EConvertError("Port: must be 1 to 65535" + where);
    // The address is tested without surrounding blanks. The audit and the store trim it as well,
    // so all three see the same text; a trim dropped in one place would let them disagree.
    if (!net::IsListenAddress(Trim(txtEditServerBindAddress->Text())))
        throw EConvertError(
            "Bind Address: must be an IP address of the station, or empty for "
            "every address" +
            where);
    if (setupaudit::ToInt(txtEditServerMessageTimeout->Text(), "Message Timeout (ms)") <= 0)
        throw EConvertError("Message Timeout (ms) must be above 0" + where);
}

// Collects the before and after pairs of the page. Like the client page's counterpart it must run
// ahead of the store, as the "before" values are read from the live objects.
void TfrmSystemSetupForm::AddTcpServerItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    TTestTCPIPServer* server = Server();
    // StoreTcpServer gives up on the same condition. Without a server or a first link the page is
    // neither checked nor logged nor stored, so its unfilled boxes cannot block the OK.
    if (!server || !Link(0)) return;
    CheckTcpServer();
    auto label = [this](const char* name) {
        auto* l = static_cast<vcl::TLabel*>(FindComponent(name));
        return l ? l->Caption() : AnsiString();
    };
    items.push_back(Number(kTcpServer, kA, label("lblRetry"), TTestTCPIP::NumberOfRetry.load(),
                           StrToInt(txtEditNumRetry->Text())));
    items.push_back(Number(kTcpServer, kA, label("lblTCPMessageTimeout"),
                           TTestTCPIP::TCPMessageTimeout.load(),
                           StrToInt(txtEditTCPMessageTimeout->Text())));
    // The groups are compared by index (no selection keeps the value) and written by caption.
    auto group = [&](const char* pattern, const vcl::TRadioGroup* g, const AnsiString& shown,
                     int stored) {
        Item item = setupaudit::Text(kTcpServer, pattern, g->Caption(), shown, ItemCaption(g));
        // Value makes the two numbers decide whether something changed, while the captions are
        // only what gets written.
        item.compare = Compare::Value;
        item.beforeValue = stored;
        // With 3 stored and nothing selected, both sides are 3 and the item counts as unchanged.
        // With the last mode selected they are 3 and 6, and the line reads from "Test 1 (FC)" to
        // "None".
        item.afterValue = g->ItemIndex() < 0 ? stored : g->ItemIndex();
        items.push_back(item);
    };
    // The caption dates from the filling of the page, but the number is read from the links now.
    group(kB, rgSETVARType, SETVARTypeShown, TTestTCPIP::SETVARType.load());
    items.push_back(Number(kTcpServer, kC, label("lblServerIPPort"), server->ServerPort,
                           StrToInt(txtEditServerIPPort->Text())));
    items.push_back(setupaudit::Text(kTcpServer, kD, label("lblServerBindAddress"),
                                     server->BindAddress, Trim(txtEditServerBindAddress->Text())));
    items.push_back(Number(kTcpServer, kC, label("lblQMHostMessageTimeout"), server->QMReplyTimeout,
                           StrToInt(txtEditServerMessageTimeout->Text())));
    items.push_back(Switch(kTcpServer, kC, cbActivateTCPServer->Caption(),
                           server->ConnectServer.load(), cbActivateTCPServer->Checked()));
    group(kD, rgQMHostDATALogType, DATALogTypeShown, server->DATALogType.load());
    // One item for each link, because the links may hold different names. If the first has "A" and
    // the third "B", the box shows "A"; pressing OK without an edit still changes the third link,
    // and its item says so, from "B" to "A".
    for (int i = 0; i < 4; ++i)
        if (TTestTCPIP* link = Link(i))
            items.push_back(setupaudit::Text(kTcpServer, kB, label("lblFTBinName"),
                                             link->GetFTBinName(), txtEditFTBinName->Text()));
    for (int i = 0; i < 4; ++i)
        if (TTestTCPIP* link = Link(i))
            items.push_back(setupaudit::Text(kTcpServer, kB, label("lblSplitTestBinName"),
                                             link->GetSplitTestBinName(),
                                             txtEditSplitTestBinName->Text()));
    // Compared link by link for the same reason, but with a pattern that names the link.
    for (int i = 0; i < 4; ++i)
        if (TTestTCPIP* link = Link(i))
            items.push_back(Switch(kTcpServer, kE[i], cbActivateTestDatalogLogOption->Caption(),
                                   link->ActivateTestDatalogLogOption,
                                   cbActivateTestDatalogLogOption->Checked()));
}

// Hands the page to the links and the server. It relies on AddTcpServerItems having accepted the
// texts: the setters run one after another, and a StrToInt throwing halfway would leave the
// earlier ones in effect.
void TfrmSystemSetupForm::StoreTcpServer()
{
    TTestTCPIPServer* server = Server();
    TTestTCPIP* first = Link(0);
    if (!server || !first) return;
    // Checked by the audit, which refuses the OK on a value the objects would not take.
    first->SetNumberOfRetry(StrToInt(txtEditNumRetry->Text()));
    // The retry count, this time-out and the transmission mode are static members of TTestTCPIP,
    // so setting them through the first link covers all four.
    first->SetTCPMessageTimeout(StrToInt(txtEditTCPMessageTimeout->Text()));
    // Nothing selected gives -1, which is no mode; the stored one is kept, just as the audit
    // reported it.
    if (rgSETVARType->ItemIndex() >= 0) first->SetSETVARType(rgSETVARType->ItemIndex());
    for (int i = 0; i < 4; ++i)
        if (TTestTCPIP* link = Link(i))
            link->SetActivateTestDatalogLogOption(cbActivateTestDatalogLogOption->Checked());
    const int port = StrToInt(txtEditServerIPPort->Text());
    // An unchanged port is not touched at all, whether the server is listening or not.
    if (port != server->ServerPort) {
        // The port is for the next start: a listening socket is left as it is, so the QM host
        // keeps its connection and the OK completes.
        if (server->ServerSocket && server->ServerSocket->Active()) {
            // Writes the field directly and saves it, going round SetServerPort, which is used
            // only when there is no socket or the socket is not active. With 8910 listening and
            // 8920 typed, the setting becomes 8920 while the open socket goes on with 8910.
            server->ServerPort = port;
            server->SaveSettings();
        } else {
            server->SetServerPort(port);
        }
    }
    // Like the port, the address is for the next start of the server.
    server->SetBindAddress(Trim(txtEditServerBindAddress->Text()));
    server->SetQMReplyTimeout(StrToInt(txtEditServerMessageTimeout->Text()));
    server->SetConnectServer(cbActivateTCPServer->Checked());
    if (rgQMHostDATALogType->ItemIndex() >= 0)
        server->SetDATALogType(rgQMHostDATALogType->ItemIndex());
    // Every link gets the same name, which also evens out names that differed before. The links
    // follow in the order of the audit items, first all FT names, then all split-test names.
    for (int i = 0; i < 4; ++i)
        if (TTestTCPIP* link = Link(i)) link->SetFTBinName(txtEditFTBinName->Text());
    for (int i = 0; i < 4; ++i)
        if (TTestTCPIP* link = Link(i)) link->SetSplitTestBinName(txtEditSplitTestBinName->Text());
}
