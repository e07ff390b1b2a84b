// The variant QM-host datalog server's client events against the QM host simulator: an ERROR
// reply stops the machine, the host going does not; ACK and NAK set the reply flags. Its datalogs
// of the tester links' stored results, alone and combined, with the NAK's re-sends; its settings.
#include "links/tester/TestTCPIPServer.h"

#include "links/tester/TestTCPIP.h"
#include "platform/registry/Registry.h"
#include "sim/qmclient/QmClient.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/support/EventLoop.h"
#include "tests/variant/links/tester/TesterLinkShared.h"

#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class QMServer : public ::testing::Test {
protected:
    QMServer()
    {
        server_.Port = 0;
        server_.OnDiagnosticLine = [this](const AnsiString&, const AnsiString& text) {
            if (text.rfind(" RX: ", 0) == 0) ++received_;
            lastRead_ = text;
        };
        server_.OnTcpIpError = [this](const AnsiString& text, bool stop) {
            errors_.push_back({text, stop});
        };
        EXPECT_TRUE(server_.Open());
        std::string error;
        EXPECT_TRUE(host_.Connect("127.0.0.1", server_.ServerSocket->ListeningPort(), &error))
            << error;
        EXPECT_TRUE(kvtest::SpinUntil([this] { return server_.ClientConnected; }));
    }
    TTestTCPIPServer server_;
    qmclient::QmClient host_;
    std::vector<std::pair<std::string, bool>> errors_;
    int received_ = 0;  // messages from the host the server has read whole
    std::string lastRead_;
};

// Two tester links, as the tester form names its first two stations, each holding one unit's
// "DATA" reply, asked of its tester, one slot past its position, as the table index leaves it.
class QMServerDatalog : public QMServer {
protected:
    QMServerDatalog()
    {
        a_.DeviceName = "ZT-A1(FT)";
        b_.DeviceName = "ZT-A2(FC)";
        replyA_ = Result(a_, testerA_, 7);
        replyB_ = Result(b_, testerB_, 9);
        a_.ShiftResultHistory();
        b_.ShiftResultHistory();
        server_.SetTesterLinks(&a_, &b_, nullptr, nullptr);
    }
    ~QMServerDatalog() override { kvtest::ResetTesterLinkShared(); }

    // The link's reply to its data request, from a tester of its own that gives `bin`.
    static std::string Result(TTestTCPIP& link, std::unique_ptr<tcptester::TcpTester>& tester,
                              int bin)
    {
        tcptester::Options o;
        o.port = 0;
        o.bin = bin;
        o.program = "PRG_A";
        o.vars = {{"VF", "1.25"}, {"IR", "0.003"}};
        tester = std::make_unique<tcptester::TcpTester>(o);
        std::string error;
        EXPECT_TRUE(tester->Start(&error)) << error;
        link.IPPort = tester->Port();
        link.Connect();
        EXPECT_TRUE(kvtest::SpinUntil([&] { return link.Connected.load(); }));
        EXPECT_TRUE(link.SendDataRequest());
        EXPECT_TRUE(kvtest::SpinUntil([&] { return !link.GetResultText(0).empty(); }));
        return link.GetResultText(0);
    }

    std::unique_ptr<tcptester::TcpTester> testerA_, testerB_;
    TTestTCPIP a_{1}, b_{2};
    std::string replyA_, replyB_;
};

TEST_F(QMServer, AnErrorReplyStopsTheMachineAndTheHostGoingDoesNot)
{
    host_.SendRaw(host_.Frame("ACK     "));
    ASSERT_TRUE(kvtest::SpinUntil([this] { return server_.AckReceived.load(); }));
    host_.SendRaw(host_.Frame("NAK     "));
    ASSERT_TRUE(kvtest::SpinUntil([this] { return !server_.AckReceived; }));
    EXPECT_TRUE(errors_.empty());

    const std::string error = host_.Frame("ERROR   ");
    host_.SendRaw(error);
    ASSERT_TRUE(kvtest::SpinUntil([this] { return !errors_.empty(); }));
    EXPECT_EQ(errors_[0], std::make_pair("Error: " + error, true));

    host_.Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([this] { return errors_.size() == 2; }));
    EXPECT_EQ(errors_[1],
              std::make_pair(std::string("QM Disconnected ! Please ensure TCP connection "
                                         "in QM are ready before continue to run "
                                         "machine !"),
                             false));
}

TEST_F(QMServer, SixRepliesInOneMessageAreNoneOfThemTaken)
{
    std::string six;
    for (int i = 0; i < 6; ++i) six += host_.Frame("ACK     ");
    host_.SendRaw(six);
    ASSERT_TRUE(kvtest::SpinUntil([this] { return !errors_.empty(); }));
    EXPECT_EQ(errors_[0],
              std::make_pair(std::string("QMHost raw data contain more than 5 replies!"), true));
    EXPECT_FALSE(server_.AckReceived);
}

