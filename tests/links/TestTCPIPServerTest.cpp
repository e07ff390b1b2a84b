// The QM-host datalog server against the QM host simulator, fed by two tester links that took
// "DATA" replies from tester simulators.
#include "links/tester/TestTCPIPServer.h"
#include "sim/qmclient/QmClient.h"
#include "tests/links/TcpLinkFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Serves as a marker too: the eight characters just before it in a frame are the length field. It
// is 44 characters long, which the expected lengths below include.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// MakeLink's callbacks keep a reference to record, so a Side must stay where it is once filled.
// Members are destroyed in reverse order: the link goes first, while the record it writes to and
// the tester it talks to still exist.
struct Side {
    std::unique_ptr<tcptester::TcpTester> tester;
    LinkRecord record;
    std::unique_ptr<TTestTCPIP> link;
};

// SpinUntil pumps the socket events on the test's thread, so what a peer causes shows only after
// such a wait, while what a server call sets itself can be checked at once. ServerState reads 4
// when listening with no client yet, 1 with a client, 2 once the last one has gone and 0 when the
// port could not be opened.
class QMServerTest : public ::testing::Test {
protected:
    // Port, callbacks and links are in place before Open, so nothing the server reports is missed.
    // Testers 3 and 4 get no link, which a later test relies on. The ASSERT macros cannot stand in
    // a constructor, hence EXPECT here and the void helper MakeSide.
    QMServerTest()
    {
        MakeSide(a_, 1, "PRG_A", {{"VF", "1.25"}});
        MakeSide(b_, 2, "PRG_B", {{"IR", "0.02"}});
        server_ = std::make_unique<TTestTCPIPServer>();
        server_->PollTimer->setEnabled(false);
        server_->ServerPort = 0;  // an ephemeral port, so tests run side by side
        server_->OnDiagnosticLine = [this](const AnsiString&, const AnsiString& t) {
            reports_.push_back(t);
        };
        server_->OnTcpIpError = [this](const AnsiString& t) { errors_.push_back(t); };
        server_->OnStopRequest = [this] { ++stops_; };
        server_->OnConnectionLine = [this](const AnsiString& t) { lines_.push_back(t); };
        server_->SetTesterLinks(a_.link.get(), b_.link.get(), nullptr, nullptr);
        EXPECT_EQ(server_->Open(), 0);
        EXPECT_EQ(server_->ServerState, 4);
    }

    // The tester is started before the link is made, because its port is known only then. The
    // device follows the same rule as in MakeLink, so both ends agree: 1 gives QM0001 and 2 gives
    // QM0002.
    void MakeSide(Side& s, int n, const std::string& program,
                  std::vector<std::pair<std::string, std::string>> vars)
    {
        tcptester::Options o;
        o.port = 0;
        o.program = program;
        o.vars = std::move(vars);
        o.device = n == 1 ? "QM0001" : "QM0002";
        s.tester = std::make_unique<tcptester::TcpTester>(o);
        std::string error;
        ASSERT_TRUE(s.tester->Start(&error)) << error;
        s.link = MakeLink(n, s.tester->Port(), s.record);
        ASSERT_TRUE(ConnectTo(*s.link, *s.tester));
    }

    // One unit tested by both links with these bins, then indexed once.
    void Unit(int binA, int binB)
    {
        for (const auto& entry : {std::pair{&a_, binA}, std::pair{&b_, binB}}) {
            Side* side = entry.first;
            const int bin = entry.second;
            // The number of bins, not their value, shows the new reply, so a unit with the same
            // bin as the one before is still waited for.
            const size_t before = side->record.bins.size();
            side->tester->SetBin(bin);
            side->link->SendDataRequest();
            ASSERT_TRUE(kvtest::SpinUntil([&] { return side->record.bins.size() > before; }));
        }
        // Shifted only when both replies are in: the index moves each from slot 0 to slot 1 and
        // leaves slot 0 empty for the next unit.
        a_.link->ShiftResults();
        b_.link->ShiftResults();
    }

