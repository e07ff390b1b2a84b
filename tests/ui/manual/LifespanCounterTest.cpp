// The manual-mode lifespan counter pages against the soft PLC's DB18: the refresh, the reset of
// one counter, the zeroing when the feature is switched off and the saved counters coming back
// when it is switched on again.
#include "lifespan/CounterLifeSpan.h"
#include "platform/registry/Registry.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/ui/manual/ManualModeFixture.h"

namespace {

// Ties one counter store to the window and to the soft PLC's DB18, so a test can compare three
// places: the boxes on the pages, the double words in the block and the copy saved in the
// registry.
class LifespanCounter : public ManualModeFixture {
protected:
    LifespanCounter()
    {
        // Set before the pages are filled, since filling them also decides by level whether the
        // limit page shows.
        global_.AccessLevel = 9;  // the limit page's own level
        form_->Links.LifeSpan = &life_;
        form_->LoadLifeSpanLimitLabels();
        form_->FillLifeSpanPages();
    }
    // Reads one double word through the soft PLC's text commands. The check is an EXPECT because a
    // fatal assertion can't be used in a function that returns a value; a reply without a number
    // then makes stoul throw.
    uint32_t Db18(int address)
    {
        const std::string r = plc_.Execute("GET DB18.DBD" + std::to_string(address));
        EXPECT_EQ(r.rfind("OK ", 0), 0u) << r;
        // Cuts off "OK " and lets base 0 take decimal or 0x notation. The unsigned conversion
        // keeps counts above 2147483647 intact.
        return uint32_t(std::stoul(r.substr(3), nullptr, 0));
    }
    // A failed ASSERT here leaves just this helper; the calling test goes on.
    void SetDb18(int address, uint32_t v)
    {
        ASSERT_EQ(plc_.Execute("SET DB18.DBD" + std::to_string(address) + " " + std::to_string(v)),
                  "OK");
    }
    // Tells whether the store's registry group holds the name and, if value is given, reads it.
    // The integer is signed, so a saved 4294967295 comes back as -1 and the caller has to cast it.
    bool Saved(const AnsiString& name, int* value = nullptr)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // Opened with false so that looking for the group doesn't create it.
        if (!reg.OpenKey(life_.RegistryKey, false) || !reg.ValueExists(name)) return false;
        if (value) *value = reg.ReadInteger(name);
        return true;
    }
    // Every current counter of the pages (probes, chutes, others 1-20) and the accumulated ones.
    void FillDb18()
    {
        // Each group has its own hundred, which makes every value in the block unique: 103 can
        // only be probe 3, 203 chute 3 and 313 other 13. A box that reads the wrong double word
        // therefore shows a wrong number.
        for (int n = 1; n <= 8; ++n) SetDb18(CCounterLifeSpan::TestProbeAddress(n), 100 + n);
        for (int n = 1; n <= 4; ++n) SetDb18(CCounterLifeSpan::SorterChuteAddress(n), 200 + n);
        for (unsigned n = 1; n <= 50; ++n) SetDb18(CCounterLifeSpan::OtherAddress(n), 300 + n);
        // The accumulated counters of probes and chutes share one run of twelve: 1 to 8 are the
        // probes, 9 to 12 the chutes.
        for (int n = 1; n <= 12; ++n) SetDb18(CCounterLifeSpan::ActualAddress(n), 400 + n);
        for (unsigned n = 1; n <= 50; ++n)
            SetDb18(CCounterLifeSpan::ActualOtherAddress(n), 500 + n);
    }
    CCounterLifeSpan life_;
};