// A host that floods the server, with bytes outside any frame or with whole frames many to a
// read: the machine is stopped once for the run, not at every read, and the next frame after it
// is read as any other.
TEST_F(QMServer, AFloodIsOneFaultAndTheNextFrameIsTaken)
{
    std::string unknown;
    for (int i = 0; i < 20000; ++i) unknown += host_.Frame("HELLO   ");
    // The bytes of a flood that ends in a frame and the next frame may come in one read; the
    // next frame is sent once the flood is read (its last message read whole, or one more read
    // without an STX counted).
    const std::string lastUnknown = unknown.substr(unknown.rfind('\x02'));
    const struct {
        const char* what;
        std::string flood;
        const char* fault;
    } cases[] = {
        {"1 MiB without STX", std::string(1 << 20, 'x'),
         "Tester received raw data dont begin with STX!"},
        {"20 000 unknown frames", unknown, "QMHost raw data contain more than 5 replies!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        server_.SetAckReceived(false);
        host_.SendRaw(c.flood);
        if (c.flood == unknown)
            ASSERT_TRUE(kvtest::SpinUntil([&] {
                return lastRead_.size() >= lastUnknown.size() &&
                       lastRead_.compare(lastRead_.size() - lastUnknown.size(), lastUnknown.size(),
                                         lastUnknown) == 0;
            }));
        host_.SendRaw(host_.Frame("ACK     "));
        ASSERT_TRUE(kvtest::SpinUntil([this] { return server_.AckReceived.load(); }))
            << errors_.size() << " faults";
        ASSERT_EQ(errors_.size(), 1u) << errors_.back().first;
        EXPECT_EQ(errors_[0], std::make_pair(std::string(c.fault), true));
        // The repeats, counted into the application log at the good frame, under the server's
        // own function, not the callback's "operator()".
        const std::string counted = kvtest::AppLogLineWith(" more receive faults after \"");
        EXPECT_NE(counted.find("|TTestTCPIPServer("), std::string::npos) << counted;
    }
}

// The host cuts a reply off and sends the next one whole, in the same connection or after it
// came back: the cut-off frame is given up at the next frame's STX, and the whole reply (a NAK)
// is taken alone, not joined to the cut-off ACK before it.
TEST_F(QMServer, AFrameCutOffIsNotJoinedToTheNextOne)
{
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "after a reconnect" : "in the same connection");
        errors_.clear();
        server_.SetAckReceived(true);
        std::string cut = host_.Frame("ACK     ");
        cut.pop_back();  // its ETX never comes
        host_.SendRaw(cut);
        ASSERT_TRUE(kvtest::SpinUntil([this] { return !server_.HeldText().empty(); }));
        if (reconnect) {
            host_.Disconnect();
            ASSERT_TRUE(kvtest::SpinUntil([this] { return !server_.ClientConnected; }));
            std::string error;
            ASSERT_TRUE(host_.Connect("127.0.0.1", server_.ServerSocket->ListeningPort(), &error))
                << error;
            ASSERT_TRUE(kvtest::SpinUntil([this] { return server_.ClientConnected; }));
            errors_.clear();  // the host going, said as ever
        }
        const int before = received_;
        host_.SendRaw(host_.Frame("NAK     "));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return received_ > before; }));
        EXPECT_FALSE(server_.AckReceived) << lastRead_;
        EXPECT_TRUE(server_.HeldText().empty());
        if (!reconnect) {
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0].first,
                      "Tester raw data incomplete after maximum recursive loop "
                      "(64) or no ETX!");
        } else {
            EXPECT_TRUE(errors_.empty());
        }
    }
}

// A single datalog is the tester's reply re-framed: its header (station to command), the length
// of what follows, the XML and ETX. Each NAK brings the same frame again, three times at most;
// the reply then stays pending for the datalog job's time-out. The combined datalog of the two
// links carries the unit's final bin (the second station's) and both stations' parts.
TEST_F(QMServerDatalog, ANakBringsTheSameDatalogBackThreeTimesAndTheCombinedOneCarriesBoth)
{
    host_.Script({qmclient::QmClient::kNak, qmclient::QmClient::kNak, qmclient::QmClient::kNak,
                  qmclient::QmClient::kNak});
    server_.SendTestDatalog(1);
    EXPECT_TRUE(server_.ReplyPending);
    ASSERT_TRUE(kvtest::SpinUntil([this] { return received_ == 4; }))
        << host_.Count() << " datalogs, " << received_ << " replies";
    EXPECT_EQ(server_.ResendCount(), 3);
    EXPECT_TRUE(server_.ReplyPending);
    EXPECT_FALSE(server_.AckReceived);
    const AnsiString single = server_.GetLastText();

    // Answered ACK (the script's default after the four NAKs).
    server_.SetReplyPending(false);
    server_.SendCombinedTestDatalog(1, 2);
    ASSERT_TRUE(kvtest::SpinUntil([this] { return server_.AckReceived.load(); }));
    const std::vector<qmclient::Datalog> logs = host_.Datalogs();
    ASSERT_EQ(logs.size(), 5u);  // a fifth copy of the single datalog would have come first
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_TRUE(logs[i].wellFormed);
        EXPECT_FALSE(logs[i].combined);
        EXPECT_EQ(logs[i].raw, logs[0].raw);
        EXPECT_EQ(logs[i].header, replyA_.substr(1, 40));
        EXPECT_NE(logs[i].body.find("<Info Bin=\"7\" />"), std::string::npos) << logs[i].body;
        EXPECT_NE(logs[i].body.find("<Var Name=\"IR\" Value=\"0.003\" />"), std::string::npos);
    }
    EXPECT_EQ(single, logs[0].raw);
    const qmclient::Datalog& combined = logs[4];
    EXPECT_TRUE(combined.wellFormed);
    EXPECT_TRUE(combined.combined);
    EXPECT_EQ(combined.thBin, "9");
    EXPECT_EQ(combined.stations, (std::vector<std::string>{"ZT-A1(FT)", "ZT-A2(FC)"}));
    EXPECT_EQ(combined.header, replyA_.substr(1, 40));
    // The last text follows the type: the single datalog unless it is "Test 1 + 2 (Combine)".
    EXPECT_EQ(server_.GetLastText(), single);
    ASSERT_TRUE(server_.SetDATALogType(2));
    EXPECT_EQ(server_.GetLastText(), combined.raw);
    EXPECT_TRUE(errors_.empty());
}

