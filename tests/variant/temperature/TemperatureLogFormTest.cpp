// The temperature log window against the controller bank's simulator: its sends and reads, the
// order and texts of its lines and boxes, the stations it works for, and its bound.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/shinko/ControllerBank.h"
#include "temperature/TemperatureLogForm.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kvtest::SpinUntil;
using shinkosim::Mode;

// The text of a log line after its date and time.
std::string Tail(const AnsiString& line)
{
    const auto at = line.find(" @# ");
    return at == std::string::npos ? line : line.substr(at + 4);
}

// Joins a real window to a simulated controller bank through a pseudo-terminal pair: the window's
// link opens one end, the bank answers on the other. Time is faked and message boxes are recorded,
// so a test acts on the form, waits with Idle, then compares the bank's frames, the boxes and the
// log lines.
class TemperatureLogTest : public ::testing::Test {
protected:
    // The port resolver and the Globals hook are installed before the form is constructed, so both
    // are in place for its constructor.
    void SetUp() override
    {
        // The window's instance uses COM11.
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 11 ? pty.DevicePath() : std::string(); });
        TfrmTemperatureLog::Wiring().Globals = [this] { return &globals; };
        form = std::make_unique<TfrmTemperatureLog>(nullptr);
    }
    void TearDown() override
    {
        // The form goes first, while the hooks it may use still stand. Both hooks are static state
        // capturing this fixture, so leaving them set would hand the next test a pointer to a
        // destroyed object.
        form.reset();
        TfrmTemperatureLog::Wiring() = {};
        serial::SetComDeviceResolver({});
    }
    // Index 0 is the top of the log, which is the newest line; expected texts therefore run
    // backwards in time.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        auto* lines = form->txtRETempController->Lines();
        for (int i = 0; i < lines->Count(); ++i) out.push_back(Tail(lines->Get(i)));
        return out;
    }
    // Sends return before their replies have come, so results are compared only after this. It
    // returns false when the link is still busy at the limit, which the callers assert on.
    bool Idle()
    {
        return SpinUntil([&] { return !form->ShinkoTempCtrl->Busy(); }, 10s);
    }
    // Moves the fake clock n seconds in steps of one, polling after each step so that the link
    // sees every second pass.
    void Cycles(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.Advance(1000ms);
            // The link's timer would look soon; looking now keeps the test off the machine's load.
            form->ShinkoTempCtrl->Poll();
            kvtest::Spin(20ms);
        }
    }

    rtl::ScopedFakeClock clock;
    vcl::ScriptedDialogs dialogs;
    kvtest::PtyPair pty;
    // Must stay below pty: its initializer takes pty's far descriptor, and reverse destruction
    // ends the bank before that descriptor goes away.
    shinkosim::ControllerBank bank{pty.FarFd()};
    TGlobalVariable globals;
    std::unique_ptr<TfrmTemperatureLog> form;
};

TEST_F(TemperatureLogTest, TheWindowAsDesigned)
{
    EXPECT_EQ(form->Caption(), "Temperature Log");
    EXPECT_EQ(form->btnClose->Caption(), "Close");
    EXPECT_EQ(form->btnClear->Caption(), "Clear Data");
    EXPECT_FALSE(form->btnRetrievePV->Visible());
    EXPECT_TRUE(form->txtRETempController->ReadOnly());
    // The stored number is one less than the COM number: 10 here is the port the resolver is asked
    // for as 11.
    EXPECT_EQ(form->ShinkoTempCtrl->ComPort, 10u);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    // The false forbids creating the key, so opening succeeds only if the key already exists.
    ASSERT_TRUE(reg.OpenKey(TShinkoCommTC::RegistryKey, false));
    EXPECT_EQ(reg.ReadInteger("ComPort"), 10) << "a new machine stores the window's port";
}