TEST_F(LifespanCounter, RefreshShowsEveryBoxFromItsOwnDoubleWordAndSavesACopy)
{
    FillDb18();
    // The largest unsigned value, put over the 313 just filled in; it would show as -1 if it were
    // treated as signed anywhere on its way to the box.
    SetDb18(CCounterLifeSpan::OtherAddress(13), 4294967295u);
    life_.Activated = true;
    form_->btnRefreshReadCounterClick(nullptr);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(form_->txtTestProbe[i]->Text(), std::to_string(101 + i));
        EXPECT_EQ(form_->txtActualTestProbeCounter[i]->Text(), std::to_string(401 + i));
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(form_->txtSorter[i]->Text(), std::to_string(201 + i));
        // Chute i reads accumulated counter 9 + i, hence 409 for the first one.
        EXPECT_EQ(form_->txtActualSorterChuteCounter[i]->Text(), std::to_string(409 + i));
    }
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(form_->txtOtherLifeSpanCounter[i]->Text(),
                  i == 12 ? "4294967295" : std::to_string(301 + i));
        EXPECT_EQ(form_->txtActualOtherLifeSpanCounter[i]->Text(), std::to_string(501 + i));
    }
    int v = 0;
    ASSERT_TRUE(Saved("OtherCounterSave13", &v));
    // The registry holds the same 32 bits as a signed integer, so they are cast back before
    // comparing.
    EXPECT_EQ(uint32_t(v), 4294967295u);
    // The saved copy covers all 50 others, although the pages show just the first 20.
    ASSERT_TRUE(Saved("ActualOtherCounterSave50", &v));
    EXPECT_EQ(v, 550);
    EXPECT_EQ(dialogs_.count(), 0u);

    // The second page's button is the same refresh; the first page's focus clicks it too.
    SetDb18(CCounterLifeSpan::OtherAddress(20), 77);
    form_->Button1Click(nullptr);
    EXPECT_EQ(form_->txtOtherLifeSpanCounter[19]->Text(), "77");
    SetDb18(CCounterLifeSpan::TestProbeAddress(1), 78);
    form_->ctlTabLifeSpanCounterEnter(nullptr);
    EXPECT_EQ(form_->txtTestProbe[0]->Text(), "78");
}

TEST_F(LifespanCounter, WhileOffThePagesShowZeroAndNothingIsSavedOrWritten)
{
    FillDb18();
    // The feature has not been switched on here, so the refresh must show zeros in spite of the
    // filled block.
    form_->btnRefreshReadCounterClick(nullptr);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(form_->txtOtherLifeSpanCounter[i]->Text(), "0");
        EXPECT_EQ(form_->txtActualOtherLifeSpanCounter[i]->Text(), "0");
    }
    // Starts at -1, so a 0 afterwards was really read from the registry.
    int saved = -1;
    ASSERT_TRUE(Saved("TestProbeCounterSave1", &saved)) << "made by the store's first load";
    EXPECT_EQ(saved, 0) << "the block's 101 is not saved while off";

    dialogs_.answer(vcl::IDYES);
    // A text other than 0, so that the box going back to "0" can be seen. The question is still
    // asked once while the feature is off.
    form_->txtTestProbe[2]->setText("9");
    form_->txtLifeSpanCounterDblClick(form_->txtTestProbe[2]);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(form_->txtTestProbe[2]->Text(), "0");
    EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(3)), 103u)
        << "a reset while off writes nothing";
}

