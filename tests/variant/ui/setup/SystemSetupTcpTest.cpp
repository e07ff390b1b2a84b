// The variant system setup's TCP tester client, TCP settings, QM link and handheld scanner
// pages: what an activation shows of the links, the interlocks of their boxes, the edit checks,
// the change audit against lines written from the documented frames, and OK's stores reaching
// the links, which then reconnect to the new port of a tester simulator or of a QM host's.
#include "tests/variant/links/tester/TesterLinkShared.h"
#include "ui/setup/SystemSetupForm.h"

#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "machinelog/MachineDatalog.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/registry/Registry.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "sim/qmhost/QmHost.h"
#include "sim/tcptester/TcpTester.h"
#include "station/Station.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/variant/ui/setup/AuditLines.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using setuptest::Audit;

// Builds a full set of links, a server and a form for each test and wires them together by raw
// pointer. The form owns none of them, so everything it points to must outlive it. Tests put
// values into the links first, call Open() to bring them onto the page, change the page, then call
// Ok() and read the links, the audit lines and the message boxes.
class VariantSystemSetupTcp : public SoftPlcFixture {
protected:
    VariantSystemSetupTcp()
    {
        // The body runs after all members are built, so the form already exists here and only its
        // Links are filled in. Nothing is shown until a test calls Open(), which leaves room to
        // change links or set further pointers first.
        Scans();
        Audit().lines.clear();
        // Hands the code under test the same Audit() object that the tests read. It lives outside
        // the fixture, hence the clearing of lines left by an earlier test and the withdrawal in
        // the destructor.
        StationAuditTrail.Provide([]() -> IAuditTrail* { return &Audit(); });
        plc_.MachineStopped = true;
        ResetClassValues();
        // Tester numbers run from 1 but the array from 0, here and in the form's edit arrays:
        // links_[4] is tester 5, the one whose captions read "Tester 5".
        for (int n = 1; n <= 6; ++n)
            links_[size_t(n - 1)] = std::make_unique<TTestTCPIP>(n, &db52_);
        TSystemSetupFormLinks& l = form_->Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.MachineType = [] { return 0; };
        // Plain pointers; links_ keeps the ownership. A test may set one to null before Open() to
        // have a tester that the page does not show.
        for (size_t i = 0; i < 6; ++i) l.TcpTesters[i] = links_[i].get();
        l.TcpServer = &server_;
        l.QMLink = &qm_;
        l.QMCombineDatalogLink = &combine_;
    }
    // The order matters. The form goes before the links because it holds raw pointers to them, and
    // the links go before the shared values are put back, so that no living link sees them change.
    // Left to the implicit member destruction, the links would still exist during the resets.
    ~VariantSystemSetupTcp() override
    {
        StationAuditTrail.Provide(nullptr);
        form_.reset();
        for (auto& l : links_) l.reset();
        kvtest::ResetTesterLinkShared();
        ResetClassValues();
    }
    // The QM links' class-wide values, as a fresh program has them.
    static void ResetClassValues()
    {
        // These are static members, so a value stored by one test's OK would carry over into the
        // next. The audit test counts on 10 as the "Before" text of both reconnection lines.
        TQMTCPIP::NumberOfRetry = 10;
        TQMTCPIP::TCPMessageTimeout = 180000;
        TQMCombineDatalogTCPIP::NumberOfRetry = 10;
        TQMCombineDatalogTCPIP::TCPMessageTimeout = 3000;
    }
    // Activates the page by calling its handler directly. Boxes raised while activating are
    // dropped, so a test's dialog count starts at zero from here.
    void Open()
    {
        form_->FormActivate(nullptr);
        dialogs_.clear();
    }
    // Drops earlier audit lines so that only this OK's remain. Boxes are not cleared: a test that
    // counts dialogs after Ok() also counts OK's own notice unless it clears them itself.
    void Ok()
    {
        Audit().lines.clear();
        form_->btnOKClick(nullptr);
    }
    std::vector<std::string> AuditTails() const { return setuptest::AuditTails("System Setup"); }

    // Records each message box with its text and caption instead of waiting for a user. Tests
    // check the count with ASSERT before indexing boxes(), since an index past the end would be
    // undefined.
    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCUserSettings db52_;
    // Held by pointer so that each link can be built with its own number and released at a chosen
    // point of the destructor.
    std::array<std::unique_ptr<TTestTCPIP>, 6> links_;
    TTestTCPIPServer server_;
    TQMTCPIP qm_{"QMClient", TQMLinks{}};
    TQMCombineDatalogTCPIP combine_{"QMCombineDatalog", &settings_, TQMCombineLinks{}};
    // Declared last, so it is built after everything its Links will point to.
    std::unique_ptr<TfrmSystemSetupForm> form_ = std::make_unique<TfrmSystemSetupForm>(nullptr);
};

