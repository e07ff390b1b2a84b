// The TCP tester clients, TCP settings, QM links and handheld scanner pages of the variant's
// system setup. The pages keep nothing of their own: they show the links' values, OK hands the
// edited ones to the links (each saves its group when a value changed) and the buttons act on
// the links at once, with the address and port the links hold.
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "platform/net/LinkSettings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "ui/setup/HandheldRows.h"
#include "ui/setup/HandheldSettings.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SystemSetupPages.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <string>

namespace {

using F = TfrmSystemSetupForm;
using setupaudit::Item;

// After the error-history schedules, before the device pages and the CFT page.
constexpr int kTcpOrder = 5000;
// Sorts the handheld lines behind the tester link lines at 5000 and still below kCFTAuditOrder
// (7000), under which the header keeps every page that comes before the CFT page.
constexpr int kHandheldOrder = 6900;
// After the device helper's temperature and vision TCP items, before its SECS/GEM tail.
constexpr int kQmOrder = 8300;
// A step above kQmOrder, so the combine-datalog lines follow the QM client's lines although both
// links are edited on one page.
constexpr int kQmCombineOrder = 8400;

// Inclusive: AddTcpItems takes positions 0 to 40 and refuses 41 with a message that quotes this
// constant.
constexpr int kMaxPosition = 40;  // the result history's last slot

// Index i is station i + 1. The order has to match Links.TcpTesters and the txtEditTester arrays,
// because the same index picks the caption, the edits and the link.
const char* const kStationGroups[6] = {"Tester Station No.1 (A1-FT)", "Tester Station No.2 (A2-FC)",
                                       "Tester Station No.3 (B1-FT)", "Tester Station No.4 (B2-FC)",
                                       "Tester Station No.5 (A3)",    "Tester Station No.6 (B3)"};
// Captions on the screen and also the item names in the audit lines, since AddTcpItems passes each
// box's Caption() on. Changing the spelling or a blank here therefore changes the text of the
// audit trail as well.
const char* const kResultBoxes[6] = {
    "Activate Tester1 TCP Result (ExBox1)",  "Activate Tester2 TCP Result (ExBox2)",
    "Activate Tester3 TCP Result (Exbox3)",  "Activate Tester4 TCP Result (ExBox4)",
    "Activate Tester 5 TCP Result (ExBox5)", "Activate Tester 6 TCP Result (ExBox6)"};
// The position in this list is the stored value: StoreTcpLinks writes the group's ItemIndex into
// SETVARType and FillTcpClients selects by it. "Test 1 (FC)" is 4 and "None" is 8, so a new entry
// put anywhere but at the end would give settings already saved another meaning.
const char* const kSetVarItems[] = {"Test 1 > Test 2 (FTFC)",
                                    "Test 1 > Test 2 (Split FT)",
                                    "Test 1 > Test 2 (Split FC)",
                                    "Test 1 > Test 2 > Test3 (Split FT FC)",
                                    "Test 1 (FC)",
                                    "Test 2 (FC)",
                                    "Test 1 + 2 (FC)",
                                    "Test 2 + 3 (FT2 FC)",
                                    "None"};
// Shared by two groups, the TH server's and the QM combine-datalog client's, and stored by index
// in DATALogType and TestDatalogType. Reordering would shift both settings. "None" is 6 here, not
// 8 as in the list above.
const char* const kDatalogItems[] = {"Test 1",
                                     "Test 2",
                                     "Test 1 + 2 (Combine)",
                                     "Test 1, 2 (Individual)",
                                     "Test 1 + 2 + 3 (Combine)",
                                     "Test 2 + 3 (Combine)",
                                     "None"};

// "%s, %s, %s, System Setup (<caption>): "%s ", Before: "<c>", After: "<c>"", kept for the run.
const char* Frame(const std::string& caption, const char* conv, const char* head = " (",
                  const char* colon = "): ")
{
    // A deque, because emplace_back leaves existing elements where they are: a pointer handed out
    // earlier stays valid while more frames are added. A vector would move its strings when it
    // grows and leave those pointers dangling. There is no lock, which fits a form used from the
    // GUI thread only.
    static std::deque<std::string> kept;
    const std::string c = conv;
    // Frame("Handheld Scanner", "%d") gives: %s, %s, %s, System Setup (Handheld Scanner): "%s ",
    // Before: "%d", After: "%d". The conversion goes in twice, so it must suit the type of both
    // values: %s for texts, %d for numbers and switches. The caption becomes part of a format
    // string and must hold no percent sign.
    std::string p = "%s, %s, %s, System Setup" + std::string(head) + caption + colon +
                    "\"%s \", Before: \"" + c + "\", After: \"" + c + "\"";
    // The audit asks for the same frames at each OK. Looking for an equal text first returns the
    // earlier pointer, so the list stops growing once every frame in use has been built.
    for (const std::string& k : kept)
        if (k == p) return k.c_str();
    return kept.emplace_back(std::move(p)).c_str();
}

AnsiString Joined(const std::array<vcl::TEdit*, 4>& parts)
{
    AnsiString a;
    for (size_t k = 0; k < 4; ++k) a += (k ? "." : "") + parts[k]->Text();
    return a;
}

// The reverse of Joined: splits a link's address over its four edits. The loop reads p[0] to p[3]
// without looking at the size, so it relies on AddressParts giving at least four entries.
void ShowAddress(const AnsiString& address, const std::array<vcl::TEdit*, 4>& parts)
{
    const std::vector<AnsiString> p = setupaudit::AddressParts(address);
    for (size_t k = 0; k < 4; ++k) parts[k]->setText(p[k]);
}

// The selected caption, or an empty text when the index is -1 or past the last item. The fill
// functions record it in BeforeTexts and the audit uses it again for the After text, so both sides
// are worded the same way.
AnsiString Selected(const vcl::TRadioGroup* g)
{
    const int i = g->ItemIndex();
    return i >= 0 && i < g->Items()->Count() ? g->Items()->Strings(i) : AnsiString();
}

// Selects an item from a stored number that may lie past the list. With the seven datalog items a
// stored 12 selects index 6, "None". A negative number is passed on as it is, and an empty group
// ends at -1, so the items have to be added before a fill.
void Select(vcl::TRadioGroup* g, int index)
{
    const int count = g->Items()->Count();
    g->setItemIndex(index >= count ? count - 1 : index);
}

// The links refuse what they cannot use without a word (a port outside 1 to 65535, a part of an
// address that is no byte, a test position past the history): refused here, by name, before
// anything is written.
void CheckAddress(const std::array<vcl::TEdit*, 4>& parts, const AnsiString& where)
{
    // The edits take three characters, which still lets 256 to 999 through, so the range needs its
    // own test. The message counts from 1: a bad third part of the QM address reads "IP: part 3
    // must be 0 to 255 (QM Client)".
    for (size_t k = 0; k < 4; ++k)
        if (!setupaudit::IsDecimalIn(parts[k]->Text(), 0, 255))
            throw EConvertError("IP: part " + std::to_string(k + 1) + " must be 0 to 255" + where);
}

// Checks in two steps so that the message fits the mistake: text that is no number fails in ToInt
// under the field's name, and a number such as 0 or 70000 fails in the range test. The caller's
// text in where tells which link is meant.
int CheckedPort(const vcl::TEdit* edit, const AnsiString& where)
{
    // The result is dropped on purpose; the call is made for the exception it raises on text that
    // does not convert.
    setupaudit::ToInt(edit->Text(), "Port:" + where);
    if (!setupaudit::IsDecimalIn(edit->Text(), setupaudit::kPortMin, setupaudit::kPortMax))
        throw EConvertError("Port: must be 1 to 65535" + where);
    return StrToInt(edit->Text());
}

// Accepts 0 and refuses negative numbers. A caller whose owner cannot work with 0 has to test for
// it, as AddTcpItems does for the TH server's time-out.
int CheckedCount(const vcl::TEdit* edit, const AnsiString& field)
{
    const int n = setupaudit::ToInt(edit->Text(), field);
    if (n < 0) throw EConvertError(std::string(field) + " must not be negative");
    return n;
}

// A link's value set and its group saved, only when it changed.
template <class Field, class V>
void Change(TTestTCPIP& link, Field& field, const V& value)
{
    // The save runs per changed field and not per link: a station whose port, position and device
    // ID were all edited is saved three times during one OK. The field may be a member of the link
    // or one of the class's static values; in both cases the link passed in does the saving.
    rtl::StoreIfChanged(field, value, [&link] { link.SaveToRegistry(); });
}

void Refuse(const char* text, const char* caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

}  // namespace

// ---- Rows ----

// A row bound to the form's member of the same name, and a row found by name after the build.
#define TCP_ROW(member) \
    vcl::design::MakeMemberRow<std::remove_pointer_t<decltype(F::member)>>(&F::member, #member)
// For controls whose names are put together at run time and so cannot be written as a member.
// CreateTcpPages looks them up again by the same text, which means a name changed in AddTcpRows
// has to be changed there too.
#define TCP_ROW_OF(Kind, name) vcl::design::MakeRow<Kind, F>(name)

// Appends the descriptions of the controls; the controls themselves exist once the rows have been
// built, and CreateTcpPages then collects the ones made by name. The row of a group comes before
// the rows that name it as their parent, and new rows should keep to that.
void TfrmSystemSetupForm::AddTcpRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    // Callers pass the same top as for the edit beside the label. The 4 pixels added here bring
    // the 18 high label level with the 24 high edit: top 54 places the label at 58.
    auto label = [&](const std::string& name, const std::string& parent, const char* caption,
                     int left, int top, int width = 90) {
        rows.push_back(TCP_ROW_OF(TLabel, name.c_str())
                           .In(parent.c_str())
                           .Caption(caption)
                           .Bounds(left, top + 4, width, 18));
    };
    // Returns the row instead of adding it, so that the caller can still attach an exit check
    // before pushing it. A max of 0 sets no length limit, as for the device ID and name.
    auto edit = [&](const std::string& name, const std::string& parent, int left, int top,
                    int width, int max) {
        auto row = TCP_ROW_OF(TEdit, name.c_str()).In(parent.c_str()).Bounds(left, top, width, 24);
        // max is captured by value, so the initializer does not depend on this call's parameters
        // still existing when it runs.
        if (max) row.Init([max](TEdit& e) { e.setMaxLength(max); });
        return row;
    };
    // Makes the edits stem1 to stem4, 28 wide in steps of 32. From left 104 they stand at 104,
    // 136, 168 and 200 and end at 228, the right edge of the 124 wide port edit below them.
    auto address = [&](const std::string& stem, const std::string& parent, int left, int top) {
        for (int k = 0; k < 4; ++k)
            rows.push_back(edit(stem + std::to_string(k + 1), parent, left + 32 * k, top, 28, 3)
                               .OnExit(&F::TcpAddressExit));
    };
    // The link buttons made here share one handler, which recognises them by Sender. A further
    // button needs its own branch in TcpLinkButtonClick, or a click on it does nothing.
    auto button = [&](const std::string& name, const std::string& parent, const char* caption,
                      int left, int top) {
        rows.push_back(TCP_ROW_OF(TButton, name.c_str())
                           .In(parent.c_str())
                           .Caption(caption)
                           .Bounds(left, top, 80, 28)
                           .OnClick(&F::TcpLinkButtonClick));
    };
    // Returns the row like edit does, and the caller pushes it. Its click goes to TcpBoxClick,
    // where a box without a branch of its own simply changes nothing else.
    auto box = [&](const std::string& name, const std::string& parent, const char* caption,
                   int left, int top, int width = 340) {
        return TCP_ROW_OF(TCheckBox, name.c_str())
            .In(parent.c_str())
            .Caption(caption)
            .Bounds(left, top, width, 22)
            .OnClick(&F::TcpBoxClick);
    };

    // PC-Tester (TCP Client), PC-Tester2 (TCP Client). A station's switch caption is wider than a
    // quarter of the page in the station's font: the groups stand two by two, in station order.
    for (int i = 0; i < 6; ++i) {
        // Control names count stations from 1 while the arrays count from 0: index 2 makes
        // "grpTCPTesterStationNo3".
        const std::string n = std::to_string(i + 1);
        const std::string group = "grpTCPTesterStationNo" + n;
        // Stations 1 to 4 fill the first page and 5 and 6 the second. In the top coordinate % and
        // / work from left to right: station 4 (i = 3) gives 3 % 4 / 2 = 1 and stands at left 390,
        // top 258, while station 5 (i = 4) gives 0 and starts again at left 8, top 8.
        rows.push_back(TCP_ROW_OF(TGroupBox, group.c_str())
                           .In(i < 4 ? "ctlTabTCPClient1" : "ctlTabTCPClient2")
                           .Caption(kStationGroups[i])
                           .Bounds(8 + 382 * (i % 2), 8 + 250 * (i % 4 / 2), 374, 242));
        const std::string stem = "txtEditTesterNo" + n;
        // The audit finds these labels by name to get its item names. The first three use the stem
        // "lblTester" plus the number, the device ID and device name labels "lblTesterNo" plus the
        // number. AddTcpItems spells both the same way, and a name it cannot find yields an empty
        // item name and no error.
        label("lblTester" + n + "IPAddress", group, "IP:", 8, 24, 90);
        address(stem + "IPAddress", group, 104, 24);
        label("lblTester" + n + "IPPort", group, "Port:", 8, 54);
        // Five characters are enough for 65535 but also let 99999 in, so the port is tested when
        // the edit is left and again by OK.
        rows.push_back(edit(stem + "IPPort", group, 104, 54, 124, 5).OnExit(&F::TcpAddressExit));
        label("lblTester" + n + "Position", group, "Test Pos:", 8, 84);
        // No exit check here: a position outside 0 to 40 is refused when OK collects the audit
        // items.
        rows.push_back(edit(stem + "Position", group, 104, 84, 124, 0));
        label("lblTesterNo" + n + "DeviceID", group, "Device ID:", 8, 114);
        rows.push_back(edit(stem + "DeviceID", group, 104, 114, 124, 0));
        label("lblTesterNo" + n + "DeviceName", group, "Info Station:", 8, 144);
        rows.push_back(edit(stem + "DeviceName", group, 104, 144, 124, 0));
        rows.push_back(box("cbActivateTCP" + n + "Result", group, kResultBoxes[i], 8, 174, 356));
        button("btnTesterNo" + n + "Connect", group, "Connect", 8, 204);
        button("btnTesterNo" + n + "Disconnect", group, "Disconnect", 96, 204);
    }

    // PC-Tester (TCP Settings).
    const std::string server = "ctlTabTCPServer";
    // This caption does more than label the edit: it names the field in the refusal of a bad count
    // and the item in the audit line.
    rows.push_back(TCP_ROW(lblRetry)
                       .In(server.c_str())
                       .Caption("Number of Reconnection")
                       .Bounds(12, 16, 170, 18));
    rows.push_back(
        TCP_ROW(txtEditNumRetry).In(server.c_str()).Bounds(190, 12, 90, 24).OnExit(&F::LimitExit));
    rows.push_back(TCP_ROW(lblTCPMessageTimeout)
                       .In(server.c_str())
                       .Caption("TCP Message timeout (ms)")
                       .Bounds(12, 46, 170, 18));
    rows.push_back(TCP_ROW(txtEditTCPMessageTimeout)
                       .In(server.c_str())
                       .Bounds(190, 42, 90, 24)
                       .OnExit(&F::LimitExit));
    rows.push_back(TCP_ROW(rgSETVARType)
                       .In(server.c_str())
                       .Caption("FT / Split Bin Info Transmission Mode ")
                       .Bounds(12, 76, 360, 200)
                       .Init([](TRadioGroup& g) {
                           // The items go in while the control is being built because
                           // FillTcpClients later selects by number, and Select limits that number
                           // to the items present.
                           for (const char* item : kSetVarItems) g.Items()->Add(item);
                       }));
    // This table and the three after it run in parallel: entry k of each belongs to the same
    // variable. They hold member pointers and written-out names because TCP_ROW needs the member's
    // name as a token, which a loop cannot supply.
    const std::pair<vcl::TLabel * F::*, const char*> nameLabels[4] = {
        {&F::lblFTBinName, "FTBin Variable Name (FTFC / FC)"},
        {&F::lblSplitTestBinName, "SplitTestBin Variable Name"},
        {&F::lblClamperPositionVariableName, "Test Clamper Position Variable Name"},
        {&F::lblUnitIDVariableName, "UnitID Variable Name"}};
    const char* const labelNames[4] = {"lblFTBinName", "lblSplitTestBinName",
                                       "lblClamperPositionVariableName", "lblUnitIDVariableName"};
    vcl::TEdit* F::*const nameEdits[4] = {&F::txtEditFTBinName, &F::txtEditSplitTestBinName,
                                          &F::txtEditClamperPositionName, &F::txtEditUnitIDName};
    const char* const editNames[4] = {"txtEditFTBinName", "txtEditSplitTestBinName",
                                      "txtEditClamperPositionName", "txtEditUnitIDName"};
    // Steps of 56 pixels, the label 20 above its edit: k = 2, the clamper position, has its label
    // at top 128 and its edit at 148.
    for (int k = 0; k < 4; ++k) {
        rows.push_back(design::MakeMemberRow<TLabel>(nameLabels[k].first, labelNames[k])
                           .In(server.c_str())
                           .Caption(nameLabels[k].second)
                           .Bounds(390, 16 + 56 * k, 240, 18));
        rows.push_back(design::MakeMemberRow<TEdit>(nameEdits[k], editNames[k])
                           .In(server.c_str())
                           .Bounds(390, 36 + 56 * k, 200, 24));
    }
    // Hidden, but still part of the round trip: FillTcpClients sets it from the value in force and
    // OK hands its state back to the links. Leaving it out of the fill would make OK write
    // whatever state the hidden box happened to have.
    rows.push_back(TCP_ROW(cbActivateUseFirstFailBinAsFinalBin)
                       .In(server.c_str())
                       .Caption("Activate Use First Fail Bin As Final Bin (All Test)")
                       .Bounds(12, 284, 360, 22)
                       .Visible(false)
                       .OnClick(&F::TcpBoxClick));
    rows.push_back(TCP_ROW(cbActivateSendUnitIDToTester)
                       .In(server.c_str())
                       .Caption("Activate Send UnitID to Tester")
                       .Bounds(12, 308, 360, 22)
                       .OnClick(&F::TcpBoxClick));
    rows.push_back(TCP_ROW(cbActivateSendClamperPositionToTester)
                       .In(server.c_str())
                       .Caption("Activate Send Clamper Position To Tester")
                       .Bounds(12, 332, 360, 22)
                       .OnClick(&F::TcpBoxClick));
    rows.push_back(TCP_ROW(cbActivateTestDatalogLogOption)
                       .In(server.c_str())
                       .Caption("Activate Test Datalog Log Option")
                       .Bounds(12, 356, 360, 22)
                       .OnClick(&F::TcpBoxClick));
    rows.push_back(TCP_ROW(grpServerSetting)
                       .In(server.c_str())
                       .Caption("TH Server (QM Combine Datalog) [Legacy]")
                       .Bounds(390, 240, 370, 250));
    rows.push_back(
        TCP_ROW(lblServerIPPort).In("grpServerSetting").Caption("Port:").Bounds(8, 28, 140, 18));
    // The server's port has no exit check, unlike the client ports; its range is tested by
    // CheckedPort when OK is pressed.
    rows.push_back(TCP_ROW(txtEditServerIPPort)
                       .In("grpServerSetting")
                       .Bounds(160, 24, 90, 24)
                       .Init([](TEdit& e) { e.setMaxLength(5); }));
    rows.push_back(TCP_ROW(lblQMHostMessageTimeout)
                       .In("grpServerSetting")
                       .Caption("Message Timeout (ms)")
                       .Bounds(8, 58, 140, 18));
    rows.push_back(TCP_ROW(txtEditServerMessageTimeout)
                       .In("grpServerSetting")
                       .Bounds(160, 54, 90, 24)
                       .OnExit(&F::LimitExit));
    rows.push_back(TCP_ROW(cbActivateTCPServer)
                       .In("grpServerSetting")
                       .Caption("Activate TH Host Server")
                       .Bounds(8, 84, 240, 22)
                       .OnClick(&F::TcpBoxClick));
    rows.push_back(TCP_ROW(rgQMHostDATALogType)
                       .In("grpServerSetting")
                       .Caption(" Datalog Options ")
                       .Bounds(8, 110, 350, 130)
                       .Init([](TRadioGroup& g) {
                           // The same list as the QM combine-datalog group further down, so an
                           // index means the same option in both.
                           for (const char* item : kDatalogItems) g.Items()->Add(item);
                           g.setColumns(2);
                       }));

    // PC-Tester (QM TCP Client).
    const std::string qm = "ctlTabQMTCPClient";
    rows.push_back(TCP_ROW(grpQMTCP)
                       .In(qm.c_str())
                       .Caption("QM (Lot Mangement For SECSGEM)")
                       .Bounds(8, 8, 370, 200));
    rows.push_back(TCP_ROW(grpQMCombineDatalogTCP)
                       .In(qm.c_str())
                       .Caption("QM (Combine Datalog For SECSGEM)")
                       .Bounds(388, 8, 370, 360));
    // Builds what the two QM groups have in common: address, port and the time-out label. The key
    // goes into the names, so "QMCombineDatalog" gives lblQMCombineDatalogIPPort and
    // txtEditQMCombineDatalogIPPort. The two time-out edits are form members and are added
    // separately below.
    for (const auto& [group, stem, key] :
         {std::tuple{"grpQMTCP", "txtEditQMIPAddress", "QM"},
          std::tuple{"grpQMCombineDatalogTCP", "txtEditQMCombineDatalogIPAddress",
                     "QMCombineDatalog"}}) {
        const std::string k = key;
        label("lbl" + k + "IPAddress", group, "IP:", 8, 24, 26);
        address(stem, group, 60, 24);
        label("lbl" + k + "IPPort", group, "Port:", 8, 56, 50);
        rows.push_back(
            edit("txtEdit" + k + "IPPort", group, 60, 56, 90, 5).OnExit(&F::TcpAddressExit));
        label("lbl" + k + "TCPClientMessageTimeout", group, "Timeout (ms)", 170, 56, 80);
    }
    rows.push_back(TCP_ROW(txtEditQMTCPClientMessageTimeout)
                       .In("grpQMTCP")
                       .Bounds(256, 56, 100, 24)
                       .OnExit(&F::LimitExit));
    rows.push_back(TCP_ROW(txtEditQMCombineDatalogTCPClientMessageTimeout)
                       .In("grpQMCombineDatalogTCP")
                       .Bounds(256, 56, 100, 24));
    rows.push_back(box("cbActivateQMClientTCP", "grpQMTCP", "Activate QM Client", 8, 90));
    rows.push_back(
        box("cbActivateQMTcpIpLogOption", "grpQMTCP", "Activate QM Client (Log Option)", 8, 114));
    button("btnQMConnect", "grpQMTCP", "Connect", 8, 150);
    button("btnQMDisconnect", "grpQMTCP", "Disconnect", 94, 150);
    rows.push_back(box("cbActivateQMClientCombineDatalogTCP", "grpQMCombineDatalogTCP",
                       "Activate QM Combine Datalog", 8, 90));
    rows.push_back(TCP_ROW(rgQMTCPClientDatalogType)
                       .In("grpQMCombineDatalogTCP")
                       .Caption(" Datalog Options ")
                       .Bounds(8, 116, 350, 130)
                       .Init([](TRadioGroup& g) {
                           for (const char* item : kDatalogItems) g.Items()->Add(item);
                           g.setColumns(2);
                       }));
    rows.push_back(box("cbActivateQMCombineDatalogLogOption", "grpQMCombineDatalogTCP",
                       "Activate QM Combine Datalog (Log Option)", 8, 252));
    button("btnQMCombineDatalogConnect", "grpQMCombineDatalogTCP", "Connect", 8, 290);
    button("btnQMCombineDatalogDisconnect", "grpQMCombineDatalogTCP", "Disconnect", 94, 290);
    // The retry count stands on the page itself and in neither group, because one edit serves both
    // QM links: OK writes it to each of them.
    rows.push_back(TCP_ROW(lblQMTCPClientRetry)
                       .In(qm.c_str())
                       .Caption("Number of Reconnection")
                       .Bounds(12, 224, 160, 18));
    rows.push_back(TCP_ROW(txtEditQMTCPClientNumRetry)
                       .In(qm.c_str())
                       .Bounds(180, 220, 90, 24)
                       .OnExit(&F::LimitExit));
    rows.push_back(box("cbActivateMainTurnerStationIDAssignment", qm,
                       "Activate MainTurner Station ID Assignment", 12, 254));

    // Handheld Scanner.
    handheld::AddRows(rows, "Barcode Printer Name (B):");
    const char* page = "ctlHandheldScanner";
    // Hidden like the first-fail-bin box, and likewise filled at activation, compared by the audit
    // and stored by StoreHandheld. It has its own click handler because it depends on the handheld
    // switch and excludes no other option.
    rows.push_back(TCP_ROW(chkDisplayBinCategoryInfoAtEndLotBinScan)
                       .In(page)
                       .Caption("Display BinCategory Info at End Lot Bin Scan")
                       .Bounds(224, 194, 320, 22)
                       .Visible(false)
                       .OnClick(&F::chkDisplayBinCategoryInfoAtEndLotBinScanClick));
}

#undef TCP_ROW
#undef TCP_ROW_OF

// Runs once the rows have been built: first it fills the member arrays from the controls' names,
// then it sets up the handheld page and the bin barcode. The fills, the audit and OK use these
// pointers without testing them, so this has to come before the first activation.
void TfrmSystemSetupForm::CreateTcpPages()
{
    // FindComponent answers null for a name it does not know, and the casts below are unchecked. A
    // misspelt name or a wrong type therefore goes unnoticed here and shows up when the member is
    // first used.
    auto find = [this](const std::string& name) { return FindComponent(name.c_str()); };
    auto edit = [&](const std::string& name) { return static_cast<vcl::TEdit*>(find(name)); };
    auto check = [&](const std::string& name) { return static_cast<vcl::TCheckBox*>(find(name)); };
    auto button = [&](const std::string& name) { return static_cast<vcl::TButton*>(find(name)); };
    for (size_t i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string stem = "txtEditTesterNo" + n;
        grpTCPTesterStationNo[i] = static_cast<vcl::TGroupBox*>(find("grpTCPTesterStationNo" + n));
        for (size_t k = 0; k < 4; ++k)
            txtEditTesterIPAddress[i][k] = edit(stem + "IPAddress" + std::to_string(k + 1));
        txtEditTesterIPPort[i] = edit(stem + "IPPort");
        txtEditTesterPosition[i] = edit(stem + "Position");
        txtEditTesterDeviceID[i] = edit(stem + "DeviceID");
        txtEditTesterDeviceName[i] = edit(stem + "DeviceName");
        // Here the number stands in the middle of the name, "cbActivateTCP3Result", not after a
        // common stem as with the edits.
        cbActivateTCPResult[i] = check("cbActivateTCP" + n + "Result");
        btnTesterConnect[i] = button("btnTesterNo" + n + "Connect");
        btnTesterDisconnect[i] = button("btnTesterNo" + n + "Disconnect");
    }
    for (size_t k = 0; k < 4; ++k) {
        txtEditQMIPAddress[k] = edit("txtEditQMIPAddress" + std::to_string(k + 1));
        txtEditQMCombineDatalogIPAddress[k] =
            edit("txtEditQMCombineDatalogIPAddress" + std::to_string(k + 1));
    }
    // These labels are kept as members because the audit reads their captions as item names for
    // the two QM links.
    auto label = [&](const std::string& name) { return static_cast<vcl::TLabel*>(find(name)); };
    lblQMIPAddress = label("lblQMIPAddress");
    lblQMIPPort = label("lblQMIPPort");
    lblQMTCPClientMessageTimeout = label("lblQMTCPClientMessageTimeout");
    lblQMCombineDatalogIPAddress = label("lblQMCombineDatalogIPAddress");
    lblQMCombineDatalogIPPort = label("lblQMCombineDatalogIPPort");
    lblQMCombineDatalogTCPClientMessageTimeout =
        label("lblQMCombineDatalogTCPClientMessageTimeout");
    txtEditQMIPPort = edit("txtEditQMIPPort");
    txtEditQMCombineDatalogIPPort = edit("txtEditQMCombineDatalogIPPort");
    cbActivateQMClientTCP = check("cbActivateQMClientTCP");
    cbActivateQMTcpIpLogOption = check("cbActivateQMTcpIpLogOption");
    cbActivateQMClientCombineDatalogTCP = check("cbActivateQMClientCombineDatalogTCP");
    cbActivateQMCombineDatalogLogOption = check("cbActivateQMCombineDatalogLogOption");
    cbActivateMainTurnerStationIDAssignment = check("cbActivateMainTurnerStationIDAssignment");
    btnQMConnect = button("btnQMConnect");
    btnQMDisconnect = button("btnQMDisconnect");
    btnQMCombineDatalogConnect = button("btnQMCombineDatalogConnect");
    btnQMCombineDatalogDisconnect = button("btnQMCombineDatalogDisconnect");

    // The handheld page from its key, then the bin barcode with the printers it names. The
    // main window's scanner exists only once every form does: the program opens the port when
    // it binds the form (OpenHandheldScanner).
    BinBarcodeKey = "Software\\Velmarke\\Kavron\\BinBarcode";
    // The order matters from here on: the key is prepared, then the page is loaded from it, and
    // then the bin barcode is built from the printer names the load has put into the two edits.
    // Built earlier, it would get the edits' unfilled texts.
    handheld::CreateSettings(BinBarcodeKey);
    LoadHandheldScannerSettings();
    BinBarcode = std::make_unique<CBinBarcode>(txtPrinterName->Text(), txtPrinterName2->Text());
    // The boxes take their first state from the new object. FillTcpPages sets the same five again
    // at each activation, so a further switch has to be added in both places.
    chkHandheld->setChecked(BinBarcode->ActivateScanner);
    chkAccumulatedQty->setChecked(BinBarcode->PrintAccumulatedQty);
    chkLastScanInfoVisible->setChecked(BinBarcode->LastScannedInfoVisible);
    chkPrintHeaderWithQty->setChecked(BinBarcode->PrintHeaderWithQty);
    chkDisplayBinCategoryInfoAtEndLotBinScan->setChecked(
        BinBarcode->DisplayBinCategoryInfoAtEndLotBinScan);
    // The serial page's result-only boxes of exchange boxes 1 and 2 and the TCP results they
    // exclude.
    for (vcl::TCheckBox* b :
         {cbActivateTester1ForTestResultOnly, cbActivateTester3ForTestResultOnly})
        b->OnClick = [this](vcl::TObject* sender) { TcpBoxClick(sender); };
}

// The order here has to follow the fields of handheld::Controls. The five combo boxes share one
// type, as do the two printer edits, so two swapped entries would still compile and would load and
// save each other's values.
handheld::Controls TfrmSystemSetupForm::HandheldControls() const
{
    return {cmbComPort,  cmbBaudRate,    cmbDataBits,    cmbParity,
            cmbStopBits, txtPrinterName, txtPrinterName2};
}

// Loads the page from the registry key and replaces whatever the controls showed. CreateTcpPages
// calls it once and FillTcpPages at each activation, which is how edits that were not confirmed
// with OK disappear.
bool TfrmSystemSetupForm::LoadHandheldScannerSettings()
{
    const bool ok =
        handheld::Load(BinBarcodeKey, HandheldControls(), HandheldPortShown, HandheldParityShown);
    // Port and parity are the two handheld settings the audit compares by index, so it needs the
    // text they showed as the Before side. The other handheld texts are compared directly with
    // what the key holds.
    BeforeTexts[cmbComPort->Name()] = HandheldPortShown;
    BeforeTexts[cmbParity->Name()] = HandheldParityShown;
    return ok;
}

// Writes the page's controls to the key and does not touch an open port; opening with the new
// values is left to OpenHandheldScanner.
bool TfrmSystemSetupForm::SaveHandheldScannerSettings()
{
    return handheld::Save(BinBarcodeKey, HandheldControls());
}

bool TfrmSystemSetupForm::OpenHandheldScanner()
{
    // List positions count from 0 and ports from 1, so the first entry is port 1. With nothing
    // selected the index is -1 and the sum 0, a number that is not passed on because the condition
    // below also asks for a selection.
    const unsigned port = unsigned(cmbComPort->ItemIndex() + 1);
    const AnsiString settings =
        handheld::PortSettingsText(HandheldControls(), ParityLetter(cmbParity->ItemIndex()));
    bool open = false;
    try {
        // Tested from left to right: an unbound hook or an empty selection ends the expression
        // before the port is tried. Both then count as not open and lead to the same status text
        // and message as a port that refuses.
        open = Links.OpenHandheldPort && cmbComPort->ItemIndex() >= 0 &&
               Links.OpenHandheldPort(port, settings);
    } catch (const std::exception&) {
        // A settings text the port cannot take is a port that does not open.
        open = false;
    }
    // The status is set on success and on failure alike, so it replaces what an earlier attempt
    // left there. The message box follows on failure only.
    lblStatus->setCaption(open ? "Status:Connected" : "Status:Not Connected");
    if (!open)
        vcl::Dialogs::MessageDlg("Cannot connect to Handheld Scanner", vcl::mtError,
                                 vcl::TMsgDlgButtons{vcl::mbOK}, 0);
    return open;
}

// ---- Activation ----

void TfrmSystemSetupForm::FillTcpClients()
{
    for (size_t i = 0; i < 6; ++i) {
        TTestTCPIP* link = Links.TcpTesters[i];
        // A station without a link keeps what its edits hold. The audit and StoreTcpLinks skip the
        // same stations, so those texts are neither checked nor stored.
        if (!link) continue;
        ShowAddress(link->GetIPAddress(), txtEditTesterIPAddress[i]);
        txtEditTesterIPPort[i]->setText(IntToStr(link->IPPort));
        cbActivateTCPResult[i]->setChecked(link->ConnectTester.load());
        txtEditTesterPosition[i]->setText(IntToStr(link->PositionTester.load()));
        txtEditTesterDeviceID[i]->setText(link->DeviceID);
        txtEditTesterDeviceName[i]->setText(link->DeviceName);
    }
    // The retry count and the time-out are static values shared by the tester links, so they can
    // be shown even when no station has a link.
    txtEditNumRetry->setText(IntToStr(TTestTCPIP::NumberOfRetry.load()));
    txtEditTCPMessageTimeout->setText(IntToStr(TTestTCPIP::TCPMessageTimeout.load()));
    Select(rgSETVARType, TTestTCPIP::SETVARType.load());
    // Recorded after Select, so that it is the text the user really sees. A stored mode past the
    // list shows as "None", and "None" is then also the Before text in the audit line.
    BeforeTexts[rgSETVARType->Name()] = Selected(rgSETVARType);
    if (TTestTCPIPServer* s = Links.TcpServer) {
        txtEditServerIPPort->setText(IntToStr(s->Port));
        txtEditServerMessageTimeout->setText(IntToStr(s->QMReplyTimeout));
        cbActivateTCPServer->setChecked(s->ConnectServer.load());
        Select(rgQMHostDATALogType, s->DATALogType.load());
    }
    // Outside the condition on purpose: without a server the entry is still renewed, with whatever
    // the group shows or an empty text.
    BeforeTexts[rgQMHostDATALogType->Name()] = Selected(rgQMHostDATALogType);
    // The names are held by each link, but the page has one edit for each name and shows the first
    // link's. OK gives the edit's text to all bound links: if link 3 had a different UnitIDName,
    // it takes over the one shown here, and the audit lists that as a change of link 3.
    if (TTestTCPIP* first = Links.TcpTesters[0]) {
        txtEditFTBinName->setText(first->FTBinName);
        txtEditSplitTestBinName->setText(first->SplitTestBinName);
        txtEditClamperPositionName->setText(first->ClamperPositionName);
        txtEditUnitIDName->setText(first->UnitIDName);
    }
    cbActivateUseFirstFailBinAsFinalBin->setChecked(
        TTestTCPIP::ActivateUseFirstFailBinAsFinalBin.load());
    // These three switches are per link as well and follow the same rule as the names: the first
    // link's state is shown, and OK applies it to the other links too.
    if (TTestTCPIP* first = Links.TcpTesters[0]) {
        cbActivateSendUnitIDToTester->setChecked(first->ActivateSendUnitIDToTester.load());
        cbActivateSendClamperPositionToTester->setChecked(
            first->ActivateSendClamperPositionToTester.load());
        cbActivateTestDatalogLogOption->setChecked(first->ActivateTestDatalogLogOption);
    }
}

// Fills the handheld page and the QM page; the tester pages have FillTcpClients. The settings
// argument has no name because the values come from the registry key, the bin barcode and the
// links.
void TfrmSystemSetupForm::FillTcpPages(TGlobalVariable&)
{
    // Handheld Scanner.
    LoadHandheldScannerSettings();
    // Has to come before the five boxes are set, since they show what the object holds. It also
    // brings the object back to its stored settings at each activation.
    BinBarcode->LoadSettings();
    chkHandheld->setChecked(BinBarcode->ActivateScanner);
    chkAccumulatedQty->setChecked(BinBarcode->PrintAccumulatedQty);
    chkLastScanInfoVisible->setChecked(BinBarcode->LastScannedInfoVisible);
    chkPrintHeaderWithQty->setChecked(BinBarcode->PrintHeaderWithQty);
    chkDisplayBinCategoryInfoAtEndLotBinScan->setChecked(
        BinBarcode->DisplayBinCategoryInfoAtEndLotBinScan);

    // PC-Tester (QM TCP Client): the QM link, then the combine-datalog link, whose count the
    // one reconnection edit keeps.
    if (TQMTCPIP* q = Links.QMLink) {
        ShowAddress(q->GetIPAddress(), txtEditQMIPAddress);
        txtEditQMIPPort->setText(IntToStr(q->Link.IPPort));
        // Overwritten a few lines below when the combine-datalog link exists; this count stays
        // visible only if the QM link is bound alone.
        txtEditQMTCPClientNumRetry->setText(IntToStr(TQMTCPIP::NumberOfRetry.load()));
        txtEditQMTCPClientMessageTimeout->setText(IntToStr(TQMTCPIP::TCPMessageTimeout.load()));
        cbActivateQMClientTCP->setChecked(q->Activate.load());
        cbActivateQMTcpIpLogOption->setChecked(q->ActivateQMTcpIpLogOption.load());
    }
    if (TQMCombineDatalogTCPIP* c = Links.QMCombineDatalogLink) {
        ShowAddress(c->GetIPAddress(), txtEditQMCombineDatalogIPAddress);
        txtEditQMCombineDatalogIPPort->setText(IntToStr(c->Link.IPPort));
        // The two links may hold different counts while the page has one edit. With 3 in the QM
        // link and 10 here the page shows 10; OK then writes 10 to both, and the audit reports the
        // QM link's change from 3 to 10 although nobody typed anything.
        txtEditQMTCPClientNumRetry->setText(IntToStr(TQMCombineDatalogTCPIP::NumberOfRetry.load()));
        txtEditQMCombineDatalogTCPClientMessageTimeout->setText(
            IntToStr(TQMCombineDatalogTCPIP::TCPMessageTimeout.load()));
        cbActivateQMClientCombineDatalogTCP->setChecked(c->Activate.load());
        Select(rgQMTCPClientDatalogType, c->TestDatalogType.load());
        cbActivateQMCombineDatalogLogOption->setChecked(c->ActivateCombineDatalogLogOption.load());
        cbActivateMainTurnerStationIDAssignment->setChecked(
            c->ActivateMainTurnerStationIDAssignment.load());
    }
    BeforeTexts[rgQMTCPClientDatalogType->Name()] = Selected(rgQMTCPClientDatalogType);

    // Machine type 1 is the one that shows the second printer. An unbound hook counts as another
    // type and hides it. Hiding affects the display alone: the name is still loaded, audited and
    // saved.
    const bool twin = Links.MachineType && Links.MachineType() == 1;
    lblPrinterName2->setVisible(twin);
    txtPrinterName2->setVisible(twin);
}

// ---- Buttons, edit checks and interlocks ----

void TfrmSystemSetupForm::TcpLinkButtonClick(vcl::TObject* Sender)
{
    // Comes first, so that a click which is no longer allowed reaches neither the message about
    // the box nor a link.
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    // The box on the screen decides, whatever the link holds; the link works with the address
    // and port it holds, which a typed value reaches only with OK.
    auto act = [Sender](vcl::TCheckBox* active, vcl::TButton* connect, const AnsiString& refusal,
                        const AnsiString& caption, auto* link) {
        // The refusal covers both buttons: with the box unticked, Disconnect shows the message too
        // and leaves the link as it is.
        if (!active->Checked()) {
            vcl::Dialogs::MessageBox(refusal, caption, vcl::MB_OK);
            return;
        }
        // Tested after the box, so an unticked station without a link still gets the message,
        // while a ticked one simply does nothing.
        if (!link) return;
        // Only the connect button is compared. The callers have already made sure that Sender is
        // one of the pair, so anything else means Disconnect.
        if (Sender == connect)
            link->Connect();
        else
            link->Disconnect();
    };
    for (size_t i = 0; i < 6; ++i) {
        if (Sender != btnTesterConnect[i] && Sender != btnTesterDisconnect[i]) continue;
        const std::string n = std::to_string(i + 1);
        // Stations 1 to 4 show the box under "Invalid operation", stations 5 and 6 under their own
        // title, such as "Tester TCP 5 Connection". The message text is the same for all six apart
        // from the number.
        act(cbActivateTCPResult[i], btnTesterConnect[i], "Please activate Tester " + n + " TCP",
            i < 4 ? std::string("Invalid operation") : "Tester TCP " + n + " Connection",
            Links.TcpTesters[i]);
        return;
    }
    if (Sender == btnQMConnect || Sender == btnQMDisconnect)
        act(cbActivateQMClientTCP, btnQMConnect, "Please activate QM TCP Client",
            "QM Client - TCP Connection", Links.QMLink);
    else if (Sender == btnQMCombineDatalogConnect || Sender == btnQMCombineDatalogDisconnect)
        act(cbActivateQMClientCombineDatalogTCP, btnQMCombineDatalogConnect,
            "Please activate QM Combine Datalog TCP Client", "QM Combine Datalog - TCP Connection",
            Links.QMCombineDatalogLink);
}

// One handler for the address and port edits of the six stations and the two QM links. It collects
// them and then tests the one that was just left, so a bad value elsewhere raises no box here. A
// new edit has to be added to these lists as well as given the exit event.
void TfrmSystemSetupForm::TcpAddressExit(vcl::TObject* Sender)
{
    // Holds pointers to the form's own arrays, so the comparison with Sender runs over the real
    // edits and nothing is copied.
    std::vector<const std::array<vcl::TEdit*, 4>*> addresses;
    std::vector<vcl::TEdit*> ports;
    for (size_t i = 0; i < 6; ++i) {
        addresses.push_back(&txtEditTesterIPAddress[i]);
        ports.push_back(txtEditTesterIPPort[i]);
    }
    addresses.push_back(&txtEditQMIPAddress);
    addresses.push_back(&txtEditQMCombineDatalogIPAddress);
    ports.push_back(txtEditQMIPPort);
    ports.push_back(txtEditQMCombineDatalogIPPort);
    for (const auto* parts : addresses)
        for (vcl::TEdit* e : *parts)
            if (Sender == e && !setupaudit::IsDecimalIn(e->Text(), 0, 255)) {
                Refuse("Please insert value between 0 to 255", "Invalid IP");
                // The replacement goes into the edit alone, and no link sees it before OK. Typing
                // 300 shows the box and leaves 127 behind, a valid part that the user is expected
                // to correct.
                e->setText("127");
            }
    // A link takes no port 0 (the loaders refuse it): the range is the links' own.
    for (vcl::TEdit* e : ports)
        if (Sender == e &&
            !setupaudit::IsDecimalIn(e->Text(), setupaudit::kPortMin, setupaudit::kPortMax)) {
            // Reached for 0, for 70000 and for text that is no number. The edit goes to 8890 so
            // that it holds a port the later check accepts.
            Refuse(setupaudit::kPortRangeBox, "Invalid Port");
            e->setText("8890");
        }
}

// A retry count or time-out left empty, as no whole number, or at 0 or less: the box, and the
// edit back at its reset value (nothing is stored before OK).
void TfrmSystemSetupForm::LimitExit(vcl::TObject* Sender)
{
    // Each call below handles one edit and returns at once for the others, so leaving a field
    // opens one box at most. The upper bound is the largest 32-bit int: a longer number is reset
    // here instead of failing when it is converted.
    auto check = [Sender](vcl::TEdit* e, const char* caption, const char* reset) {
        if (Sender != e || setupaudit::IsDecimalIn(e->Text(), 1, 2147483647)) return;
        Refuse("Please insert value above 0", caption);
        e->setText(reset);
    };
    // The tester links' shared pair and the QM-host server's reply time-out.
    check(txtEditNumRetry, "Invalid Retry Number", "10");
    // The reset values differ from field to field and are put into the edit as text. A 0 typed
    // here comes back as 5, in the server's time-out as 30.
    check(txtEditTCPMessageTimeout, "Invalid TCP Message Timeout value", "5");
    check(txtEditServerMessageTimeout, "Invalid Message Timeout value", "30");
    check(txtEditQMTCPClientNumRetry, "Invalid Retry Number", "10");
    // Milliseconds, as the label beside it says: the reset value is two minutes.
    check(txtEditQMTCPClientMessageTimeout, "Invalid TCP Message Timeout value", "120000");
}

// The exchange boxes do not match the tester numbers one to one: TCP results 1, 2, 3 and 4 switch
// off the result-only boxes of testers 1, 3, 5 and 6. The opposite direction exists for testers 1
// and 3, whose clicks CreateTcpPages connects. TCP results 5 and 6 exclude nothing, and the QM
// client switches off all six serial testers.
void TfrmSystemSetupForm::TcpBoxClick(vcl::TObject* Sender)
{
    // Either way a box changed, the options it excludes go off. The TCP result of exchange box
    // n and the RS232 result of the same box exclude each other.
    if (Sender == cbActivateTCPResult[0] || Sender == cbActivateSendUnitIDToTester ||
        Sender == cbActivateSendClamperPositionToTester || Sender == cbActivateTestDatalogLogOption)
        cbActivateTester1ForTestResultOnly->setChecked(false);
    else if (Sender == cbActivateTCPResult[1])
        cbActivateTester3ForTestResultOnly->setChecked(false);
    else if (Sender == cbActivateTCPResult[2])
        cbActivateTester5ForTestResultOnly->setChecked(false);
    else if (Sender == cbActivateTCPResult[3])
        cbActivateTester6ForTestResultOnly->setChecked(false);
    else if (Sender == cbActivateTester1ForTestResultOnly)
        cbActivateTCPResult[0]->setChecked(false);
    else if (Sender == cbActivateTester3ForTestResultOnly)
        cbActivateTCPResult[1]->setChecked(false);
    else if (Sender == cbActivateQMClientCombineDatalogTCP ||
             Sender == cbActivateMainTurnerStationIDAssignment)
        cbActivateTCPServer->setChecked(false);
    else if (Sender == cbActivateTCPServer || Sender == cbActivateUseFirstFailBinAsFinalBin)
        cbActivateQMClientCombineDatalogTCP->setChecked(false);
    else if (Sender == cbActivateQMClientTCP)
        for (vcl::TCheckBox* b : chkActivateTesterNo) b->setChecked(false);
}

// Only informs the user: the tick stays as it was set, and StoreHandheld stores it whatever the
// handheld switch says.
void TfrmSystemSetupForm::chkDisplayBinCategoryInfoAtEndLotBinScanClick(vcl::TObject*)
{
    if (!chkHandheld->Checked())
        Refuse("Bin handheld scanner must be activate first before activate this !!",
               "Handheld Scanner");
}

// ---- The change audit ----

void TfrmSystemSetupForm::AddTcpItems(std::vector<Item>& items, TGlobalVariable&) const
{
    using namespace setupaudit;
    // Item names come from the labels on the page, so the audit uses the wording the user saw. An
    // unknown name gives an empty text, which avoids using a null pointer.
    auto caption = [this](const char* name) {
        const auto* l = static_cast<const vcl::TLabel*>(FindComponent(name));
        return l ? l->Caption() : AnsiString();
    };
    // Every value is checked first: a refusal comes before any line.
    for (size_t i = 0; i < 6; ++i) {
        // The edits of a station without a link were never filled from one. Checking them would
        // let their empty texts block OK for the whole window.
        if (!Links.TcpTesters[i]) continue;
        const AnsiString where = " (Tester Station No." + std::to_string(i + 1) + ")";
        CheckAddress(txtEditTesterIPAddress[i], where);
        CheckedPort(txtEditTesterIPPort[i], where);
        // Two kinds of refusal: text that does not convert is reported by ToInt under "Test Pos:"
        // and the station, a number outside the history by the line below.
        const int position = ToInt(txtEditTesterPosition[i]->Text(), "Test Pos:" + where);
        if (position < 0 || position > kMaxPosition)
            throw EConvertError("Test Pos: must be 0 to " + std::to_string(kMaxPosition) + where);
    }
    // Checked even when no station has a link, since the two edits are filled from static values
    // in any case. The results are kept for the items further down.
    const int retry = CheckedCount(txtEditNumRetry, lblRetry->Caption());
    const int timeout = CheckedCount(txtEditTCPMessageTimeout, lblTCPMessageTimeout->Caption());
    if (Links.TcpServer) {
        CheckedPort(txtEditServerIPPort, " (TH Server)");
        // The server takes no wait of 0 or less, as the edit's own check says when it is left.
        if (CheckedCount(txtEditServerMessageTimeout, lblQMHostMessageTimeout->Caption()) == 0)
            throw EConvertError(lblQMHostMessageTimeout->Caption() +
                                " must be above 0 (TH Server)");
    }
    if (Links.QMLink) {
        CheckAddress(txtEditQMIPAddress, " (QM Client)");
        CheckedPort(txtEditQMIPPort, " (QM Client)");
        CheckedCount(txtEditQMTCPClientMessageTimeout, "Timeout (ms) (QM Client)");
    }
    // One edit for two links, so it is checked once if either of them exists.
    if (Links.QMLink || Links.QMCombineDatalogLink)
        CheckedCount(txtEditQMTCPClientNumRetry, lblQMTCPClientRetry->Caption());
    if (Links.QMCombineDatalogLink) {
        CheckAddress(txtEditQMCombineDatalogIPAddress, " (QM Combine Datalog)");
        CheckedPort(txtEditQMCombineDatalogIPPort, " (QM Combine Datalog)");
        CheckedCount(txtEditQMCombineDatalogTCPClientMessageTimeout,
                     "Timeout (ms) (QM Combine Datalog)");
    }

    // The second pass builds the items. The plain StrToInt calls rely on the checks above; with
    // checking and building in one loop, a bad value at station 5 would be found after the items
    // of stations 1 to 4 had been made.
    for (size_t i = 0; i < 6; ++i) {
        TTestTCPIP* link = Links.TcpTesters[i];
        if (!link) continue;
        const std::string n = std::to_string(i + 1);
        const std::string c = "PC-Tester(TCP Client - Test Station" + n + ")";
        // Two frames per station, differing in the conversion: one for texts, one for numbers and
        // switches. For station 3 the part in parentheses reads "PC-Tester(TCP Client - Test
        // Station3)".
        const char* text = Frame(c, "%s");
        const char* number = Frame(c, "%d");
        // Stations 1, 5 and 6 have always had no blank before the address line's parenthesis,
        // station 2 none after its switch line's colon.
        const char* addressFrame = i == 0 || i >= 4 ? Frame(c, "%s", "(") : text;
        const char* switchFrame = i == 1 ? Frame(c, "%d", " (", "):") : number;
        items.push_back(setupaudit::Text(kTcpOrder, addressFrame,
                                         caption(("lblTester" + n + "IPAddress").c_str()),
                                         link->GetIPAddress(), Joined(txtEditTesterIPAddress[i])));
        items.push_back(Number(kTcpOrder, number, caption(("lblTester" + n + "IPPort").c_str()),
                               link->IPPort, StrToInt(txtEditTesterIPPort[i]->Text())));
        items.push_back(Switch(kTcpOrder, switchFrame, cbActivateTCPResult[i]->Caption(),
                               link->ConnectTester.load(), cbActivateTCPResult[i]->Checked()));
        items.push_back(Number(kTcpOrder, number, caption(("lblTester" + n + "Position").c_str()),
                               link->PositionTester.load(),
                               StrToInt(txtEditTesterPosition[i]->Text())));
        items.push_back(setupaudit::Text(kTcpOrder, text,
                                         caption(("lblTesterNo" + n + "DeviceID").c_str()),
                                         link->DeviceID, txtEditTesterDeviceID[i]->Text()));
        items.push_back(setupaudit::Text(kTcpOrder, text,
                                         caption(("lblTesterNo" + n + "DeviceName").c_str()),
                                         link->DeviceName, txtEditTesterDeviceName[i]->Text()));
    }
    // The shared settings reach the static fields through the links in StoreTcpLinks. Without any
    // link nothing would be stored, so there must be no line claiming a change either.
    const bool anyLink = std::any_of(Links.TcpTesters.begin(), Links.TcpTesters.end(),
                                     [](const TTestTCPIP* l) { return l != nullptr; });
    const std::string server = "PC-Tester(TCP Server)";
    if (anyLink) {
        // One item and not one per station, because the value is static and the same for all
        // links.
        items.push_back(Number(kTcpOrder, Frame(server, "%d"), lblRetry->Caption(),
                               TTestTCPIP::NumberOfRetry.load(), retry));
        items.push_back(Number(kTcpOrder, Frame(server, "%d"), lblTCPMessageTimeout->Caption(),
                               TTestTCPIP::TCPMessageTimeout.load(), timeout));
        // Passes two pairs: the texts, for the wording of the line, and the numbers, the mode in
        // force and the group's index. The Before text is the one recorded at activation.
        items.push_back(Shown(kTcpOrder, Frame(server, "%s"), rgSETVARType->Caption(),
                              BeforeText(rgSETVARType), Selected(rgSETVARType),
                              TTestTCPIP::SETVARType.load(), rgSETVARType->ItemIndex()));
    }
    if (const TTestTCPIPServer* s = Links.TcpServer) {
        const std::string qm = "PC-Tester(TCP Server - QM)";
        items.push_back(Number(kTcpOrder, Frame(qm, "%d"), lblServerIPPort->Caption(), s->Port,
                               StrToInt(txtEditServerIPPort->Text())));
        items.push_back(Number(kTcpOrder, Frame(qm, "%d"), lblQMHostMessageTimeout->Caption(),
                               s->QMReplyTimeout, StrToInt(txtEditServerMessageTimeout->Text())));
        items.push_back(Switch(kTcpOrder, Frame(qm, "%d"), cbActivateTCPServer->Caption(),
                               s->ConnectServer.load(), cbActivateTCPServer->Checked()));
        items.push_back(Shown(kTcpOrder, Frame(qm, "%s"), rgQMHostDATALogType->Caption(),
                              BeforeText(rgQMHostDATALogType), Selected(rgQMHostDATALogType),
                              s->DATALogType.load(), rgQMHostDATALogType->ItemIndex()));
    }

    // The variable names, link by link: the line does not name the link, so a change all the
    // links share is as many lines as links. The final-test bin's name is links 1 to 4's only.
    const std::tuple<const vcl::TLabel*, const vcl::TEdit*, AnsiString TTestTCPIP::*, size_t>
        names[4] = {
            {lblFTBinName, txtEditFTBinName, &TTestTCPIP::FTBinName, 4},
            {lblSplitTestBinName, txtEditSplitTestBinName, &TTestTCPIP::SplitTestBinName, 6},
            {lblClamperPositionVariableName, txtEditClamperPositionName,
             &TTestTCPIP::ClamperPositionName, 6},
            {lblUnitIDVariableName, txtEditUnitIDName, &TTestTCPIP::UnitIDName, 6}};
    // The last entry tells how many links, counted from the first, are looked at. With six links
    // bound, a new UnitID name gives six lines and a new FTBin name four. The member pointer lets
    // one loop read a different name field for each row.
    for (const auto& [label, edit, field, count] : names)
        for (size_t i = 0; i < count; ++i)
            if (const TTestTCPIP* link = Links.TcpTesters[i])
                items.push_back(setupaudit::Text(kTcpOrder, Frame(server, "%s"), label->Caption(),
                                                 link->*field, edit->Text()));
    // Used for the four switches that follow. The pointer can be held across the loops because
    // Frame keeps its texts.
    const char* clientFrame = Frame("PC-Tester(TCP Client Settings)", "%d");
    // One value for all links, compared once per link as the other switches are.
    for (const TTestTCPIP* link : Links.TcpTesters)
        if (link)
            items.push_back(Switch(kTcpOrder, clientFrame,
                                   cbActivateUseFirstFailBinAsFinalBin->Caption(),
                                   TTestTCPIP::ActivateUseFirstFailBinAsFinalBin.load(),
                                   cbActivateUseFirstFailBinAsFinalBin->Checked()));
    // Functions instead of member pointers, since the members differ in type: the first two are
    // read with load(), the third is a plain value. The wrapper gives the loop below one way to
    // read all three.
    const std::pair<const vcl::TCheckBox*, std::function<bool(const TTestTCPIP&)>> switches[3] = {
        {cbActivateSendUnitIDToTester,
         [](const TTestTCPIP& l) { return l.ActivateSendUnitIDToTester.load(); }},
        {cbActivateSendClamperPositionToTester,
         [](const TTestTCPIP& l) { return l.ActivateSendClamperPositionToTester.load(); }},
        {cbActivateTestDatalogLogOption,
         [](const TTestTCPIP& l) { return l.ActivateTestDatalogLogOption; }}};
    // The switch is the outer loop, so the items are added switch by switch and not link by link.
    for (const auto& [box, stored] : switches)
        for (const TTestTCPIP* link : Links.TcpTesters)
            if (link)
                items.push_back(
                    Switch(kTcpOrder, clientFrame, box->Caption(), stored(*link), box->Checked()));

    // Handheld Scanner: the port and printers against the key, the switches against the bin
    // barcode.
    const char* hhText = Frame("Handheld Scanner", "%s");
    const char* hhSwitch = Frame("Handheld Scanner", "%d");
    // Read afresh from the key, so the Before values are what the registry holds at the moment of
    // OK, not what the page showed when it was filled.
    const handheld::Stored stored = handheld::Read(BinBarcodeKey);
    auto byIndex = [&](const vcl::TLabel* label, const vcl::TComboBox* box, int inForce) {
        // No selection stands for the value in force: nothing was picked.
        items.push_back(Shown(kHandheldOrder, hhText, label->Caption(), BeforeText(box),
                              box->Text(), inForce,
                              box->ItemIndex() < 0 ? inForce : box->ItemIndex()));
    };
    // Port and parity are stored as list positions, so they go through byIndex; the remaining
    // settings are texts and are compared as such in the table below.
    byIndex(lblComPort, cmbComPort, stored.port);
    byIndex(lblParity, cmbParity, stored.parity);
    const std::tuple<const vcl::TLabel*, AnsiString, AnsiString> texts[5] = {
        {lblBaudRate, stored.baud, cmbBaudRate->Text()},
        {lblDataBits, stored.dataBits, cmbDataBits->Text()},
        {lblStopBits, stored.stopBits, cmbStopBits->Text()},
        {lblPrinterName, stored.printer, txtPrinterName->Text()},
        {lblPrinterName2, stored.printer2, txtPrinterName2->Text()}};
    for (const auto& [label, before, after] : texts)
        items.push_back(setupaudit::Text(kHandheldOrder, hhText, label->Caption(), before, after));
    // The switches are compared with the object and not with the key, because StoreHandheld
    // changes the object first. For this reason the items have to be collected before
    // StoreHandheld runs; afterwards both sides would be equal and no change would be seen.
    const CBinBarcode& b = *BinBarcode;
    const std::pair<const vcl::TCheckBox*, bool> hhSwitches[5] = {
        {chkHandheld, b.ActivateScanner},
        {chkAccumulatedQty, b.PrintAccumulatedQty},
        {chkLastScanInfoVisible, b.LastScannedInfoVisible},
        {chkPrintHeaderWithQty, b.PrintHeaderWithQty},
        {chkDisplayBinCategoryInfoAtEndLotBinScan, b.DisplayBinCategoryInfoAtEndLotBinScan}};
    for (const auto& [box, inForce] : hhSwitches)
        items.push_back(Switch(kHandheldOrder, hhSwitch, box->Caption(), inForce, box->Checked()));

    // The QM host's two links; the page's one reconnection edit is compared with each.
    if (TQMTCPIP* q = Links.QMLink) {
        const char* t = Frame("QM TCP)", "%s");
        const char* d = Frame("QM TCP)", "%d");
        items.push_back(setupaudit::Text(kQmOrder, t, lblQMIPAddress->Caption(), q->GetIPAddress(),
                                         Joined(txtEditQMIPAddress)));
        items.push_back(Number(kQmOrder, d, lblQMIPPort->Caption(), q->Link.IPPort,
                               StrToInt(txtEditQMIPPort->Text())));
        items.push_back(Switch(kQmOrder, d, cbActivateQMClientTCP->Caption(), q->Activate.load(),
                               cbActivateQMClientTCP->Checked()));
        // The shared retry edit against this link's own count. The combine-datalog block compares
        // the same edit with its count, so one new number can give two lines, one for each link.
        items.push_back(Number(kQmOrder, d, lblQMTCPClientRetry->Caption(),
                               TQMTCPIP::NumberOfRetry.load(),
                               StrToInt(txtEditQMTCPClientNumRetry->Text())));
        items.push_back(Number(kQmOrder, d, lblQMTCPClientMessageTimeout->Caption(),
                               TQMTCPIP::TCPMessageTimeout.load(),
                               StrToInt(txtEditQMTCPClientMessageTimeout->Text())));
        items.push_back(Switch(kQmOrder, d, cbActivateQMTcpIpLogOption->Caption(),
                               q->ActivateQMTcpIpLogOption.load(),
                               cbActivateQMTcpIpLogOption->Checked()));
    }
    if (TQMCombineDatalogTCPIP* c = Links.QMCombineDatalogLink) {
        const char* t = Frame("QM TCP Combine Datalog)", "%s");
        const char* d = Frame("QM TCP Combine Datalog)", "%d");
        items.push_back(setupaudit::Text(kQmCombineOrder, t,
                                         lblQMCombineDatalogIPAddress->Caption(), c->GetIPAddress(),
                                         Joined(txtEditQMCombineDatalogIPAddress)));
        items.push_back(Number(kQmCombineOrder, d, lblQMCombineDatalogIPPort->Caption(),
                               c->Link.IPPort, StrToInt(txtEditQMCombineDatalogIPPort->Text())));
        items.push_back(Switch(kQmCombineOrder, d, cbActivateQMClientCombineDatalogTCP->Caption(),
                               c->Activate.load(), cbActivateQMClientCombineDatalogTCP->Checked()));
        items.push_back(Switch(kQmCombineOrder, d,
                               cbActivateMainTurnerStationIDAssignment->Caption(),
                               c->ActivateMainTurnerStationIDAssignment.load(),
                               cbActivateMainTurnerStationIDAssignment->Checked()));
        items.push_back(Number(kQmCombineOrder, d, lblQMTCPClientRetry->Caption(),
                               TQMCombineDatalogTCPIP::NumberOfRetry.load(),
                               StrToInt(txtEditQMTCPClientNumRetry->Text())));
        items.push_back(Number(kQmCombineOrder, d,
                               lblQMCombineDatalogTCPClientMessageTimeout->Caption(),
                               TQMCombineDatalogTCPIP::TCPMessageTimeout.load(),
                               StrToInt(txtEditQMCombineDatalogTCPClientMessageTimeout->Text())));
        // The Before text comes from activation, the number from the link as it stands now.
        // Without a selection the After text is empty and the index -1.
        items.push_back(Shown(kQmCombineOrder, t, rgQMTCPClientDatalogType->Caption(),
                              BeforeText(rgQMTCPClientDatalogType),
                              Selected(rgQMTCPClientDatalogType), c->TestDatalogType.load(),
                              rgQMTCPClientDatalogType->ItemIndex()));
        items.push_back(Switch(kQmCombineOrder, d, cbActivateQMCombineDatalogLogOption->Caption(),
                               c->ActivateCombineDatalogLogOption.load(),
                               cbActivateQMCombineDatalogLogOption->Checked()));
    }
}

// ---- OK ----

void TfrmSystemSetupForm::StoreTcpLinks(TGlobalVariable&)
{
    // Every number was checked by the audit, before anything was stored.
    for (size_t i = 0; i < 6; ++i) {
        TTestTCPIP* link = Links.TcpTesters[i];
        // The same stations are skipped as in the audit, so what gets stored has been checked and
        // compared beforehand.
        if (!link) continue;
        // The address is in force at once and reaches the registry with the link's next save.
        link->SetIPAddress(Joined(txtEditTesterIPAddress[i]));
        // The address was set just before and has no save of its own. A change in any of these
        // five fields saves the link and takes the new address along, which is why SetIPAddress
        // stands first.
        Change(*link, link->IPPort, StrToInt(txtEditTesterIPPort[i]->Text()));
        Change(*link, link->ConnectTester, cbActivateTCPResult[i]->Checked());
        Change(*link, link->PositionTester, StrToInt(txtEditTesterPosition[i]->Text()));
        Change(*link, link->DeviceID, txtEditTesterDeviceID[i]->Text());
        Change(*link, link->DeviceName, txtEditTesterDeviceName[i]->Text());
    }
    // Setting by setting, each to every link: the shared ones save with the first link that
    // sees them change.
    auto each = [this](auto&& give) {
        // Stations without a link are passed over. With no link at all, nothing given through here
        // takes effect, not even the static values.
        for (TTestTCPIP* link : Links.TcpTesters)
            if (link) give(*link);
    };
    // Converted once ahead of the loops, so the links all receive the same number.
    const int retry = StrToInt(txtEditNumRetry->Text());
    const int timeout = StrToInt(txtEditTCPMessageTimeout->Text());
    const int setVar = rgSETVARType->ItemIndex();
    each([&](TTestTCPIP& l) { Change(l, TTestTCPIP::NumberOfRetry, retry); });
    each([&](TTestTCPIP& l) { Change(l, TTestTCPIP::TCPMessageTimeout, timeout); });
    // No pick keeps the mode in force.
    if (setVar >= 0) each([&](TTestTCPIP& l) { Change(l, TTestTCPIP::SETVARType, setVar); });
    // From here on the fields belong to the single links again: each link whose name differs from
    // the edit is changed and saved separately, so six differing links mean six saves.
    each([&](TTestTCPIP& l) { Change(l, l.FTBinName, txtEditFTBinName->Text()); });
    each([&](TTestTCPIP& l) { Change(l, l.SplitTestBinName, txtEditSplitTestBinName->Text()); });
    each([&](TTestTCPIP& l) {
        Change(l, l.ClamperPositionName, txtEditClamperPositionName->Text());
    });
    each([&](TTestTCPIP& l) { Change(l, l.UnitIDName, txtEditUnitIDName->Text()); });
    // Goes through the link's own setter and not through Change, although the value is shared by
    // the class. It is called for each bound link whether or not the box was changed.
    each([&](TTestTCPIP& l) {
        l.SetActivateUseFirstFailBinAsFinalBin(cbActivateUseFirstFailBinAsFinalBin->Checked());
    });
    each([&](TTestTCPIP& l) {
        Change(l, l.ActivateSendUnitIDToTester, cbActivateSendUnitIDToTester->Checked());
    });
    each([&](TTestTCPIP& l) {
        Change(l, l.ActivateSendClamperPositionToTester,
               cbActivateSendClamperPositionToTester->Checked());
    });
    each([&](TTestTCPIP& l) {
        Change(l, l.ActivateTestDatalogLogOption, cbActivateTestDatalogLogOption->Checked());
    });

    // Saved at once, as the QM host links' settings are.
    if (TTestTCPIPServer* s = Links.TcpServer) {
        s->SetPort(StrToInt(txtEditServerIPPort->Text()));
        s->SetQMReplyTimeout(StrToInt(txtEditServerMessageTimeout->Text()));
        s->SetConnectServer(cbActivateTCPServer->Checked());
        // With nothing selected the index is -1. Passing that on would replace a usable option
        // with a number that stands for no entry, so the option in force is kept.
        if (rgQMHostDATALogType->ItemIndex() >= 0)
            s->SetDATALogType(rgQMHostDATALogType->ItemIndex());
    }

    if (TQMTCPIP* q = Links.QMLink) {
        q->SetIPAddress(Joined(txtEditQMIPAddress));
        q->SetPortNo(StrToInt(txtEditQMIPPort->Text()));
        // From the same edit as the combine-datalog count below: after OK both links have the same
        // number of retries, even if they differed before.
        q->SetNumberOfRetry(StrToInt(txtEditQMTCPClientNumRetry->Text()));
        q->SetTCPMessageTimeout(StrToInt(txtEditQMTCPClientMessageTimeout->Text()));
        q->SetActivate(cbActivateQMClientTCP->Checked());
        q->SetActivateQMTcpIpLogOption(cbActivateQMTcpIpLogOption->Checked());
    }
    if (TQMCombineDatalogTCPIP* c = Links.QMCombineDatalogLink) {
        c->SetIPAddress(Joined(txtEditQMCombineDatalogIPAddress));
        c->SetPortNo(StrToInt(txtEditQMCombineDatalogIPPort->Text()));
        c->SetNumberOfRetry(StrToInt(txtEditQMTCPClientNumRetry->Text()));
        c->SetTCPMessageTimeout(StrToInt(txtEditQMCombineDatalogTCPClientMessageTimeout->Text()));
        c->SetActivate(cbActivateQMClientCombineDatalogTCP->Checked());
        // Same rule as for the server's group: no selection leaves the option in force.
        if (rgQMTCPClientDatalogType->ItemIndex() >= 0)
            c->SetTestDatalogType(rgQMTCPClientDatalogType->ItemIndex());
        c->SetActivateCombineDatalogLogOption(cbActivateQMCombineDatalogLogOption->Checked());
        c->SetActivateMainTurnerStationIDAssignment(
            cbActivateMainTurnerStationIDAssignment->Checked());
    }
}

// Puts the five switches into the bin barcode and then writes two things: the page's port and
// printer settings, and the object's switches. The printer names go to the key and are not handed
// to the object here.
void TfrmSystemSetupForm::StoreHandheld()
{
    CBinBarcode& b = *BinBarcode;
    b.SetActivateScanner(chkHandheld->Checked());
    b.SetPrintAccumulatedQty(chkAccumulatedQty->Checked());
    b.SetLastScannedInfoVisible(chkLastScanInfoVisible->Checked());
    b.SetPrintHeaderWithQty(chkPrintHeaderWithQty->Checked());
    b.SetDisplayBinCategoryInfoAtEndLotBinScan(chkDisplayBinCategoryInfoAtEndLotBinScan->Checked());
    // Each shows its own box on failure; the switches are in force either way.
    SaveHandheldScannerSettings();
    // Comes after the five setters, so that one save covers them all. It also runs when the save
    // before it has failed, because that result is not looked at.
    b.SaveSettings();
}
