// The TCP tester link against the tester simulator.
#include "links/tester/TestTCPIP.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/links/TcpLinkFixture.h"
#include "tests/links/TesterLinkShared.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The class-wide counter and settings start over with every test.
const bool kSharedReset = [] {
    // Registered while statics are initialised, before a test runs; the bool only gives the lambda
    // a place to run. Tests below set MessageCounter, IOEOT, NumberOfRetry and SETVARType on the
    // class itself, and without the reset these would carry over into the next test.
    kvtest::AddProcessWideReset([] { kvtest::ResetTesterLinkShared(); });
    return true;
}();

// 44 characters, and part of the body lengths checked below: 44 + 19 = 63 for the data request, 44
// + 64 = 108 for a SETVAR of FT_Bin with a two-digit bin.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// The length field counts the XML without the ETX. With the clock frozen, 14:03:07.250 gives the
// time field 140307250. The counter is raised before it is used, so 42 becomes 000043.
TEST_F(TcpLinkTest, TheDataRequestIsSixtyThreeCharactersOfBody)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 2) + EncodeTime(14, 3, 7, 250));
    TTestTCPIP::MessageCounter = 42;
    // With the automatic reply off the request stays unanswered, so the link must still be waiting
    // at the end.
    tester_->SetAutoReply(false);
    link_->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 1; }));
    const tcptester::Frame f = tester_->Frames()[0];
    EXPECT_TRUE(f.wellFormed) << f.raw;
    EXPECT_EQ(f.station, "ZT01.000");
    EXPECT_EQ(f.time, "140307250");
    EXPECT_EQ(f.counter, "000043");
    EXPECT_EQ(f.cls, "CD");
    EXPECT_EQ(f.device, "QM0001");
    EXPECT_EQ(f.command, "DATA?   ");
    EXPECT_EQ(f.length, "00000063");
    EXPECT_EQ(f.body, kDecl + "<Data DataID=\"1\" />");
    EXPECT_EQ(f.body.size(), 63u);
    EXPECT_EQ(link_->GetLastDataRequest(), f.raw);
    EXPECT_TRUE(link_->IsAwaitingReply());
}

TEST_F(TcpLinkTest, ASetVarOfOneBinIs108CharactersAndItsAckIsNoted)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 2) + EncodeTime(14, 3, 7, 250));
    TTestTCPIP::MessageCounter = 43;
    link_->SendFTBin(12);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 1; }));
    const tcptester::Frame f = tester_->Frames()[0];
    // The whole frame is spelled out to pin its layout: after the STX come station 8, time 9,
    // counter 6, class 2 (CC here, CD for a data request), device padded to 7, command padded to 8
    // and length 8, then the body and the ETX.
    EXPECT_EQ(f.raw,
              "\x02ZT01.000140307250000044CCQM0001 SETVAR  00000108" + kDecl +
                  "<Data><VarList><Var Name=\"FT_Bin\" Value=\"12\" /></VarList></Data>\x03");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->SETVARAcknowledged.load(); }));
    EXPECT_FALSE(link_->IsAwaitingReply());
    EXPECT_EQ(link_->GetLastSETVARMessage(), f.raw);

    // Both variables travel in one VarList, SplitTestBinNo first, and a negative value keeps its
    // sign.
    link_->SendSplitTestAndFTBin(-4, 7);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 2; }));
    EXPECT_EQ(tester_->Frames()[1].body,
              kDecl +
                  "<Data><VarList><Var Name=\"SplitTestBinNo\" Value=\"-4\" /><Var "
                  "Name=\"FT_Bin\" Value=\"7\" /></VarList></Data>");
    EXPECT_TRUE(tester_->Frames()[1].wellFormed);
}

