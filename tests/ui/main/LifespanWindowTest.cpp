// The lifespan window as the operator reaches it from the main window, against the soft PLC in
// this process: its rows made from the catalogue, the gate by level, "Change" with its audit,
// the label edit, the display selection and the main window's slots, the reset by the row
// clicked, and one read box per streak of failed reads.
#include "core/WButton.h"
#include "platform/plc32/Image.h"
#include "platform/vcl/FormTable.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/ui/main/LifespanFixture.h"

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Tests measure the audit trail by position. They take LineCount before an action and compare
// LinesSince of that number afterwards, so lines from the set-up or from earlier steps do not
// count. Controls are often driven through their handlers directly, so Reachable is asked
// separately wherever the level matters.
class LifespanWindow : public LifespanRun {
protected:
    // The day's lines written after `from` lines, without time stamps.
    std::vector<std::string> LinesSince(size_t from)
    {
        std::vector<std::string> out;
        // The whole log is read and split again on each call. A line is kept only once its '\n'
        // has come, and a '\r' before it is dropped: "a\r\nb\r\nc" gives "a" and "b", while "c"
        // stays out until its line is finished.
        std::string all = DailyLog(), line;
        for (char c : all) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        // The start is limited to the number of lines, so a `from` past the end gives an empty
        // vector and not an iterator outside the range: with 5 lines, 7 becomes 5.
        return {out.begin() + long(std::min(from, out.size())), out.end()};
    }
    size_t LineCount() { return LinesSince(0).size(); }
    // A control an operator can reach: enabled, and every parent too.
    static bool Reachable(const vcl::TControl* c)
    {
        // The walk goes from the control up to the root, because a control keeps its own Enabled
        // while a panel or page above it is off. Visibility is not looked at, and a null control
        // counts as reachable since the loop never runs.
        for (; c; c = c->Parent())
            if (!c->Enabled()) return false;
        return true;
    }
    std::vector<AnsiString> Boxes() const
    {
        std::vector<AnsiString> out;
        // Modal forms are recorded in the same list and left out here, so a test can compare the
        // exact message boxes even when a remark or label dialog was open between them.
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.kind != vcl::DialogBox::kModalForm) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    TfrmLifespanCounter& W() { return *lifespan_; }
};

