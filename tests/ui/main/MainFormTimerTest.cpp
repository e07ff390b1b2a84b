// The master timer tick by tick: the status bar, the delayed PLC initialisation, the windows
// above the user's level, the running indicator, the scheduled error-history saves, the stop
// while a bin is re-assigned, the automatic log-off, the lifespan duties and the bin display's
// condition colour.
#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "platform/registry/Registry.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/LimitSetting.h"

#include <gtest/gtest.h>

namespace {

using kvtest::MainWindowTest;
using Calls = std::vector<std::string>;

class Child : public vcl::TForm {
public:
    Child(vcl::TComponent* owner, const char* name, int tag) : vcl::TForm(owner)
    {
        setName(name);
        setFormStyle(vcl::fsMDIChild);
        setTag(tag);
    }
};

// A dialog backend that runs code while a box is up, as a tick inside a modal box does.
class NestingDialogs : public vcl::ScriptedDialogs {
public:
    std::function<void()> whileShown;
    int ShowBox(vcl::DialogBox& box) override
    {
        if (whileShown) {
            auto once = std::move(whileShown);
            whileShown = nullptr;
            once();
        }
        return ScriptedDialogs::ShowBox(box);
    }
};

class MasterTimer : public MainWindowTest {
protected:
    std::unique_ptr<TfrmMainForm> Armed()
    {
        auto form = Create();
        form->MasterTimerArmed = true;
        return form;
    }
    static void Tick(TfrmMainForm& form, int times = 1)
    {
        for (int i = 0; i < times; ++i) form.sysMasterTimerTimer(&form);
    }
    static AnsiString Panel(vcl::TStatusBar* bar, int n) { return bar->Panels()->Items(n)->Text(); }
    // One exchange of the worker with the soft PLC, its life word moved since the last: false
    // when the link is down.
    bool Exchange(TfrmMainForm& form)
    {
        {
            plc32::Image::Lock lock(*image_);
            ++image_->Bytes('D', 1)[9];
        }
        return form.PCPLC->ExchangeHandshake() == 0;
    }
};

TEST_F(MasterTimer, NothingHappensUntilTheStartArmsIt)
{
    auto form = Create();
    form->FormPaint(form.get());
    Tick(*form, 3);
    EXPECT_EQ(form->PlcInitCountdown, 10);
    EXPECT_EQ(Panel(form->barMainStatusBar, 0), "Time");
}

TEST_F(MasterTimer, TheStatusBarShowsTimeRatesAndModes)
{
    auto form = Armed();
    // Set once the window is made: the clock runs on in real time, and making the window under
    // load can take a second.
    clock_.SetNow(46023.0 + (13 * 3600 + 4 * 60 + 5) / 86400.0);
    form->StatusModeText1 = "AUTO";
    form->StatusModeText2 = "+QM";
    form->StatusModeText3 = "+Lot";
    Tick(*form);
    EXPECT_EQ(Panel(form->barMainStatusBar, 0), "13:04:05");
    EXPECT_EQ(Panel(form->barMainStatusBar, 2), "U: " + form->PCPLC->UphText());
    EXPECT_EQ(Panel(form->barMainStatusBar, 3), "C: " + form->PCPLC->CycleTimeText());
    EXPECT_EQ(Panel(form->barMainStatusBar, 4), "T: " + form->PCPLC->TestTimeText());
    EXPECT_EQ(Panel(form->barMainStatusBar, 5), "AUTO+QM+Lot");
}

TEST_F(MasterTimer, ThePlcIsInitialisedTenTicksAfterTheLastPaint)
{
    auto form = Armed();
    ASSERT_TRUE(Exchange(*form));  // the soft PLC's life word moves
    form->GlobalVar->ActivatedTS3 = true;
    form->GlobalVar->ActivateIXE = true;
    form->FormPaint(form.get());
    Tick(*form, 5);
    form->FormPaint(form.get());  // a repaint starts the wait again
    Tick(*form, 9);
    EXPECT_EQ(devices_.Take(), Calls{});
    EXPECT_TRUE(form->PlcInitPending);
    Tick(*form);
    EXPECT_EQ(devices_.Take(),
              (Calls{"apply test station flags", "apply module flags",
                     "update test station controls", "update module controls", "pause 50",
                     "send tape settings", "send bin limit", "send tube bin numbers"}));
    EXPECT_FALSE(form->PlcInitPending);
    EXPECT_EQ(ShownBoxes(), Calls{});
    // The clear-error command waits in the soft PLC's mailbox: "AC" with value 0.
    uint8_t db9[34] = {};
    ASSERT_NE(ReadVals('D', 0, 9, 17, db9), 0);
    EXPECT_EQ(db9[14 ^ 1], 'A');
    EXPECT_EQ(db9[15 ^ 1], 'C');
    EXPECT_EQ(db9[12 ^ 1] | db9[13 ^ 1], 0);
    // The tape stations in use and the tape-motor controller: DB14.DBB13 and DBB21.
    uint8_t db14[24] = {};
    ASSERT_NE(ReadVals('D', 0, 14, 12, db14), 0);
    EXPECT_EQ(db14[13 ^ 1], 1);
    EXPECT_EQ(db14[11 ^ 1], 0);
    EXPECT_EQ(db14[21 ^ 1], 1);

    // Done once: later paints start nothing.
    form->FormPaint(form.get());
    Tick(*form, 12);
    EXPECT_EQ(devices_.Take(), Calls{});
}

TEST_F(MasterTimer, ADeadLinkShowsItsBoxOnceAndIsTriedAgainAfterTheNextPaint)
{
    NestingDialogs nesting;
    auto form = Armed();
    ASSERT_TRUE(Exchange(*form));
    ASSERT_EQ(form->PCPLC->ExchangeHandshake(), 0);
    ASSERT_FALSE(form->PCPLC->ActivityChanged) << "a soft PLC that does not scan";
    form->FormPaint(form.get());
    Tick(*form, 9);
    // Ticks keep coming while the box is up; none of them shows the box again.
    nesting.whileShown = [&] {
        form->FormPaint(form.get());
        Tick(*form, 10);
    };
    Tick(*form);
    ASSERT_EQ(nesting.count(), 1u);
    EXPECT_EQ(nesting.last().caption, "PC<>PLC Link Error");
    EXPECT_EQ(nesting.last().text, "There is no link between PC and PLC");
    EXPECT_EQ(nesting.last().flags, vcl::MB_OK);
    EXPECT_TRUE(form->PlcInitPending);
    nesting.clear();

    ASSERT_TRUE(Exchange(*form));
    form->FormPaint(form.get());
    Tick(*form, 10);
    EXPECT_EQ(nesting.count(), 0u);
    EXPECT_FALSE(form->PlcInitPending);
}

// The program started beside a soft PLC whose link is down: the link's reset marks the life
// word moved, but no exchange has shown a PLC. The start-up values wait for one, the operator is
// told once however long the link stays down and however often the window is painted, and the
// first whole exchange brings them all; a refused one (the bin limit) is sent again at the next
// paint's countdown, and only that one.
TEST_F(MasterTimer, AtALinkDownStartTheStartUpValuesWaitForAnExchangeAndAreSentUntilTaken)
{
    auto form = Armed();
    image_->SetLinkDown(true);
    form->PCPLC->Reset();
    ASSERT_TRUE(form->PCPLC->ActivityChanged);
    ASSERT_FALSE(Exchange(*form));
    devices_.on.insert("bin limit refused");
    const Calls flags = {"apply test station flags", "apply module flags",
                         "update test station controls", "update module controls"};
    for (int paint = 0; paint < 3; ++paint) {
        form->FormPaint(form.get());
        Tick(*form, 30);
        ASSERT_FALSE(Exchange(*form));
    }
    EXPECT_EQ(ShownBoxes(), Calls{"PC<>PLC Link Error | There is no link between PC and PLC"});
    Calls taken = devices_.Take();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "send bin limit"), 0)
        << "sent into the dead link";
    EXPECT_TRUE(form->PlcInitPending);

    image_->SetLinkDown(false);
    ASSERT_TRUE(Exchange(*form));
    Tick(*form);
    EXPECT_EQ(devices_.Take(),
              (Calls{"pause 50", "send tape settings", "send bin limit", "send tube bin numbers"}));
    EXPECT_TRUE(form->PlcInitPending) << "the bin limit is owed";
    uint8_t db9[34] = {};
    ASSERT_NE(ReadVals('D', 0, 9, 17, db9), 0);
    EXPECT_EQ(db9[14 ^ 1], 'A') << "the clear-error command";
    EXPECT_EQ(db9[15 ^ 1], 'C');
    Tick(*form, 30);
    EXPECT_EQ(devices_.Take(), Calls{}) << "a refused send waits for the next paint";

    devices_.on.erase("bin limit refused");
    form->FormPaint(form.get());
    Tick(*form, 10);
    Calls again = flags;
    again.push_back("send bin limit");
    EXPECT_EQ(devices_.Take(), again);
    EXPECT_FALSE(form->PlcInitPending);
    EXPECT_EQ(ShownBoxes(), Calls{});
}