TEST_F(VariantSystemSetupTcp, ActivationShowsTheLinksAndRecordsTheRadioGroupsTexts)
{
    // Tester 5 gets values that differ from one another, so an edit filled from the wrong field or
    // the wrong link shows up in the checks.
    links_[4]->SetIPAddress("10.1.2.3");
    links_[4]->IPPort = 9005;
    links_[4]->PositionTester = 7;
    links_[4]->DeviceID = "D5";
    // Two different names, because the page has a single edit for them; equal names would not tell
    // which link it was read from.
    links_[0]->FTBinName = "FTB1";
    links_[1]->FTBinName = "FTB2";
    TTestTCPIP::SETVARType = 3;
    server_.DATALogType = 2;
    server_.QMReplyTimeout = 45;
    combine_.TestDatalogType = 5;
    // The two QM classes each have their own count but share one edit on the page. With 4 here and
    // 9 for the combine-datalog class, the edit's final text tells which was written last.
    TQMTCPIP::NumberOfRetry = 4;
    TQMCombineDatalogTCPIP::NumberOfRetry = 9;
    Open();
    // The address is spread over four edits, one for each part; they are joined with bars so that
    // one comparison covers all four and their order.
    const auto& e = form_->txtEditTesterIPAddress[4];
    EXPECT_EQ(e[0]->Text() + "|" + e[1]->Text() + "|" + e[2]->Text() + "|" + e[3]->Text(),
              "10|1|2|3");
    EXPECT_EQ(form_->txtEditTesterIPPort[4]->Text(), "9005");
    EXPECT_EQ(form_->txtEditTesterPosition[4]->Text(), "7");
    EXPECT_EQ(form_->txtEditTesterDeviceID[4]->Text(), "D5");
    // The names come from link 1.
    EXPECT_EQ(form_->txtEditFTBinName->Text(), "FTB1");
    // The page's one reconnection edit ends with the combine-datalog link's count.
    EXPECT_EQ(form_->txtEditQMTCPClientNumRetry->Text(), "9");
    EXPECT_EQ(form_->txtEditServerMessageTimeout->Text(), "45");
    // BeforeText is the radio group's text as recorded at activation, which the audit later writes
    // as "Before". The stored number selects the item: 3 for this group, 2 and 5 for the two
    // below.
    EXPECT_EQ(form_->BeforeText(form_->rgSETVARType), "Test 1 > Test 2 > Test3 (Split FT FC)");
    EXPECT_EQ(form_->BeforeText(form_->rgQMHostDATALogType), "Test 1 + 2 (Combine)");
    EXPECT_EQ(form_->BeforeText(form_->rgQMTCPClientDatalogType), "Test 2 + 3 (Combine)");
    EXPECT_EQ(form_->cbActivateTCPResult[4]->Caption(), "Activate Tester 5 TCP Result (ExBox5)");
    // Index 5 is tester 6, third on table B. The datalog test further down relies on the same
    // layout, where tester 6 fills table B's Tester3Position.
    EXPECT_EQ(form_->grpTCPTesterStationNo[5]->Caption(), "Tester Station No.6 (B3)");
    EXPECT_EQ(form_->grpTCPTesterStationNo[5]->Parent(), form_->Pages[4]);
    // Activation has to create this object; the tests that run OK go on to use it.
    ASSERT_TRUE(form_->BinBarcode);
    EXPECT_EQ(form_->lblStatus->Caption(), "Status:Not Connected");
}