// A variable name from the settings cannot break the body open.
TEST_F(TcpLinkTest, AVariableNameIsEscapedInTheBody)
{
    // Taken as it is, the first quote would close the Name attribute and the rest would become an
    // element of its own. Quotes and angle brackets turn into entities; the slash and the equals
    // sign stay.
    link_->SetFTBinName("Bin\"/><Evil a=\"1");
    link_->SendFTBin(3);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 1; }));
    const tcptester::Frame f = tester_->Frames()[0];
    EXPECT_TRUE(f.wellFormed);
    EXPECT_NE(f.body.find("Name=\"Bin&quot;/&gt;&lt;Evil a=&quot;1\""), std::string::npos)
        << f.body;
}

// Three frames take 999999, 0 and 1: link_ has the first, link2 the wrapped 0 and link_ the third.
// The tester therefore sees 999999 followed by 000001, the 0 having gone to a frame that never
// left.
TEST_F(TcpLinkTest, TheCounterWrapsToZeroAndIsSharedByTheLinks)
{
    LinkRecord other;
    auto link2 = MakeLink(2, tester_->Port(), other);  // never connected: its frame is not sent
    TTestTCPIP::MessageCounter = 999998;
    tester_->SetAutoReply(false);
    link_->SendFTBin(1);
    link2->SendFTBin(1);
    EXPECT_EQ(TTestTCPIP::MessageCounter, 0);
    // A frame that could not go out is not kept as the last message, although it used up a number.
    EXPECT_EQ(link2->GetLastSETVARMessage(), "");
    EXPECT_TRUE(link2->IsAwaitingReply());  // the wait began all the same
    link_->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 2; }));
    EXPECT_EQ(tester_->Frames()[0].counter, "999999");
    EXPECT_EQ(tester_->Frames()[1].counter, "000001");
}

TEST_F(TcpLinkTest, AReplySplitOverThreeReadsIsHandledAtTheThird)
{
    Ask();
    const std::string data = tester_->Data(17);
    Chunk(data.substr(0, 10));
    // An incomplete read raises this count, and the read that completes the frame puts it back to
    // 0.
    EXPECT_EQ(link_->Received.ReadEventCount, 1);
    Chunk(data.substr(10, 60));
    EXPECT_TRUE(record_.bins.empty());
    Chunk(data.substr(70));
    EXPECT_EQ(record_.bins, std::vector<int>{17});
    EXPECT_EQ(link_->Received.ReadEventCount, 0);
    EXPECT_EQ(link_->GetResultBin(0), 17);
    // The stored text is the whole frame, joined again from pieces of 10, 60 and the remaining
    // characters.
    EXPECT_EQ(link_->GetResultText(0), data);
}

// The same stream cut at every size reaches the same result, and frames glued in one read are
// each handled in their order: the first DATA answers the one request awaited, the second is
// refused as unasked.
TEST_F(TcpLinkTest, GluedFramesAreHandledInOrder)
{
    // One data request and one SETVAR are open, so the ACK and the first DATA each have something
    // to answer.
    Ask();
    link_->SendFTBin(2);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 2; }));
    // Kept in a variable because the refusal line quotes this very frame in full.
    const std::string second = tester_->Data(6);
    Chunk(tester_->Ack() + tester_->Data(5) + second);
    EXPECT_TRUE(link_->SETVARAcknowledged);
    EXPECT_EQ(record_.bins, std::vector<int>{5});
    EXPECT_TRUE(record_.Reported("Tester DATA reply without a data request refused: " + second));
}

TEST_F(TcpLinkTest, FiveFramesInOneReadAreNotHandledThenOrLater)
{
    // With a request and a SETVAR both open, an ACK handled by mistake would show in the flag and
    // in the wait.
    Ask();
    link_->SendFTBin(2);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 2; }));
    std::string five;
    for (int i = 0; i < 5; ++i) five += tester_->Ack();
    Chunk(five);
    EXPECT_TRUE(record_.Reported("Tester raw data contain more than 4 replies!"));
    EXPECT_FALSE(link_->SETVARAcknowledged);
    EXPECT_TRUE(link_->IsAwaitingReply());

    // The whole block went: a later read is a block of its own, and none of the five frames is
    // handled with it.
    Chunk(tester_->Data(9));
    // The data request from the start of the test is still open, and it is what this reply
    // answers.
    EXPECT_EQ(record_.bins, std::vector<int>{9});
    EXPECT_FALSE(link_->SETVARAcknowledged);
}

