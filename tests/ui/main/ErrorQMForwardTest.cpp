// The error window's report to the QM host: through the tester form's first open QM-host link,
// with the tester simulator as the host on a pty.
#include "links/tester/MC300B.h"
#include "links/tester/StatusIndication.h"
#include "links/tester/Tester.h"
#include "model/HandlerBin.h"
#include "platform/serial/ComDevice.h"
#include "plc/PLCManager.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/ui/main/ErrorWindowSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using CommDeviceRS232::fcKeep;

constexpr unsigned kPort1 = 3;
constexpr unsigned kPort2 = 4;

class ErrorQMForwardTest : public kvtest::ErrorWindowFixture {
protected:
    ErrorQMForwardTest()
    {
        kvtest::WriteCatalogue({{2964, "Vision", "Vision inspection fail", "E"},
                                {2973, "Safety", "Door open", "W"},
                                {1, "Run", "Machine started", "W"}});
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        status_ = std::make_unique<TfrmStatusIndication>(nullptr);
        frmStatusIndication = status_.get();
        serial::SetComDeviceResolver([this](unsigned n) {
            return n == kPort1   ? pty1_.DevicePath()
                   : n == kPort2 ? pty2_.DevicePath()
                                 : std::string();
        });
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        sim1_ = std::make_unique<testersim::TesterSim>(pty1_.FarFd(), 5);
        sim2_ = std::make_unique<testersim::TesterSim>(pty2_.FarFd(), 5);
        tester_->Tester1->TesterType = 5;
        tester_->Tester2->TesterType = 5;
    }
    ~ErrorQMForwardTest() override
    {
        tester_->Tester1->CloseConnection();
        tester_->Tester2->CloseConnection();
        sim1_.reset();
        sim2_.reset();
        frmTester = nullptr;
        tester_.reset();
        serial::SetComDeviceResolver({});
        frmStatusIndication = nullptr;
        status_.reset();
        CPLCManager::DestroyInstance();
    }
    bool Open(TMC300B* link, unsigned port)
    {
        return link->OpenConnection(port, "9600,n,8,1", fcKeep);
    }
    // Waits until `sim` has received `bytes` as the end of what came.
    static bool Receives(testersim::TesterSim& sim, const std::string& bytes)
    {
        return kvtest::SpinUntil([&] {
            const std::string got = sim.Received();
            return got.size() >= bytes.size() &&
                   got.compare(got.size() - bytes.size(), bytes.size(), bytes) == 0;
        });
    }

    kvtest::PtyPair pty1_, pty2_;
    std::unique_ptr<TfrmStatusIndication> status_;
    std::unique_ptr<TfrmTester> tester_;
    std::unique_ptr<testersim::TesterSim> sim1_, sim2_;
};

TEST_F(ErrorQMForwardTest, TheFirstOpenQMHostLinkGetsTheTypeAndNumber)
{
    ASSERT_TRUE(Open(tester_->Tester1, kPort1));
    ASSERT_TRUE(Open(tester_->Tester2, kPort2));
    Window().PostErrorByNumber(2964, true);
    EXPECT_TRUE(Receives(*sim1_,
                         "\x1b"
                         "E2964\r\n"));
    // A PLC event that is never shown is still reported; a blank-free type goes as it is.
    PlcError(1);
    EXPECT_TRUE(Receives(*sim1_,
                         "\x1b"
                         "W1\r\n"));
    EXPECT_EQ(sim2_->Received(), "");  // only one link is tried
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ErrorQMForwardTest, WithTester1ClosedOrNoQMHostTester2Reports)
{
    ASSERT_TRUE(Open(tester_->Tester1, kPort1));
    ASSERT_TRUE(Open(tester_->Tester2, kPort2));
    tester_->Tester1->TesterType = 1;  // not the QM host
    Window().PostErrorByNumber(2973, true);
    EXPECT_TRUE(Receives(*sim2_,
                         "\x1b"
                         "W2973\r\n"));
    EXPECT_EQ(sim1_->Received(), "");
}

TEST_F(ErrorQMForwardTest, ProgramMessagesAndUnknownNumbersAreNotReported)
{
    ASSERT_TRUE(Open(tester_->Tester1, kPort1));
    Window().PostProgramError("text");
    Window().PostBinSlipStop("slip");
    Window().PostErrorByNumber(4242, true);
    // What reaches the host after them is the next catalogue error alone.
    Window().PostErrorByNumber(2964, true);
    EXPECT_TRUE(Receives(*sim1_,
                         "\x1b"
                         "E2964\r\n"));
    EXPECT_EQ(sim1_->Received(),
              "\x1b"
              "E2964\r\n");
}

}  // namespace