TEST_F(VariantSystemSetupTcp, TheBoxesThatExcludeEachOtherUncheckTheirPartners)
{
    Open();
    // One row for each box: the partners it must untick, and near misses that it must leave
    // ticked.
    struct Case {
        const char* name;
        vcl::TCheckBox* box;
        std::vector<vcl::TCheckBox*> cleared;
        std::vector<vcl::TCheckBox*> kept;
    };
    TfrmSystemSetupForm& f = *form_;
    // The pairs do not go by equal numbers: TCP 2 excludes the result-only box of tester 3, TCP 3
    // that of tester 5 and TCP 4 that of tester 6. TCP 5 unticks neither of the boxes it is
    // checked against. The kept lists guard against someone "tidying" this into a same-number
    // rule.
    const Case cases[] = {
        {"TCP1", f.cbActivateTCPResult[0], {f.cbActivateTester1ForTestResultOnly}, {}},
        {"SendUnitID", f.cbActivateSendUnitIDToTester, {f.cbActivateTester1ForTestResultOnly}, {}},
        {"TCP2",
         f.cbActivateTCPResult[1],
         {f.cbActivateTester3ForTestResultOnly},
         {f.cbActivateTester1ForTestResultOnly}},
        {"TCP3", f.cbActivateTCPResult[2], {f.cbActivateTester5ForTestResultOnly}, {}},
        {"TCP4", f.cbActivateTCPResult[3], {f.cbActivateTester6ForTestResultOnly}, {}},
        {"TCP5",
         f.cbActivateTCPResult[4],
         {},
         {f.cbActivateTester5ForTestResultOnly, f.cbActivateTester6ForTestResultOnly}},
        {"RS232 1", f.cbActivateTester1ForTestResultOnly, {f.cbActivateTCPResult[0]}, {}},
        {"RS232 3", f.cbActivateTester3ForTestResultOnly, {f.cbActivateTCPResult[1]}, {}},
        {"Combine", f.cbActivateQMClientCombineDatalogTCP, {f.cbActivateTCPServer}, {}},
        {"MainTurner", f.cbActivateMainTurnerStationIDAssignment, {f.cbActivateTCPServer}, {}},
        {"Server", f.cbActivateTCPServer, {f.cbActivateQMClientCombineDatalogTCP}, {}},
        {"QM",
         f.cbActivateQMClientTCP,
         {f.chkActivateTesterNo[0], f.chkActivateTesterNo[3], f.chkActivateTesterNo[5]},
         {}},
    };
    for (const Case& c : cases) {
        // Both directions are tried because the partners are cleared on any change of the box, not
        // just when it is ticked.
        for (bool on : {true, false}) {
            // Either way the box changes, its partners go off.
            c.box->setChecked(!on);
            // Partners are ticked only after the box has been put in its opposite state, since
            // that change may itself untick them. Ticked earlier, they could already be off before
            // the change under test.
            for (vcl::TCheckBox* b : c.cleared) b->setChecked(true);
            for (vcl::TCheckBox* b : c.kept) b->setChecked(true);
            c.box->setChecked(on);
            for (vcl::TCheckBox* b : c.cleared) EXPECT_FALSE(b->Checked()) << c.name << on;
            for (vcl::TCheckBox* b : c.kept) EXPECT_TRUE(b->Checked()) << c.name << on;
            // Unticked again so that a kept box does not stay on into the next round or row.
            for (vcl::TCheckBox* b : c.kept) b->setChecked(false);
        }
    }
    // The bin-category box wants the handheld scanner on; it keeps its state either way.
    f.chkHandheld->setChecked(false);
    dialogs_.clear();
    // With the scanner box off, ticking this one raises a notice but is not undone, unlike the
    // interlocks above.
    f.chkDisplayBinCategoryInfoAtEndLotBinScan->setChecked(true);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Bin handheld scanner must be activate first before activate this !!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Handheld Scanner");
    EXPECT_TRUE(f.chkDisplayBinCategoryInfoAtEndLotBinScan->Checked());
}

// The two boxes exclude each other on any change, as the interlock table shows. Ticking the second
// unticks the first, and that change in turn unticks the second, so a configuration holding both
// settings ends with neither box ticked rather than with the later one.
TEST_F(VariantSystemSetupTcp, AFirstActivationWithBothResultsOfExchangeBoxOneLeavesBothOff)
{
    links_[0]->ConnectTester = true;
    CBinSorter sorter(128);
    // The flexi bin refers to the sorter, so the sorter is declared first and destroyed after it.
    CFlexiBin flexi(128, CFlexiBinLinks{&sorter});
    flexi.ActivateTester1ForTestResultOnly = true;
    form_->Links.FlexiBin = &flexi;
    Open();
    EXPECT_FALSE(form_->cbActivateTCPResult[0]->Checked());
    EXPECT_FALSE(form_->cbActivateTester1ForTestResultOnly->Checked());
}

