// The tape stations' temperature-controller link: its frames and checksum, its settings, and its
// exchanges with the controller bank's simulator on a pty, on a fake clock.
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/serial/ComDevice.h"
#include "sim/shinko/ControllerBank.h"
#include "temperature/ShinkoCommTC.h"
#include "temperature/ShinkoFrames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kvtest::SpinUntil;
using shinkosim::Mode;

std::string Bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

TEST(ShinkoFrames, TheChecksumIsTheTwosComplementOfTheSumsLowByte)
{
    // Setting SV 1800 on station 1: sum 545, low byte 0x21, checksum DF.
    EXPECT_EQ(shinko::Checksum("! P00010708"), "DF");
    EXPECT_EQ(shinko::SetChecksum(1, "0001", shinko::Hex4(1800)), "DF");
    // Reading PV of station 1: sum 290, low byte 0x22, checksum DE.
    EXPECT_EQ(shinko::ReadChecksum(1, "0100"), "DE");
    EXPECT_EQ(shinko::Checksum(std::string(1, char(0))), "00");  // a zero byte gives 00
    EXPECT_EQ(shinko::Checksum(std::string(1, char(1))), "FF");
    EXPECT_EQ(shinko::Hex4(180), "00B4");
    EXPECT_EQ(shinko::Hex4(0x12345), "12345");
    EXPECT_EQ(shinko::Hex4(-1), "FFFFFFFF");
}

TEST(ShinkoFrames, RepliesAreReadByTheirShapeAndChecksum)
{
    using R = shinko::Reply;
    struct Case {
        std::string bytes;
        R::Kind kind;
        int address;
        std::string data;
    };
    const std::string etx(1, '\x03');
    const Case cases[] = {
        {"\x06!DF" + etx, R::Ack, 1, ""},  // 0x21 + 0xDF = 0x100
        {"\x06\"DE" + etx, R::Ack, 2, ""},
        {"\x06!00" + etx, R::Invalid, 1, ""},  // wrong checksum
        {"\x06\"  010000B4" + shinko::Checksum("\"  010000B4") + etx, R::Answer, 2, "00B4"},
        {"\x06\"  010000B4"
         "00" +
             etx,
         R::Invalid, 2, ""},
        {"\x15#3" + shinko::Checksum("#3") + etx, R::Refusal, 3, "3"},
        {"\x15#7" + shinko::Checksum("#7") + etx, R::OtherCode, 3, "7"},
        {"XYZ" + etx, R::Invalid, 'Y' - 32, ""},
        {etx, R::Invalid, 0, ""},
        {"", R::Invalid, 0, ""},
    };
    for (const Case& c : cases) {
        const R r = shinko::ReadReply(c.bytes);
        EXPECT_EQ(r.kind, c.kind) << c.bytes;
        if (c.kind != R::Invalid) {
            EXPECT_EQ(r.address, c.address) << c.bytes;
            EXPECT_EQ(r.data, c.data) << c.bytes;
        }
    }
}

TEST(ShinkoFrames, EachRefusalCodeHasItsText)
{
    EXPECT_STREQ(shinko::RefusalText("1"), "Non-existent command");
    EXPECT_STREQ(shinko::RefusalText("2"), "Not used");
    EXPECT_STREQ(shinko::RefusalText("3"), "Setting outside the setting range");
    EXPECT_STREQ(shinko::RefusalText("4"), "Status unable to be written (e.g. AT is performing.)");
    EXPECT_STREQ(shinko::RefusalText("5"), "During setting mode by keypad operation");
    EXPECT_STREQ(shinko::RefusalText("7"), "");
}

TEST(ShinkoSettings, AFreshKeyGetsTheDefaultsAndAPresentValueIsSavedOnlyWhenItChanges)
{
    TShinkoCommTC link(nullptr);
    ASSERT_TRUE(link.LoadFromRegistry());
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TShinkoCommTC::RegistryKey, true));
    std::vector<AnsiString> names;
    reg.GetValueNames(names);
    EXPECT_EQ(names.size(), 30u);
    EXPECT_FALSE(reg.ReadBool("Activate"));
    EXPECT_EQ(reg.ReadInteger("ComPort"), 8);
    EXPECT_EQ(reg.ReadString("BaudRate"), "19200");
    EXPECT_EQ(reg.ReadInteger("Tape6SetValue"), 1800);
    EXPECT_EQ(reg.ReadInteger("Tape3HighLimitValue"), 2000);
    EXPECT_EQ(reg.ReadInteger("Tape1LowLimitValue"), 1600);
    EXPECT_EQ(reg.ReadInteger("Tape2PresentValue"), 0);

    reg.DeleteValue("Tape2PresentValue");
    link.SetTapePresentValue(2, 0);
    EXPECT_FALSE(reg.ValueExists("Tape2PresentValue")) << "an equal value writes nothing";
    link.SetTapePresentValue(2, 180);
    EXPECT_EQ(reg.ReadInteger("Tape2PresentValue"), 180);

    reg.WriteInteger("Tape4SetValue", 1750);
    TShinkoCommTC other(nullptr);
    ASSERT_TRUE(other.LoadFromRegistry());
    EXPECT_EQ(other.SetValue[3], 1750);
    EXPECT_EQ(other.PresentValue[1], 180);
}