TEST_F(TemperatureLogTest, TheSetupRoundSendsLimitsThenSetValueForEachActivatedStation)
{
    // Without this flag the setup round sends nothing, even with the port open and stations
    // activated.
    form->ShinkoTempCtrl->Activate = true;
    ASSERT_TRUE(form->OpenControllerPort());
    globals.ActivatedTS2 = true;
    globals.ActivatedTS5 = true;
    form->ShinkoTempCtrl->SetTapeValue(5, 1900);
    form->SendActivatedLimitsAndSetValues();
    ASSERT_TRUE(Idle());
    const auto frames = bank.Frames();
    ASSERT_EQ(frames.size(), 6u);
    // The first character compared is the station's address, 0x20 plus its number: the quote mark
    // is 0x22, station 2, and % is 0x25, station 5. For each station P0004 is the low limit, P0003
    // the high limit and P0001 the set value.
    const char* expected[] = {"\" P0004", "\" P0003", "\" P0001", "% P0004", "% P0003", "% P0001"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(frames[i].substr(1, 7), expected[i]) << i;
    EXPECT_EQ(bank.Get(5).sv, 1900);
    const auto lines = Lines();
    // Two stations with three commands each, and two lines per command, make 12. Station 5 was
    // served last, so it fills indexes 0 to 5.
    ASSERT_EQ(lines.size(), 12u);
    // Newest on top: the sender's line stands above the link's line of the same exchange.
    EXPECT_EQ(lines[0], "Tape 5 : Success to set SV value !");
    EXPECT_EQ(lines[1], "Tape 5 : Success to receive SET respond message ! ");
    EXPECT_EQ(lines[2], "Tape 5 : Success to set High Limit value !");
    EXPECT_EQ(lines[4], "Tape 5 : Success to set Low Limit value !");
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(TemperatureLogTest, APresentValueIsStoredAndLoggedBeforeTheReadsSuccess)
{
    form->ShinkoTempCtrl->Activate = true;
    ASSERT_TRUE(form->OpenControllerPort());
    for (int n = 1; n <= 6; ++n) bank.SetPresentValue(n, 170 + n);
    globals.ActivatedTS1 = globals.ActivatedTS2 = globals.ActivatedTS3 = true;
    globals.ActivatedTS4 = globals.ActivatedTS5 = globals.ActivatedTS6 = true;
    // Replaces the 172 given by the loop, so that station 2's value stands out from its
    // neighbours'.
    bank.SetPresentValue(2, 180);
    for (int n = 1; n <= 6; ++n) form->ReadTapePresentValue(n);
    ASSERT_TRUE(Idle());
    // PresentValue counts from 0 while stations and registry names count from 1: index 1 is
    // station 2, index 5 is station 6 with 170 + 6.
    EXPECT_EQ(form->ShinkoTempCtrl->PresentValue[1], 180);
    EXPECT_EQ(form->ShinkoTempCtrl->PresentValue[5], 176);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 18u);
    // Each read leaves three lines, so station n starts at 3 * (6 - n): station 2 at 12. Its value
    // line, at 14, is the oldest of the three.
    EXPECT_EQ(lines[12], "Tape 2 : Success to get PV value !");
    EXPECT_EQ(lines[13], "Tape 2 : Success to receive GET respond message !!");
    EXPECT_EQ(lines[14], "Tape 2 : Temperature Value: 180");
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TShinkoCommTC::RegistryKey, false));
    EXPECT_EQ(reg.ReadInteger("Tape2PresentValue"), 180);
}

// Replies no command waits for, in one write with nothing asked: 50 frames of garbage, 50
// refusals of station 1 and an answer of station 2's high limit (0x999). None is stored or
// logged as a value and the run is one box; the read of station 2 that follows takes its own
// answer, not the limit.
TEST_F(TemperatureLogTest, RepliesNoCommandWaitsForAreNotStoredAndTheirRunIsOneBox)
{
    form->ShinkoTempCtrl->Activate = true;
    ASSERT_TRUE(form->OpenControllerPort());
    globals.ActivatedTS2 = true;
    const std::string one(1, char(0x20 + 1)), two(1, char(0x20 + 2));
    std::string burst;
    for (int i = 0; i < 50; ++i) burst += "junk\x03";
    // The checksum covers the station and the error code, but not the leading 0x15 or the closing
    // 0x03.
    for (int i = 0; i < 50; ++i)
        burst += "\x15" + one + "3" + shinkosim::ControllerBank::Sum(one + "3") + "\x03";
    const std::string limit = two + "  00030999";
    burst += "\x06" + limit + shinkosim::ControllerBank::Sum(limit) + "\x03";
    ASSERT_TRUE(pty.Send(burst));
    ASSERT_TRUE(SpinUntil([&] { return dialogs.count() >= 1; }));
    bank.SetPresentValue(2, 180);
    form->ReadTapePresentValue(2);  // answered after the burst: the burst is read by then
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, "Invalid message from Temperature Controller !(junk\x03)");
    EXPECT_EQ(form->ShinkoTempCtrl->PresentValue[1], 180);
    int values = 0;
    for (const std::string& line : Lines()) {
        // 2457 is 0x999 in decimal, the form in which the stray limit would show if it were logged
        // as a value.
        EXPECT_EQ(line.find("2457"), std::string::npos) << line;
        if (line.find("Temperature Value") != std::string::npos) ++values;
    }
    EXPECT_EQ(values, 1);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TShinkoCommTC::RegistryKey, false));
    EXPECT_EQ(reg.ReadInteger("Tape2PresentValue"), 180);
}

