// The socket components against each other on loopback, events pumped on the test's thread.
#include "platform/net/ScktComp.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace net {
namespace {

struct Pair {
    TServerSocket server{nullptr};
    TClientSocket client{nullptr};
    std::vector<AnsiString> serverGot;
    std::vector<AnsiString> clientGot;
    int connects = 0, disconnects = 0, clientConnects = 0, clientDisconnects = 0;

    Pair()
    {
        server.setAddress("127.0.0.1");
        server.setPort(0);
        server.OnClientConnect = [this](vcl::TObject*, TCustomWinSocket*) { ++clientConnects; };
        server.OnClientDisconnect = [this](vcl::TObject*, TCustomWinSocket*) {
            ++clientDisconnects;
        };
        server.OnClientRead = [this](vcl::TObject*, TCustomWinSocket* s) {
            serverGot.push_back(s->ReceiveText());
        };
        client.OnConnect = [this](vcl::TObject*, TCustomWinSocket*) { ++connects; };
        client.OnDisconnect = [this](vcl::TObject*, TCustomWinSocket*) { ++disconnects; };
        client.OnRead = [this](vcl::TObject*, TCustomWinSocket* s) {
            clientGot.push_back(s->ReceiveText());
        };
    }
    void Connect()
    {
        server.Open();
        ASSERT_TRUE(server.Active());
        client.setHost("127.0.0.1");
        client.setPort(server.ListeningPort());
        client.Open();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return connects == 1 && clientConnects == 1; }));
    }
};

TEST(ScktComp, BytesGoBothWaysAsTheyAre)
{
    Pair p;
    p.Connect();
    const AnsiString frame = AnsiString("\x02", 1) + std::string("a\0b\xFF", 4) + "\x03";
    EXPECT_EQ(p.client.Socket()->SendText(frame), int(frame.size()));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !p.serverGot.empty(); }));
    EXPECT_EQ(p.serverGot[0], frame);
    ASSERT_EQ(p.server.Socket()->ActiveConnections(), 1);
    EXPECT_EQ(p.server.Socket()->Connections(0)->RemoteAddress(), "127.0.0.1");
    p.server.Socket()->Connections(0)->SendText("back");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !p.clientGot.empty(); }));
    EXPECT_EQ(p.clientGot[0], "back");
}

TEST(ScktComp, ALossIsADisconnectionOnBothSides)
{
    Pair p;
    p.Connect();
    p.server.Socket()->Connections(0)->Close();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return p.disconnects == 1 && p.clientDisconnects == 1; }));
    EXPECT_FALSE(p.client.Active());
    EXPECT_EQ(p.server.Socket()->ActiveConnections(), 0);
    p.client.Close();  // already gone: no second event
    EXPECT_EQ(p.disconnects, 1);
}

TEST(ScktComp, ClosingTheServerDropsItsClients)
{
    Pair p;
    p.Connect();
    p.server.Close();
    EXPECT_EQ(p.clientDisconnects, 1);
    EXPECT_FALSE(p.server.Active());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return p.disconnects == 1; }));
}

TEST(ScktComp, ARefusedAttemptIsAConnectErrorWithTheWindowsNumber)
{
    QTcpServer probe;  // a port nobody listens on once the probe is gone
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    TClientSocket c(nullptr);
    int code = -1;
    TErrorEvent kind = eeGeneral;
    c.OnError = [&](vcl::TObject*, TCustomWinSocket*, TErrorEvent e, int& errorCode) {
        kind = e;
        code = errorCode;
        errorCode = 0;
    };
    c.setHost("127.0.0.1");
    c.setPort(port);
    c.Open();
    EXPECT_TRUE(c.Active());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return code != -1; }));
    EXPECT_EQ(code, WSAECONNREFUSED);
    EXPECT_EQ(kind, eeConnect);
    EXPECT_FALSE(c.Active());
}

TEST(ScktComp, ListeningOnATakenPortOrAForeignAddressFailsQuietly)
{
    TServerSocket first(nullptr), second(nullptr), foreign(nullptr);
    first.setAddress("127.0.0.1");
    first.Open();
    ASSERT_TRUE(first.Active());
    second.setAddress("127.0.0.1");
    second.setPort(first.ListeningPort());
    second.Open();
    EXPECT_FALSE(second.Active());
    EXPECT_EQ(second.LastError(), WSAEADDRINUSE);
    foreign.setAddress("not an address");
    foreign.Open();
    EXPECT_FALSE(foreign.Active());
    EXPECT_EQ(foreign.LastError(), WSAEADDRNOTAVAIL);
}