TEST_F(LifespanWindow, TheRowsAreMadeFromTheCatalogueInTheirPlaces)
{
    const std::string dump = vcl::DumpForm(W());
    // Each entry is looked for anywhere in the dump, so the list proves that a control is there
    // with its parent, place and caption, not that nothing else is. The samples sit at the page
    // edges: rows 1 and 24 on the first page, 25 on the second, 49 and 62 on the third.
    for (const char* row :
         {"TfrmLifespanCounter frmLifespanCounter \"Lifespan Counter\"",
          "TPanel LifeSpanPanel1 in ctlTabLifeSpanCounter 14,22 315x26",
          "TPanel LifeSpanPanel24 in ctlTabLifeSpanCounter 680,204 315x26",
          "TPanel LifeSpanPanel25 in ctlTabLifeSpanCounter2 14,22 315x26",
          "TPanel LifeSpanPanel49 in ctlTabLifeSpanCounter3 14,22 315x26",
          "TPanel LifeSpanPanel62 in ctlTabLifeSpanCounter3 347,152 315x26",
          "TPanel InnerPanel13 in LifeSpanPanel13 1,1 114x24 \"Collet\"",
          "TCheckBox meditSorterChuteLabel4 in InnerPanel12 1,1 16x24",
          "TEdit txtSorterB2 in LifeSpanPanel12 119,1 90x24",
          "TEdit txtActualOtherLifeSpanCounter50 in LifeSpanPanel62 224,1 90x24",
          "\"Double click to reset limit counter with correct password level\"",
          "TLabel meditOtherLifeSpanLimitLabel17 in ctlTabLifeSpanCounterLimit", "\"Others 1\"",
          "TMaskEdit meditOtherLifeSpanCounterLimit50 in ctlTabLifeSpanCounterLimit2",
          "TButton btnClose in pnlTop", "\"Close Form\"",
          "TLabel Label7 in ctlTabLifeSpanCounterLimit2"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    // Three counter pages and two limit pages.
    EXPECT_EQ(W().ctlPageCtlLifespanCounter->PageCount(), 5);
    EXPECT_EQ(W().ctlTabLifeSpanCounter3->ControlCount(), 14 + 2 + 1)
        << "14 rows, one heading pair";
    // The arrays count from 0, the tags and the numbers in the names from 1. A name's own number
    // restarts per group: sorter chute 1 is row 9 and other counter 1 is row 13, so other counter
    // n is row 12 + n.
    EXPECT_EQ(W().CounterPanel[48]->Tag(), 49);

    // A lookup goes by a control name together with the kind of control meant.
    struct Case {
        const char* name;
        std::int16_t kind;
        std::uint16_t page;
    };
    // Other 50 is row 62 on page index 2, and other 13 is row 25, the first of page index 1. A
    // name under the wrong kind, or a kind that does not exist, gives 65535, which is -1 in 16
    // unsigned bits; callers must test for it before they use the result as a page index.
    for (const Case& c : {Case{"meditOtherLifeSpanCounterLabel50", 1, 2}, Case{"txtSorterB2", 2, 0},
                          Case{"txtSorterB2", 1, 65535}, Case{"txtSorterB2", 4, 65535},
                          Case{"txtActualOtherLifeSpanCounter13", 3, 1}})
        EXPECT_EQ(W().FindCounterPage(c.name, c.kind), c.page) << c.name << " " << c.kind;
    EXPECT_EQ(W().GetCounterLabel("meditTestProbeLabel1", 1), "Test Probe 1");
    EXPECT_EQ(W().GetCounterLabel("txtTestProbe1", 2), "Test Probe 1");
    EXPECT_EQ(W().GetCounterInnerPanelName("txtSorterA1", 2), "InnerPanel9");
    // Kind 1 stands for labels and has no value to read, so both calls give -1, even the second
    // one, whose name does fit the kind.
    EXPECT_EQ(W().GetCounterValue("txtTestProbe1", 1), -1);
    EXPECT_EQ(W().GetCounterValue("meditTestProbeLabel1", 1), -1);
    // The setter takes the value unsigned and shows 2^32 - 1 in full; the getter hands the same 32
    // bits back as a signed number.
    W().SetCounterValue("txtTestProbe1", 4294967295u, 2);
    EXPECT_EQ(W().CounterEdit[0]->Text(), "4294967295");
    EXPECT_EQ(W().GetCounterValue("txtTestProbe1", 2), -1) << "all bits set, read signed";

    // The labels stored at the first start: 124 values, the catalogue's names and the limit
    // pages' captions.
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(W().LabelsKey, false));
    // Counter names and limit captions are two separate sets of 62 values, which makes the 124.
    // Number 17 shows it: the limit page says "Others 1" where the counter page says "Other 17".
    EXPECT_EQ(reg.ReadString("OtherLifeSpanLimitLabel17"), "Others 1");
    EXPECT_EQ(reg.ReadString("OtherLifeSpanCounterLabel17"), "Other 17");
    EXPECT_EQ(reg.ReadString("SorterChuteCounterLabel3"), "Sorter Chute B1");
}

// The Edit menu opens the window for its level; the resize that opens it is the gate.
TEST_F(LifespanWindow, TheEditMenuOpensTheWindowForTheUsersLevel)
{
    // Level 9 gets the limit pages, 5 opens the window without them, and 4 is stopped at the menu
    // before the window changes its state.
    struct Case {
        std::int16_t level;
        bool refusedByMenu, limitPages;
    };
    for (const Case& c : {Case{9, false, true}, Case{5, false, false}, Case{4, true, false}}) {
        SCOPED_TRACE(c.level);
        // Minimised, the window is its icon's size in the main window, so the opening resizes it.
        W().setWindowState(vcl::wsNormal);
        W().Show();
        // The width takes in the level, 309, 305 and then 304, so no round starts from the bounds
        // the round before it left.
        W().SetBounds(10, 10, 300 + c.level, 200);
        kvtest::Spin(20ms);
        W().setWindowState(vcl::wsMinimized);
        kvtest::Spin(20ms);
        Login(c.level);
        main_.mnuLifespanCounter->Click();
        // For the refused level this condition never comes true and the wait runs its full 300 ms;
        // that is what gives the check below its meaning, since a window that opened late would
        // still be caught.
        kvtest::SpinUntil([&] { return W().WindowState() != vcl::wsMinimized; }, 300ms);
        kvtest::Spin(20ms);
        EXPECT_EQ(W().WindowState() == vcl::wsMinimized, c.refusedByMenu);
        if (c.refusedByMenu) {
            EXPECT_EQ(main_.CommandStatus, "Master password is not valid ! ");
            // The page checks below hold only for a window that was opened.
            continue;
        }
        EXPECT_EQ(W().ctlTabLifeSpanCounterLimit->TabVisible(), c.limitPages);
        EXPECT_EQ(W().ctlTabLifeSpanCounterLimit2->TabVisible(), c.limitPages);
        EXPECT_EQ(Reachable(W().InnerPanel[0]), c.limitPages) << "labels need the set-limit level";
        EXPECT_EQ(W().ctlPageCtlLifespanCounter->ActivePageIndex(), 0);
        // Limits are shown padded with zeros to ten digits, as many as the largest limit,
        // 4294967295, has.
        EXPECT_EQ(W().LimitEdit[2]->Text(), "0000000100");
        EXPECT_EQ(W().meditResetCounterPasswordLevel->Text(), "8");
    }
    // Nobody logged in: the slot opens it maximised and the gate minimises it again.
    main_.SetLoginState(false, 0, "", "");
    // The same preparation as in the rounds above, with a width of its own, so that the opening is
    // again a change of size.
    W().setWindowState(vcl::wsNormal);
    W().SetBounds(10, 10, 333, 200);
    kvtest::Spin(20ms);
    W().setWindowState(vcl::wsMinimized);
    kvtest::Spin(20ms);
    main_.lblLifespanCriteria[0]->OnClick(main_.lblLifespanCriteria[0]);
    // The window is opened first and minimised after that, so the messages need time to run; a
    // check straight after the click could see the state in between.
    kvtest::Spin(50ms);
    EXPECT_EQ(W().WindowState(), vcl::wsMinimized);
    EXPECT_FALSE(W().ctlTabLifeSpanCounterLimit->TabVisible());
    // Closing minimises and goes back to the first page.
    Login(9);
    W().setWindowState(vcl::wsMaximized);
    // The page is moved away from the first one beforehand, otherwise the return to index 0 would
    // not show.
    W().ctlPageCtlLifespanCounter->setActivePageIndex(2);
    W().Close();
    EXPECT_EQ(W().WindowState(), vcl::wsMinimized);
    EXPECT_EQ(W().ctlPageCtlLifespanCounter->ActivePageIndex(), 0);
}

TEST_F(LifespanWindow, ChangeAuditsEachDifferenceAndAppliesTheWholeRange)
{
    // This limit has to be on the page before Change compares. If its edit still showed 0, the
    // first Change would find a difference and the empty trail expected below would fail.
    main_.CounterLifeSpan->OtherLifeSpanCounterLimit[6] = 1000;
    Login(9);
    W().FormResize(&W());
    const size_t from = LineCount();
    W().btnChangeCounterLimit->Click();
    EXPECT_EQ(LinesSince(from), std::vector<std::string>{}) << "an unchanged page writes nothing";

    // The limit edits run through all 62 rows in one array: 12 rows come before the others, so
    // other counter 7 is at 12 + 6 = 18, and sorter chute 3 is at 8 + 2 = 10.
    W().LimitEdit[18]->setText("0000002000");  // other counter 7, "Tp6 Seal Actuator"
    W().LimitEdit[10]->setText("4294967295");  // sorter chute 3 (B1)
    W().meditResetErrorPasswordLevel->setText("3");
    W().btnChangeCounterLimit2->Click();
    const std::string who = "@# : ID: \"S123\", Name: \"Ana Lim\", ";
    // The lines come in the order of the rows and not of the typing, with the password level last.
    // The first Change wrote nothing, so `from` still marks the right place. The largest limit is
    // logged as a signed number, hence the "-1".
    EXPECT_EQ(LinesSince(from),
              (std::vector<std::string>{
                  who + "Life Span Counter Value (Life Span Counter Limit): \"Sorter Chute B1\", "
                        "Before: \"0\", After: \"-1\"",
                  who + "Life Span Counter Value (Life Span Counter Limit): \"Tp6 Seal Actuator\", "
                        "Before: \"1000\", After: \"2000\"",
                  who + "Life Span Counter (Life Span Counter Limit): \"Reset error Password "
                        "Level\", Before: \"0\", After: \"3\""}));
    EXPECT_EQ(main_.CounterLifeSpan->SorterChuteCounterLimit[2], 4294967295u);
    EXPECT_EQ(main_.CounterLifeSpan->OtherLifeSpanCounterLimit[6], 2000u);
    EXPECT_EQ(main_.CounterLifeSpan->ResetErrorPasswordLevel, 3);
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(main_.CounterLifeSpan->RegistryKey, false));
        // The registry value is read back as a signed integer, -1 here, and the cast restores the
        // unsigned limit.
        EXPECT_EQ(uint32_t(reg.ReadInteger("SorterChuteCounterLimit3")), 4294967295u);
    }

    // A limit past the range refuses the whole Change with a box naming the field.
    const size_t now = LineCount();
    dialogs_.clear();
    // A valid edit in the first row goes with a bad one in the last. 4294967296 is 2^32, one more
    // than 32 bits hold. Had Change applied the rows while checking them, the first limit would be
    // 500 by the time the last row is refused.
    W().LimitEdit[0]->setText("0000000500");
    W().LimitEdit[61]->setText("4294967296");
    W().btnChangeCounterLimit->Click();
    EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"LifeSpan Counter: High Yield Bin 5: '4294967296' "
                                                "is not a limit of 0 to 4294967295. Nothing was "
                                                "changed."}));
    EXPECT_EQ(LineCount(), now);
    EXPECT_EQ(main_.CounterLifeSpan->TestProbeCounterLimit[0], 0u) << "nothing applied";

    // Below the set-limit level the button does nothing, even where the page is still shown.
    Login(8);
    // The value is within the range, so the level alone is left to stop this Change. Row index 61
    // is other counter 50, index 49 in its own array.
    W().LimitEdit[61]->setText("0000000007");
    W().btnChangeCounterLimit->Click();
    EXPECT_EQ(LineCount(), now);
    EXPECT_EQ(main_.CounterLifeSpan->OtherLifeSpanCounterLimit[49], 0u);
}