TEST_F(VariantSystemSetupTcp, LeavingAnEditWithABadValueResetsItWithItsBox)
{
    Open();
    TfrmSystemSetupForm& f = *form_;
    // One row for each bad entry: what is typed, the box's text and caption, and the value the
    // edit must fall back to.
    struct Case {
        vcl::TEdit* edit;
        const char* typed;
        const char* text;
        const char* caption;
        const char* reset;
    };
    // The entries sit just outside the limits (256 over 255, 65536 over 65535, 0 under 1) or are
    // no whole number at all (empty, "abc", "x1", "1.5"). The fallback belongs to the edit and not
    // to the kind of check: the three time-outs return to 120000, 5 and 30.
    const Case cases[] = {
        {f.txtEditTesterIPAddress[4][1], "256", "Please insert value between 0 to 255",
         "Invalid IP", "127"},
        {f.txtEditQMIPAddress[3], "", "Please insert value between 0 to 255", "Invalid IP", "127"},
        {f.txtEditQMCombineDatalogIPAddress[0], "-1", "Please insert value between 0 to 255",
         "Invalid IP", "127"},
        {f.txtEditTesterIPPort[5], "65536", "Please insert value between 1 to 65535",
         "Invalid Port", "8890"},
        {f.txtEditQMIPPort, "abc", "Please insert value between 1 to 65535", "Invalid Port",
         "8890"},
        {f.txtEditQMTCPClientNumRetry, "0", "Please insert value above 0", "Invalid Retry Number",
         "10"},
        {f.txtEditQMTCPClientMessageTimeout, "-5", "Please insert value above 0",
         "Invalid TCP Message Timeout value", "120000"},
        {f.txtEditQMTCPClientMessageTimeout, "x1", "Please insert value above 0",
         "Invalid TCP Message Timeout value", "120000"},
        {f.txtEditNumRetry, "", "Please insert value above 0", "Invalid Retry Number", "10"},
        {f.txtEditNumRetry, "-2", "Please insert value above 0", "Invalid Retry Number", "10"},
        {f.txtEditTCPMessageTimeout, "0", "Please insert value above 0",
         "Invalid TCP Message Timeout value", "5"},
        {f.txtEditTCPMessageTimeout, "1.5", "Please insert value above 0",
         "Invalid TCP Message Timeout value", "5"},
        {f.txtEditServerMessageTimeout, "abc", "Please insert value above 0",
         "Invalid Message Timeout value", "30"},
    };
    for (const Case& c : cases) {
        dialogs_.clear();
        c.edit->setText(c.typed);
        // Setting the text does not leave the edit, so the exit handler is called by hand, with
        // the edit as its sender.
        c.edit->OnExit(c.edit);
        ASSERT_EQ(dialogs_.count(), 1u) << c.edit->Name();
        EXPECT_EQ(dialogs_.boxes()[0].text, c.text) << c.edit->Name();
        EXPECT_EQ(dialogs_.boxes()[0].caption, c.caption) << c.edit->Name();
        EXPECT_EQ(c.edit->Text(), c.reset) << c.edit->Name();
    }
    // A good value stays, without a box; the combine link's time-out has no check.
    dialogs_.clear();
    f.txtEditQMIPPort->setText("8891");
    f.txtEditQMIPPort->OnExit(f.txtEditQMIPPort);
    EXPECT_EQ(f.txtEditQMIPPort->Text(), "8891");
    // The boxes are not cleared between these edits, so the final count of 0 covers the port above
    // as well.
    for (vcl::TEdit* e :
         {f.txtEditNumRetry, f.txtEditTCPMessageTimeout, f.txtEditServerMessageTimeout}) {
        e->setText("7");
        e->OnExit(e);
        EXPECT_EQ(e->Text(), "7") << e->Name();
    }
    // With no exit handler, a bad value in this edit stays until OK, which refuses it; the test of
    // fields that are no number covers that.
    EXPECT_FALSE(f.txtEditQMCombineDatalogTCPClientMessageTimeout->OnExit);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(VariantSystemSetupTcp, ConnectNeedsTheBoxOnTheScreen)
{
    // Set before Open() so that link and page disagree once the boxes are unticked: OK is not
    // pressed, so the links keep their settings while the page says off.
    links_[4]->ConnectTester = true;  // the link's own setting does not count
    qm_.Activate = true;
    Open();
    TfrmSystemSetupForm& f = *form_;
    f.cbActivateTCPResult[4]->setChecked(false);
    f.cbActivateQMClientTCP->setChecked(false);
    f.cbActivateQMClientCombineDatalogTCP->setChecked(false);
    dialogs_.clear();
    f.btnTesterConnect[4]->Click();
    f.btnQMConnect->Click();
    // Disconnect is refused like Connect when its box is off.
    f.btnQMCombineDatalogDisconnect->Click();
    // Exactly one box for each click, recorded in click order, which the indexes below depend on.
    ASSERT_EQ(dialogs_.count(), 3u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Please activate Tester 5 TCP");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Tester TCP 5 Connection");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Please activate QM TCP Client");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "QM Client - TCP Connection");
    EXPECT_EQ(dialogs_.boxes()[2].text, "Please activate QM Combine Datalog TCP Client");
    EXPECT_EQ(dialogs_.boxes()[2].caption, "QM Combine Datalog - TCP Connection");
}

TEST_F(VariantSystemSetupTcp, TheAuditWritesOneLinePerChangeInItsDocumentedFrames)
{
    // The "Before" texts come from what the links hold at activation, so the starting values are
    // set ahead of Open().
    links_[0]->SetIPAddress("10.0.0.1");
    for (auto& l : links_) l->FTBinName = "FT";
    TTestTCPIP::SETVARType = 0;
    Open();
    TfrmSystemSetupForm& f = *form_;
    // Only the last part changes, yet the audit line shows the whole address before and after.
    f.txtEditTesterIPAddress[0][3]->setText("2");
    f.cbActivateTCPResult[1]->setChecked(true);
    f.txtEditTesterIPPort[2]->setText("08891");  // the same number: no line
    f.txtEditTesterDeviceName[3]->setText("INFO");
    f.txtEditTesterIPAddress[5][0]->setText("010");  // the same address as text: a line
    f.txtEditNumRetry->setText("3");
    f.rgSETVARType->setItemIndex(8);
    f.txtEditServerMessageTimeout->setText("45");
    f.cbActivateTCPServer->setChecked(true);
    f.txtEditFTBinName->setText("FT2");
    // One tick, but the switch is compared for each of the six links, so six equal lines are
    // expected below.
    f.cbActivateSendUnitIDToTester->setChecked(true);
    f.txtPrinterName->setText("ZEBRA");
    f.chkHandheld->setChecked(true);
    f.txtEditQMIPPort->setText("8899");
    // One edit for two links: a change from 10 to 11 must give one line for the lot link and one
    // for the combine-datalog link.
    f.txtEditQMTCPClientNumRetry->setText("11");
    f.rgQMTCPClientDatalogType->setItemIndex(6);
    f.txtEditTesterIPPort[2]->setText("8890");
    Ok();
    // Compared character by character, including the uneven spaces and brackets, because these are
    // the documented frames. Any respacing in the form's strings fails here. The name edit
    // accounts for four equal lines, not one.
    const std::vector<std::string> expected = {
        "System Setup(PC-Tester(TCP Client - Test Station1)): \"IP: \", Before: \"10.0.0.1\", "
        "After: \"10.0.0.2\"",
        "System Setup (PC-Tester(TCP Client - Test Station2)):\"Activate Tester2 TCP Result "
        "(ExBox2) \", Before: \"0\", After: \"1\"",
        "System Setup (PC-Tester(TCP Client - Test Station4)): \"Info Station: \", Before: \"\", "
        "After: \"INFO\"",
        "System Setup(PC-Tester(TCP Client - Test Station6)): \"IP: \", Before: \"127.0.0.1\", "
        "After: \"010.0.0.1\"",
        "System Setup (PC-Tester(TCP Server)): \"Number of Reconnection \", Before: \"10\", "
        "After: \"3\"",
        "System Setup (PC-Tester(TCP Server)): \"FT / Split Bin Info Transmission Mode  \", "
        "Before: \"Test 1 > Test 2 (FTFC)\", After: \"None\"",
        "System Setup (PC-Tester(TCP Server - QM)): \"Message Timeout (ms) \", Before: \"30\", "
        "After: \"45\"",
        "System Setup (PC-Tester(TCP Server - QM)): \"Activate TH Host Server \", Before: \"0\", "
        "After: \"1\"",
        "System Setup (PC-Tester(TCP Server)): \"FTBin Variable Name (FTFC / FC) \", Before: "
        "\"FT\", After: \"FT2\"",
        "System Setup (PC-Tester(TCP Server)): \"FTBin Variable Name (FTFC / FC) \", Before: "
        "\"FT\", After: \"FT2\"",
        "System Setup (PC-Tester(TCP Server)): \"FTBin Variable Name (FTFC / FC) \", Before: "
        "\"FT\", After: \"FT2\"",
        "System Setup (PC-Tester(TCP Server)): \"FTBin Variable Name (FTFC / FC) \", Before: "
        "\"FT\", After: \"FT2\""};
    std::vector<std::string> tails = AuditTails();
    // Stops the test when there are too few lines; the loop's indexes and the iterator sum after
    // it would otherwise run past the end.
    ASSERT_GE(tails.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(tails[i], expected[i]) << i;
    // The remaining lines are compared as a whole vector, so a surplus line at the end fails too.
    std::vector<std::string> rest(tails.begin() + long(expected.size()), tails.end());
    const std::string unitID =
        "System Setup (PC-Tester(TCP Client Settings)): \"Activate Send UnitID to Tester \", "
        "Before: \"0\", After: \"1\"";
    const std::vector<std::string> expectedRest = {
        unitID,
        unitID,
        unitID,
        unitID,
        unitID,
        unitID,
        "System Setup (Handheld Scanner): \"Barcode Printer Name: \", Before: \"\", After: "
        "\"ZEBRA\"",
        "System Setup (Handheld Scanner): \"Activate \", Before: \"0\", After: \"1\"",
        "System Setup (QM TCP)): \"Port: \", Before: \"8891\", After: \"8899\"",
        "System Setup (QM TCP)): \"Number of Reconnection \", Before: \"10\", After: \"11\"",
        "System Setup (QM TCP Combine Datalog)): \"Number of Reconnection \", Before: \"10\", "
        "After: \"11\"",
        "System Setup (QM TCP Combine Datalog)): \" Datalog Options  \", Before: \"Test 2 + 3 "
        "(Combine)\", After: \"None\""};
    EXPECT_EQ(rest, expectedRest);
}

// OK must read and check every field before it writes or stores anything; otherwise a bad field
// late on the page would leave the links half updated.
TEST_F(VariantSystemSetupTcp, AFieldThatIsNoNumberStopsOkBeforeAnyLineOrStore)
{
    Open();
    // The four edits belong to different parts of the page, so a check that covered just one part
    // would be noticed.
    for (vcl::TEdit* e : {form_->txtEditTesterPosition[5], form_->txtEditQMIPPort,
                          form_->txtEditQMCombineDatalogTCPClientMessageTimeout,
                          form_->txtEditServerMessageTimeout}) {
        // Put back at the end of the round, so that each round has exactly one bad field.
        const AnsiString kept = e->Text();
        e->setText("4x");
        // A valid change made alongside the bad one. If OK stored anything before refusing, link 1
        // would hold 9001 instead of 8890.
        form_->txtEditTesterIPPort[0]->setText("9001");
        dialogs_.clear();
        Ok();
        EXPECT_TRUE(Audit().lines.empty()) << e->Name();
        EXPECT_EQ(links_[0]->IPPort, 8890) << e->Name();
        EXPECT_EQ(dialogs_.count(), 1u) << e->Name();
        e->setText(kept);
    }
    // A test position past the result history, and a server reply wait of 0 (which the server
    // does not take), are refused the same way.
    for (vcl::TEdit* e : {form_->txtEditTesterPosition[2], form_->txtEditServerMessageTimeout}) {
        const AnsiString kept = e->Text();
        e->setText(e == form_->txtEditServerMessageTimeout ? "0" : "41");
        dialogs_.clear();
        Ok();
        EXPECT_TRUE(Audit().lines.empty()) << e->Name();
        EXPECT_EQ(links_[0]->IPPort, 8890) << e->Name();
        EXPECT_EQ(server_.QMReplyTimeout, 30) << e->Name();
        EXPECT_EQ(dialogs_.count(), 1u) << e->Name();
        e->setText(kept);
    }
}

// OK hands each shown tester link's position to the machine datalog of its table side: testers
// 1, 2 and 5 to table A's tester entries, 3, 4 and 6 to table B's. A link the page does not show
// (tester 4 here) leaves its entry as it was.
TEST_F(VariantSystemSetupTcp, OkMirrorsTheShownLinksPositionsIntoTheMachineDatalog)
{
    // The index is the table number the form asks for: 0 is table A, 1 is table B and 2 is the
    // turret, which should get no tester position.
    std::array<std::unique_ptr<CMachineDatalog>, 3> tables = {
        std::make_unique<CMachineDatalog>("TableDriveA1"),
        std::make_unique<CMachineDatalog>("TableDriveB1"),
        std::make_unique<CMachineDatalog>("TurretA1")};
    // Stands for a value from before. Tester 4 would write to this entry, so the 5 must survive
    // OK.
    tables[1]->SetTester2Position(5);
    // Captures the local array by reference and returns null for a number outside 0 to 2. The form
    // keeps this function, so it must not outlive the array.
    form_->Links.MachineDatalog = [&](int t) {
        return t >= 0 && t < 3 ? tables[size_t(t)].get() : nullptr;
    };
    // Must precede Open(), which decides from the links what the page shows.
    form_->Links.TcpTesters[3] = nullptr;
    Open();
    // The first digit tells the table, 1 for A and 2 for B, and all six values differ, so a
    // position sent to the wrong entry is visible. Tester 4's 24 must not appear anywhere.
    const char* const positions[6] = {"13", "14", "23", "24", "15", "26"};
    for (size_t i = 0; i < 6; ++i) form_->txtEditTesterPosition[i]->setText(positions[i]);
    Ok();
    EXPECT_EQ(tables[0]->Tester1Position, 13);
    EXPECT_EQ(tables[0]->Tester2Position, 14);
    EXPECT_EQ(tables[0]->Tester3Position, 15);
    EXPECT_EQ(tables[1]->Tester1Position, 23);
    EXPECT_EQ(tables[1]->Tester2Position, 5);
    EXPECT_EQ(tables[1]->Tester3Position, 26);
    // Destroyed here rather than in the fixture's destructor, because its MachineDatalog function
    // refers to the local tables.
    form_.reset();
}

TEST_F(VariantSystemSetupTcp, OkStoresTheLinksAndALinkReconnectsToTheNewPort)
{
    tcptester::Options o;
    // Port 0 lets the system pick a free port, which Port() reports after Start(). Fixed ports
    // could collide with other programs or with the second simulator.
    o.port = 0;
    tcptester::TcpTester first(o), second(o);
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(second.Start(&error)) << error;
    links_[4]->IPPort = first.Port();
    // Activation ticks tester 5's box from this setting, and without the tick the Connect button
    // would only raise a box.
    links_[4]->ConnectTester = true;
    Open();
    TfrmSystemSetupForm& f = *form_;
    f.btnTesterConnect[4]->Click();
    // Connecting finishes some time after the click, so both ends are awaited: the link's own flag
    // and the simulator's client.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return links_[4]->Connected.load(); }));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return first.Peer().HasClient(); }));

    f.txtEditTesterIPPort[4]->setText(std::to_string(second.Port()));
    f.txtEditTesterPosition[4]->setText("12");
    f.txtEditTesterDeviceID[4]->setText("DEV5");
    f.txtEditNumRetry->setText("4");
    f.rgSETVARType->setItemIndex(4);
    f.txtEditUnitIDName->setText("UID");
    f.cbActivateTestDatalogLogOption->setChecked(true);
    f.txtEditServerIPPort->setText("8920");
    f.txtEditServerMessageTimeout->setText("60");
    f.rgQMHostDATALogType->setItemIndex(1);
    // Gives 192 in the first part and 0 in the other three; the link must later return them joined
    // in that order.
    for (int k = 0; k < 4; ++k) f.txtEditQMIPAddress[size_t(k)]->setText(k ? "0" : "192");
    f.txtEditQMIPPort->setText("8893");
    f.txtEditQMTCPClientNumRetry->setText("7");
    f.cbActivateQMClientTCP->setChecked(true);
    f.cbActivateQMClientCombineDatalogTCP->setChecked(true);
    // The item index itself is what gets stored: 2 here for the combine link, and 1 above for the
    // server.
    f.rgQMTCPClientDatalogType->setItemIndex(2);
    f.chkAccumulatedQty->setChecked(true);
    f.txtPrinterName->setText("LABELS");
    Ok();
    // The link takes the new port while its connection to the first tester is still open.
    EXPECT_EQ(links_[4]->IPPort, second.Port());
    EXPECT_EQ(links_[4]->PositionTester, 12);
    EXPECT_EQ(links_[4]->DeviceID, "DEV5");
    EXPECT_EQ(TTestTCPIP::NumberOfRetry, 4);
    EXPECT_EQ(TTestTCPIP::SETVARType, 4);
    // The page has one edit and one box for these, and OK must copy them to all six links.
    for (auto& l : links_) {
        EXPECT_EQ(l->UnitIDName, "UID");
        EXPECT_TRUE(l->ActivateTestDatalogLogOption);
    }
    EXPECT_EQ(server_.Port, 8920);
    EXPECT_EQ(server_.DATALogType, 1);
    EXPECT_EQ(server_.QMReplyTimeout, 60);
    // Saved with the server's other values: a server made now loads them.
    {
        // Its constructor reads the saved settings, so matching values prove that OK saved them
        // and did not just change server_ in memory.
        TTestTCPIPServer loaded;
        EXPECT_EQ(loaded.QMReplyTimeout, 60);
        EXPECT_EQ(loaded.Port, 8920);
    }
    EXPECT_EQ(qm_.GetIPAddress(), "192.0.0.0");
    EXPECT_EQ(qm_.Link.IPPort, 8893);
    EXPECT_TRUE(qm_.Activate);
    // The one reconnection edit goes to both QM links.
    EXPECT_EQ(TQMTCPIP::NumberOfRetry, 7);
    EXPECT_EQ(TQMCombineDatalogTCPIP::NumberOfRetry, 7);
    EXPECT_TRUE(combine_.Activate);
    EXPECT_EQ(combine_.TestDatalogType, 2);
    EXPECT_TRUE(form_->BinBarcode->PrintAccumulatedQty);
    // Saved: a new bin barcode reads the switch, the page's key the printer.
    CBinBarcode again("", "");
    again.LoadSettings();
    EXPECT_TRUE(again.PrintAccumulatedQty);
    EXPECT_EQ(handheld::Read(form_->BinBarcodeKey).printer, "LABELS");
    // The link works with the port it now holds: Disconnect and Connect reach the second tester.
    f.cbActivateTCPResult[4]->setChecked(true);
    f.btnTesterDisconnect[4]->Click();
    // Waiting until the first tester has lost its client makes sure that the connection seen next
    // is a new one.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !first.Peer().HasClient(); }));
    f.btnTesterConnect[4]->Click();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return second.Peer().HasClient(); }));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return links_[4]->Connected.load(); }));
}

