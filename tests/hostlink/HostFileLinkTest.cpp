// A side of the host file link: its settings on a fresh machine and across a restart, the QM
// host's pre-run, the clearing of the side's lot data and tester counters, and the request of
// missing bin definitions, with the side's tester on a pty.
#include "hostlink/HostFileLink.h"

#include "hostlink/OrvonetOnline.h"

#include "links/tester/MC300B.h"
#include "model/BinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/serial/ComDevice.h"
#include "sim/tester/TesterSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using CommDeviceRS232::fcKeep;

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\Orvonet";
// The one port number the fixture's resolver maps to the pty; it answers any other number with an
// empty path.
constexpr unsigned kPort = 5;

// The side's settings as stored.
std::unique_ptr<TRegistry> SettingsKey()
{
    auto reg = std::make_unique<TRegistry>();
    reg->setRootKey(HKEY_LOCAL_MACHINE);
    // False means the key is not created here, so a side must have been built first to store its
    // settings; otherwise this expectation fails.
    EXPECT_TRUE(reg->OpenKey(AnsiString(kKey) + "\\Settings", false));
    return reg;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The stations, the pty, the link and the simulator are owned here, and the sides only borrow
// them. Sides must be gone before this destructor runs: those made in a test body end with it, and
// a derived fixture's side goes with the derived part.
class HostFileLinkTest : public SoftPlcFixture {
protected:
    HostFileLinkTest()
    {
        for (int i = 0; i < 6; ++i) tapes_[i] = new CTapeStation(i + 1);
        // The resolver is set outside the fixture object and captures this, so the destructor has
        // to take it out again before pty_ goes.
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == kPort ? pty_.DevicePath() : std::string(); });
    }
    ~HostFileLinkTest() override
    {
        // The link is closed first, then the simulator is dropped; pty_, whose far descriptor the
        // simulator uses, is a member and outlives both. Tests that never call OpenTester leave
        // tester_ null.
        if (tester_) tester_->CloseConnection();
        sim_.reset();
        tester_.reset();
        serial::SetComDeviceResolver({});
        for (CTapeStation* t : tapes_) delete t;
    }
    // Each call builds a side over the same registry key, so a second one in the same test plays a
    // restart. Apart from the stations and the optional sorter, its collaborators are null.
    std::unique_ptr<COrvoNet> Side(CBinSorter* sorter = nullptr)
    {
        return std::make_unique<COrvoNet>("1", kKey, 0, tapes_, sorter, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // Link and simulator get the same tester type, and the simulator is there before the port
    // opens. The returned reference lasts until the next call or the teardown, as tester_ keeps
    // the ownership.
    TMC300B& OpenTester(int type)
    {
        tester_ = std::make_unique<TMC300B>(nullptr);
        tester_->TesterType = static_cast<unsigned char>(type);
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), type);
        EXPECT_TRUE(tester_->OpenConnection(kPort, "9600,n,8,1", fcKeep));
        return *tester_;
    }

    // Six of the twelve slots are filled; the others stay null, which the deleting loop accepts.
    CTapeStation* tapes_[12] = {};
    kvtest::PtyPair pty_;
    std::unique_ptr<TMC300B> tester_;
    std::unique_ptr<testersim::TesterSim> sim_;
};

TEST_F(HostFileLinkTest, AFreshMachineGetsTheDefaultsAndARestartReadsThemBack)
{
    {
        auto side = Side();
        EXPECT_FALSE(side->ActivateOrvoNet);
        EXPECT_EQ(side->MachineID, "KAVRON");
        const auto reg = SettingsKey();
        EXPECT_EQ(reg->ReadString("MachineID"), "KAVRON");
        EXPECT_EQ(reg->ReadInteger("AutoPurgeAfterDays"), 30);
        EXPECT_EQ(reg->ReadInteger("HistoryLogMaxLines"), 200);
        EXPECT_FALSE(reg->ReadBool("LotPrerunActive"));
        EXPECT_TRUE(reg->ReadBool("AllowMachineToRun"));
        EXPECT_TRUE(side->SetActivated(true));
        EXPECT_TRUE(side->SetLotPrerunActive());
    }
    // The first side was destroyed at the end of the block above, so what this one knows can only
    // come from the registry.
    auto again = Side();
    EXPECT_TRUE(again->ActivateOrvoNet);
    EXPECT_TRUE(again->LotPrerunActive);
}