TEST_F(LifespanCounter, ADoubleClickResetsJustItsCounterForAUserOfTheResetLevel)
{
    FillDb18();
    life_.Activated = true;
    // A level of its own, below the 9 of the limit page, to show that a reset goes by this one.
    life_.ResetErrorPasswordLevel = 6;
    // Box indexes start at 0 and counter numbers at 1, so txtTestProbe[7] belongs to probe 8. The
    // third chute is named B1, and the others have names of their own in the question.
    struct Case {
        vcl::TEdit* box;
        int address;
        const char* text;
        const char* caption;
    } cases[] = {
        {form_->txtTestProbe[7], CCounterLifeSpan::TestProbeAddress(8),
         "RESET Testprobe lifespan counter 8?", "LifeSpan Counter Testprobe8"},
        {form_->txtSorter[2], CCounterLifeSpan::SorterChuteAddress(3),
         "RESET SorterChute lifespan counter B1?", "LifeSpan Counter SorterChuteB1"},
        {form_->txtOtherLifeSpanCounter[6], CCounterLifeSpan::OtherAddress(7),
         "RESET Tp6 Seal Actuator lifespan counter?", "LifeSpan Counter"},
        {form_->txtOtherLifeSpanCounter[19], CCounterLifeSpan::OtherAddress(20),
         "RESET Other 4 lifespan counter?", "LifeSpan Counter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each refused attempt below is compared with this count, so a write by any of them shows
        // up.
        const uint32_t before = Db18(c.address);
        // Painted red first, so the window colour at the end proves that the reset restored it.
        c.box->setColor(vcl::clRed);
        // Below the level, or nobody logged in: no question, nothing changes.
        for (const auto& [ok, level] : {std::pair{true, 5}, std::pair{false, 10}}) {
            global_.PasswordOk = ok;
            global_.AccessLevel = level;
            dialogs_.clear();
            form_->txtLifeSpanCounterDblClick(c.box);
            EXPECT_EQ(dialogs_.count(), 0u);
        }
        global_.PasswordOk = true;
        global_.AccessLevel = 6;
        dialogs_.clear();
        dialogs_.answer(vcl::IDNO);
        form_->txtLifeSpanCounterDblClick(c.box);
        EXPECT_EQ(Texts(), (std::vector<AnsiString>{AnsiString(c.caption) + " | " + c.text}));
        EXPECT_EQ(Db18(c.address), before);

        // A log-out or a lower login while the question waits: the one answering is refused.
        for (const auto& [ok, level] : {std::pair{false, 0}, std::pair{true, 5}}) {
            global_.PasswordOk = true;
            global_.AccessLevel = 6;
            dialogs_.clear();
            dialogs_.answer(vcl::IDYES);
            // Changes the login while the question is open, which is after the first level check
            // has passed. The copies ok = ok and level = level are needed because C++17 lambdas
            // can't capture structured bindings directly.
            kvtest::LoginDropAtBox drop(c.text, [&, ok = ok, level = level] {
                global_.PasswordOk = ok;
                global_.AccessLevel = std::int16_t(level);
            });
            form_->txtLifeSpanCounterDblClick(c.box);
            EXPECT_TRUE(drop.Dropped());
            // The question comes first in the list, so the refusal is the last text.
            EXPECT_EQ(Texts().back(),
                      AnsiString(c.caption) + " | Master password is not valid (>= Level 6)");
            EXPECT_EQ(Db18(c.address), before);
        }

        global_.PasswordOk = true;
        global_.AccessLevel = 6;
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        form_->txtLifeSpanCounterDblClick(c.box);
        EXPECT_EQ(Db18(c.address), 0u);
        EXPECT_EQ(c.box->Text(), "0");
        EXPECT_EQ(c.box->Color(), vcl::clWindow);
    }
    // The neighbour of probe 8 keeps its 107: the reset wrote one double word and no more.
    EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(7)), 107u);
    EXPECT_EQ(Db18(CCounterLifeSpan::ActualAddress(8)), 408u) << "accumulated counters stay";
    EXPECT_EQ(Db18(CCounterLifeSpan::ActualOtherAddress(7)), 507u);
}