// The QM host's lot channel and its combined-datalog channel: each link talks to the host it was
// connected to until OK gives it the port of another host; the page's Disconnect and Connect
// then take it to the new one.
TEST_F(VariantSystemSetupTcp, OkGivesTheQmLinksTheirNewPortsAndTheyReconnectToThem)
{
    // Each host listens on two ports, one for lots and one for datalogs, both picked by the
    // system.
    qmhostsim::QmHost first("127.0.0.1", 0, 0), second("127.0.0.1", 0, 0);
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(second.Start(&error)) << error;
    qm_.SetIPAddress("127.0.0.1");
    qm_.Link.IPPort = first.LotPort();
    qm_.Activate = true;
    combine_.SetIPAddress("127.0.0.1");
    combine_.Link.IPPort = first.DatalogPort();
    combine_.Activate = true;
    Open();
    TfrmSystemSetupForm& f = *form_;
    // Connect is refused when its box is off, so a missing tick is reported here and not as a
    // time-out further down.
    ASSERT_TRUE(f.cbActivateQMClientTCP->Checked());
    ASSERT_TRUE(f.cbActivateQMClientCombineDatalogTCP->Checked());
    f.btnQMConnect->Click();
    f.btnQMCombineDatalogConnect->Click();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return qm_.Connected && first.Lot().HasClient(); }));
    ASSERT_TRUE(
        kvtest::SpinUntil([&] { return combine_.Connected && first.Datalog().HasClient(); }));

    f.txtEditQMIPPort->setText(std::to_string(second.LotPort()));
    f.txtEditQMCombineDatalogIPPort->setText(std::to_string(second.DatalogPort()));
    Ok();
    EXPECT_EQ(qm_.Link.IPPort, second.LotPort());
    EXPECT_EQ(combine_.Link.IPPort, second.DatalogPort());
    // OK only stores. A host that has accepted no connection proves that the change of port did
    // not make the links reconnect by themselves.
    EXPECT_EQ(second.Lot().Accepted(), 0) << "OK itself reconnects nothing";
    EXPECT_EQ(second.Datalog().Accepted(), 0);

    f.btnQMDisconnect->Click();
    f.btnQMCombineDatalogDisconnect->Click();
    // Both channels must be gone from the first host before connecting again, or an old connection
    // could hide a failed move.
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return !first.Lot().HasClient() && !first.Datalog().HasClient(); }));
    f.btnQMConnect->Click();
    f.btnQMCombineDatalogConnect->Click();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return qm_.Connected && second.Lot().HasClient(); }));
    ASSERT_TRUE(
        kvtest::SpinUntil([&] { return combine_.Connected && second.Datalog().HasClient(); }));
    EXPECT_FALSE(first.Lot().HasClient());
    EXPECT_FALSE(first.Datalog().HasClient());
    // Ok() does not clear the boxes and nothing else did since Open(), so a refused Connect or
    // Disconnect would raise this count.
    EXPECT_EQ(dialogs_.count(), 1u) << "only OK's notice: both boxes were ticked";
}