// Switching the feature off asks first: No keeps it on (its audit line stays), Yes zeroes every
// current counter in the soft PLC and on the screen and clears the selection.
TEST_F(LifespanWindow, SwitchingTheFeatureOffResetsEveryCounterOnlyAfterYes)
{
    // This brings test probe 3 to 7. Counters take four bytes each, so probe 3 is at byte 8 of
    // DB18, and its accumulated counter is 48 bytes further on, at 56.
    Sim("BIN 1 7");
    // The screen gets its values from a read on the timer tick, so the 7 shows only after this.
    Tick();
    Login(9);
    W().FormResize(&W());
    W().SetCounterSelected("meditTestProbeLabel3", true);
    const size_t from = LineCount();
    dialogs_.clear();
    // The answer has to be queued before the click, because Change does not return until its box
    // is answered.
    dialogs_.answer(vcl::IDNO);
    W().chkActivateLifeSpanCounter->setChecked(false);
    W().btnChangeCounterLimit->Click();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "RESET activation will reset all counters to 0 once click <Change> button! Proceed?");
    // No also puts the tick back in the check box, so the page again agrees with the setting that
    // stayed on.
    EXPECT_TRUE(W().chkActivateLifeSpanCounter->Checked());
    EXPECT_TRUE(main_.CounterLifeSpan->Activated);
    EXPECT_EQ(Get("DB18.DBD8"), 7);
    EXPECT_EQ(LinesSince(from),
              (std::vector<std::string>{"@# : ID: \"S123\", Name: \"Ana Lim\", Life Span Counter "
                                        "(Life Span Counter Limit): \"Activate LifeSpan Counter "
                                        "feature\", Before: \"1\", After: \"0\""}));

    dialogs_.answer(vcl::IDYES);
    // The check box has to be cleared once more, since the No above checked it again; without this
    // Change would see no difference and ask nothing.
    W().chkActivateLifeSpanCounter->setChecked(false);
    W().btnChangeCounterLimit->Click();
    EXPECT_FALSE(main_.CounterLifeSpan->Activated);
    EXPECT_EQ(Get("DB18.DBD8"), 0);
    EXPECT_EQ(Get("DB18.DBD56"), 7) << "the accumulated counter stays";
    // The screen shows 0 without another tick: the reset updates the edit itself.
    EXPECT_EQ(W().CounterEdit[2]->Text(), "0");
    EXPECT_FALSE(W().IsCounterSelected("meditTestProbeLabel3", 1));
    // Level 9 is still logged in, so it is the feature being off that closes the labels here.
    EXPECT_FALSE(Reachable(W().InnerPanel[0]));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(main_.CounterLifeSpan->RegistryKey, false));
    EXPECT_FALSE(reg.ReadBool("Activated"));
}