TEST_F(LifespanCounter, SwitchingOffZeroesTheThirtyTwoCurrentCountersOnlyWhenConfirmed)
{
    life_.Activated = true;
    // The answer decides just whether the counters are zeroed; the feature ends up switched off
    // either way.
    for (const int answer : {vcl::IDNO, vcl::IDYES}) {
        SCOPED_TRACE(answer);
        // Filled anew on each pass, so both answers start from the same counts.
        FillDb18();
        life_.Activated = true;
        // Brings the check box in line with Activated before it is cleared, so the press sees a
        // change from on to off.
        form_->FillLifeSpanPages();
        form_->chkActivateLifeSpanCounter->setChecked(false);
        dialogs_.clear();
        dialogs_.answer(answer);
        form_->btnChangeCounterLimitClick(nullptr);
        EXPECT_EQ(Texts(), (std::vector<AnsiString>{
                               "LifeSpan Counter | RESET activation will reset all counters to 0 "
                               "once click <Change> button! Proceed?"}));
        const uint32_t zero = answer == vcl::IDYES;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(n)), zero ? 0u : 100u + n);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Db18(CCounterLifeSpan::SorterChuteAddress(n)), zero ? 0u : 200u + n);
        // The 8 probes, 4 chutes and first 20 others make the thirty-two. After a yes, other 20
        // reads 0 while other 21 keeps 321.
        for (unsigned n = 1; n <= 50; ++n)
            EXPECT_EQ(Db18(CCounterLifeSpan::OtherAddress(n)), zero && n <= 20 ? 0u : 300u + n);
        for (int n = 1; n <= 12; ++n) EXPECT_EQ(Db18(CCounterLifeSpan::ActualAddress(n)), 400u + n);
        for (unsigned n = 1; n <= 50; ++n)
            EXPECT_EQ(Db18(CCounterLifeSpan::ActualOtherAddress(n)), 500u + n);
        EXPECT_EQ(form_->txtTestProbe[0]->Text(), zero ? "0" : form_->txtTestProbe[0]->Text());
        EXPECT_FALSE(life_.Activated);
        // A second store loads what was written to the registry, so this doesn't rely on the state
        // life_ has in memory.
        CCounterLifeSpan stored;
        ASSERT_TRUE(stored.LoadSettings());
        EXPECT_FALSE(stored.Activated) << "switched off and saved so either way";
        int v = -1;
        ASSERT_TRUE(Saved("TestProbeCounterSave1", &v));
        // After a no the block still holds 101 for probe 1, and that is what was saved; after a
        // yes it is 0.
        EXPECT_EQ(v, zero ? 0 : 101) << "the copy saved is the block as it stands";
    }
}

// The level is asked at the press and again once the reset box returns: the one logged in when
// it is answered (after another login or a log-out) resets nothing and switches nothing off.
TEST_F(LifespanCounter, TheOneWhoAnswersTheResetBoxNeedsTheLimitLevel)
{
    // Level 5 stands for a lower user's login, level 0 for a log-out, which also clears PasswordOk
    // below.
    for (const int level : {5, 0}) {
        SCOPED_TRACE(level);
        FillDb18();
        global_.PasswordOk = true;
        global_.AccessLevel = 9;
        life_.Activated = true;
        form_->FillLifeSpanPages();
        form_->chkActivateLifeSpanCounter->setChecked(false);
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        // Part of the box's text is enough to pick the moment; the login drops after the press was
        // accepted at level 9.
        kvtest::LoginDropAtBox drop("RESET activation", [&] {
            global_.PasswordOk = level > 0;
            global_.AccessLevel = std::int16_t(level);
        });
        form_->btnChangeCounterLimitClick(nullptr);
        EXPECT_TRUE(drop.Dropped());
        EXPECT_EQ(Texts(), (std::vector<AnsiString>{
                               "LifeSpan Counter | RESET activation will reset all counters to 0 "
                               "once click <Change> button! Proceed?",
                               "Manual Mode - LifeSpan Counter Limit | Master password is not "
                               "valid (>= Level 9)"}));
        // Probe 1 and other 20 are the first and last counters that a confirmed reset would have
        // zeroed.
        EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(1)), 101u);
        EXPECT_EQ(Db18(CCounterLifeSpan::OtherAddress(20)), 320u);
        EXPECT_TRUE(life_.Activated);
        // The refused press also puts the tick back, so the page agrees with the feature that is
        // still on.
        EXPECT_TRUE(form_->chkActivateLifeSpanCounter->Checked());
    }
}

