// The bin re-assignment windows on the QM host's request (requester "Tester1Tcp"), against the QM
// host's simulator: the host's single-bin map opens the window through the link, the operator's
// close sends the answer over the same link, and the host reads one frame: the request followed
// by the old program bin and the two drawers' quantities, or "RMS" with the drawer's error code.
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "qmhost/QMTCPIP.h"
#include "sim/qmhost/QmHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/MovingClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// What the tester form's map processing leaves in a window before the link shows it.
struct Request {
    int locBin = 0;
    int prevPgmBin = 0;
};

class ReassignQmHostTest : public ::testing::Test {
protected:
    ReassignQmHostTest() : host_("127.0.0.1", 0, 0)
    {
        std::string error;
        EXPECT_TRUE(host_.Start(&error)) << error;
        frmReassignBin = &drawerA_;
        frmReassignBinR61AB = &drawerB_;
        plc_.MachineStopped = true;
        link_ = std::make_unique<TQMTCPIP>("QM", Links(), std::make_unique<kvtest::FakeLinkTimer>(),
                                           std::make_unique<kvtest::FakeLinkTimer>());
        link_->SetPortNo(host_.LotPort());
        link_->Connect();
        EXPECT_TRUE(kvtest::SpinUntil([&] { return link_->Connected && host_.Lot().HasClient(); }));
    }
    ~ReassignQmHostTest() override
    {
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
    }

    TReassignBinDialog* Window(int drawer)
    {
        return drawer == 0 ? static_cast<TReassignBinDialog*>(&drawerA_) : &drawerB_;
    }

    // The windows' part of the QM link, as the program binds it; the map processing stands in
    // for the tester form's, which decides which drawers need a window.
    TQMLinks Links()
    {
        TQMLinks l;
        l.MachineType = [this] { return machineType_; };
        l.ProcessRMS = [this](QMBinMapOp, const AnsiString&, const AnsiString&, bool& a, bool& b) {
            for (int d = 0; d < 2; ++d) {
                Window(d)->LocBin = requests_[d].locBin;
                Window(d)->PrevPgmBin = requests_[d].prevPgmBin;
                Window(d)->PgmBin = 30;
            }
            a = requests_[0].locBin != 0;
            b = requests_[1].locBin != 0;
            return 0;
        };
        l.ReassignDialogVisible = [this](int drawer) { return Window(drawer)->Visible(); };
        l.ShowReassignDialog = [this](int drawer, const AnsiString& request,
                                      const AnsiString& requester) {
            TReassignBinDialog* w = Window(drawer);
            w->Links = WindowLinks();
            w->RemoteData = request;
            w->RequestingTester = requester;
            w->DiagnosticsMode = true;
            w->Show();
        };
        return l;
    }
    TReassignBinLinks WindowLinks()
    {
        TReassignBinLinks l;
        l.Sorter = sorter_.get();
        l.PLCLink = &plc_;
        l.MachineType = [this] { return machineType_; };
        l.SendQmCommand = [this](const AnsiString& cmd, const AnsiString& text) {
            return link_->SendBinMapReply(cmd, text);
        };
        l.InsertLogLine = [this](const AnsiString& line) { log_.push_back(line); };
        return l;
    }

    // The host's order, pumped until every window it needs is open.
    void Order(const std::string& payload)
    {
        ASSERT_TRUE(host_.SendOrder(payload));
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return (!requests_[0].locBin || drawerA_.Visible()) &&
                   (!requests_[1].locBin || drawerB_.Visible());
        }));
    }
    static void Close(TReassignBinDialog& w)
    {
        MovingClock clock;  // the window's settle pause passes at once
        w.Close();
    }
    // The host's frames from now on, ended by a marker the link sends last: what came before it.
    std::vector<std::string> FramesUntilMarker()
    {
        link_->SendBinMapReply("MARK", "END");
        size_t marker = 0;
        EXPECT_TRUE(kvtest::SpinUntil([&] {
            const auto frames = host_.LotFrames();
            for (size_t i = seen_; i < frames.size(); ++i)
                if (frames[i].payload == "MARK;END") return marker = i, true;
            return false;
        }));
        const auto frames = host_.LotFrames();
        std::vector<std::string> out;
        for (size_t i = seen_; i < marker && i < frames.size(); ++i) {
            EXPECT_TRUE(frames[i].accepted) << frames[i].fault;
            out.push_back(frames[i].payload);
        }
        seen_ = marker + 1;
        return out;
    }

    vcl::ScriptedDialogs boxes_;  // the PLC link's box without a soft PLC
    qmhostsim::QmHost host_;
    std::unique_ptr<CBinSorter> sorter_ = std::make_unique<CBinSorter>(128);
    TPCPLC plc_;
    TfrmReassignBin drawerA_{nullptr};
    TfrmReassignBinR61AB drawerB_{nullptr};
    int machineType_ = 0;
    Request requests_[2];
    std::vector<AnsiString> log_;
    std::unique_ptr<TQMTCPIP> link_;
    size_t seen_ = 0;
};

}  // namespace