// The other side of the limit: four frames in one block are still all looked at, while five are
// dropped whole.
TEST_F(TcpLinkTest, FourFramesInOneReadAreAllHandled)
{
    Ask();
    std::vector<std::string> frames;
    // Different bins tell the frames apart, so the refusals can be matched to the second, third
    // and fourth.
    for (int bin = 1; bin <= 4; ++bin) frames.push_back(tester_->Data(bin));
    Chunk(frames[0] + frames[1] + frames[2] + frames[3]);
    // The first answers the one request awaited; the others are each refused, in their order.
    EXPECT_EQ(record_.bins, std::vector<int>{1});
    for (size_t n = 1; n < 4; ++n)
        EXPECT_TRUE(
            record_.Reported("Tester DATA reply without a data request refused: " + frames[n]))
            << n;
}

TEST_F(TcpLinkTest, ABlockWithoutEtxIsAbandonedAtItsFifthReadEvent)
{
    // The literal is split after the STX because a hex escape swallows all hex digits that follow
    // it, and a, b and c are such digits.
    Chunk(
        "\x02"
        "abc");
    Chunk("def");
    Chunk("ghi");
    Chunk("jkl");
    EXPECT_EQ(link_->Received.ReadEventCount, 4);
    // The count stood at 4 just before, so this fifth event is the one that gives up.
    Chunk("mno");
    EXPECT_TRUE(
        record_.Reported("Tester raw data incomplete after maximum recursive loop or no ETX!"));
    // What that event left unread is read next, as the start of a block.
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return record_.Reported("Tester received raw data dont begin with STX!"); }));
    // A normal exchange works again, so the abandoned block leaves nothing in front of the next
    // one.
    Ask();
    Chunk(tester_->Data(8));
    EXPECT_EQ(record_.bins, std::vector<int>{8});
}

TEST_F(TcpLinkTest, ANulByteArrivesAsTheCharacterTwo)
{
    Ask();
    std::string data = tester_->Data(1);
    // Counting from the B, the digit is at offset 5, after the equals sign and the quote. It
    // becomes a NUL byte, which the link reads as the character 2, so the reply counts as bin 2.
    data[data.find("Bin=\"1\"") + 5] = '\0';
    Chunk(data);
    EXPECT_EQ(record_.bins, std::vector<int>{2});
}

// make is a plain function pointer, so the cases are lambdas without captures, and a frame is
// built from the tester only when its turn comes.
struct BadReply {
    const char* what;
    std::string (*make)(tcptester::TcpTester&);
    const char* report;
};

