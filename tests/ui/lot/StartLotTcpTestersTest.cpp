// The TCP testers as the control codes set them up (against the TCP tester simulator): the
// transmission mode of all four links and which of them connect, only with the IOEOT option;
// and each datalogging link's datalog opened at a new lot.
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "plc/PCPLC.h"
#include "tests/links/TcpLinkFixture.h"
#include "tests/links/TesterLinkShared.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

class StartLotTcpTesters : public ::testing::Test {
protected:
    StartLotTcpTesters()
    {
        // One simulated tester for each link: a tester serves one client.
        for (int n = 1; n <= 4; ++n) {
            tcptester::Options o;
            o.port = 0;
            auto& tester = testers_[size_t(n - 1)];
            tester = std::make_unique<tcptester::TcpTester>(o);
            std::string error;
            EXPECT_TRUE(tester->Start(&error)) << error;
            links_[size_t(n - 1)] = MakeLink(n, tester->Port(), records_[size_t(n - 1)]);
            form_->TcpTesters[size_t(n - 1)] = links_[size_t(n - 1)].get();
        }
        plc_.TestStation1Fitted = plc_.TestStation2Fitted = true;
        form_->Plc = &plc_;
        form_->Settings = &settings_;
    }
    ~StartLotTcpTesters() override { kvtest::ResetTesterLinkShared(); }

    std::array<int, 4> States() const
    {
        return {links_[0]->LinkState, links_[1]->LinkState, links_[2]->LinkState,
                links_[3]->LinkState};
    }

    std::array<std::unique_ptr<tcptester::TcpTester>, 4> testers_;
    std::array<LinkRecord, 4> records_;
    std::array<std::unique_ptr<TTestTCPIP>, 4> links_;
    TPCPLC plc_;
    TGlobalVariable settings_;
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
};

TEST_F(StartLotTcpTesters, TheCodesChooseModeAndLinksOnlyWithIOEOT)
{
    TTestTCPIP::IOEOT = false;
    form_->ParseControlFile("#BS#T1");
    EXPECT_EQ(TTestTCPIP::SETVARType.load(), 0) << "without IOEOT nothing changes";
    EXPECT_EQ(States(), (std::array<int, 4>{0, 0, 0, 0}));

    TTestTCPIP::IOEOT = true;
    form_->ParseControlFile("#BS#T1");
    EXPECT_EQ(TTestTCPIP::SETVARType.load(), 3);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return links_[0]->Connected.load(); }));
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(links_[i]->StatusText, "Disabled") << i;

    // Both sites in parallel: mode 5 on every link, links 1 and 2 on a single machine.
    form_->ParseControlFile("#BS#T1#T2#PA");
    EXPECT_EQ(TTestTCPIP::SETVARType.load(), 5);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return links_[1]->Connected.load(); }));
    EXPECT_TRUE(links_[0]->Connected);
    EXPECT_EQ(links_[2]->StatusText, "Disabled");
}

TEST_F(StartLotTcpTesters, ANewLotOpensTheDatalogOfEachDataloggingLink)
{
    settings_.TimeStampStartLot = "20261219143000";
    settings_.StartLotNo = "L9";
    for (size_t i = 0; i < 4; ++i) {
        links_[i]->ConnectTester = i != 2;
        links_[i]->ActivateTestDatalogLogOption = i != 1;
    }
    form_->RunNewLotFinishingSteps();
    EXPECT_FALSE(links_[0]->TestDatalogFileName.empty());
    EXPECT_TRUE(FileExists(links_[0]->DatalogFolder + links_[0]->TestDatalogFileName));
    EXPECT_TRUE(links_[1]->TestDatalogFileName.empty()) << "no datalog option";
    EXPECT_TRUE(links_[2]->TestDatalogFileName.empty()) << "not connected";
    EXPECT_NE(links_[3]->TestDatalogFileName.find("L9"), std::string::npos);
}

}  // namespace