TEST_F(HostFileLinkTest, ALotRunSaveLeavesTheSetupValuesAsStored)
{
    auto side = Side();
    // Set on the field directly, so SaveSettings is the only step here that could carry it to the
    // registry.
    side->MachineID = "OTHER";
    side->LotID = "LOT7";
    EXPECT_TRUE(side->SaveSettings(false));
    const auto reg = SettingsKey();
    EXPECT_EQ(reg->ReadString("MachineID"), "KAVRON");
    EXPECT_EQ(reg->ReadString("LotID"), "LOT7");
}

TEST_F(HostFileLinkTest, ResettingTheTesterCountersEndsThePreRunEvenWithoutTesters)
{
    auto side = Side();
    side->SetLotPrerunActive();
    EXPECT_TRUE(side->ResetTesterCounters());
    EXPECT_FALSE(side->LotPrerunActive);
    EXPECT_FALSE(SettingsKey()->ReadBool("LotPrerunActive"));
}

TEST_F(HostFileLinkTest, ClearingTheLotDataEmptiesBinsAndStationsAndResetsTheOpenTester)
{
    CBinSorter sorter(128);
    sorter.GetBin(3)->SetCurrentCounter(40);
    sorter.GetBin(3)->SetBinName("GOOD");
    tapes_[1]->SetProduct("P1", "G", "S");
    tapes_[1]->SetCounterCurrent(77);
    auto side = Side(&sorter);
    side->SetTester1(&OpenTester(0), 1);
    side->TestedUnitCount = 12;
    side->SetLotPrerunActive();

    EXPECT_TRUE(side->ClearLotData());
    EXPECT_EQ(sorter.GetBin(3)->GetTotal(), 0);
    // A cleared bin does not end up nameless: bin 3 gets "A003" in place of "GOOD".
    EXPECT_EQ(sorter.GetBin(3)->BinName, "A003");
    EXPECT_EQ(tapes_[1]->GetTotal(), 0u);
    EXPECT_EQ(tapes_[1]->GetProductText(), "");
    EXPECT_EQ(side->TestedUnitCount, 0);
    EXPECT_FALSE(side->LotPrerunActive);
    // The tester's counters are reset through its menu.
    EXPECT_TRUE(sim_->WaitForTail("\x1bX"));
    // Searched only after the wait for the closing bytes, since an earlier look could miss a
    // command still on its way.
    EXPECT_NE(sim_->Received().find("M232"), std::string::npos);
}

TEST_F(HostFileLinkTest, AtMostFiveUnnamedBinsWithUnitsAskForTheirDefinitions)
{
    CBinSorter sorter(128);
    for (unsigned n = 1; n <= 8; ++n) {
        // Bin 4 has no units and bin 2 has a name, which leaves 1, 3, 5, 6, 7 and 8: six
        // candidates, one more than the limit of five.
        sorter.GetBin(n)->SetCurrentCounter(n == 4 ? 0 : 10);
        sorter.GetBin(n)->SetBinName(n == 2 ? "NAMED" : "");
    }
    auto side = Side(&sorter);
    side->QueryBinDefinitions();  // no tester: nothing to ask
    side->SetTester2(&OpenTester(5), 2);
    side->QueryBinDefinitions();
    // The request carries no bin number, so it reads the same for every bin and the test can only
    // count it. Five of these 9-byte requests make the 45 bytes waited for.
    const std::string request = "\x1bJM213X\r\n";
    ASSERT_TRUE(sim_->WaitForReceived(5 * request.size()));
    EXPECT_EQ(Count(sim_->Received(), request), 5u);
}