// The link on COM9 (its default port), the controller bank on the pty's far end.
class ShinkoLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 9 ? pty.DevicePath() : std::string(); });
        link = std::make_unique<TShinkoCommTC>(nullptr);
        link->OnReceivedSetResponseMsg = [this](vcl::TObject*, bool ok, int a) {
            events.push_back("SET " + std::to_string(a) + (ok ? "" : " false"));
        };
        link->OnReceivedGetResponseMsg = [this](vcl::TObject*, bool, int a, const AnsiString& v) {
            events.push_back("GET " + std::to_string(a) + " " + v);
        };
        link->OnReceivedErrorMsg = [this](vcl::TObject*, bool, int a, const AnsiString& v) {
            events.push_back("NAK " + std::to_string(a) + " " + v);
        };
        link->OnInvalidMsg = [this](vcl::TObject*, const AnsiString&) {
            events.push_back("INVALID");
        };
        link->OnCommTimeout = [this](vcl::TObject*) { events.push_back("TIMEOUT"); };
        ASSERT_TRUE(link->OpenControllerPort());
    }
    void TearDown() override
    {
        link.reset();
        serial::SetComDeviceResolver({});
    }

    // A completion that notes its outcome.
    TShinkoCommTC::TCommandDone Note(std::optional<bool>& outcome)
    {
        return [&outcome](bool ok) { outcome = ok; };
    }
    // Each wait cycle in turn; the link is given real time to look at the clock.
    void Cycles(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.Advance(1000ms);
            // The link's timer would look soon; looking now keeps the test off the machine's load.
            link->Poll();
            kvtest::Spin(20ms);
        }
    }
    bool Has(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    rtl::ScopedFakeClock clock;
    kvtest::PtyPair pty;
    shinkosim::ControllerBank bank{pty.FarFd()};
    std::unique_ptr<TShinkoCommTC> link;
    std::vector<std::string> events;
};

TEST_F(ShinkoLine, TheSetAndReadFramesGoOutByteForByte)
{
    std::optional<bool> set, read;
    link->SendTapeValue(1, shinko::kItemSetValue, Note(set));
    ASSERT_TRUE(SpinUntil([&] { return set.has_value(); }));
    EXPECT_TRUE(*set);
    link->ReadTapePresentValue(1, Note(read));
    ASSERT_TRUE(SpinUntil([&] { return read.has_value(); }));
    EXPECT_TRUE(*read);
    const std::vector<std::string> frames = bank.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], Bytes({0x02, 0x21, 0x20, 0x50, 0x30, 0x30, 0x30, 0x31, 0x30, 0x37, 0x30,
                                0x38, 0x44, 0x46, 0x03}));
    EXPECT_EQ(frames[1], Bytes({0x02, 0x21, 0x20, 0x20, 0x30, 0x31, 0x30, 0x30, 0x44, 0x45, 0x03}));
    EXPECT_EQ(events, (std::vector<std::string>{"SET 1", "GET 1 0019"}));  // the bank's PV 25
}

TEST_F(ShinkoLine, SixStationsTakeTheirLimitsAndSetValuesAndGiveTheirPresentValues)
{
    for (int n = 1; n <= 6; ++n) {
        link->SetTapeLowLimitValue(n, 1000 + n);
        link->SetTapeHighLimitValue(n, 3000 + n);
        link->SetTapeValue(n, 2000 + n);
        bank.SetPresentValue(n, 170 + n);
    }
    std::vector<bool> outcomes;
    const auto note = [&](bool ok) { outcomes.push_back(ok); };
    // All queued at once, sent one after the other in this order.
    for (int n = 1; n <= 6; ++n) {
        link->SendTapeValue(n, shinko::kItemLowLimit, note);
        link->SendTapeValue(n, shinko::kItemHighLimit, note);
        link->SendTapeValue(n, shinko::kItemSetValue, note);
    }
    for (int n = 1; n <= 6; ++n) link->ReadTapePresentValue(n, note);
    ASSERT_TRUE(SpinUntil([&] { return outcomes.size() == 24; }, 10s));
    EXPECT_EQ(outcomes, std::vector<bool>(24, true));
    for (int n = 1; n <= 6; ++n) {
        const auto c = bank.Get(n);
        EXPECT_EQ(c.low, 1000 + n);
        EXPECT_EQ(c.high, 3000 + n);
        EXPECT_EQ(c.sv, 2000 + n);
        EXPECT_TRUE(Has("GET " + std::to_string(n) + " " + shinko::Hex4(170 + n)));
    }
    const auto frames = bank.Frames();
    ASSERT_EQ(frames.size(), 24u);
    EXPECT_EQ(frames[0].substr(1, 7), "! P0004");
    EXPECT_EQ(frames[1].substr(1, 7), "! P0003");
    EXPECT_EQ(frames[17].substr(1, 7), "& P0001");
    EXPECT_EQ(frames[23].substr(1, 7), "&  0100");
    EXPECT_FALSE(link->Busy());
}