// Two reports are told apart. A command or XML the link cannot use makes the reply invalid, while
// a sound DATA frame whose bin is missing, not a number or too long fails at the bin.
TEST_F(TcpLinkTest, BadRepliesAreReportedAndHandNothingOn)
{
    const BadReply cases[] = {
        {"ERROR with three spaces",
         [](tcptester::TcpTester& t) { return t.ReplyFrame("ERROR   0", ""); },
         "Tester reply invalid. Cannot process!"},
        {"no key", [](tcptester::TcpTester& t) { return t.ReplyFrame("HELLO   ", ""); },
         "Tester reply invalid. Cannot process!"},
        {"DATA with a broken body",
         [](tcptester::TcpTester& t) {
             // Info is never closed, so the body is refused as XML even though the bin in it reads
             // 3.
             return t.ReplyFrame("DATA    ",
                                 "<?xml version=\"1.0\" ?><Data><Info Bin=\"3\"></Data>");
         },
         "Tester reply invalid. Cannot process!"},
        {"DATA without a body",
         [](tcptester::TcpTester& t) { return t.ReplyFrame("DATA    ", "Bin=\"3\""); },
         "Tester reply invalid. Cannot process!"},
        {"bin x", [](tcptester::TcpTester& t) { return t.Data("x"); },
         "Tester invalid data extracted for bin no!"},
        {"bin too long", [](tcptester::TcpTester& t) { return t.Data("12345678901"); },
         "Tester invalid data extracted for bin no!"},
        {"no bin",
         [](tcptester::TcpTester& t) {
             return t.ReplyFrame("DATA    ", "<?xml version=\"1.0\" ?><Data DataID=\"1\" />");
         },
         "Tester invalid data extracted for bin no!"},
        // A body that holds a key is still judged by its command.
        {"ACK inside a DATA body", [](tcptester::TcpTester& t) { return t.Data("ACK     "); },
         "Tester invalid data extracted for bin no!"},
    };
    // A good reply first puts 4 in slot 0, so a bad one that cleared or replaced it would be seen.
    Ask();
    Chunk(tester_->Data(4));
    for (const BadReply& c : cases) {
        // Several cases share a report text, and a line left from an earlier case would satisfy
        // this one.
        record_.reports.clear();
        // A fresh request per case, so the reply is refused for its content and not for being
        // unasked.
        Ask();
        Chunk(c.make(*tester_));
        EXPECT_TRUE(record_.Reported(c.report)) << c.what;
        EXPECT_EQ(record_.bins, std::vector<int>{4}) << c.what;
        EXPECT_EQ(link_->GetResultBin(0), 4) << c.what;
    }
    EXPECT_EQ(link_->GetLastBin(), 4);
}

// No request is made first: an error reply is taken without one. The window text quotes the whole
// frame.
TEST_F(TcpLinkTest, AnErrorReplyGoesToTheErrorWindow)
{
    const std::string error = tester_->Error("contact fail");
    Chunk(error);
    ASSERT_EQ(record_.errors.size(), 1u);
    EXPECT_EQ(record_.errors[0], "TH received error message from ZT (" + error + ")");
}

TEST_F(TcpLinkTest, EndOfTestAsksForDataUnlessItComesThroughThePlc)
{
    Chunk(tester_->Eot());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 1; }));
    EXPECT_EQ(tester_->Frames()[0].command, "DATA?   ");
    // Waiting for the reply keeps it out of the next part, where Chunk could take it for the event
    // of its own bytes.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return record_.bins.size() == 1; }));  // the reply

    TTestTCPIP::IOEOT = true;
    Chunk(tester_->Eot());
    // No second request should come, so this allows 100 ms for one and lets the count below
    // decide.
    kvtest::SpinUntil([&] { return tester_->FrameCount() > 1; }, std::chrono::milliseconds(100));
    EXPECT_EQ(tester_->FrameCount(), 1u);
}

// The ACK ends the wait, but the flag belongs to SETVAR and stays false when the message being
// answered was a data request.
TEST_F(TcpLinkTest, AnAckAfterADataRequestIsNoSetVarAcknowledgement)
{
    tester_->SetAutoReply(false);
    link_->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= 1; }));
    Chunk(tester_->Ack());
    EXPECT_FALSE(link_->IsAwaitingReply());
    EXPECT_FALSE(link_->SETVARAcknowledged);
}

// After k shifts the bin stands in slot k and slot k - 1 reads 0, for k from 1 to 40. The 41st
// shift drops it, and asking for a slot outside 0 to 40 gives 0 or an empty text rather than
// reaching past the register.
TEST_F(TcpLinkTest, AUnitsResultFollowsItThroughTheRegister)
{
    Ask();
    Chunk(tester_->Data(21));
    for (int k = 1; k <= 40; ++k) {
        link_->ShiftResults();
        ASSERT_EQ(link_->GetResultBin(k), 21) << k;
        ASSERT_EQ(link_->GetResultBin(k - 1), 0) << k;
    }
    link_->ShiftResults();  // past the last slot
    EXPECT_EQ(link_->GetResultBin(40), 0);
    EXPECT_EQ(link_->GetResultBin(41), 0);
    EXPECT_EQ(link_->GetResultText(-1), "");
}