// Each record counts only on its own acknowledgement, as the table datalog job takes them (it
// clears ReplyPending once it is done with the records it sent). The two tests' records of
// datalog type 3 go out together and one ACK answers only the first; an ACK that comes after
// the job gave its records up, or a second one for a record already taken, answers no record
// sent after it.
TEST_F(QMServerDatalog, EachRecordCountsOnlyOnItsOwnAcknowledgement)
{
    host_.SetDefault(qmclient::QmClient::kSilent);
    const auto answer = [&](const char* command8) {
        const int before = received_;
        ASSERT_TRUE(host_.SendRaw(host_.Frame(command8)));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return received_ > before; }));
    };
    const auto done = [&] {  // the job, done with what it sent
        server_.SetReplyPending(false);
        server_.SetAckReceived(false);
    };
    server_.SendTestDatalog(1);
    server_.SendTestDatalog(2);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.Count() == 2; }));
    answer("ACK     ");
    EXPECT_FALSE(server_.AckReceived);
    answer("ACK     ");
    EXPECT_TRUE(server_.AckReceived);
    done();
    answer("ACK     ");  // repeated
    server_.SendTestDatalog(1);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.Count() == 3; }));
    EXPECT_FALSE(server_.AckReceived);
    done();              // given up unanswered
    answer("ACK     ");  // late
    server_.SendTestDatalog(1);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.Count() == 4; }));
    EXPECT_FALSE(server_.AckReceived);
    answer("NAK     ");  // the record's own
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.Count() == 5; }));
    EXPECT_FALSE(server_.AckReceived);
    answer("ACK     ");
    EXPECT_TRUE(server_.AckReceived);
    EXPECT_TRUE(errors_.empty());
}

// Without a client, or for a link that holds no result, nothing is sent and no reply waits.
TEST_F(QMServerDatalog, NothingIsSentWithoutAResultOrAClient)
{
    a_.ShiftResultHistory();  // the unit moved on: no result one slot past the position
    server_.SendTestDatalog(1);
    server_.SendTestDatalog(3);  // no link
    server_.SendCombinedTestDatalog(1, 2);
    EXPECT_FALSE(server_.ReplyPending);
    host_.Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([this] { return !server_.ClientConnected; }));
    server_.SendTestDatalog(2);
    EXPECT_FALSE(server_.ReplyPending);
    EXPECT_EQ(host_.Count(), 0u);
}

// The settings are kept under the server's key and taken by the next server; a datalog type or
// port out of range is refused and changes nothing.
TEST(QMServerSettings, ChangedSettingsAreSavedAndOutOfRangeOnesRefused)
{
    {
        TTestTCPIPServer server;
        EXPECT_TRUE(server.SetDATALogType(3));
        EXPECT_FALSE(server.SetDATALogType(7));
        EXPECT_FALSE(server.SetDATALogType(-1));
        EXPECT_TRUE(server.SetPort(8911));
        EXPECT_FALSE(server.SetPort(0));
        EXPECT_FALSE(server.SetPort(65536));
        server.SetConnectServer(true);
    }
    TTestTCPIPServer next;
    EXPECT_EQ(next.DATALogType, 3);
    EXPECT_EQ(next.Port, 8911);
    EXPECT_TRUE(next.ConnectServer);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TTestTCPIPServer::RegistryKey, false));
    EXPECT_EQ(reg.ReadInteger("DATALogType"), 3);
    EXPECT_EQ(reg.ReadInteger("ServerPort"), 8911);
    next.SetConnectServer(false);
    next.SetDATALogType(6);
    next.SetPort(8910);
}

}  // namespace