// Switching the feature off while the soft PLC refuses writes to DB18: one box tells of the
// refused write, and Yes then leaves the feature on with its counters and selection, as No does.
TEST_F(LifespanWindow, SwitchingTheFeatureOffThatTheSoftPlcRefusesKeepsItOn)
{
    Sim("BIN 1 7");
    Tick();
    Login(9);
    W().SetCounterSelected("meditTestProbeLabel3", true);
    // The fault comes after the count and the tick, so the 7 is already in the block and on the
    // screen, and the refused reset has something to leave unchanged.
    Sim("FAULT DB18 UNWRITABLE");
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    W().chkActivateLifeSpanCounter->setChecked(false);
    W().btnChangeCounterLimit->Click();
    // The whole list is compared, so a second box for the same refused write would fail the test
    // as surely as a missing one.
    EXPECT_EQ(Boxes(), (std::vector<AnsiString>{
                           "LifeSpan Counter: RESET activation will reset all counters to 0 once "
                           "click <Change> button! Proceed?",
                           "Lifespan Counter - WriteCounter: Unable to write LifeSpan Counter "
                           "DB18!!"}));
    EXPECT_TRUE(W().chkActivateLifeSpanCounter->Checked());
    EXPECT_TRUE(main_.CounterLifeSpan->Activated);
    EXPECT_EQ(Get("DB18.DBD8"), 7);
    EXPECT_EQ(W().CounterEdit[2]->Text(), "7");
    EXPECT_TRUE(W().IsCounterSelected("meditTestProbeLabel3", 1));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(main_.CounterLifeSpan->RegistryKey, false));
    // The stored setting stays on too, so the next start reads the same state as the one running
    // now.
    EXPECT_TRUE(reg.ReadBool("Activated"));
}

