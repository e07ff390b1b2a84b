// The whole road of a re-assignment: the QM host (the tester simulator on a pty) maps a program
// bin onto a location bin still in use, the tester form opens the re-assignment window, which
// stops the machine and latches its alarm; the container's scan closes it, the bin is re-assigned
// and the host gets its answer on the wire. The soft PLC runs in this process.
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "links/tester/TesterLotWindows.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/FlexiBinForm.h"
#include "model/HandlerBin.h"
#include "model/LotCombine.h"
#include "model/PgmBin.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/rtl/Clock.h"
#include "tests/support/MovingClock.h"
#include "platform/serial/ComDevice.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "plc/PLCUserSettings.h"
#include "sim/tester/TesterSim.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using CommDeviceRS232::fcKeep;
using namespace std::chrono_literals;

const std::string E = "\x1b";
const std::string Z(1, '\0');
const std::string CRLF = "\r\n";
constexpr unsigned kPort2 = 4;
// Answered with error 21 by every tester: marks the end of what a frame before it caused.
const std::string kSentinel = E + "LNP12" + Z;
const std::string kSentinelReply = E + "LNP21" + CRLF;

class ReassignRoadTest : public SoftPlcFixture {
protected:
    ReassignRoadTest()
    {
        kvtest::ActivateHandOverBlocks();
        Scans();
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        db52_ = std::make_unique<CPLCUserSettings>();
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == kPort2 ? pty_.DevicePath() : std::string(); });
        form_ = std::make_unique<TfrmTester>(nullptr);
        form_->DiagnosticsMode = true;
        form_->QMBindings.UserSettings = db52_.get();
        form_->QMBindings.PLCLink = &plcLink_;
        form_->QMBindings.MachineType = [this] { return machineType_; };
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), 5);
        form_->Tester2->TesterType = 5;
        EXPECT_TRUE(form_->Tester2->OpenConnection(kPort2, "9600,n,8,1", fcKeep));
        frmReassignBin = &drawerA_;
        frmReassignBinR61AB = &drawerB_;
        flexi().SetSorterActivated(true);
        CPgmBin* good = sorter().GetPgmBin(12);
        good->BinType = 1;
        good->BinName = "GOOD12";
    }
    ~ReassignRoadTest() override
    {
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
        form_->Tester2->CloseConnection();
        sim_.reset();
        form_.reset();
        serial::SetComDeviceResolver({});
        CPLCManager::DestroyInstance();
    }

    CFlexiBin& flexi() { return *form_->FlexiBin; }
    CBinSorter& sorter() { return *form_->BinSorter; }
    CBin& bin(unsigned n) { return *sorter().GetBin(n); }

    // What the link sent back for `frame` alone.
    std::string Exchange(const std::string& frame)
    {
        sim_->ClearReceived();
        EXPECT_TRUE(sim_->Send(frame + kSentinel));
        EXPECT_TRUE(kvtest::SpinUntil([&] {
            const std::string r = sim_->Received();
            return r.size() >= kSentinelReply.size() &&
                   r.compare(r.size() - kSentinelReply.size(), kSentinelReply.size(),
                             kSentinelReply) == 0;
        }));
        const std::string got = sim_->Received();
        return got.substr(0, got.size() - kSentinelReply.size());
    }
    // The handheld scan of a sort bin's container, as the main window hands it on.
    bool Scan(int sortBin)
    {
        MovingClock clock;
        return CloseReassignmentForScannedBin(sortBin, machineType_);
    }

    kvtest::PtyPair pty_;
    kvtest::NoticeCounter notices_;
    std::unique_ptr<CPLCUserSettings> db52_;
    TPCPLC plcLink_;
    std::unique_ptr<TfrmTester> form_;
    std::unique_ptr<testersim::TesterSim> sim_;
    TfrmReassignBin drawerA_{nullptr};
    TfrmReassignBinR61AB drawerB_{nullptr};
    int machineType_ = 0;
};