TEST_F(MasterTimer, ChildrenAboveTheUsersLevelAreClosed)
{
    auto form = Armed();
    form->Show();
    auto* eight = new Child(form.get(), "frmEight", 8);
    auto* zero = new Child(form.get(), "frmZero", 0);
    auto* ten = new Child(form.get(), "frmTen", 10);
    for (Child* c : {eight, zero, ten}) c->Show();
    ten->setWindowState(vcl::wsMinimized);
    TGlobalVariable& g = *form->GlobalVar;

    g.PasswordOk = true;
    g.AccessLevel = 8;
    Tick(*form);
    EXPECT_EQ(eight->WindowState(), vcl::wsNormal) << "level 8 may keep it";
    EXPECT_EQ(ten->WindowState(), vcl::wsMinimized) << "minimised windows are left alone";

    g.AccessLevel = 7;
    Tick(*form);
    EXPECT_EQ(eight->WindowState(), vcl::wsMinimized) << "closed: an MDI child minimises";
    EXPECT_EQ(zero->WindowState(), vcl::wsNormal);

    // Nobody logged in: every window with a level goes, level 0 stays.
    eight->setWindowState(vcl::wsNormal);
    g.PasswordOk = false;
    g.AccessLevel = 10;
    Tick(*form);
    EXPECT_EQ(eight->WindowState(), vcl::wsMinimized);
    EXPECT_EQ(zero->WindowState(), vcl::wsNormal);
    form->Hide();
}