TEST_F(ShinkoLine, EveryRefusalCodeEndsTheCommandAtOnceWithItsCode)
{
    for (char code : std::string("12345")) {
        bank.SetMode(3, Mode::Refuse, code);
        std::optional<bool> outcome;
        link->SendTapeValue(3, shinko::kItemSetValue, Note(outcome));
        ASSERT_TRUE(SpinUntil([&] { return outcome.has_value(); })) << code;
        EXPECT_FALSE(*outcome);
        EXPECT_EQ(events.back(), std::string("NAK 3 ") + code);
    }
    EXPECT_FALSE(Has("TIMEOUT"));
}

TEST_F(ShinkoLine, SilenceTimesOutAfterTheFifthCycle)
{
    bank.SetMode(4, Mode::Silent);
    std::optional<bool> outcome;
    link->ReadTapePresentValue(4, Note(outcome));
    ASSERT_TRUE(bank.WaitForFrames(1));
    Cycles(4);
    EXPECT_FALSE(outcome.has_value()) << "four cycles are not yet a time-out";
    Cycles(1);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(events, std::vector<std::string>{"TIMEOUT"});
}

TEST_F(ShinkoLine, GarbageAndAnAnswerWithAWrongChecksumAreInvalidAndAnswerNothing)
{
    bank.SetMode(5, Mode::Garbage);
    std::optional<bool> outcome;
    link->SendTapeValue(5, shinko::kItemSetValue, Note(outcome));
    ASSERT_TRUE(SpinUntil([&] { return Has("INVALID"); }));
    bank.SetMode(5, Mode::Silent);
    ASSERT_TRUE(pty.Send("\x06%00\x03"));  // an acknowledgement of station 5, its checksum wrong
    Cycles(5);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    // The second invalid reply is of the first one's run: counted, not told again.
    EXPECT_EQ(events, (std::vector<std::string>{"INVALID", "TIMEOUT"}));
}

TEST_F(ShinkoLine, ALateReplyAnswersNoLaterCommandAndIsNoEventOfItsOwn)
{
    // Station 2 answers after its command gave up.
    bank.SetMode(2, Mode::Late);
    std::optional<bool> first, second, third;
    link->SendTapeValue(2, shinko::kItemSetValue, Note(first));
    ASSERT_TRUE(bank.WaitForFrames(1));
    Cycles(5);
    ASSERT_EQ(first, false);

    // The next command to the same controller waits a cycle before it is sent: the late answer
    // that comes in that cycle is read there and taken for nothing, not even told as an answer.
    bank.SetMode(2, Mode::Silent);
    link->SendTapeValue(2, shinko::kItemHighLimit, Note(second));
    EXPECT_EQ(bank.ReleaseLate(), 1);
    Cycles(1);
    EXPECT_FALSE(Has("SET 2"));
    ASSERT_TRUE(bank.WaitForFrames(2));
    Cycles(4);
    EXPECT_FALSE(second.has_value());
    Cycles(1);
    EXPECT_EQ(second, false) << "the late acknowledgement was not the second command's";

    // A late answer of another controller that comes while a command waits answers it neither.
    bank.SetMode(1, Mode::Late);
    std::optional<bool> ignored;
    link->SendTapeValue(1, shinko::kItemSetValue, Note(ignored));
    Cycles(1);  // the guard after the time-out above
    ASSERT_TRUE(bank.WaitForFrames(3));
    Cycles(5);
    ASSERT_EQ(ignored, false);
    link->SendTapeValue(6, shinko::kItemSetValue, Note(third));
    bank.SetMode(6, Mode::Silent);
    Cycles(1);
    ASSERT_TRUE(bank.WaitForFrames(4));
    events.clear();
    EXPECT_EQ(bank.ReleaseLate(), 1);
    EXPECT_FALSE(third.has_value());
    Cycles(5);
    EXPECT_EQ(third, false);
    EXPECT_FALSE(Has("SET 1"));
}