TEST_F(TcpLinkTest, ALostConnectionStopsTheMachineAndIsReestablished)
{
    tester_->Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_->Connected; }));
    EXPECT_EQ(link_->LinkState, 2);
    EXPECT_EQ(link_->StatusText, "Tester 1: Disconnected");
    EXPECT_EQ(record_.stops, 1);
    EXPECT_TRUE(link_->ReconnectNeeded);
    // Taken before the tick, so the wait below sees a new accept and not the old one.
    const int accepted = tester_->Peer().Accepted();
    // MakeLink stopped the timer, so the lost state holds still for the checks above until the
    // test ticks by hand.
    link_->ReconnectTimerTick(nullptr);
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return link_->Connected && tester_->Peer().Accepted() > accepted; }));
    EXPECT_EQ(link_->LinkState, 1);
    EXPECT_EQ(link_->StatusText, "Tester 1: Connected");
    // Success clears the count, so a later loss starts again with its full number of tries.
    EXPECT_EQ(link_->ConnectAttempts, 0);
}

// More bytes than any block holds and no frame among them (a flood, or a frame no read can
// take): the tester is dropped with a line on the error window, and asked back as after a loss.
TEST_F(TcpLinkTest, AFloodWithoutAWholeFrameDropsTheTester)
{
    ASSERT_TRUE(tester_->SendRaw("\x02" + std::string(40000, 'x')));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_->Connected; }));
    EXPECT_EQ(record_.errors, std::vector<AnsiString>{"Tester1 sent more than 16384 bytes without "
                                                      "a whole frame: connection dropped"});
    EXPECT_EQ(link_->LinkState, 2);
    EXPECT_EQ(record_.stops, 1);
    EXPECT_TRUE(link_->ReconnectNeeded);
    EXPECT_TRUE(tester_->Peer().WaitFor([&] { return !tester_->Peer().HasClient(); }));
    // Bytes left here would stand in front of the first frame on the new connection.
    EXPECT_EQ(link_->Received.ReceivedText, "");

    // Asked back, the link starts afresh: a frame is taken again.
    link_->ReconnectTimerTick(nullptr);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->Connected && tester_->Peer().HasClient(); }));
    Ask();
    Chunk(tester_->Data(4));
    EXPECT_EQ(record_.bins, std::vector<int>{4});
}

// Frames that keep completing are never a flood, however many come.
TEST_F(TcpLinkTest, ManyWholeFramesAreNoFlood)
{
    // A round sends the reply to its own request with an ACK glued behind it, 80 frames in all,
    // with bins running from 1 to 9 and starting over.
    for (int i = 0; i < 40; ++i) {
        Ask();
        Chunk(tester_->Data(1 + i % 9) + tester_->Ack());
    }
    EXPECT_EQ(record_.bins.size(), 40u);
    EXPECT_TRUE(link_->Connected);
    EXPECT_TRUE(record_.errors.empty());
}

// Connect makes the first attempt, and a tick either starts the next or gives up. With
// NumberOfRetry at 3, the first two ticks start attempts 2 and 3, and the third tick shows the box
// instead.
TEST_F(TcpLinkTest, AnUnreachableTesterIsTriedNumberOfRetryTimesThenGivenUpWithABox)
{
    vcl::ScriptedDialogs dialogs;
    link_->Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_->Connected; }));
    tester_->SetRefusing(true);
    TTestTCPIP::NumberOfRetry = 3;
    link_->Connect();
    std::vector<AnsiString> statuses;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // An attempt is over once the socket is no longer active; the status text then carries its
        // number.
        ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_->ClientSocket->Active(); })) << attempt;
        statuses.push_back(link_->StatusText);
        EXPECT_TRUE(link_->ReconnectNeeded);
        link_->SendFTBin(1);  // nothing goes out between attempts
        EXPECT_EQ(link_->GetLastSETVARMessage(), "");
        EXPECT_EQ(dialogs.count(), 0u);
        link_->ReconnectTimerTick(nullptr);
    }
    EXPECT_EQ(statuses, (std::vector<AnsiString>{"Tester 1: Reconnect..1", "Tester 1: Reconnect..2",
                                                 "Tester 1: Reconnect..3"}));
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Reconnect timeout        \n\n\n\n\n");
    EXPECT_EQ(dialogs.last().caption, "Disconnected Tester 1");
    EXPECT_EQ(dialogs.last().icon, vcl::mtError);
    EXPECT_EQ(link_->LinkState, 3);
    EXPECT_EQ(link_->StatusText, "Reconnect timeout");
    EXPECT_FALSE(link_->ReconnectNeeded);
    link_->ReconnectTimerTick(nullptr);  // given up: the ticks do nothing more
    EXPECT_EQ(dialogs.count(), 1u);

    tester_->SetRefusing(false);
    // Giving up ends only the automatic tries: a direct Connect still works.
    EXPECT_TRUE(ConnectTo(*link_, *tester_));
}