TEST_F(LifespanWindow, ALabelEditIsAuditedStoredAndShownInItsSlot)
{
    Login(9);
    W().FormResize(&W());
    // The double click further down is made by calling the handler, which does not ask whether the
    // panel is enabled, so the reach of an operator is asserted here.
    ASSERT_TRUE(Reachable(W().InnerPanel[12]));
    W().SetCounterSelected("meditOtherLifeSpanCounterLabel1", true);  // Collet to the main screen
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Caption(), "Collet");
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Color(), vcl::clGreen);
    // One counter is chosen, so only the first slot is taken. A free slot keeps its own caption
    // and the plain background colour.
    EXPECT_EQ(main_.lblLifespanCriteria[1]->Caption(), "LIFESPAN 2");
    EXPECT_EQ(main_.lblLifespanCriteria[1]->Color(), vcl::clInfoBk);

    // Quotes and a line break in one label: the log has to escape them, or the entry would break
    // into two lines and LinesSince would split it. The registry and the captions take the text
    // unescaped.
    const AnsiString typed = "Collet \"B\"\r\nX";
    // The script is set up before the double click because it runs while the dialog is open,
    // inside the handler called below.
    dialogs_.onModal("frmEditLifespanLabel", [typed](vcl::TForm& f) {
        auto& d = dynamic_cast<TfrmEditLifespanLabel&>(f);
        EXPECT_EQ(d.GetLabelText(), "Collet");
        d.textboxEditLifespanLabel->setText(typed);
        d.btnEditLifespanLabelOK->Click();
    });
    const size_t from = LineCount();
    W().InnerPanel[12]->OnDblClick(W().InnerPanel[12]);
    EXPECT_EQ(W().InnerPanel[12]->Caption(), typed) << "shown as typed";
    EXPECT_EQ(W().LimitLabel[12]->Caption(), typed);
    const std::string who = "@# : ID: \"S123\", Name: \"Ana Lim\", ";
    // One edit gives two lines, since the counter page and the limit page each have a label for
    // this row and both said "Collet".
    EXPECT_EQ(
        LinesSince(from),
        (std::vector<std::string>{
            who + "Life Span Counter Label (Life Span Counter): \"LifeSpan Counter Other1\", "
                  "Before: \"Collet\", After: \"Collet \\\"B\\\"\\r\\nX\"",
            who + "Life Span Counter Label (Life Span Counter Limit): \"LifeSpan Counter "
                  "Limit Other 1\", Before: \"Collet\", After: \"Collet \\\"B\\\"\\r\\nX\""}));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(W().LabelsKey, false));
    EXPECT_EQ(reg.ReadString("OtherLifeSpanCounterLabel1"), typed);
    EXPECT_EQ(reg.ReadString("OtherLifeSpanLimitLabel1"), typed);
    // The slot on the main window follows the new label without the counter being selected again.
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Caption(), typed);

    // Cancel changes nothing; below the level the double click does nothing at all.
    dialogs_.onModal("frmEditLifespanLabel", [](vcl::TForm& f) {
        dynamic_cast<TfrmEditLifespanLabel&>(f).btnEditLifespanLabelCancel->Click();
    });
    W().InnerPanel[0]->OnDblClick(W().InnerPanel[0]);
    EXPECT_EQ(W().InnerPanel[0]->Caption(), "Test Probe 1");
    // Editing a label needs level 9, so 8 is the highest level that is refused.
    Login(8);
    dialogs_.clear();
    W().InnerPanel[0]->OnDblClick(W().InnerPanel[0]);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(LifespanWindow, AtMostThreeCountersAreSelectedAndCloseFormAuditsAndStoresThem)
{
    // Level 5 is enough to choose what the main window shows, although the labels and limits in
    // the same rows need level 9.
    Login(5);
    for (const char* name : {"meditTestProbeLabel3", "meditSorterChuteLabel3"})
        W().SetCounterSelected(name, true);
    // Index 30 is other counter 19, which the test never chooses; it stands for the boxes that
    // close at three selections and open again when one is given up.
    EXPECT_TRUE(W().SelectionBox[30]->Enabled());
    W().SetCounterSelected("meditOtherLifeSpanCounterLabel7", true);
    EXPECT_FALSE(W().SelectionBox[30]->Enabled()) << "three chosen: the others are disabled";
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Caption(), "Test Probe 3");
    EXPECT_EQ(main_.lblLifespanCriteria[1]->Caption(), "Sorter Chute B1");
    EXPECT_EQ(main_.lblLifespanCriteria[2]->Caption(), "Tp6 Seal Actuator");

    // A fourth (only the program can check one) is unchecked again with the message.
    dialogs_.clear();
    // The first three selections must survive this: the refused box is the one unchecked, and a
    // single message tells why.
    W().SetCounterSelected("meditOtherLifeSpanCounterLabel20", true);
    EXPECT_FALSE(W().IsCounterSelected("meditOtherLifeSpanCounterLabel20", 1));
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "You can only select a maximum of 3 lifespan counters.");

    // Probe 3 past its limit: its slot turns red.
    Sim("BIN 1 101");
    Tick();
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Color(), vcl::clRed);
    EXPECT_EQ(main_.lblLifespanCriteria[1]->Color(), vcl::clGreen);

    // The three selections above were made before this mark and the chute is given up after it.
    // The trail still shows two lines and none for the chute, because Close Form compares the
    // final state with the stored one instead of logging each click.
    const size_t from = LineCount();
    W().SetCounterSelected("meditSorterChuteLabel3", false);
    EXPECT_TRUE(W().SelectionBox[30]->Enabled());
    W().btnClose->Click();
    const std::string who = "@# : ID: \"S123\", Name: \"Ana Lim\", ";
    EXPECT_EQ(LinesSince(from),
              (std::vector<std::string>{
                  who + "Life Span Counter (Life Span Display): \"Test Probe 3\", Before: \"0\", "
                        "After: \"1\"",
                  who + "Life Span Counter (Life Span Display): \"Tp6 Seal Actuator\", Before: "
                        "\"0\", After: \"1\""}));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(W().LimitReach.LimitReachKey, false));
    EXPECT_TRUE(reg.ReadBool("LifeSpanTestProbeCheckBox3"));
    // A box that is not chosen is stored as false, so an earlier selection does not come back at
    // the next start.
    EXPECT_FALSE(reg.ReadBool("LifeSpanSorterChuteCheckBox3"));
    EXPECT_TRUE(reg.ReadBool("LifeSpanOtherCheckBox7"));
    EXPECT_EQ(W().WindowState(), vcl::wsMinimized);

    // Logged off, the slots show their own captions.
    main_.SetLoginState(false, 0, "", "");
    // The slots are drawn anew on the tick, so the log-off shows on them after it.
    Tick();
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Caption(), "LIFESPAN 1");
    EXPECT_EQ(main_.lblLifespanCriteria[0]->Color(), vcl::clInfoBk);
}