    // Connect can return before the server has handled the accept, which needs this thread to
    // pump; a datalog sent in that gap would find no client.
    void ConnectHost(qmclient::QmClient& host)
    {
        std::string error;
        ASSERT_TRUE(host.Connect("127.0.0.1", server_->ServerSocket->ListeningPort(), &error))
            << error;
        ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ServerState == 1; }));
    }

    // True once at least n datalogs have come. A surplus goes unnoticed here, so a test with an
    // upper bound checks Count itself.
    bool Datalogs(qmclient::QmClient& host, size_t n)
    {
        return kvtest::SpinUntil([&] { return host.Count() >= n; });
    }

    // Declared before server_ and so destroyed after it: the server holds plain pointers to both
    // links.
    Side a_, b_;
    std::unique_ptr<TTestTCPIPServer> server_;
    std::vector<AnsiString> reports_, errors_, lines_;
    int stops_ = 0;
};

// The tester's reply passes through with its header and XML as they were. The length field alone
// changes, from 161 to 162, because the count sent to the host takes in the closing ETX and the
// tester's does not.
TEST_F(QMServerTest, ASingleDatalogCountsItsEtxInTheLength)
{
    qmclient::QmClient host;
    ConnectHost(host);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].rfind("QM Host connected from 127.0.0.1:", 0), 0u) << lines_[0];
    Unit(3, 5);
    const std::string reply = a_.link->GetResultText(1);
    ASSERT_EQ(reply.substr(reply.find(kDecl) - 8, 8), "00000161");

    server_->SendDatalog(1);
    // Set by the send itself, before the host's answer can be pumped in.
    EXPECT_TRUE(server_->ReplyPending);
    ASSERT_TRUE(Datalogs(host, 1));
    const qmclient::Datalog d = host.Datalogs()[0];
    EXPECT_TRUE(d.wellFormed) << d.raw;
    EXPECT_FALSE(d.combined);
    EXPECT_EQ(d.length, "00000162");
    // Character 0 is the STX. The next 40 are station 8, time 9, counter 6, class 2, device 7 and
    // command 8; the length field follows them.
    EXPECT_EQ(d.header, reply.substr(1, 40));
    EXPECT_EQ(d.body, reply.substr(reply.find(kDecl)));  // the XML unchanged, with its ETX
    EXPECT_EQ(server_->GetLastDatalog(), d.raw);
    // A host without a script answers ACK, which sets this flag and ends the wait.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->AckReceived.load(); }));
    EXPECT_FALSE(server_->IsAwaitingReply());
}

// The length is 301: declaration 44, opening Data tag 17, THBin element 18, 107 for each of the
// two tests, closing tag 7, and 1 for the ETX. THBin is the second test's bin, 5 here.
TEST_F(QMServerTest, TheCombinedDatalogCarriesBothTestsWithTheirStations)
{
    qmclient::QmClient host;
    ConnectHost(host);
    Unit(3, 5);
    server_->SetDATALogType(2);
    server_->SendCombinedDatalog(1, 2);
    ASSERT_TRUE(Datalogs(host, 1));
    const qmclient::Datalog d = host.Datalogs()[0];
    EXPECT_TRUE(d.wellFormed) << d.raw;
    EXPECT_EQ(d.length, "00000301");
    EXPECT_EQ(d.thBin, "5");
    EXPECT_EQ(d.stations, (std::vector<std::string>{"ZT1", "ZT2"}));
    EXPECT_EQ(d.body, kDecl +
                          "<Data DataID=\"1\"><Info THBin=\"5\" />"
                          "<Info Bin=\"3\" /><ProgramInfo Station=\"ZT1\" Name=\"PRG_A\" />"
                          "<VarList><Var Name=\"VF\" Value=\"1.25\" /></VarList>"
                          "<Info Bin=\"5\" /><ProgramInfo Station=\"ZT2\" Name=\"PRG_B\" />"
                          "<VarList><Var Name=\"IR\" Value=\"0.02\" /></VarList></Data>\x03");
    EXPECT_EQ(server_->GetLastDatalog(), d.raw);
}

// A second bin of 0 does not count as a result for THBin: 7 and 0 give 7, where 3 and 5 gave 5.
TEST_F(QMServerTest, TheSecondTestsBinZeroTakesTheFirstsForTHBin)
{
    qmclient::QmClient host;
    ConnectHost(host);
    Unit(7, 0);
    server_->SendCombinedDatalog(1, 2);
    ASSERT_TRUE(Datalogs(host, 1));
    EXPECT_EQ(host.Datalogs()[0].thBin, "7");
}