TEST_F(TcpLinkTest, TheTesterDatalogHoldsEveryFrameSentAndTheAcknowledgement)
{
    link_->SetActivateTestDatalogLogOption(true);
    // The blanks and the line end around the lot text are dropped, so the name is built from the
    // index 1, the tester and the bare lot.
    ASSERT_TRUE(link_->StartTestDatalog(1, "  20260302_LOT7 \r\n"));
    EXPECT_EQ(link_->TestDatalogFileName, "1-Tester1_20260302_LOT7.txt");
    link_->SendFTBin(3);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->SETVARAcknowledged.load(); }));
    // Closed before the file is read, so that the lines are in it; closing also clears the file
    // name.
    link_->CloseTestDatalog();
    // Opened as binary so that the CR LF at the end of a line compares as it was written.
    std::ifstream in(rtl::NativePath("Datalog\\TestDatalog\\1-Tester1_20260302_LOT7.txt"),
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find(" TX: Send: \x02ZT01.000"), std::string::npos) << log;
    EXPECT_NE(log.find(" RX: Loop:1 Byte:"), std::string::npos) << log;
    EXPECT_NE(log.find(" Message: Received SETVAR ACK from Tester !\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(link_->TestDatalogFileName, "");
}

// With no lot open the lines belong to no lot: no file is named or made.
TEST_F(TcpLinkTest, WithNoLotOpenTheDatalogNamesNoFile)
{
    link_->SetActivateTestDatalogLogOption(true);
    link_->SendFTBin(3);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->SETVARAcknowledged.load(); }));
    EXPECT_EQ(link_->TestDatalogFileName, "");
    const std::filesystem::path folder = rtl::NativePath("Datalog\\TestDatalog\\");
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
}

TEST_F(TcpLinkTest, ALotTextThatIsNoFileNameMakesNoDatalog)
{
    link_->SetActivateTestDatalogLogOption(true);
    // Both kinds of path separator are refused, so a lot text cannot choose the folder. The call
    // answers false and no name is set.
    EXPECT_FALSE(link_->StartTestDatalog(1, "..\\..\\evil"));
    EXPECT_FALSE(link_->StartTestDatalog(1, "a/b"));
    EXPECT_EQ(link_->TestDatalogFileName, "");
    EXPECT_FALSE(FileExists("evil.txt"));
}

TEST(TcpLinkSettings, ASharedSettingReachesEveryLinksKeyWhenSaved)
{
    LinkRecord r;
    auto link1 = MakeLink(1, 9001, r);
    auto link4 = MakeLink(4, 9004, r);
    ASSERT_TRUE(link1->SetSETVARType(3));
    EXPECT_FALSE(link1->SetSETVARType(7));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    for (int n = 1; n <= 4; ++n) {
        // The false means a missing key is not created, so opening it shows that the save wrote
        // all four, although only links 1 and 4 exist here.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\" + IntToStr(n), false))
            << n;
        EXPECT_EQ(reg.ReadInteger("SETVARType"), 3) << n;
        reg.CloseKey();
    }
    // A link loading after an older key keeps the value in effect.
    TTestTCPIP::SETVARType = 0;
    // The class-wide value was put to 0 by hand; building link 4 again brings back the 3 saved
    // before.
    auto again = MakeLink(4, 9004, r);
    EXPECT_EQ(TTestTCPIP::SETVARType, 3);
}