TEST_F(ReassignRoadTest, AnOccupiedBinStopsTheMachineUntilItsScanAndTheHostHearsItsQuantity)
{
    flexi().SetLocationBinPgmBin(5, 7);
    bin(5).SetCurrentCounter(230);
    Set("DB108.DBW6", 5);  // test-plate position 3 holds location bin 5
    Set("DB118.DBW0", 5);

    EXPECT_EQ(Exchange(E + "RMS,PB0012,LB0005" + Z), "");
    ASSERT_TRUE(drawerA_.Visible());
    EXPECT_FALSE(drawerB_.Visible());
    EXPECT_EQ(drawerA_.edPB->Text(), "12");
    EXPECT_EQ(drawerA_.edLB->Text(), "5");
    EXPECT_EQ(drawerA_.PrevPgmBin, 7);
    EXPECT_EQ(drawerA_.LocBinQty, 230);
    EXPECT_TRUE(plcLink_.StopRequest);
    EXPECT_TRUE(plcLink_.AlarmRequest);
    EXPECT_TRUE(plcLink_.AlarmHold);
    EXPECT_EQ(sorter().ReAssignedBinQty, 230);
    EXPECT_TRUE(ReassignmentPending());

    // Another bin's scan leaves the window waiting.
    EXPECT_FALSE(Scan(6));
    EXPECT_TRUE(drawerA_.Visible());

    sim_->ClearReceived();
    EXPECT_TRUE(Scan(5));
    EXPECT_TRUE(sim_->WaitForTail(E + "RMS,PB0012,LB0005,PR0007,QT0230,QT0000" + CRLF));
    EXPECT_FALSE(drawerA_.Visible());
    EXPECT_FALSE(plcLink_.AlarmHold);
    EXPECT_FALSE(plcLink_.AlarmRequest);
    EXPECT_EQ(bin(5).CounterCurrent, 0u);
    EXPECT_EQ(bin(5).BinType, 1);
    EXPECT_EQ(bin(5).BinName, "GOOD12");
    EXPECT_EQ(flexi().GetLocationBinPgmBin(5), 12);
    EXPECT_EQ(sorter().GetPgmBin(7)->AssignedLocationBin, 0);
    EXPECT_EQ(sorter().GetPgmBin(12)->AssignedLocationBin, 5);
    EXPECT_EQ(Get("DB108.DBW6"), 1);  // the plates no longer name the emptied bin
    EXPECT_EQ(Get("DB118.DBW0"), 1);
    EXPECT_EQ(drawerA_.RemoteData, "");
    EXPECT_EQ(drawerA_.LocBin, 0);
    EXPECT_EQ(form_->txtRETester->Lines()->Strings(0).find("ProcessRMSR61AB | Drawer A: "
                                                           "LBtoPBMap = 12, Bin Qty = 0 !") !=
                  std::string::npos,
              true);
    // The next single map is taken again.
    EXPECT_EQ(Exchange(E + "RMS,PB0013,LB0009" + Z),
              E + "RMS,PB0013,LB0009,PR0000,QT0000,QT0000" + CRLF);
}

TEST_F(ReassignRoadTest, BothDrawersAnswerOnceTheLastClosesWithBothQuantities)
{
    for (bool drawerBFirst : {true, false}) {
        SCOPED_TRACE(drawerBFirst ? "drawer B closes first" : "drawer A closes first");
        machineType_ = 2;
        flexi().SetLocationBinPgmBin(3, 7);
        flexi().SetLocationBinPgmBinDrawerB(3, 8);
        bin(3).SetCurrentCounter(40);
        bin(67).SetCurrentCounter(25);

        EXPECT_EQ(Exchange(E + "RMS,PB0012,LB0003" + Z), "");
        ASSERT_TRUE(drawerA_.Visible());
        ASSERT_TRUE(drawerB_.Visible());
        // A second request while they wait is refused.
        EXPECT_EQ(Exchange(E + "RMS,PB0014,LB0004" + Z), E + "RMS20" + CRLF);

        sim_->ClearReceived();
        EXPECT_TRUE(Scan(drawerBFirst ? 67 : 3));
        // Nothing yet: the other drawer answers for both.
        EXPECT_EQ(Exchange(""), "");
        EXPECT_TRUE(plcLink_.AlarmHold);
        EXPECT_EQ(
            (drawerBFirst ? drawerA_ : static_cast<TReassignBinDialog&>(drawerB_)).OtherDrawerQty,
            drawerBFirst ? 25 : 40);

        EXPECT_TRUE(Scan(drawerBFirst ? 3 : 67));
        EXPECT_TRUE(sim_->WaitForTail(E + "RMS,PB0012,LB0003,PR000" + (drawerBFirst ? "7" : "8") +
                                      ",QT0040,QT0025" + CRLF));
        EXPECT_FALSE(plcLink_.AlarmHold);
        EXPECT_FALSE(ReassignmentPending());
        EXPECT_EQ(flexi().GetLocationBinPgmBin(3), 12);
        EXPECT_EQ(flexi().GetLocationBinPgmBinDrawerB(3), 12);
        EXPECT_EQ(bin(67).BinName, "GOOD12");
        EXPECT_EQ(sorter().GetPgmBin(12)->AssignedLocationBin, 3);
    }
}