// The audit's two line patterns that the other audit tests leave out: a handheld box compared by
// its index with the key's stored index and shown by the texts it showed and shows now, and the
// one switch all tester links share, compared once per link so that one change writes six equal
// lines.
TEST_F(VariantSystemSetupTcp, TheAuditWritesTheHandheldIndexesAndTheSharedSwitchAsDocumented)
{
    // Writes the scanner's stored settings, which activation reads, so it must run before Open().
    // The values are list indexes: port 0 shows as "1" and parity 2 as "Even Parity". A failed
    // ASSERT in here leaves only the lambda, not the test.
    const auto store = [](int port, int parity) {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("Software\\Velmarke\\Kavron\\BinBarcode", true));
        reg.WriteInteger("ComPort", port);
        reg.WriteInteger("Parity", parity);
    };
    // Setting the index from code does not run the box's click handler, so a user's pick is
    // imitated by calling the handler afterwards, if there is one.
    const auto pick = [](vcl::TComboBox* box, int index) {
        box->setItemIndex(index);
        if (box->OnClick) box->OnClick(box);
    };
    const std::string shared =
        "System Setup (PC-Tester(TCP Client Settings)): \"Activate Use First Fail Bin As Final Bin "
        "(All Test) \", Before: \"0\", After: \"1\"";
    // One row for each change to the page, with the exact audit lines it must give; an empty list
    // means that OK writes none.
    struct Case {
        const char* name;
        std::function<void(TfrmSystemSetupForm&)> change;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"port by index",
         [&](TfrmSystemSetupForm& f) { pick(f.cmbComPort, 2); },
         {"System Setup (Handheld Scanner): \"Com Port : \", Before: \"1\", After: \"3\""}},
        {"port picked back",
         [&](TfrmSystemSetupForm& f) {
             // Goes to index 2 and back to 0. As the audit compares with the stored index, the
             // detour leaves no line.
             pick(f.cmbComPort, 2);
             pick(f.cmbComPort, 0);
         },
         {}},
        {"parity by index",
         [&](TfrmSystemSetupForm& f) { pick(f.cmbParity, 0); },
         {"System Setup (Handheld Scanner): \"Parity : \", Before: \"Even Parity\", After: \"No "
          "Parity\""}},
        {"shared switch",
         [](TfrmSystemSetupForm& f) { f.cbActivateUseFirstFailBinAsFinalBin->setChecked(true); },
         {shared, shared, shared, shared, shared, shared}},
    };
    for (const Case& c : cases) {
        // The previous row's OK saved its changes, and the same form serves all rows, so the
        // stored indexes and the shared switch are put back before each activation.
        store(0, 2);
        TTestTCPIP::ActivateUseFirstFailBinAsFinalBin = false;
        Open();
        // Confirms the starting point: if the stored indexes had not reached the page, the
        // "Before" texts below would fail for a misleading reason.
        ASSERT_EQ(form_->cmbComPort->Text(), "1") << c.name;
        ASSERT_EQ(form_->cmbParity->Text(), "Even Parity") << c.name;
        c.change(*form_);
        Ok();
        // Comparing the whole vector also proves that no other field wrote a line.
        EXPECT_EQ(AuditTails(), c.lines) << c.name;
    }
}

}  // namespace
