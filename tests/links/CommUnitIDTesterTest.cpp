// The unit-ID tester link: its settings, its shift register, and its line against the unit-ID
// tester simulator on a pty.
#include "links/tester/CommUnitIDTester.h"

#include "platform/registry/Registry.h"
#include "platform/serial/ComDevice.h"
#include "sim/unitid/UnitIdTester.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kvtest::SpinUntil;

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\UnitIDTesterRsComm";

// Runs fn on the link's settings key and hands back its result. The key is created if missing, so
// a test can write settings before a link was ever built. The plain auto returns by value: reg
// ends with the call, and no reference into it may get out. A failed open is reported, yet fn
// still runs.
template <class Fn>
auto OnKey(Fn fn)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKey(Key, true));
    return fn(reg);
}

TEST(CommUnitIDTester, AFreshKeyGetsEveryValueWithItsDefault)
{
    // Building the link is the act under test: nothing else here writes the values read below.
    TCommUnitIDTester link(nullptr);
    OnKey([](TRegistry& reg) {
        std::vector<AnsiString> names;
        reg.GetValueNames(names);
        // The count catches a value added without a line of its own below.
        EXPECT_EQ(names.size(), 10u);
        EXPECT_FALSE(reg.ReadBool("Activated"));
        EXPECT_EQ(reg.ReadInteger("ComPort"), 6);
        EXPECT_EQ(reg.ReadString("BaudRate"), "38400");
        EXPECT_EQ(reg.ReadString("DataBits"), "8");
        EXPECT_EQ(reg.ReadInteger("Parity"), 0);
        EXPECT_EQ(reg.ReadString("StopBits"), "1");
        EXPECT_EQ(reg.ReadInteger("TopVisionPosition"), 9);
        EXPECT_EQ(reg.ReadInteger("TestPosition"), 18);
        EXPECT_EQ(reg.ReadInteger("LastPositionInDriveStation"), 24);
        EXPECT_FALSE(reg.ReadBool("VisionBarcodeInspectionActivated"));
        return 0;
    });
}

TEST(CommUnitIDTester, SavedSettingsAreReadBack)
{
    // The values are written before the link is built, as its constructor reads them. TestPosition
    // 20 differs from the default 18, so reading 20 proves the registry was used, while the
    // unwritten last position still comes out as 24.
    OnKey([](TRegistry& reg) {
        reg.WriteBool("Activated", true);
        reg.WriteInteger("ComPort", 2);
        reg.WriteInteger("Parity", 2);
        reg.WriteString("BaudRate", "9600");
        reg.WriteInteger("TestPosition", 20);
        return 0;
    });
    TCommUnitIDTester link(nullptr);
    EXPECT_TRUE(link.Activated);
    EXPECT_EQ(link.ComPort, 2u);
    EXPECT_EQ(link.Parity, 2u);
    EXPECT_EQ(link.BaudRate, "9600");
    EXPECT_EQ(link.TestPosition, 20);
    EXPECT_EQ(link.LastPositionInDriveStation, 24);
}

TEST(CommUnitIDTester, APositionSetterSavesOnlyAChange)
{
    TCommUnitIDTester link(nullptr);
    // With the value deleted, its return shows that a setter wrote it. The link still holds 18 in
    // memory, so setting 18 leaves the key bare and setting 19 writes.
    OnKey([](TRegistry& reg) { return reg.DeleteValue("TestPosition"); });
    link.SetTestPosition(18);
    EXPECT_FALSE(OnKey([](TRegistry& reg) { return reg.ValueExists("TestPosition"); }));
    link.SetTestPosition(19);
    EXPECT_EQ(OnKey([](TRegistry& reg) { return reg.ReadInteger("TestPosition"); }), 19);

    link.SetVisionBarcodeInspectionActivated(true);
    EXPECT_TRUE(
        OnKey([](TRegistry& reg) { return reg.ReadBool("VisionBarcodeInspectionActivated"); }));
}

TEST(CommUnitIDTester, ParityLetters)
{
    // Indexes 0 to 4 have letters of their own; one past the end or negative falls back to "N".
    const std::pair<int, const char*> cases[] = {{0, "N"}, {1, "O"}, {2, "E"}, {3, "M"},
                                                 {4, "S"}, {5, "N"}, {7, "N"}, {-1, "N"}};
    for (auto [index, letter] : cases) EXPECT_EQ(TCommUnitIDTester::GetParity(index), letter);
}