// A lot as the master host's "PROTOCOL" sees it: good and reject bins with units and retests, an
// empty bin, other-reject bins with and without a QM bin number, a product taken off a station.
class ProtocolSummaryTest : public HostFileLinkTest {
protected:
    ProtocolSummaryTest() : sorter_(128), rejects_(400)
    {
        sorter_.GetBin(1)->SetKind(1, "GOOD");
        sorter_.GetBin(1)->SetCurrentCounter(100);
        sorter_.GetBin(1)->AddRetestCount(5);
        sorter_.GetBin(3)->SetKind(2, "OPEN CONTACT WITH A VERY LONG NAME");
        sorter_.GetBin(3)->SetCurrentCounter(7);
        rejects_.NameBins();
        rejects_.GetBin(2)->SetQMBinNumber(17);
        rejects_.GetBin(2)->SetCurrentCounter(4);
        rejects_.GetBin(3)->SetCurrentCounter(6);  // no QM bin number: counted, not listed
        tapes_[1]->SetProduct("P1", "G", "S");
        tapes_[1]->SetCounterCurrent(90);
        lotInfo_.SetLotInputQty(0, 200);
        master_.SetActivated(true);
        side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, &rejects_, &lotInfo_,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, &master_);
        side_->LotID = "LOT42";
        // The same pair of values ChangeTapeStation leaves when a station with 30 units changes
        // product. The line is text only and the total takes its units from TapeChangeUnits, so
        // the two have to agree.
        side_->TapeChangeLines = {"      30 Units         Sort: P0\r\n"};
        side_->TapeChangeUnits = 30;
    }
    CBinSorter sorter_;
    COtherRejectBinSorter rejects_;
    CLotInfo lotInfo_;
    CQuelmMaster master_;
    // Declared last and so destroyed first, while the sorters, the lot info and the master it
    // points to still exist.
    std::unique_ptr<COrvoNet> side_;
};

TEST_F(ProtocolSummaryTest, WithTheBinSummaryReportItListsRejectsAndLeavesRetestsOut)
{
    master_.SetActivateQMBinSummaryReport(true);
    EXPECT_EQ(
        side_->ProtocolSummaryText(),
        rtl::ReadWholeFile(kvtest::SourceDir() + "/tests/hostlink/golden/protocol_summary.txt"));
}

TEST_F(ProtocolSummaryTest, WithoutTheReportItCountsSorterBinsAndStationsOnly)
{
    const std::string text = side_->ProtocolSummaryText();
    EXPECT_EQ(text.find("Input units"), std::string::npos);
    // 100 and 7 from the sorter bins, 90 on the station and 30 taken off it make 227. The 5
    // retests are not subtracted, and the other-reject bins' 4 and 6 stay out.
    EXPECT_NE(text.find("Total units    : 227\r\n"), std::string::npos);
    EXPECT_NE(text.find("Bin   1 Pass      100 units         GOOD\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Bin  17"), std::string::npos);
}

TEST_F(ProtocolSummaryTest, TheHostGetsTheBlockBetweenD1AndD2OnTheMasterLink)
{
    EXPECT_FALSE(side_->SendMasterHostProtocolSummary());  // no link held
    master_.SetLink(&OpenTester(5));
    ASSERT_TRUE(side_->SendMasterHostProtocolSummary());
    // The escape byte is a literal of its own because a hex escape takes in every hex digit after
    // it: written together, the D and the digit would become part of the escape.
    const std::string frame =
        "\x1b"
        "D1" +
        side_->ProtocolSummaryText() +
        "\x1b"
        "D2";
    ASSERT_TRUE(
        sim_->WaitForTail("\x1b"
                          "D2"));
    EXPECT_EQ(sim_->Received(), frame);
    // The link is still held and open, so the refusal below comes from the deactivated master
    // alone.
    master_.SetActivated(false);
    EXPECT_FALSE(side_->SendMasterHostProtocolSummary());
}

TEST(OrvonetOnline, TheLogKeepsItsNewest2000LinesOnTop)
{
    TTfrmOrvonetOnline log(nullptr);
    EXPECT_FALSE(log.logChanged);
    for (int n = 1; n <= 1999; ++n) log.AddLogLine("line " + std::to_string(n));
    EXPECT_TRUE(log.logChanged);
    auto* lines = log.txtREOrvonet->Lines();
    EXPECT_EQ(lines->Count(), 1999);
    log.AddLogLine("line 2000");
    EXPECT_EQ(lines->Count(), 2000);
    EXPECT_EQ(lines->Strings(1999), "line 1");
    log.AddLogLine("line 2001");
    EXPECT_EQ(lines->Count(), 2000);
    EXPECT_EQ(lines->Strings(0), "line 2001");
    EXPECT_EQ(lines->Strings(1999), "line 2");
}

}  // namespace