// Two counters under one label: the one whose row was double-clicked is reset, in the soft PLC
// and on the screen; a remark left empty resets nothing.
TEST_F(LifespanWindow, TheResetTakesTheRowClickedAndNeedsARemark)
{
    // With the same label on both rows, a search by label would stop at the first one. The values
    // 40 and 50 tell which counter was really reset.
    W().SetCounterLabel("meditTestProbeLabel1", "Probe");
    W().SetCounterLabel("meditTestProbeLabel2", "Probe");
    Set("DB18.DBD0", 40);
    Set("DB18.DBD4", 50);
    Tick();
    ASSERT_EQ(W().CounterEdit[1]->Text(), "50");
    // 8 is the level set for resetting a counter, so this login is the lowest that may do it.
    Login(8);

    // The double click first asks by a box and then opens the remark dialog, so both the answer
    // and the script have to be ready.
    dialogs_.answer(vcl::IDYES);
    dialogs_.onModal("frmResetLifespanRemark", [](vcl::TForm& f) {
        auto& d = dynamic_cast<TfrmResetLifespanRemark&>(f);
        EXPECT_EQ(d.GetCounterText(), "Probe");
        EXPECT_EQ(d.GetDateText(), "01/01/2026, 00:00:00");
        d.btnOk->Click();  // no remark: the note shows and the dialog stays
        EXPECT_TRUE(d.lblFieldRequired->Visible());
    });
    const size_t from = LineCount();
    W().CounterEdit[1]->OnDblClick(W().CounterEdit[1]);
    // The refused "Ok" left the dialog without a result, so the counter, and the trail checked
    // next, are as before.
    EXPECT_EQ(Get("DB18.DBD4"), 50);
    EXPECT_EQ(LineCount(), from);

    ResetOnWindow(W().CounterEdit[1], "  \r\n  ");  // blanks pass "Ok" and log as empty
    EXPECT_EQ(Get("DB18.DBD4"), 0);
    EXPECT_EQ(Get("DB18.DBD0"), 40);
    EXPECT_EQ(W().CounterEdit[1]->Text(), "0");
    EXPECT_EQ(W().CounterEdit[0]->Text(), "40");
    const std::vector<std::string> lines = LinesSince(from);
    // A reset writes two lines, the change of value and then the remark. `from` was taken before
    // the attempt without a remark, so the count also shows that attempt added nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"Probe\", Before: \"50\", After: \"0\""), std::string::npos);
    EXPECT_NE(lines[1].find("Remark: \"\""), std::string::npos);

    // One level below the reset level: nothing at all.
    Login(7);
    dialogs_.clear();
    W().CounterEdit[0]->OnDblClick(W().CounterEdit[0]);
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(Get("DB18.DBD0"), 40);
}