// A controller's answer to one command under each fault a controller shows, then the next
// command to it answered as it should be. Each command gets its own answer or none, never
// another's; nothing is answered twice; the next command takes its own (no cascade); a time-out
// is told once. (The late answer after the next command went out is the test above's.)
TEST_F(ShinkoLine, EachControllerFaultCostsAtMostItsOwnCommand)
{
    const std::string ack = "\x06#" + shinko::Checksum("#") + "\x03";  // station 3's
    const auto count = [&](const std::string& event) {
        return int(std::count(events.begin(), events.end(), event));
    };
    const struct Row {
        const char* condition;
        Mode mode;                    // while the command waits
        std::function<void()> fault;  // on the command, sent
        bool own;                     // the command ends on its own answer
    } rows[] = {
        {"the answer never comes", Mode::Silent, [&] { Cycles(5); }, false},
        {"the answer comes after the command gave up", Mode::Late,
         [&] {
             Cycles(5);
             EXPECT_EQ(bank.ReleaseLate(), 1);
             Cycles(1);  // read while nothing waits
         },
         false},
        {"the answer comes twice, after its command took it", Mode::Normal,
         [&] {
             ASSERT_TRUE(SpinUntil([&] { return count("SET 3") == 1; }));
             ASSERT_TRUE(pty.Send(ack));
             Cycles(1);
         },
         true},
        {"a burst of three answers in one read", Mode::Silent,
         [&] {
             ASSERT_TRUE(pty.Send(ack + ack + ack));
             ASSERT_TRUE(SpinUntil([&] { return count("SET 3") == 1; }));
             Cycles(1);
         },
         true},
        // The reader holds the first half, which has no frame end, until the rest comes.
        {"the answer split mid-frame across reads", Mode::Split,
         [&] {
             ASSERT_TRUE(SpinUntil([&] { return !link->PendingReply().empty(); }));
             EXPECT_EQ(count("SET 3"), 0);
             EXPECT_EQ(bank.ReleaseLate(), 1);
             ASSERT_TRUE(SpinUntil([&] { return count("SET 3") == 1; }));
         },
         true},
        {"a slow answer, in the last of the five cycles", Mode::Late,
         [&] {
             Cycles(4);
             EXPECT_EQ(bank.ReleaseLate(), 1);
             ASSERT_TRUE(SpinUntil([&] { return count("SET 3") == 1; }));
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.condition);
        events.clear();
        std::optional<bool> first, next;
        bank.SetMode(3, row.mode);
        const size_t frames = bank.Frames().size();
        link->SendTapeValue(3, shinko::kItemSetValue, Note(first));
        ASSERT_TRUE(bank.WaitForFrames(frames + 1));
        ASSERT_NO_FATAL_FAILURE(row.fault());
        EXPECT_EQ(first, row.own);
        bank.SetMode(3, Mode::Normal);
        link->SendTapeValue(3, shinko::kItemSetValue, Note(next));
        if (!row.own) Cycles(1);  // after a time-out the next command waits a cycle
        ASSERT_TRUE(SpinUntil([&] { return next.has_value(); }));
        EXPECT_EQ(next, true);
        EXPECT_EQ(count("SET 3"), row.own ? 2 : 1) << ::testing::PrintToString(events);
        EXPECT_EQ(count("TIMEOUT"), row.own ? 0 : 1) << ::testing::PrintToString(events);
    }
}

TEST_F(ShinkoLine, ValuesOutOfRangeOrCrossedLimitsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        int sv, high, low;
    };
    const Case cases[] = {{10000, 2000, 1600}, {-1, 2000, 1600},   {1800, 10000, 1600},
                          {1800, 2000, -5},    {1800, 1600, 1600}, {1800, 1500, 1600}};
    for (const Case& c : cases) {
        link->SetTapeValue(1, c.sv);
        link->SetTapeHighLimitValue(1, c.high);
        link->SetTapeLowLimitValue(1, c.low);
        EXPECT_NE(link->ValueRefusal(1), "");
        for (const char* item :
             {shinko::kItemSetValue, shinko::kItemHighLimit, shinko::kItemLowLimit}) {
            std::optional<bool> outcome;
            link->SendTapeValue(1, item, Note(outcome));
            EXPECT_EQ(outcome, false) << "at once";
        }
    }
    std::optional<bool> outcome;
    link->SendTapeValue(7, shinko::kItemSetValue, Note(outcome));
    EXPECT_EQ(outcome, false);
    link->ReadTapePresentValue(2, Note(outcome = std::nullopt));
    ASSERT_TRUE(SpinUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(bank.Frames().size(), 1u) << "only the read went out";
}

TEST_F(ShinkoLine, AClosedPortFailsAtOnceWithoutATimeOut)
{
    ASSERT_TRUE(link->CloseConnection());
    std::optional<bool> outcome;
    link->SendTapeValue(1, shinko::kItemSetValue, Note(outcome));
    EXPECT_EQ(outcome, false);
    Cycles(5);
    EXPECT_TRUE(events.empty());
}

}  // namespace
