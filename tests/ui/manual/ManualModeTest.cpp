// The manual-mode window: every plain button of its table against the soft PLC, the gates, the
// mode switches and the command mailbox.
#include "tests/ui/manual/ManualModeFixture.h"

#include "plc/ManualRequestTable.h"

#include <set>

namespace {

std::string RequestEntry(TManualRequestId id)
{
    const TManualRequest& r = TManualRequestTable::Row(id);
    return "REQUEST DBX" + std::to_string(r.Byte) + "." + std::to_string(r.Bit);
}

TEST_F(ManualModeFixture, EveryPlainButtonAsksThenSetsJustItsBit)
{
    std::set<std::string> bits;
    for (const TManualButton& b : ManualButtons()) {
        SCOPED_TRACE(b.Name);
        dialogs_.clear();
        dialogs_.answer(vcl::IDCANCEL);
        Click(b.Name);
        EXPECT_TRUE(Taken().empty()) << "Cancel sent something";
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].caption, b.BoxCaption);

        dialogs_.clear();
        dialogs_.answer(vcl::IDOK);
        Click(b.Name);
        EXPECT_EQ(Taken(), std::vector<std::string>{RequestEntry(b.Request)});
        EXPECT_TRUE(bits.insert(RequestEntry(b.Request)).second) << "two buttons share a bit";
    }
}

TEST_F(ManualModeFixture, ConfirmationTextsCarryTheirStation)
{
    const std::pair<const char*, const char*> cases[] = {
        {"btnManualVision3", "Are you sure want to trigger Vision 3 ?"},
        {"btnManualMotorizedTape2On",
         "Are you sure want to POWER ON Motorise Sealing for Tape 2 ?"},
        {"btnManualMCNo4SOT", "Are you sure you want to trigger SOT ?"},
        {"btnCyclePrecisor1", "Are you sure want to trigger manual cycle ?"},
    };
    for (const auto& [name, text] : cases) {
        dialogs_.clear();
        dialogs_.answer(vcl::IDCANCEL);
        Click(name);
        ASSERT_EQ(dialogs_.count(), 1u) << name;
        EXPECT_EQ(dialogs_.boxes()[0].text, text);
    }
}

TEST_F(ManualModeFixture, GatedButtonsRefuseBelowTheirLevel)
{
    global_.AccessLevel = 4;
    const std::pair<const char*, const char*> gated[] = {
        {"btnManualTurntableActivate", "Manual Mode - Turret/TurnTable"},
        {"btnManualLaserMarking", "Manual Mode - Access Level"},
        {"btnManualOnOffLaser", "Manual Mode - Access Level"},
        {"btnRefStop", "Manual Mode - PC Interlock"},
        {"btnRefReady", "Manual Mode - PC Interlock"},
        {"btnCalibrate", "Manual Mode - Calibration"},
        {"btnGRR", "Manual Mode - GRR"},
        {"btnTestGRR", "Manual Mode - Test GRR"},
    };
    for (const auto& [name, caption] : gated) {
        dialogs_.clear();
        Click(name);
        ASSERT_EQ(dialogs_.count(), 1u) << name;
        EXPECT_EQ(dialogs_.boxes()[0].caption, caption);
        EXPECT_EQ(dialogs_.boxes()[0].text, "Master password is not valid (>= Level 5)");
    }
    EXPECT_TRUE(Taken().empty());
    EXPECT_FALSE(link_.ReferenceStop);

    global_.AccessLevel = 5;
    Click("btnRefStop");
    EXPECT_TRUE(link_.ReferenceStop);
    EXPECT_TRUE(link_.StopRequest);
    EXPECT_FALSE(form_->btnRefStop->Enabled());
}

// The box stays enabled until the next resize, so a user logged down meanwhile (the automatic
// log-off) meets the level check in its click.
TEST_F(ManualModeFixture, SlowMotionIndexChecksTheLevelAtItsClick)
{
    global_.AccessLevel = 8;
    form_->cbSlowMotionIndex->setChecked(true);
    EXPECT_TRUE(link_.SlowMotionIndex);
    form_->cbSlowMotionIndex->setChecked(false);
    EXPECT_FALSE(link_.SlowMotionIndex);
    for (const auto& [loggedIn, level] : {std::pair{true, 5}, std::pair{false, 10}}) {
        global_.PasswordOk = loggedIn;
        global_.AccessLevel = std::int16_t(level);
        form_->cbSlowMotionIndex->setChecked(true);
        EXPECT_FALSE(form_->cbSlowMotionIndex->Checked()) << level;
        EXPECT_FALSE(link_.SlowMotionIndex) << level;
    }
    global_.PasswordOk = true;
    global_.AccessLevel = 8;
    form_->cbSlowMotionIndex->setChecked(true);
    global_.AccessLevel = 5;
    form_->cbSlowMotionIndex->setChecked(false);
    EXPECT_FALSE(link_.SlowMotionIndex) << "unticking is always allowed";
}