TEST(CommUnitIDTester, AnIdentifierTravelsFromTopVisionToTheTestPositionAndFallsOff)
{
    TCommUnitIDTester link(nullptr);
    // Each shift moves an identifier up one slot. From slot 9 it is at the test position 18 after
    // 9 shifts and in the last slot, 24, after 15; the 16th drops it, so the loop below finds all
    // 41 slots empty.
    link.SetUnitIDInfo(link.TopVisionPosition, "U1");
    for (int shift = 1; shift <= 16; ++shift) {
        link.ShiftUnitIDData();
        EXPECT_EQ(link.GetUnitIDInfo(0), "") << shift;
        if (shift == 9) {
            EXPECT_EQ(link.GetUnitIDInfo(link.TestPosition), "U1");
        }
        if (shift == 15) {
            EXPECT_EQ(link.GetUnitIDInfo(24), "U1");
        }
    }
    for (unsigned short p = 0; p <= 40; ++p) EXPECT_EQ(link.GetUnitIDInfo(p), "") << p;
}

TEST(CommUnitIDTester, SlotsAboveTheLastPositionAndBeyondFortyAreLeftAlone)
{
    TCommUnitIDTester link(nullptr);
    link.SetUnitIDInfo(30, "HIGH");
    link.SetUnitIDInfo(24, "LAST");
    // The shift touches slots up to the last position only: "LAST" drops out of 24 instead of
    // moving to 25, and "HIGH" in 30 stays put.
    link.ShiftUnitIDData();
    EXPECT_EQ(link.GetUnitIDInfo(30), "HIGH");
    EXPECT_EQ(link.GetUnitIDInfo(25), "");

    // A position the setup allowed above the 41 slots names none: no store, no read, and the
    // shift stops at the last slot.
    link.SetUnitIDInfo(41, "X");
    EXPECT_EQ(link.GetUnitIDInfo(41), "");
    // The setter takes 500, so the shift itself has to bound its range. Slot 40 is now the end:
    // "END" falls off it, and "HIGH", within the range at last, moves from 30 to 31.
    link.SetLastPositionInDriveStation(500);
    link.SetUnitIDInfo(40, "END");
    link.ShiftUnitIDData();
    EXPECT_EQ(link.GetUnitIDInfo(40), "");
    EXPECT_EQ(link.GetUnitIDInfo(31), "HIGH");

    link.InitialiseUnitIDDataArray();
    for (unsigned short p = 0; p <= 40; ++p) EXPECT_EQ(link.GetUnitIDInfo(p), "") << p;
}

// The link on COM7 (its default port), a pty whose far end a test or the simulator holds.
class UnitIDLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stored ComPort 6 opens as number 7, hence the 7 here; other numbers get an empty
        // device name. The resolver has to be in place before OpenComPort asks for the device.
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 7 ? pty.DevicePath() : std::string(); });
        link = std::make_unique<TCommUnitIDTester>(nullptr);
        link->OnReceivedData = [this](vcl::TObject* sender, const AnsiString& text) {
            EXPECT_EQ(sender, link.get());
            received.push_back(text);
        };
        link->OnInvalidMsg = [this](vcl::TObject*, const AnsiString& text) {
            invalid.push_back(text);
        };
        ASSERT_TRUE(link->OpenComPort());
    }
    void TearDown() override
    {
        // The link goes first: its handlers capture this fixture and push into received and
        // invalid, which are declared after link and would otherwise be destroyed before it.
        link.reset();
        serial::SetComDeviceResolver({});
    }

    // Waits for a total since received was last cleared, not for further replies. More than count
    // also ends the wait, so callers compare the whole vector to catch an extra one.
    bool WaitForReplies(std::size_t count)
    {
        return SpinUntil([&] { return received.size() >= count; });
    }

    kvtest::PtyPair pty;
    std::unique_ptr<TCommUnitIDTester> link;
    std::vector<AnsiString> received;
    std::vector<AnsiString> invalid;
};

TEST_F(UnitIDLine, OpensWithItsSettingsText)
{
    const auto& dcb = link->CommSettings();
    EXPECT_EQ(dcb.BaudRate, 38400u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, serial::NOPARITY);
    EXPECT_EQ(dcb.StopBits, serial::ONESTOPBIT);
    EXPECT_TRUE(link->ResetComm());
    EXPECT_TRUE(link->CloseComPort());
    // ResetComm succeeds on the open port above and has to fail once the port is closed.
    EXPECT_FALSE(link->ResetComm());
    EXPECT_FALSE(link->SendUnitIDInfo("AB45")) << "nothing goes out on a closed port";
}

TEST_F(UnitIDLine, SendsTheIdentifierAndACarriageReturn)
{
    ASSERT_TRUE(link->SendUnitIDInfo("AB45"));
    EXPECT_EQ(pty.Receive(5), "AB45\r");
}

