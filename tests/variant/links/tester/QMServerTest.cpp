// The variant QM-host datalog server's client events against the QM host simulator: an ERROR
// reply stops the machine, the host going does not; ACK and NAK set the reply flags.
#include "links/tester/TestTCPIPServer.h"

#include "sim/qmclient/QmClient.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class QMServer : public ::testing::Test {
protected:
    QMServer()
    {
        server_.Port = 0;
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

}  // namespace