TEST_F(ManualModeFixture, SingleIndexAndAbortReelRefuseWhileTheMachineRuns)
{
    link_.MachineStopped = false;
    Click("btnManualTape2ISActivate");
    Click("btnTape6NewReel");
    EXPECT_EQ(Texts(),
              (std::vector<AnsiString>{"Manual Mode - Tape2 | =>Machine is not in STOP mode.",
                                       "Manual Mode - Tape6 | =>Machine is not in STOP mode."}));
    EXPECT_TRUE(Taken().empty());
}

TEST_F(ManualModeFixture, CommandPageSendsTheLow16BitsAsTyped)
{
    struct Case {
        const char* prefix;
        const char* value;
        const char* entry;  // the mailbox entry, or the refusal's caption
    };
    const Case cases[] = {
        {"XY", "70000", "MAILBOX XY 4464"},
        {"xy", "-1", "MAILBOX xy 65535"},
        {"U", "1", "Manual Mode - Prefix 2Chars"},
        {"XY", "", "Manual Mode - KeyIn Value"},
        {"XY", "1a", "Manual Mode - Numeric Value"},
        {"XY", "99999999999", "Manual Mode - Numeric Value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + std::string(" ") + c.value);
        dialogs_.clear();
        form_->txtStrCommand->setText(c.prefix);
        form_->txtIntCommand->setText(c.value);
        Click("btnCommand");
        const std::string entry = c.entry;
        if (entry.rfind("MAILBOX", 0) == 0) {
            EXPECT_EQ(dialogs_.count(), 0u);
            EXPECT_EQ(Taken(), std::vector<std::string>{entry});
        } else {
            ASSERT_EQ(dialogs_.count(), 1u);
            EXPECT_EQ(dialogs_.boxes()[0].caption, entry);
            EXPECT_TRUE(Taken().empty());
        }
    }
}

TEST_F(ManualModeFixture, ModeSwitchesFollowWhatTheSoftPlcTook)
{
    // A busy mailbox: the command is refused, the mode and its caption stay.
    plc_.Execute("MAILBOX BUSY");
    link_.SendPlcCommand("AC", 0);
    Click("btnCalibrate");
    EXPECT_FALSE(form_->CalibrationActive);
    EXPECT_EQ(form_->btnCalibrate->Caption(), "Enable Cal.");
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Device Calibration Error !");
    plc_.Execute("MAILBOX FREE");
    Taken();

    Click("btnCalibrate");
    EXPECT_TRUE(form_->CalibrationActive);
    EXPECT_EQ(form_->btnCalibrate->Caption(), "Disable Cal.");
    EXPECT_EQ(Taken(), std::vector<std::string>{"MAILBOX CI 12337"});
    ASSERT_EQ(posted_.size(), 1u);

    Click("btnManualOnOffLaser");
    EXPECT_EQ(form_->btnManualOnOffLaser->Caption(), "Disable");
    EXPECT_EQ(Taken(), std::vector<std::string>{"MAILBOX LS 12337"});

    // The linear motor's step buttons take turns only once the request went out.
    plc_.Execute("FAULT DB9 UNWRITABLE");
    dialogs_.clear();
    Click("btnManualLinearMotorDown");
    EXPECT_TRUE(form_->Control("btnManualLinearMotorDown")->Enabled());
    EXPECT_FALSE(form_->Control("btnManualLinearMotorUp")->Enabled());
    plc_.Execute("FAULT CLEAR");
    Click("btnManualLinearMotorDown");
    EXPECT_FALSE(form_->Control("btnManualLinearMotorDown")->Enabled());
    EXPECT_TRUE(form_->Control("btnManualLinearMotorUp")->Enabled());
}

TEST_F(ManualModeFixture, AbortReelLowersTheTapeEstimateToNoLessThanNone)
{
    global_.TapeLengthTS1 = 100;
    global_.Tape1LeaderSet = 80;
    global_.Tape1TrailerSet = 50;
    std::vector<AnsiString> lines;
    AnsiString shown;
    form_->Links.AddScannerLogLine = [&](const AnsiString& l) { lines.push_back(l); };
    form_->Links.ShowTapeLength = [&](int, const AnsiString& t) { shown = t; };
    Click("btnTape1NewReel");
    EXPECT_EQ(global_.TapeLengthTS1, 0);
    EXPECT_EQ(shown, "0");
    EXPECT_EQ(Taken(), std::vector<std::string>{"REQUEST DBX2.7"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" @# : Tape 1 : Manual Abort Reel done by user."), std::string::npos);
}

TEST_F(ManualModeFixture, BinSorterKeepsTheLastValidBin)
{
    form_->cmbBinSorterBinNumber->setText("12");
    form_->cmbBinSorterBinNumberExit(nullptr);
    EXPECT_EQ(form_->BinSorterBinNumber, 12);
    form_->cmbBinSorterBinNumber->setText("0");
    form_->cmbBinSorterBinNumberExit(nullptr);
    EXPECT_EQ(form_->BinSorterBinNumber, 12);
    EXPECT_EQ(form_->cmbBinSorterBinNumber->ItemIndex(), 11);
    Click("btnManualBinSorterActivate");
    EXPECT_EQ(Taken(), std::vector<std::string>{"MAILBOX SC 12"});
}

}  // namespace