// A station name from the settings cannot break the datalog's XML.
TEST_F(QMServerTest, AStationNameIsEscaped)
{
    qmclient::QmClient host;
    ConnectHost(host);
    a_.link->SetDeviceName("Z\"1");
    Unit(1, 2);
    server_->SendCombinedDatalog(1, 2);
    ASSERT_TRUE(Datalogs(host, 1));
    // The quote inside the name has to arrive as an entity, or it would end the attribute right
    // after the Z.
    EXPECT_NE(host.Datalogs()[0].body.find("Station=\"Z&quot;1\""), std::string::npos);
}

// One send and four re-sends make five datalogs. The fifth NAK brings no other; it ends the wait
// and puts the re-send count back to 0. The copies match byte for byte, so time and counter in the
// header are not renewed for a re-send.
TEST_F(QMServerTest, ANakBringsTheSameDatalogAgainAtMostFourTimes)
{
    qmclient::QmClient host;
    host.Script({qmclient::QmClient::kNak, qmclient::QmClient::kNak, qmclient::QmClient::kNak,
                 qmclient::QmClient::kNak, qmclient::QmClient::kNak});
    ConnectHost(host);
    Unit(3, 5);
    server_->SendDatalog(1);
    ASSERT_TRUE(Datalogs(host, 5));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !server_->IsAwaitingReply(); }));
    EXPECT_EQ(server_->GetResendCount(), 0);  // the fifth NAK reached the limit
    const auto logs = host.Datalogs();
    for (const auto& d : logs) EXPECT_EQ(d.raw, logs[0].raw);
    EXPECT_FALSE(server_->AckReceived);
    EXPECT_TRUE(server_->ReplyPending);  // left for the hand-over thread's own time-out
    // Gives a sixth datalog 100 ms to turn up; the count on the next line decides, not the result
    // of this wait.
    kvtest::SpinUntil([&] { return host.Count() > 5; }, std::chrono::milliseconds(100));
    EXPECT_EQ(host.Count(), 5u);
}

// Two records sent one after the other, as datalog type 3 sends both tests, answered in one
// block: the ACK takes the first, the NAK brings the second again.
TEST_F(QMServerTest, AnAckAndANakInOneBlockAreBothHandled)
{
    qmclient::QmClient host;
    // The host stays silent, so the replies written by hand below are the only ones the server
    // gets.
    host.SetDefault(qmclient::QmClient::kSilent);
    ConnectHost(host);
    Unit(3, 5);
    server_->SendDatalog(1);
    server_->SendDatalog(2);
    ASSERT_TRUE(Datalogs(host, 2));
    host.SendRaw(host.Frame("ACK     ") + host.Frame("NAK     "));
    ASSERT_TRUE(Datalogs(host, 3));  // the NAK's re-send
    EXPECT_EQ(host.Datalogs()[2].raw, host.Datalogs()[1].raw);
    // The ACK was handled first, yet the flag reads false once the NAK is in: the second record is
    // still unacknowledged.
    EXPECT_FALSE(server_->AckReceived);
    EXPECT_EQ(server_->GetResendCount(), 1);
    // A whole frame whose command is neither ACK nor NAK gets a log line of its own.
    host.SendRaw(host.Frame("HUH     "));
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return std::count(reports_.begin(), reports_.end(),
                          "QMHost reply invalid. Cannot process!") == 1;
    }));
}

TEST_F(QMServerTest, EveryClientGetsEveryDatalog)
{
    qmclient::QmClient first, second;
    ConnectHost(first);
    std::string error;
    ASSERT_TRUE(second.Connect("127.0.0.1", server_->ServerSocket->ListeningPort(), &error));
    // ServerState is already 1 from the first client, so the client count is what shows that the
    // second was accepted.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ClientCount() == 2; }));
    Unit(3, 5);
    server_->SendDatalog(2);
    ASSERT_TRUE(Datalogs(first, 1));
    ASSERT_TRUE(Datalogs(second, 1));
    EXPECT_EQ(first.Datalogs()[0].raw, second.Datalogs()[0].raw);
}