// Switching off whose resets the soft PLC refuses keeps the feature on.
TEST_F(LifespanCounter, SwitchingOffThatTheBlockRefusesKeepsTheFeatureOn)
{
    FillDb18();
    life_.Activated = true;
    form_->FillLifeSpanPages();
    form_->chkActivateLifeSpanCounter->setChecked(false);
    // Set just before the press, so filling the block and the pages above still works.
    ASSERT_EQ(plc_.Execute("FAULT DB18 UNWRITABLE"), "OK");
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    form_->btnChangeCounterLimitClick(nullptr);
    ASSERT_EQ(plc_.Execute("FAULT DB18 CLEAR"), "OK");
    // One failure box follows the question, although 32 counters were due to be zeroed.
    EXPECT_EQ(Texts(), (std::vector<AnsiString>{
                           "LifeSpan Counter | RESET activation will reset all counters to 0 "
                           "once click <Change> button! Proceed?",
                           "Lifespan Counter - WriteCounter | Unable to write LifeSpan Counter "
                           "DB18!!"}));
    EXPECT_TRUE(life_.Activated);
    EXPECT_TRUE(form_->chkActivateLifeSpanCounter->Checked());
    EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(1)), 101u);
}

// The saved counters come back only from a group saved while the feature was on; one saved off
// leaves the block as the soft PLC holds it.
TEST_F(LifespanCounter, SwitchingOnPutsTheCountersSavedWhileOnBackIntoTheBlock)
{
    for (const bool savedOn : {true, false}) {
        SCOPED_TRACE(savedOn);
        FillDb18();
        // Decides whether the saved group counts as saved while on; the counters in the block are
        // the same in both passes.
        life_.Activated = savedOn;
        ASSERT_TRUE(life_.SaveSettings());
        // Changes the store in memory only; the group in the registry keeps the state it was saved
        // with.
        life_.Activated = false;
        // Meanwhile the soft PLC restarted with an empty block.
        for (unsigned n = 1; n <= 50; ++n) SetDb18(CCounterLifeSpan::OtherAddress(n), 0);
        SetDb18(CCounterLifeSpan::ActualAddress(12), 0);

        form_->FillLifeSpanPages();
        form_->chkActivateLifeSpanCounter->setChecked(true);
        dialogs_.clear();
        // Switching on asks no question, unlike switching off, so no answer is scripted.
        form_->btnChangeCounterLimitClick(nullptr);
        EXPECT_TRUE(life_.Activated);
        EXPECT_TRUE(form_->chkLifeSpanActivationStatus->Checked());
        EXPECT_EQ(dialogs_.count(), 0u);
        // Saved while on, other 50 comes back as 350; saved while off, it keeps the 0 of the
        // restarted block. Probe 1 was not cleared and reads 101 both times.
        EXPECT_EQ(Db18(CCounterLifeSpan::OtherAddress(50)), savedOn ? 350u : 0u);
        EXPECT_EQ(Db18(CCounterLifeSpan::ActualAddress(12)), savedOn ? 412u : 0u);
        EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(1)), 101u);
    }
}