// The alert limits stay up beside the machine once the Alert item (level 8) opened them. A user
// below that level may not store them: not a lower login, not once logged out (the automatic
// log-off). Their OK asks again, and the next tick closes them as it closes the child windows.
TEST_F(MasterTimer, TheAlertLimitsFollowTheLevelTheyWereOpenedFor)
{
    auto form = Armed();
    form->Show();
    TfrmLimitSetting alert(nullptr);
    // The windows reach the main window through its global pointers, as in the program.
    struct Globals {
        Globals(TfrmMainForm* main, TfrmLimitSetting* limits)
        {
            frmMainForm = main;
            frmLimitSetting = limits;
        }
        ~Globals()
        {
            frmMainForm = nullptr;
            frmLimitSetting = nullptr;
        }
    } globals(form.get(), &alert);
    TGlobalVariable& g = *form->GlobalVar;
    const auto storedLimit = [] {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey("Software\\KAVRON\\Alert", false) || !reg.ValueExists("BinALimit"))
            return -1.0;
        return reg.ReadFloat("BinALimit");
    };
    const double before = storedLimit();
    ShownBoxes();
    struct Case {
        const char* what;
        bool loggedIn;
        int level;
    } cases[] = {{"a lower login", true, 4}, {"logged out", false, 10}};
    for (const Case& c : cases) {
        g.PasswordOk = true;
        g.AccessLevel = 8;
        form->mnuAlertClick(nullptr);
        ASSERT_TRUE(alert.Visible()) << c.what;
        Tick(*form);
        EXPECT_TRUE(alert.Visible()) << c.what << ": level 8 keeps it";

        g.PasswordOk = c.loggedIn;
        g.AccessLevel = int16_t(c.level);
        alert.Entry[0].meLimit->setText("99.9");
        alert.btnOKClick(nullptr);
        EXPECT_EQ(storedLimit(), before) << c.what;
        const std::vector<std::string> boxes = ShownBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes[0].find("Master password is not valid !"), std::string::npos) << boxes[0];

        g.PasswordOk = true;
        g.AccessLevel = 8;
        form->mnuAlertClick(nullptr);
        ASSERT_TRUE(alert.Visible()) << c.what;
        g.PasswordOk = c.loggedIn;
        g.AccessLevel = int16_t(c.level);
        Tick(*form);
        EXPECT_FALSE(alert.Visible()) << c.what << ": the tick closes it";
    }
    // At its level the OK stores the limit.
    g.PasswordOk = true;
    g.AccessLevel = 8;
    form->mnuAlertClick(nullptr);
    alert.Entry[0].meLimit->setText("12.5");
    alert.btnOKClick(nullptr);
    EXPECT_NEAR(storedLimit(), 12.5, 1e-6);
    EXPECT_FALSE(alert.Visible());
    form->Hide();
}

TEST_F(MasterTimer, TheLifespanWindowClosesWithoutTheAdvancedCounters)
{
    auto form = Armed();
    form->Show();
    auto* lifespan = new Child(form.get(), "frmLifespanCounter", 0);
    lifespan->Show();
    form->GlobalVar->ActivateAdvancedLifespanCounter = true;
    Tick(*form);
    EXPECT_TRUE(lifespan->Enabled());
    form->GlobalVar->ActivateAdvancedLifespanCounter = false;
    Tick(*form);
    EXPECT_FALSE(lifespan->Enabled());
    EXPECT_EQ(lifespan->WindowState(), vcl::wsMinimized);
    form->Hide();
}