TEST_F(UnitIDLine, TwoRepliesTogetherRaiseTwoEventsTheSecondTrimmed)
{
    // The length is given because the text holds NULs: 6 bytes for the first reply with its NUL,
    // 12 for the second. Without it the string would stop at "FIRST".
    ASSERT_TRUE(pty.Send(std::string("FIRST\0  SECOND \r\n\0", 18)));
    ASSERT_TRUE(WaitForReplies(2));
    EXPECT_EQ(received, (std::vector<AnsiString>{"FIRST", "SECOND"}));
    EXPECT_EQ(link->PendingReply(), "");
}

TEST_F(UnitIDLine, ManyRepliesInOneReadAreAllTakenAtOnce)
{
    // More replies than notices may nest: none may wait behind another for the tester's next byte.
    std::string burst;
    for (int i = 0; i < 30; ++i) burst += "R" + std::to_string(i) + '\0';
    ASSERT_TRUE(pty.Send(burst));
    ASSERT_TRUE(WaitForReplies(30));
    EXPECT_EQ(received.front(), "R0");
    EXPECT_EQ(received.back(), "R29");
}

TEST_F(UnitIDLine, TheStreamSplitAtEveryChunkSizeGivesTheSameReplies)
{
    // Five NULs end five replies. Trimming takes the blanks around "B22", the line end before
    // "C333" and the \x01 behind it; two NULs in a row still raise an empty reply.
    const std::string stream("A1\0 B22 \0\r\nC333\x01\0\0D\0", 20);
    const std::vector<AnsiString> expected{"A1", "B22", "C333", "", "D"};
    for (std::size_t size = 1; size <= stream.size(); ++size) {
        received.clear();
        for (std::size_t at = 0; at < stream.size(); at += size) {
            ASSERT_TRUE(pty.Send(stream.substr(at, size)));
            // Each chunk is taken before the next goes, so the link sees the stream in exactly
            // these pieces: the replies ended so far raised, the text behind the last NUL held.
            const std::string sent = stream.substr(0, std::min(at + size, stream.size()));
            const auto ends = std::size_t(std::count(sent.begin(), sent.end(), '\0'));
            // With no NUL sent yet, rfind gives npos, and npos + 1 wraps to 0, so the tail is all
            // that was sent. In chunks of 4 the first piece "A1\0 " gives one ended reply and the
            // tail " ": the pending text is held untrimmed.
            const std::string tail = sent.substr(sent.rfind('\0') + 1);
            ASSERT_TRUE(SpinUntil([&] {
                return received.size() == ends && link->PendingReply() == tail;
            })) << "chunk size "
                << size << ", at " << at;
        }
        EXPECT_EQ(received, expected) << "chunk size " << size;
    }
    EXPECT_TRUE(invalid.empty());
}

TEST_F(UnitIDLine, ATextThatNeverEndsIsGivenUpOnceAndTheNextReplyStillComes)
{
    const std::string flood(CUnitIDReplyFramer::MaxMessage + 500, 'X');
    ASSERT_TRUE(pty.Send(flood + std::string("TAIL\0NEXT\0", 10)));
    ASSERT_TRUE(WaitForReplies(1));
    // "NEXT" was sent behind the flood, so once it is here the flood has been dealt with and the
    // count is final.
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0], std::string(CUnitIDReplyFramer::QuotedHead, 'X'));
    EXPECT_EQ(received, std::vector<AnsiString>{"NEXT"}) << "the flood's tail is no reply";
}

TEST_F(UnitIDLine, ReopeningForgetsHalfAReply)
{
    ASSERT_TRUE(pty.Send("HALF"));
    // The half must have been read by the link before it closes, or the test would not show that
    // its buffer is emptied. A kept half would make the reply "HALFWHOLE".
    ASSERT_TRUE(SpinUntil([&] { return link->PendingReply() == "HALF"; }));
    ASSERT_TRUE(link->CloseComPort());
    ASSERT_TRUE(link->OpenComPort());
    ASSERT_TRUE(pty.Send(std::string("WHOLE\0", 6)));
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ(received, std::vector<AnsiString>{"WHOLE"});
}