// A handler that takes a few bytes per event is called again for the rest, as the socket library
// does; one that reads nothing is called once more and then left until new bytes come.
TEST(ScktComp, BytesLeftAfterAReadEventBringAnother)
{
    Pair p;
    int events = 0;
    AnsiString got;
    p.server.OnClientRead = [&](vcl::TObject*, TCustomWinSocket* s) {
        ++events;
        char buf[4];
        const int n = s->ReceiveBuf(buf, 4);
        if (n > 0) got.append(buf, size_t(n));
    };
    p.Connect();
    p.client.Socket()->SendText("0123456789");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return got.size() == 10; }));
    EXPECT_EQ(got, "0123456789");
    EXPECT_GE(events, 3);

    int idle = 0;
    p.server.OnClientRead = [&](vcl::TObject*, TCustomWinSocket*) { ++idle; };
    p.client.Socket()->SendText("x");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return idle >= 1; }));
    kvtest::Spin(std::chrono::milliseconds(50));
    EXPECT_EQ(idle, 2);
}

// A peer that sends faster than its handler reads is held back by the system's window once the
// connection holds its read buffer's worth: the program's memory does not grow with the flood.
TEST(ScktComp, AFloodStopsAtTheReadBuffer)
{
    Pair p;
    EXPECT_EQ(p.server.ReadBufferSize(), DefaultReadBufferSize);
    p.server.setReadBufferSize(4096);
    p.server.OnClientRead = [](vcl::TObject*, TCustomWinSocket*) {};  // reads nothing
    p.Connect();
    TCustomWinSocket* peer = p.server.Socket()->Connections(0);
    const AnsiString flood(4 * 1024 * 1024, 'x');
    ASSERT_EQ(p.client.Socket()->SendText(flood), int(flood.size()));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return peer->ReceiveLength() >= 4096; }));
    EXPECT_FALSE(kvtest::SpinUntil([&] { return peer->ReceiveLength() > 4096; },
                                   std::chrono::milliseconds(300)))
        << peer->ReceiveLength();

    // Reading makes room: the rest comes through.
    size_t got = 0;
    p.server.OnClientRead = [&](vcl::TObject*, TCustomWinSocket* s) {
        got += s->ReceiveText().size();
    };
    got += peer->ReceiveText().size();
    ASSERT_TRUE(
        kvtest::SpinUntil([&] { return got == flood.size(); }, std::chrono::milliseconds(20000)))
        << got;
}

// Clients beyond the cap are closed as they come: OnClientRefused with their address, no
// connect or disconnect event, and they are not among the connections.
TEST(ScktComp, ClientsBeyondTheCapAreRefused)
{
    Pair p;
    p.server.setMaxConnections(1);
    std::vector<AnsiString> refused;
    p.server.OnClientRefused = [&](vcl::TObject*, TCustomWinSocket* s) {
        refused.push_back(s->RemoteAddress());
    };
    p.Connect();
    TClientSocket second(nullptr);
    second.setHost("127.0.0.1");
    second.setPort(p.server.ListeningPort());
    second.Open();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !refused.empty() && !second.Active(); }));
    EXPECT_EQ(refused, std::vector<AnsiString>{"127.0.0.1"});
    EXPECT_EQ(p.clientConnects, 1);
    EXPECT_EQ(p.clientDisconnects, 0);
    EXPECT_EQ(p.server.Socket()->ActiveConnections(), 1);
}

// A read handler may close the client it reads: the event ends there and the client goes.
TEST(ScktComp, AReadHandlerMayCloseItsClient)
{
    Pair p;
    p.server.OnClientRead = [](vcl::TObject*, TCustomWinSocket* s) {
        char buf[2];
        s->ReceiveBuf(buf, 2);  // bytes are left: the event would come again
        s->Close();
    };
    p.Connect();
    p.client.Socket()->SendText("0123456789");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return p.clientDisconnects == 1 && p.disconnects == 1; }));
    EXPECT_EQ(p.server.Socket()->ActiveConnections(), 0);
}

TEST(ScktComp, WinSockNumbersOfQtErrors)
{
    EXPECT_EQ(WinSockError(QAbstractSocket::SocketTimeoutError), WSAETIMEDOUT);
    EXPECT_EQ(WinSockError(QAbstractSocket::ConnectionRefusedError), WSAECONNREFUSED);
    EXPECT_EQ(WinSockError(QAbstractSocket::AddressInUseError), WSAEADDRINUSE);
    EXPECT_EQ(WinSockError(QAbstractSocket::UnknownSocketError), WSAEGENERIC);
}

}  // namespace
}  // namespace net