TEST_F(LifespanCounter, AResetTheBlockRefusesIsToldAndTheBoxKeepsTheCount)
{
    FillDb18();
    life_.Activated = true;
    // A reset reads the block before it writes: with UNREADABLE it already fails in ReadCounter,
    // with UNWRITABLE it gets as far as WriteCounter.
    for (const char* fault : {"UNREADABLE", "UNWRITABLE"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(plc_.Execute(std::string("FAULT DB18 ") + fault), "OK");
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        // No refresh has run in this test, so the box is given the block's count by hand.
        form_->txtTestProbe[0]->setText("101");
        form_->txtLifeSpanCounterDblClick(form_->txtTestProbe[0]);
        // Compared through std::string, since == on two const char* would compare addresses, not
        // text.
        const AnsiString failure = fault == std::string("UNREADABLE")
                                       ? "Lifespan Counter - ReadCounter | Unable to read "
                                         "LifeSpan Counter DB18!!"
                                       : "Lifespan Counter - WriteCounter | Unable to write "
                                         "LifeSpan Counter DB18!!";
        EXPECT_EQ(Texts(), (std::vector<AnsiString>{
                               "LifeSpan Counter Testprobe1 | RESET Testprobe lifespan counter 1?",
                               failure}));
        EXPECT_EQ(form_->txtTestProbe[0]->Text(), "101") << "the count the soft PLC still holds";
        // Taken back before the block is read, and before the next fault is set.
        ASSERT_EQ(plc_.Execute("FAULT DB18 CLEAR"), "OK");
        EXPECT_EQ(Db18(CCounterLifeSpan::TestProbeAddress(1)), 101u);
    }
}

TEST_F(LifespanCounter, ACounterPastItsLimitIsPostedOnceAndItsBoxTurnsRed)
{
    FillDb18();
    life_.Activated = true;
    // The limit arrays start at 0, so index 1 is probe 2. A count must be above its limit to be
    // reported: 102 over 101 is, 103 at 103 is not. Counters given no limit here post nothing,
    // although they are above 0.
    life_.TestProbeCounterLimit[1] = 101;       // probe 2 at 102: past it
    life_.TestProbeCounterLimit[2] = 103;       // probe 3 at 103: at it, not past
    life_.SorterChuteCounterLimit[3] = 1;       // chute B2
    life_.OtherLifeSpanCounterLimit[15] = 300;  // "Clamper" at 316
    life_.OtherLifeSpanCounterLimit[20] = 1;    // other 21: not on the pages
    form_->RefreshLifeSpanCounters();
    form_->CheckLifeSpanLimits();
    // The second pass finds the same three counters past their limits and must add no message.
    form_->CheckLifeSpanLimits();
    EXPECT_EQ(posted_, (std::vector<AnsiString>{
                           "Testprobe2 reach lifespan limit!! Please CHANGE testprobes!!",
                           "SorterChuteB2 reach lifespan limit!! Please CHANGE sorterchute!!",
                           "Clamper reach lifespan limit!! Please CHANGE material!!"}));
    EXPECT_EQ(form_->txtTestProbe[1]->Color(), vcl::clRed);
    // Compared with red only, since at the limit the box just has to keep from turning.
    EXPECT_NE(form_->txtTestProbe[2]->Color(), vcl::clRed);
    EXPECT_EQ(form_->txtOtherLifeSpanCounter[15]->Color(), vcl::clRed);

    // A reset turns the box back, so the next pass may report it again once it passes anew.
    dialogs_.answer(vcl::IDYES);
    form_->txtLifeSpanCounterDblClick(form_->txtTestProbe[1]);
    EXPECT_EQ(form_->txtTestProbe[1]->Color(), vcl::clWindow);
    posted_.clear();
    form_->RefreshLifeSpanCounters();
    form_->CheckLifeSpanLimits();
    // Probe 2 is back at 0. Chute B2 and "Clamper" are still past their limits, but they were
    // reported before, so they stay silent.
    EXPECT_TRUE(posted_.empty());
}

TEST_F(LifespanCounter, TheAdvancedWindowHidesAllThreePages)
{
    // Finds a page by its component name, so the test needs no window member for each tab.
    const auto visible = [this](const char* name) {
        return dynamic_cast<vcl::TTabSheet*>(form_->FindComponent(name))->TabVisible();
    };
    global_.AccessLevel = 9;
    form_->FillLifeSpanPages();
    EXPECT_TRUE(visible("ctlTabLifeSpanCounter"));
    EXPECT_TRUE(visible("ctlTabLifeSpanCounter2"));
    EXPECT_TRUE(visible("ctlTabLifeSpanCounterLimit"));
    // Level 9 is unchanged, so the pages can disappear only because of this flag; they are filled
    // again to apply it.
    global_.ActivateAdvancedLifespanCounter = true;
    form_->FillLifeSpanPages();
    for (const char* page :
         {"ctlTabLifeSpanCounter", "ctlTabLifeSpanCounter2", "ctlTabLifeSpanCounterLimit"})
        EXPECT_FALSE(visible(page)) << page;
}

}  // namespace