// Three ways to have nothing to send: no client, an empty slot and no link for the tester.
// ReplyPending stays false in all three, so there is no waiting for an answer that cannot come.
TEST_F(QMServerTest, NothingIsSentWithoutAClientOrAStoredReply)
{
    Unit(3, 5);
    server_->SendDatalog(1);
    EXPECT_FALSE(server_->ReplyPending);
    EXPECT_EQ(server_->GetLastDatalog(), "");
    qmclient::QmClient host;
    // With a client present, the refusals that follow are due to the slot and the missing link
    // alone.
    ConnectHost(host);
    a_.link->ShiftResults();  // the unit has moved on: nothing at the slot
    server_->SendDatalog(1);
    EXPECT_FALSE(server_->ReplyPending);
    server_->SendDatalog(3);  // no link given for tester 3
    EXPECT_FALSE(server_->ReplyPending);
}

TEST_F(QMServerTest, AClientThatGoesStopsTheMachine)
{
    qmclient::QmClient host;
    ConnectHost(host);
    host.Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ServerState == 2; }));
    // The counts are exact: one loss asks for one stop and shows one message.
    EXPECT_EQ(stops_, 1);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              "QM Disconnected ! Please ensure TCP connection in QM are ready before "
              "continue to run machine !");
    EXPECT_EQ(lines_.back().rfind("QM Host disconnected from 127.0.0.1:", 0), 0u);
    EXPECT_EQ(server_->ClientCount(), 0);
}

// The protocol names no client: a second one that comes and goes (a port scan, a stale
// session) while the QM host stays connected neither stops the machine nor shows the host gone.
TEST_F(QMServerTest, ASecondClientThatComesAndGoesLeavesTheHostConnected)
{
    qmclient::QmClient host;
    ConnectHost(host);
    {
        qmclient::QmClient scan;
        std::string error;
        ASSERT_TRUE(scan.Connect("127.0.0.1", server_->ServerSocket->ListeningPort(), &error));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ClientCount() == 2; }));
        scan.Disconnect();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ClientCount() == 1; }));
    }
    EXPECT_EQ(server_->ServerState, 1);
    EXPECT_EQ(stops_, 0);
    EXPECT_TRUE(errors_.empty());
    // The host's arrival, the second client's arrival and its going make three lines. Its going is
    // logged with the same wording as a host's, as the line tells clients apart by address only.
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[2].rfind("QM Host disconnected from 127.0.0.1:", 0), 0u) << lines_[2];

    // The host still takes its datalogs; its own going stops the machine.
    Unit(3, 5);
    server_->SendDatalog(1);
    ASSERT_TRUE(Datalogs(host, 1));
    // This takes the client count to zero, which is what stops the machine.
    host.Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ServerState == 2; }));
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(errors_.size(), 1u);
}

// A client that sends more than any block holds without a whole frame is dropped with a log
// line; the bytes it sent are not handled.
TEST_F(QMServerTest, AFloodingClientIsDropped)
{
    qmclient::QmClient host;
    ConnectHost(host);
    // The STX opens a frame that never gets its ETX, and 40000 bytes pass the 16384 limit however
    // the reads cut them.
    ASSERT_TRUE(host.SendRaw("\x02" + std::string(40000, 'A')));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return server_->ClientCount() == 0; }));
    EXPECT_TRUE(host.Peer().WaitFor([&] { return !host.Connected(); }));
    ASSERT_GE(lines_.size(), 2u);
    EXPECT_EQ(lines_[1].rfind("QM Host dropped from 127.0.0.1:", 0), 0u) << lines_[1];
    EXPECT_NE(lines_[1].find(": more than 16384 bytes without a whole frame"), std::string::npos)
        << lines_[1];
    EXPECT_EQ(server_->ServerState, 2);  // it was the only client
    // Bytes left here would stand in front of the next client's first frame.
    EXPECT_EQ(server_->Received.ReceivedText, "");
}

