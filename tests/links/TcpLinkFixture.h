#pragma once
// A TCP tester link against the tester simulator on an ephemeral port, events pumped on the
// test's thread; what the link reports, hands on and asks for is recorded.
#include "links/tester/TestTCPIP.h"
#include "platform/vcl/ExtCtrls.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct LinkRecord {
    std::vector<AnsiString> reports;
    std::vector<int> bins;
    std::vector<AnsiString> errors;
    int stops = 0;

    bool Reported(const AnsiString& text) const
    {
        for (const auto& r : reports)
            if (r == text) return true;
        return false;
    }
};

// The link with its timers stopped (tests tick them by hand) and its events recorded.
inline std::unique_ptr<TTestTCPIP> MakeLink(int testerNo, int port, LinkRecord& record)
{
    const bool odd = testerNo % 2 == 1;
    auto link = std::make_unique<TTestTCPIP>(testerNo, odd ? "QM0001" : "QM0002",
                                             odd ? "ZT1" : "ZT2", 0, "1");
    link->PollTimer->setEnabled(false);
    link->ReconnectTimer->setEnabled(false);
    link->SetIPPort(port);
    link->OnDiagnosticLine = [&record](const AnsiString&, const AnsiString& text) {
        record.reports.push_back(text);
    };
    link->OnBinResult = [&record](int bin) { record.bins.push_back(bin); };
    link->OnTcpIpError = [&record](const AnsiString& text) { record.errors.push_back(text); };
    link->OnStopRequest = [&record] { ++record.stops; };
    return link;
}

inline bool ConnectTo(TTestTCPIP& link, tcptester::TcpTester& tester)
{
    const int before = tester.Peer().Accepted();
    link.Connect();
    return kvtest::SpinUntil([&] {
        return link.Connected && tester.Peer().Accepted() > before && tester.Peer().HasClient();
    });
}

class TcpLinkTest : public ::testing::Test {
protected:
    TcpLinkTest()
    {
        tcptester::Options o;
        o.port = 0;
        tester_ = std::make_unique<tcptester::TcpTester>(o);
        std::string error;
        EXPECT_TRUE(tester_->Start(&error)) << error;
        link_ = MakeLink(1, tester_->Port(), record_);
        EXPECT_TRUE(ConnectTo(*link_, *tester_));
    }

    // Bytes from the tester in one write, pumped until the link has taken that read event.
    void Chunk(const std::string& bytes)
    {
        const int before = link_->Received.ReadEventCount;
        const size_t reports = record_.reports.size(), bins = record_.bins.size();
        ASSERT_TRUE(tester_->SendRaw(bytes));
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return link_->Received.ReadEventCount != before || record_.reports.size() != reports ||
                   record_.bins.size() != bins;
        }));
    }

    // n data requests the tester has taken and leaves to the test to answer: the link takes a
    // DATA reply only for a request of its own.
    void Ask(int n = 1)
    {
        tester_->SetAutoReply(false);
        const size_t before = tester_->FrameCount();
        for (int i = 0; i < n; ++i) link_->SendDataRequest();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->FrameCount() >= before + size_t(n); }));
    }

    std::unique_ptr<tcptester::TcpTester> tester_;
    LinkRecord record_;
    std::unique_ptr<TTestTCPIP> link_;
};