// One window on its own: the frame the host reads after the operator's close.
TEST_F(ReassignQmHostTest, TheClosedWindowAnswersTheHostWithOneFrame)
{
    struct Case {
        const char* what;
        int machineType, sorterBins, drawer, locBin, prevPgmBin, quantity;
        const char* requester;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"single drawer",
         0,
         128,
         0,
         9,
         12,
         345,
         "Tester1Tcp",
         {"RMS;PB0030,LB0009,PR0012,QT0345,QT0000"}},
        {"five digits",
         0,
         128,
         0,
         9,
         12,
         10050,
         "Tester1Tcp",
         {"RMS;PB0030,LB0009,PR0012,QT10050,QT0000"}},
        {"drawer A lacks the bin", 1, 64, 0, 100, 0, 0, "Tester1Tcp", {"RMS;40"}},
        {"drawer B lacks the bin", 1, 64, 1, 3, 0, 0, "Tester1Tcp", {"RMS;41"}},
        {"drawer B alone",
         1,
         128,
         1,
         3,
         4,
         21,
         "Tester1Tcp",
         {"RMS;PB0030,LB0003,PR0004,QT0000,QT0021"}},
        {"tester 1 hears nothing", 0, 128, 0, 9, 12, 345, "Tester1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machineType_ = c.machineType;
        sorter_ = std::make_unique<CBinSorter>(unsigned(c.sorterBins));
        const int sortBin = c.drawer == 0 ? c.locBin : c.locBin + 64;
        if (CBin* bin = sorter_->GetBin(unsigned(sortBin))) bin->SetCurrentCounter(c.quantity);
        requests_[0] = requests_[1] = {};
        requests_[c.drawer] = {c.locBin, c.prevPgmBin};
        const std::string order =
            "RMS;PB0030,LB" + std::string(c.locBin < 10 ? "000" : "0") + std::to_string(c.locBin);
        Order(order);
        TReassignBinDialog* w = Window(c.drawer);
        if (std::string(c.requester) != "Tester1Tcp") w->RequestingTester = c.requester;
        EXPECT_TRUE(plc_.AlarmRequest);  // the machine waits for the bin
        Close(*w);
        EXPECT_EQ(FramesUntilMarker(), c.frames);
        EXPECT_FALSE(plc_.AlarmRequest);
        EXPECT_EQ(w->RequestingTester, "");  // the request is spent
    }
    // The failure lines the diagnostics mode shows for the host's requests.
    EXPECT_EQ(log_, (std::vector<AnsiString>{
                        "Tester1: TCP Remote Control - RMS extract bin pointer error 40!",
                        "Tester1: TCP Remote Control - fail to retrieve bin67 qty !",
                        "Tester1: TCP Remote Control - RMS extract bin pointer error 41!"}));
}

// Both drawers of machine type 1 open on one request: the first close sends nothing and keeps
// the machine held, the second sends the one frame with drawer A's quantity first.
TEST_F(ReassignQmHostTest, BothDrawersAnswerOnceWhenTheSecondCloses)
{
    machineType_ = 1;
    sorter_->GetBin(5)->SetCurrentCounter(5);
    sorter_->GetBin(64 + 5)->SetCurrentCounter(7);
    requests_[0] = {5, 2};
    requests_[1] = {5, 2};
    Order("RMS;PB0030,LB0005");
    // A second request while a window waits is refused with code 20.
    ASSERT_TRUE(host_.SendOrder("RMS;PB0031,LB0006"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() > seen_; }));
    EXPECT_EQ(FramesUntilMarker(), (std::vector<std::string>{"RMS;20"}));
    Close(drawerB_);
    EXPECT_EQ(FramesUntilMarker(), (std::vector<std::string>{}));
    EXPECT_TRUE(plc_.AlarmRequest);
    EXPECT_TRUE(plc_.AlarmHold);
    Close(drawerA_);
    EXPECT_EQ(FramesUntilMarker(),
              (std::vector<std::string>{"RMS;PB0030,LB0005,PR0002,QT0005,QT0007"}));
    EXPECT_FALSE(plc_.AlarmRequest);
    EXPECT_FALSE(plc_.AlarmHold);
}