TEST_F(MasterTimer, OnlyTheWordRunWalksAcrossItsLabel)
{
    auto form = Armed();
    vcl::TLabel* label = form->labelMachineStatus;
    label->setAlignment(vcl::taLeftJustify);
    label->setCaption("RUN");
    std::vector<vcl::TAlignment> seen;
    for (int i = 0; i < 4; ++i) {
        Tick(*form);
        seen.push_back(label->Alignment());
    }
    EXPECT_EQ(seen, (std::vector<vcl::TAlignment>{vcl::taCenter, vcl::taRightJustify,
                                                  vcl::taLeftJustify, vcl::taCenter}));
    label->setCaption("RUN (PreRun Mode)");
    Tick(*form, 2);
    EXPECT_EQ(label->Alignment(), vcl::taCenter);
}

TEST_F(MasterTimer, TheErrorHistoryIsSavedInTheFirstTwoMinutesOfEachScheduledHour)
{
    auto form = Armed();
    TGlobalVariable& g = *form->GlobalVar;
    g.SchAActivate = g.SchBActivate = g.SchCActivate = true;
    g.AutoErrorHistorySaveSchA = 7;
    g.AutoErrorHistorySaveSchB = 7;  // the same hour as A: left to A
    g.AutoErrorHistorySaveSchC = 15;
    struct Case {
        int hour, minute;
        Calls saves;
    };
    for (const Case& c :
         {Case{7, 0, {"save error history A"}}, Case{7, 1, {"save error history A"}},
          Case{7, 2, {}}, Case{15, 1, {"save error history C"}}, Case{8, 0, {}}}) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        clock_.SetNow(46023.0 + (c.hour * 60 + c.minute) / 1440.0 + 1.0 / 86400);
        Tick(*form);
        EXPECT_EQ(devices_.Take(), c.saves);
    }
    g.SchCActivate = false;
    clock_.SetNow(46023.0 + 15 / 24.0);
    Tick(*form);
    EXPECT_EQ(devices_.Take(), Calls{});
}

TEST_F(MasterTimer, AnOpenBinReassignmentKeepsTheMachineStopped)
{
    auto form = Armed();
    form->PCPLC->StopRequest = false;
    Tick(*form);
    EXPECT_FALSE(form->PCPLC->StopRequest);
    devices_.on = {"reassign"};
    Tick(*form);
    EXPECT_TRUE(form->PCPLC->StopRequest);
    EXPECT_TRUE(form->PCPLC->AlarmHold);
    EXPECT_TRUE(form->PCPLC->AlarmRequest);
}

TEST_F(MasterTimer, ManualModeIndicatorsRefreshOnlyWhileTheMachineStands)
{
    auto form = Armed();
    form->PCPLC->MachineStopped = false;
    Tick(*form);
    EXPECT_EQ(devices_.Take(), Calls{});
    form->PCPLC->MachineStopped = true;
    Tick(*form);
    EXPECT_EQ(devices_.Take(), Calls{"update clampers"});
}

TEST_F(MasterTimer, TheLifespanDutiesRunInTheirOrder)
{
    auto form = Armed();
    Tick(*form);
    EXPECT_EQ(devices_.Take(), Calls{});
    devices_.on = {"lifespan"};
    Tick(*form);
    EXPECT_EQ(devices_.Take(), (Calls{"refresh lifespan", "lifespan limits"}));
    form->GlobalVar->ActivateAdvancedLifespanCounter = true;
    Tick(*form);
    EXPECT_EQ(devices_.Take(), (Calls{"refresh lifespan", "lifespan warnings", "lifespan limits",
                                      "criteria labels"}));
}

TEST_F(MasterTimer, TheErrorWindowBlinksWhileItIsVisible)
{
    auto form = Armed();
    devices_.on = {"error window"};
    Tick(*form);
    EXPECT_EQ(devices_.Take(), Calls{"blink"});
    form->Closing = true;
    Tick(*form);
    EXPECT_EQ(devices_.Take(), Calls{});
}

TEST_F(MasterTimer, WithBinSlipsARefusalOnTheBinDisplayIsRed)
{
    TfrmDisplayBinsQty bins(nullptr);
    vcl::TLabel* condition = bins.lblCondition;
    frmDisplayBinsQty = &bins;
    auto form = Armed();
    devices_.on = {"bin slip"};
    struct Case {
        const char* text;
        bool red;
    };
    for (const Case c : {Case{"Cannot print: Requested bin qty < bin full limit", true},
                         Case{"Ready", false}, Case{"HYB Barcode problem", true},
                         Case{"cannot scan", false}, Case{"Printing problem", true}}) {
        SCOPED_TRACE(c.text);
        condition->setCaption(c.text);
        Tick(*form);
        EXPECT_EQ(condition->Color(), c.red ? vcl::clRed : vcl::clBtnFace);
        EXPECT_EQ(condition->Font()->Color(), c.red ? vcl::clWhite : vcl::clBlack);
    }
    frmDisplayBinsQty = nullptr;
}

}  // namespace
