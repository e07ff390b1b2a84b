// A TCP tester link against the tester simulator when the tester's bytes lose their framing: the
// fault is told once (one error with its stop and alarm), the rest counted in the application
// log, and the link finds the next frame.
#include "links/tester/TestTCPIP.h"

#include "sim/tcptester/TcpTester.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TextFiles.h"
#include "tests/variant/links/tester/SilentTester.h"
#include "tests/variant/links/tester/TesterLinkShared.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class TesterLinkFaults : public ::testing::Test {
protected:
    TesterLinkFaults()
    {
        kvtest::ResetTesterLinkShared();
        tester_ = kvtest::StartSilentTester();
        link_ = std::make_unique<TTestTCPIP>(1);
        link_->IPPort = tester_->Port();
        link_->OnTcpIpError = [this](const AnsiString& text) { errors_.push_back(text); };
        link_->OnErrorLine = [this](const AnsiString&, const AnsiString& text) {
            lines_.push_back(text);
        };
    }
    ~TesterLinkFaults() override
    {
        link_.reset();
        kvtest::ResetTesterLinkShared();
    }

    std::unique_ptr<tcptester::TcpTester> tester_;
    std::unique_ptr<TTestTCPIP> link_;
    std::vector<AnsiString> errors_, lines_;
};

// A frame that never ends (past the reads a message may take) and bytes without any STX, each
// followed by the tester's ACK: before, every later read began inside the junk and was refused
// with its own stop and alarm, and the ACK behind it was lost with its read.
TEST_F(TesterLinkFaults, JunkIsToldOnceAndTheAckBehindItIsTaken)
{
    struct Case {
        const char* name;
        std::string junk;
        const char* error;
    };
    const Case cases[] = {
        {"a frame that never ends", "\x02" + std::string(400000, 'j'),
         "Tester raw data incomplete after maximum recursive loop (64) or no ETX!"},
        {"no STX", std::string(400000, 'n'), "Tester received raw data dont begin with STX !"},
    };
    ASSERT_TRUE(kvtest::ConnectBothEnds(*link_, *tester_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        lines_.clear();
        link_->SetStrPending = true;
        link_->SetStrAckReceived = false;
        const std::string bytes = c.junk + tester_->Ack();
        // From a thread of its own: the write is larger than the socket holds.
        std::thread sender([&] { EXPECT_TRUE(tester_->SendRaw(bytes)); });
        const bool acked = kvtest::SpinUntil([&] { return link_->SetStrAckReceived.load(); }, 60s);
        sender.join();
        EXPECT_TRUE(acked);
        EXPECT_EQ(errors_, std::vector<AnsiString>{c.error}) << kvtest::AppLogText();
        EXPECT_EQ(lines_.size(), 1u);
        EXPECT_NE(kvtest::AppLogText().find("Tester1: "), std::string::npos);
        EXPECT_NE(kvtest::AppLogText().find(" more receive faults after \""), std::string::npos);
        // Under the link's own function, not the callback's.
        EXPECT_NE(kvtest::AppLogLineWith(" more receive faults after \"").find("|TTestTCPIP("),
                  std::string::npos)
            << kvtest::AppLogLineWith(" more receive faults after \"");
    }
}

}  // namespace