// The level asked at the press is asked again once its box or the remark dialog returns: after
// another login or a log-out while they wait, the counter, the feature and the trail stay.
TEST_F(LifespanWindow, TheOneWhoAnswersTheBoxOrTheRemarkNeedsTheLevelToo)
{
    // Three places where the operator is kept waiting, each tried with a lower login and with a
    // log-out: six rounds.
    enum class Waits { ResetBox, Remark, ActivationBox };
    struct Case {
        Waits waits;
        bool loggedIn;
    };
    for (const Case& c : {Case{Waits::ResetBox, true}, Case{Waits::ResetBox, false},
                          Case{Waits::Remark, true}, Case{Waits::Remark, false},
                          Case{Waits::ActivationBox, true}, Case{Waits::ActivationBox, false}}) {
        SCOPED_TRACE(std::to_string(int(c.waits)) + (c.loggedIn ? " lower login" : " log-out"));
        // The rounds share one window, so each puts the feature and its check box back on before
        // it logs in, whatever the round before did.
        main_.CounterLifeSpan->Activated = true;
        W().chkActivateLifeSpanCounter->setChecked(true);
        Set("DB18.DBD0", 1234);
        Tick();
        Login(9);
        W().FormResize(&W());
        ASSERT_EQ(W().CounterEdit[0]->Text(), "1234");
        // Level 5 can open the window but is below both the 8 for a reset and the 9 for Change, so
        // one drop serves all three kinds of wait.
        const auto drop = [&] { main_.SetLoginState(c.loggedIn, 5, "S200", "Bo Tan"); };
        const size_t from = LineCount();
        dialogs_.clear();
        // Held in an optional because only the two kinds with a message box need it. It is
        // declared after `drop` and so is destroyed before it at the end of each round.
        std::optional<kvtest::LoginDropAtBox> atBox;
        if (c.waits == Waits::Remark) {
            dialogs_.answer(vcl::IDYES);
            dialogs_.onModal("frmResetLifespanRemark", [&](vcl::TForm& f) {
                drop();
                auto& d = dynamic_cast<TfrmResetLifespanRemark&>(f);
                // The remark is a valid one, so the dialog accepts it and only the level is left
                // to stop the reset.
                d.mResetLifespanRemark->Lines()->setText("worn");
                d.btnOk->Click();
            });
        } else {
            atBox.emplace("RESET", drop);
            dialogs_.answer(vcl::IDYES);
        }
        if (c.waits == Waits::ActivationBox) {
            W().chkActivateLifeSpanCounter->setChecked(false);
            W().btnChangeCounterLimit->Click();
        } else {
            W().CounterEdit[0]->OnDblClick(W().CounterEdit[0]);
        }
        // At least the question and the refusal must have shown, and the refusal has to be the
        // last. The number is not exact because the remark rounds also open a dialog.
        ASSERT_GE(dialogs_.count(), 2u);
        EXPECT_NE(dialogs_.last().text.find("Master password is not valid"), std::string::npos);
        EXPECT_EQ(Get("DB18.DBD0"), 1234);
        EXPECT_TRUE(main_.CounterLifeSpan->Activated);
        EXPECT_TRUE(W().chkActivateLifeSpanCounter->Checked());
        EXPECT_EQ(LinesSince(from), std::vector<std::string>{});
        // The script of a remark round holds references to this round's locals. An empty one takes
        // its place before they go out of scope, so a later dialog cannot call into them.
        dialogs_.onModal("frmResetLifespanRemark", [](vcl::TForm&) {});
    }
}

