#pragma once
// A TCP tester link's far end for the tests that script every byte it sends: the tester
// simulator on a free port, answering nothing by itself, and the link's connect to it.
#include "links/tester/TestTCPIP.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kvtest {

// Started; a start that fails is the test's failure, and the link's connect then fails too.
inline std::unique_ptr<tcptester::TcpTester> StartSilentTester()
{
    tcptester::Options o;
    o.port = 0;
    o.autoReply = false;
    auto tester = std::make_unique<tcptester::TcpTester>(o);
    std::string error;
    EXPECT_TRUE(tester->Start(&error)) << error;
    return tester;
}

// The link's connect, waited for at both ends: it can end before the tester's thread has taken
// the client, and the tester sends nothing until it has.
inline ::testing::AssertionResult ConnectBothEnds(TTestTCPIP& link, tcptester::TcpTester& tester)
{
    link.Connect();
    if (SpinUntil([&] { return link.Connected.load() && tester.Peer().HasClient(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "connected: link " << link.Connected.load()
                                         << ", tester " << tester.Peer().HasClient();
}

}  // namespace kvtest