TEST_F(ReassignRoadTest, SmartBinLeavesThePlatesAndSendsTheWholeMap)
{
    flexi().SetSmartBinActivated(true);
    flexi().SetLocationBinPgmBin(5, 7);
    bin(5).SetCurrentCounter(10);
    Set("DB108.DBW6", 5);

    EXPECT_EQ(Exchange(E + "RMS,PB0012,LB0005" + Z), "");
    EXPECT_TRUE(Scan(5));
    EXPECT_TRUE(sim_->WaitForTail(E + "RMS,PB0012,LB0005,PR0007,QT0010,QT0000" + CRLF));
    EXPECT_EQ(Get("DB108.DBW6"), 5);
    // The exchange is armed: another cannot start until it has run.
    EXPECT_FALSE(form_->HandOverThread->StartFullBinMapTransfer());
}

TEST_F(ReassignRoadTest, ABinTheSorterLacksIsAnsweredWithTheDrawersError)
{
    for (int drawer : {0, 1}) {
        machineType_ = 2;
        TReassignBinDialog& window =
            drawer == 0 ? static_cast<TReassignBinDialog&>(drawerA_) : drawerB_;
        window.Links = form_->ReassignBinLinks();
        window.LocBin = 200;  // beyond the 128 sort bins
        window.PgmBin = 12;
        window.RemoteData = ",PB0012,LB0200";
        window.RequestingTester = "Tester2";
        window.DiagnosticsMode = true;
        window.Show();
        EXPECT_EQ(window.LocBinQty, 0);
        EXPECT_EQ(form_->txtRETester->Lines()->Strings(0),
                  "Tester2: Remote Control - fail to retrieve bin" +
                      std::to_string(drawer == 0 ? 200 : 264) + " qty.");
        sim_->ClearReceived();
        {
            MovingClock clock;
            window.Close();
        }
        const std::string code = drawer == 0 ? "40" : "41";
        EXPECT_TRUE(sim_->WaitForTail(E + "RMS" + code + CRLF));
        EXPECT_EQ(form_->txtRETester->Lines()->Strings(0),
                  "Tester2: Remote Control - RMS extract bin pointer error " + code + ".");
        EXPECT_EQ(window.RequestingTester, "");
    }
}

// The program binds the lot windows it makes after the tester form (BindLotWindows): the viewer
// and the QM lot dialog then work on the form's own model, flags and hand-over thread.
TEST_F(ReassignRoadTest, TheLotWindowsMadeAfterTheTesterFormReachItsModel)
{
    TfrmFlexiBin viewer(nullptr);
    TfrmLotCombine combine(nullptr);
    frmFlexiBin = &viewer;
    frmLotCombine = &combine;
    BindLotWindows(*form_);
    EXPECT_EQ(viewer.FlexiBin(), form_->FlexiBin);
    EXPECT_EQ(viewer.Sorter(), form_->BinSorter);
    flexi().GetLocationBin(37, true);  // a tested unit's lookup reaches the viewer's fields
    EXPECT_EQ(viewer.edLatestPgmBin->Text(), "0037");

    TLotCombineLinks& l = combine.Links;
    form_->TapeReportAcknowledged[2] = false;
    EXPECT_TRUE(l.TapeReelAcknowledged(1));
    EXPECT_FALSE(l.TapeReelAcknowledged(3));
    EXPECT_FALSE(l.TapeReelAcknowledged(7));
    EXPECT_TRUE(l.DetapeAcknowledged(2));
    EXPECT_FALSE(form_->EndLotConfirmed);
    l.MarkEndLotTapeDatalogRunning();
    EXPECT_TRUE(form_->EndLotConfirmed);
    EXPECT_TRUE(l.StartEndLotTapeReelDatalog(0));
    EXPECT_FALSE(l.StartEndLotTapeReelDatalog(0));  // the one armed still runs
    EXPECT_FALSE(l.PartialOrFullReelAbortFeature());
    EXPECT_FALSE(l.DualLotActive());
    EXPECT_FALSE(l.CombineLot);  // the end-lot module's to bind
    frmFlexiBin = nullptr;
    frmLotCombine = nullptr;
}

}  // namespace