TEST(TcpLinkSettings, RangesAndAddresses)
{
    LinkRecord r;
    auto link = MakeLink(2, 9002, r);
    EXPECT_EQ(link->GetDeviceID(), "QM0002");
    EXPECT_EQ(link->GetDeviceName(), "ZT2");
    // The highest position taken is 39, one short of the register's last slot, 40.
    EXPECT_FALSE(link->SetPositionTester(40));
    EXPECT_FALSE(link->SetPositionTester(-1));
    EXPECT_TRUE(link->SetPositionTester(39));
    // 0 and 65536 lie just outside the range of a port number, and a refused port leaves 9002 in
    // place.
    EXPECT_FALSE(link->SetIPPort(0));
    EXPECT_FALSE(link->SetIPPort(65536));
    EXPECT_EQ(link->IPPort, 9002);
    // The text is split at the dots into four parts; when only three are given, the last is left
    // empty.
    link->SetIPAddress("10.1.2");
    EXPECT_EQ(link->IPAddressC, "2");
    EXPECT_EQ(link->IPAddressD, "");
    link->SetIPAddress("192.168.0.7");
    EXPECT_EQ(link->GetIPAddress(), "192.168.0.7");
    // Saved explicitly, then read back by a new link with the same number.
    link->SaveToRegistry();
    auto reloaded = MakeLink(2, 9002, r);
    EXPECT_EQ(reloaded->PositionTester, 39);
    EXPECT_EQ(reloaded->GetIPAddress(), "192.168.0.7");
}

// The hand-over thread's calls against the GUI thread running the socket: every frame reaches
// the tester whole and no call races the socket or the register.
TEST_F(TcpLinkTest, SendersFromAnotherThreadQueueTheirWritesToTheGuiThread)
{
    constexpr int kFrames = 200;
    tester_->SetAutoReply(false);
    std::atomic<bool> done{false};
    std::thread handOver([&] {
        for (int i = 0; i < kFrames; ++i) {
            link_->ShiftResults();
            link_->SetSETVARSent(true);
            link_->SetSETVARAcknowledged(false);
            (void)link_->GetResultBin(1);
            (void)link_->GetResultText(1);
            // Odd rounds send a SETVAR and even rounds a data request, 100 of each, so two message
            // types share the one counter and queue.
            if (i % 2)
                link_->SendFTBin(i);
            else
                link_->SendDataRequest();
            (void)link_->GetLastSETVARMessage();
        }
        done = true;
    });
    // The writes are done by this thread's pump, so it has to run while the other thread sends,
    // and on until the 200th frame is in even after done is set.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return done && tester_->FrameCount() == kFrames; },
                                  std::chrono::milliseconds(20000)));
    handOver.join();
    // The counter starts at 0, so the frames must carry 1 to 200 without a gap: a frame numbered
    // first but queued second would break the run.
    int counter = 0;
    for (const auto& f : tester_->Frames()) {
        EXPECT_TRUE(f.wellFormed) << f.raw;
        EXPECT_EQ(std::stoi(f.counter), ++counter);  // in the order they were built
    }
    // Replies meanwhile reach the register on the GUI thread while the thread reads it. The reply
    // answers a request of its own: the thread's last shift (an index) gave up those before it.
    link_->SendDataRequest();
    // These reads run beside the reply's arrival and may see slot 0 before or after it, so their
    // values are ignored; the slot is checked once the thread has joined.
    std::thread reader([&] {
        for (int i = 0; i < 1000; ++i) (void)link_->GetResultBin(0);
    });
    Chunk(tester_->Data(3));
    reader.join();
    EXPECT_EQ(link_->GetResultBin(0), 3);
}

}  // namespace