TEST_F(TemperatureLogTest, EachRefusalShowsItsTextThenTheSendFails)
{
    ASSERT_TRUE(form->OpenControllerPort());
    const char* texts[] = {"Non-existent command", "Not used", "Setting outside the setting range",
                           "Status unable to be written (e.g. AT is performing.)",
                           "During setting mode by keypad operation"};
    for (int code = 1; code <= 5; ++code) {
        bank.SetMode(1, Mode::Refuse, char('0' + code));
        // Emptied for each code, so that the count of 2 below belongs to this refusal alone.
        dialogs.clear();
        form->SendTapeSetValue(1);
        ASSERT_TRUE(Idle());
        const std::string text = "Error " + std::to_string(code) + " - " + texts[code - 1];
        ASSERT_EQ(dialogs.count(), 2u) << code;
        EXPECT_EQ(dialogs.boxes()[0].text, text);
        EXPECT_EQ(dialogs.boxes()[0].caption, "Tape 1");
        EXPECT_EQ(dialogs.boxes()[1].text, "Fail to set SV value !");
        EXPECT_EQ(dialogs.boxes()[1].caption, "Tape 1");
        EXPECT_EQ(Lines()[1], "Tape 1 : " + text);
        EXPECT_EQ(Lines()[0], "Tape 1 : Fail to set SV value !");
    }
}

TEST_F(TemperatureLogTest, SilenceGivesTheTimeOutBoxThenTheFailureBox)
{
    ASSERT_TRUE(form->OpenControllerPort());
    bank.SetMode(3, Mode::Silent);
    form->ReadTapePresentValue(3);
    // The command must have reached the bank before the clock moves, so that the silence being
    // timed is that of a station already asked.
    ASSERT_TRUE(bank.WaitForFrames(1));
    Cycles(5);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text, "Communication Timeout !");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Shinko Temperature Controller");
    EXPECT_EQ(dialogs.boxes()[1].text, "Fail to get PV value !");
    // Boxes are listed oldest first and log lines newest first, so the time-out is box 0 but the
    // last line.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Tape 3 : Fail to get PV value !",
                           "Shinko Temperature Controller : Communication timeout !"}));
}

TEST_F(TemperatureLogTest, APortNeverOpenedFailsEachSendAtOnceWithoutATimeOut)
{
    form->SendTapeHighLimit(4);
    // Checked without waiting for Idle: the failure has to be complete when the send returns.
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Fail to set High Limit value !");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Tape 4 : Fail to set High Limit value !"});
}

TEST_F(TemperatureLogTest, AValueOutOfRangeIsNotSent)
{
    ASSERT_TRUE(form->OpenControllerPort());
    // 2500 is not below the high limit in force, so the pair is refused before any frame is built
    // for the bank.
    form->ShinkoTempCtrl->SetTapeLowLimitValue(6, 2500);
    form->SendTapeLowLimit(6);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialogs.last().text, "Fail to set Low Limit value !");
    EXPECT_EQ(Lines()[1], "Tape 6 : Not sent: the low limit is not below the high limit");
    EXPECT_TRUE(bank.Frames().empty());
}

TEST_F(TemperatureLogTest, NothingIsSentWhileTheLinkIsNotActivated)
{
    ASSERT_TRUE(form->OpenControllerPort());
    globals.ActivatedTS1 = true;
    form->SendActivatedSetValues();
    form->SendActivatedLimitsAndSetValues();
    // Gives a wrongly sent frame time to arrive; otherwise the empty list could merely mean that
    // the bank had not read it yet.
    kvtest::Spin(50ms);
    EXPECT_TRUE(bank.Frames().empty());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TemperatureLogTest, TheHiddenButtonReadsStationsOneAndTwoWhateverTheirActivation)
{
    ASSERT_TRUE(form->OpenControllerPort());
    form->btnRetrievePV->Click();
    ASSERT_TRUE(Idle());
    const auto frames = bank.Frames();
    ASSERT_EQ(frames.size(), 2u);
    // A read has a space where a set command has its P; 0100 is the present value's item, and "!"
    // is 0x21, station 1.
    EXPECT_EQ(frames[0].substr(1, 7), "!  0100");
    EXPECT_EQ(frames[1].substr(1, 7), "\"  0100");
}

TEST_F(TemperatureLogTest, TheLogKeepsAHundredAndOneLinesAndIsCleared)
{
    for (int i = 1; i <= 102; ++i) form->AddLogLine("Tape 1", "line " + std::to_string(i));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.front(), "Tape 1 : line 102");
    EXPECT_EQ(lines.back(), "Tape 1 : line 2");
    form->btnClear->Click();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TemperatureLogTest, HexToIntReadsTheDataField)
{
    // 11 * 16 + 4 = 180. The cases below show that leading spaces are skipped, that reading stops
    // at the first character that is not a hex digit (12G4 gives 0x12, or 18), and that no digits
    // at all give 0.
    EXPECT_EQ(TfrmTemperatureLog::HexToInt("00B4"), 180);
    EXPECT_EQ(TfrmTemperatureLog::HexToInt("  1F"), 31);
    EXPECT_EQ(TfrmTemperatureLog::HexToInt("12G4"), 0x12);
    EXPECT_EQ(TfrmTemperatureLog::HexToInt("ZZ"), 0);
    EXPECT_EQ(TfrmTemperatureLog::HexToInt(""), 0);
}

}  // namespace