// The register and the sends from the hand-over thread while the GUI thread stores, empties and
// receives (the thread sanitizer's test of the locks).
TEST_F(UnitIDLine, TheHandOverThreadShiftsReadsAndSendsBesideTheGuiThread)
{
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::thread handOver([&] {
        for (int i = 0; i < 200; ++i) {
            link->ShiftUnitIDData();
            const AnsiString id = link->GetUnitIDInfo(link->TestPosition);
            // A slot is either empty or holds a whole stored identifier; anything else would be a
            // torn read.
            EXPECT_TRUE(id.empty() || id.rfind("ID", 0) == 0) << id;
            if (link->SendUnitIDInfo("T" + std::to_string(i))) ++sent;
        }
        // Set even when sends failed, so the GUI loop below always ends and the count reports the
        // failure.
        done = true;
    });
    for (int i = 0; !done; ++i) {
        link->SetUnitIDInfo(link->TopVisionPosition, "ID" + std::to_string(i));
        if (i % 50 == 0) link->InitialiseUnitIDDataArray();
        pty.Send(std::string("ok\0", 3));
        // Lets the link's events run on this thread, so replies are taken while the other thread
        // sends.
        QCoreApplication::processEvents();
    }
    handOver.join();
    EXPECT_EQ(sent, 200);
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "T" + std::to_string(i) + "\r";
    EXPECT_EQ(pty.Receive(expected.size()), expected) << "every identifier went out whole";
}

// Against the unit-ID tester simulator at the far end.
class UnitIDSimulator : public UnitIDLine {
protected:
    std::string Sim(const std::string& command)
    {
        const std::string reply = sim.Execute(command);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << command << ": " << reply;
        return reply;
    }
    // Being in the derived class, it is built after the base's pty and destroyed before it, so the
    // descriptor it is given stays open throughout.
    unitidsim::UnitIdTester sim{pty.FarFd()};
};

TEST_F(UnitIDSimulator, TheTesterGetsTheIdentifierAndItsReplyIsRaised)
{
    Sim("REPLY ACK {id}  ");
    ASSERT_TRUE(link->SendUnitIDInfo("AB45"));
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ(received, std::vector<AnsiString>{"ACK AB45"});
    // The log keeps the two trailing blanks, so they did go out and it was the link that trimmed
    // them.
    EXPECT_EQ(sim.Log(), (std::vector<std::string>{"ID AB45", "REPLY ACK AB45  "}));
}

TEST_F(UnitIDSimulator, SplitAndGarbledRepliesAreRaisedAsTheyCame)
{
    const struct {
        const char* knob;
        const char* id;
        const char* reply;
    } cases[] = {{"FAULT SPLIT 2 5", "UNIT-000123", "UNIT-000123"},
                 {"FAULT SPLIT 1 0", "U7", "U7"},
                 {"FAULT GARBLE ON", "ABCD", "A?C?"}};
    for (const auto& c : cases) {
        received.clear();
        // Faults last until cleared, so one row's must not carry over into the next.
        Sim("FAULT CLEAR");
        Sim(c.knob);
        ASSERT_TRUE(link->SendUnitIDInfo(c.id));
        ASSERT_TRUE(WaitForReplies(1)) << c.knob;
        EXPECT_EQ(received, std::vector<AnsiString>{c.reply}) << c.knob;
    }
}

TEST_F(UnitIDSimulator, ADroppedReplyLeavesTheNextOneWhole)
{
    Sim("FAULT DROP 1");
    ASSERT_TRUE(link->SendUnitIDInfo("LOST"));
    // Waits for the request and its "DROPPED" entry, so that the single drop is spent on "LOST"
    // before "KEPT" goes out.
    ASSERT_TRUE(sim.WaitForLog(2));
    ASSERT_TRUE(link->SendUnitIDInfo("KEPT"));
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ(received, std::vector<AnsiString>{"KEPT"});
    EXPECT_EQ(sim.Log()[1], "DROPPED LOST");
}

TEST(UnitIDSimulatorControl, RefusesWhatItDoesNotKnow)
{
    kvtest::PtyPair pty;
    unitidsim::UnitIdTester sim(pty.FarFd());
    // Misspelt names, missing or surplus arguments, an unknown escape, and a NUL inside a REPLY
    // text, though SEND accepts one.
    for (const char* bad : {"FAULT GARBEL ON", "FAULT SPLIT 0", "FAULT DROP", "SEND", "SEND \\q",
                            "REPLY a\\0b", "LOG ALL", "NOPE", "PING x"})
        EXPECT_EQ(sim.Execute(bad).rfind("ERR", 0), 0u) << bad;
    EXPECT_EQ(sim.Execute("ping"), "OK unitid");
}

TEST_F(UnitIDSimulator, SendsWhatItIsToldEscapesDecoded)
{
    // Decoded, this is A, NUL, blank, B, \x01, blank, NUL: the 7 bytes of the answer. The link
    // trims the second reply to "B".
    EXPECT_EQ(Sim("SEND A\\0 B\\x01 \\0"), "OK 7");
    ASSERT_TRUE(WaitForReplies(2));
    EXPECT_EQ(received, (std::vector<AnsiString>{"A", "B"}));
}

}  // namespace