// Clients beyond the cap are closed as they come, each with a log line, and are no client.
TEST_F(QMServerTest, ClientsBeyondTheCapAreRefused)
{
    std::vector<std::unique_ptr<qmclient::QmClient>> hosts;
    std::string error;
    // The bound is inclusive: with a cap of 8 this opens 9 connections, and the ninth is the one
    // refused.
    for (int i = 0; i <= TTestTCPIPServer::MaxClients; ++i) {
        hosts.push_back(std::make_unique<qmclient::QmClient>());
        ASSERT_TRUE(
            hosts.back()->Connect("127.0.0.1", server_->ServerSocket->ListeningPort(), &error))
            << error;
        const size_t want = size_t(i + 1);
        // Accepted or refused, a connection logs one line. Waiting for it before the next one
        // connects makes the order of arrival certain.
        ASSERT_TRUE(kvtest::SpinUntil([&] { return lines_.size() == want; }));
    }
    EXPECT_EQ(server_->ClientCount(), TTestTCPIPServer::MaxClients);
    EXPECT_EQ(lines_.back().rfind("QM Host refused from 127.0.0.1:", 0), 0u) << lines_.back();
    EXPECT_NE(lines_.back().find(": 8 clients already connected"), std::string::npos);
    // The system completes a connection before the server can turn it away, so Connect succeeded
    // above and the closing shows only later.
    EXPECT_TRUE(hosts.back()->Peer().WaitFor([&] { return !hosts.back()->Connected(); }));
    EXPECT_EQ(server_->ServerState, 1);
    EXPECT_EQ(stops_, 0);

    // Once one goes, the next is taken again.
    hosts.front()->Disconnect();
    // Without this wait the newcomer could arrive while the old client still counts, and be
    // refused.
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return server_->ClientCount() == TTestTCPIPServer::MaxClients - 1; }));
    qmclient::QmClient late;
    ASSERT_TRUE(late.Connect("127.0.0.1", server_->ServerSocket->ListeningPort(), &error));
    ASSERT_TRUE(
        kvtest::SpinUntil([&] { return server_->ClientCount() == TTestTCPIPServer::MaxClients; }));
}

// The fixture's server asked for port 0, so the real port is read from its socket. Both servers
// write to errors_, so a size of 1 also shows that the first one reported nothing.
TEST_F(QMServerTest, APortInUseLeavesTheServerStoppedAndSaysSo)
{
    TTestTCPIPServer other;
    other.OnTcpIpError = [this](const AnsiString& t) { errors_.push_back(t); };
    other.ServerPort = server_->ServerSocket->ListeningPort();
    EXPECT_EQ(other.Open(), -1);
    EXPECT_EQ(other.ServerState, 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("cannot listen on 127.0.0.1 port"), std::string::npos) << errors_[0];
}

// The setters store what they accept: a server built afterwards has the values with no save call
// in between. A value out of range is answered with false.
TEST(QMServerSettings, TheServerListensOnLoopbackUnlessSetOtherwise)
{
    TTestTCPIPServer server;
    EXPECT_EQ(server.BindAddress, "127.0.0.1");
    EXPECT_EQ(server.ServerPort, 8910);
    EXPECT_FALSE(server.SetServerPort(0));
    EXPECT_FALSE(server.SetDATALogType(5));
    server.SetBindAddress("");
    server.SetQMReplyTimeout(60);
    TTestTCPIPServer again;
    EXPECT_EQ(again.BindAddress, "");
    EXPECT_EQ(again.QMReplyTimeout, 60);
}

// The hand-over thread builds datalogs and sets the flags while the GUI thread runs the sockets.
TEST_F(QMServerTest, DatalogsFromAnotherThreadAreWrittenByTheGuiThread)
{
    qmclient::QmClient host;
    ConnectHost(host);
    Unit(3, 5);
    constexpr int kLogs = 50;
    std::atomic<bool> done{false};
    std::thread handOver([&] {
        for (int i = 0; i < kLogs; ++i) {
            // Cleared before the send and not after it: the send sets ReplyPending, and the ACK
            // may come at any moment once the datalog is out.
            server_->SetAckReceived(false);
            server_->SetReplyPending(false);
            // Odd rounds send the combined datalog and even rounds the single one, 25 of each.
            if (i % 2)
                server_->SendCombinedDatalog(1, 2);
            else
                server_->SendDatalog(2);
            (void)server_->GetLastDatalog();
        }
        done = true;
    });
    // This thread does the socket writes, so it must keep pumping while the other one sends. The
    // done flag alone is not enough, as writes may still be queued when the loop ends.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return done && host.Count() == kLogs; },
                                  std::chrono::milliseconds(20000)));
    handOver.join();
    // Two datalogs mixed into each other on the wire would fail here.
    for (const auto& d : host.Datalogs()) EXPECT_TRUE(d.wellFormed) << d.raw;
}

}  // namespace