TEST_F(LifespanWindow, TheDialogsGiveBackWhatWasTypedAndKeepTheirFields)
{
    const auto modal = [this](const char* form, std::function<void(vcl::TForm&)> script) {
        dialogs_.onModal(form, std::move(script));
    };
    modal("frmEditLifespanLabel", [](vcl::TForm& f) {
        auto& d = dynamic_cast<TfrmEditLifespanLabel&>(f);
        d.textboxEditLifespanLabel->setText("");
        d.btnEditLifespanLabelOK->Click();
    });
    labelDialog_.SetLabelText("Collet");
    // Unlike the remark, a label has no required text, so "Ok" closes the dialog with an empty
    // one.
    EXPECT_EQ(labelDialog_.ShowModal(), vcl::mrOk);
    EXPECT_EQ(labelDialog_.GetAcceptedLabel(), "") << "an empty label is taken";
    modal("frmEditLifespanLabel", [](vcl::TForm& f) {
        auto& d = dynamic_cast<TfrmEditLifespanLabel&>(f);
        d.textboxEditLifespanLabel->setText("Nozzle");
        d.btnEditLifespanLabelOK->Click();
    });
    labelDialog_.ShowModal();
    modal("frmEditLifespanLabel", [](vcl::TForm& f) {
        auto& d = dynamic_cast<TfrmEditLifespanLabel&>(f);
        d.textboxEditLifespanLabel->setText("Other");
        d.btnEditLifespanLabelCancel->Click();
    });
    EXPECT_EQ(labelDialog_.ShowModal(), vcl::mrCancel);
    // Only "Ok" moves the typed text into the accepted label. The cancelled "Other" leaves the
    // last accepted text, so a caller must look at the modal result and not at the label alone.
    EXPECT_EQ(labelDialog_.GetAcceptedLabel(), "Nozzle");

    remarkDialog_.SetStaffID("S1");
    remarkDialog_.SetCounterText("Collet");
    modal("frmResetLifespanRemark", [](vcl::TForm& f) {
        auto& d = dynamic_cast<TfrmResetLifespanRemark&>(f);
        d.mResetLifespanRemark->Lines()->setText("old");
        d.btnClear->Click();
        EXPECT_EQ(d.mResetLifespanRemark->Text(), "");
        EXPECT_EQ(d.GetStaffID(), "S1") << "Clear empties the remark only";
        // Blanks go at the outer ends only: " Seal worn" and "replaced  " come back as "Seal
        // worn\r\nreplaced", with the line break between them kept.
        d.mResetLifespanRemark->Lines()->Add(" Seal worn");
        d.mResetLifespanRemark->Lines()->Add("replaced  ");
        d.btnOk->Click();
    });
    EXPECT_EQ(remarkDialog_.ShowModal(), vcl::mrOk);
    EXPECT_EQ(remarkDialog_.GetRemark(), "Seal worn\r\nreplaced");
    // This clears the counter text as well, which the Clear button of the dialog does not touch.
    remarkDialog_.ClearFields();
    EXPECT_EQ(remarkDialog_.GetCounterText(), "");
    modal("frmResetLifespanRemark", [](vcl::TForm&) {});  // closed without "Ok"
    EXPECT_EQ(remarkDialog_.ShowModal(), vcl::mrCancel);
}

// The master timer reads DB18 once a second: a soft PLC that cannot be read shows its box once
// per streak of failures, not on every tick; a Refresh the operator presses shows it each time.
TEST_F(LifespanWindow, AnUnreadableBlockShowsOneBoxPerStreak)
{
    const auto reads = [this] {
        size_t n = 0;
        // Only boxes with exactly this text are counted, so another message on a tick does not
        // disturb the number.
        for (const AnsiString& b : Boxes())
            n += b == "Lifespan Counter - ReadCounter: Unable to read LifeSpan Counter DB18!!";
        return n;
    };
    plc32::BlockFault fault;
    fault.unreadable = true;
    ASSERT_TRUE(image_->SetFault('D', 18, fault));
    // Four failed reads in a row make one streak.
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(reads(), 1u);
    ASSERT_TRUE(image_->SetFault('D', 18, plc32::BlockFault{}));
    // A good read has to come between the faults. Without this tick the block would turn readable
    // and unreadable again unnoticed, and the streak would simply go on.
    Tick();
    ASSERT_TRUE(image_->SetFault('D', 18, fault));
    Tick();
    Tick();
    EXPECT_EQ(reads(), 2u) << "a new streak, a new box";

    // The operator's Refresh within the streak was asked for: each press shows its own box.
    ASSERT_TRUE(Reachable(W().btnRefreshReadCounter));
    W().btnRefreshReadCounter->Click();
    W().btnRefreshReadCounter3->Click();
    // Two boxes from the two streaks and one from each press, the buttons being on different
    // pages.
    EXPECT_EQ(reads(), 4u);
}

}  // namespace
