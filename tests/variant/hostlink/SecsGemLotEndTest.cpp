// The variant's host file link: a SECS/GEM lot end writes the lot summary with the variant's bin
// lines ("Units", the whole name) and the history line, commands no tester and withdraws the
// side's permission to run; clearing a lot leaves the bins unnamed.
#include "hostlink/HostFileLink.h"
#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/RegistryWriteLock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\Orvonet";

std::string Read(const std::string& path)
{
    return FileExists(path) ? rtl::ReadWholeFile(path) : std::string();
}

class VariantHostLotEnd : public ::testing::Test {
protected:
    VariantHostLotEnd() : sorter_(128), rejects_(400)
    {
        for (int i = 0; i < 6; ++i) tapes_[i] = new CTapeStation(i + 1);
        side_ = std::make_unique<COrvoNet>("1", kKey, 0, tapes_, &sorter_, &rejects_, &lotInfo_,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~VariantHostLotEnd() override
    {
        side_.reset();
        for (CTapeStation* t : tapes_) delete t;
    }
    // No soft PLC here: the counter restore's box is told and the bins work on.
    vcl::ScriptedDialogs dialogs_;
    CTapeStation* tapes_[12] = {};
    CBinSorter sorter_;
    COtherRejectBinSorter rejects_;
    CLotInfo lotInfo_;
    std::unique_ptr<COrvoNet> side_;
};

TEST_F(VariantHostLotEnd, TheSummaryHasTheVariantsBinLinesAndTheHistoryItsEndedLine)
{
    ForceDirectories("Orvonet\\");
    side_->SetActivated(true);
    side_->LotID = "LOTS1";
    side_->FilenameProtocol = "lots1.txt";
    side_->AllowMachineToRun = true;
    const std::string longName = "BrightnessGroup-With-A-Name-Longer-Than-30";
    sorter_.GetBin(3)->SetBinDefinition(BinKind::Good, longName, "W", "S");
    sorter_.GetBin(3)->SetCurrentCounter(25);
    sorter_.GetBin(9)->SetBinDefinition(BinKind::Reject, "Open", "", "");
    sorter_.GetBin(9)->SetCurrentCounter(4);

    ASSERT_TRUE(side_->LotEndWithSecsGem());
    const std::string summary = Read("Orvonet/lots1.txt");
    EXPECT_NE(summary.find("Total units    : 29\r\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Bin   3 Pass       25 Units         " + longName + "\r\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Bin   9 Fail        4 Units         Open\r\n"), std::string::npos);
    EXPECT_EQ(summary.find(" units         "), std::string::npos);  // no primary bin line
    EXPECT_NE(Read("LotInfo.Log").find(" - LotID LOTS1 ended."), std::string::npos);
    EXPECT_FALSE(side_->AllowMachineToRun);
    EXPECT_EQ(kvtest::Value(std::string(kKey) + "\\Settings", "AllowMachineToRun"), "dword:0");
}

// A SECS/GEM lot's end whose closed lot the settings file does not take (another process holds
// it): the end goes on with its summary and "ended." line, and a box says so.
TEST_F(VariantHostLotEnd, AnEndTheSettingsFileDoesNotTakeIsToldAndGoesOn)
{
    ForceDirectories("Orvonet\\");
    side_->SetActivated(true);
    side_->LotID = "LOTS1";
    side_->FilenameProtocol = "lots1.txt";
    side_->AllowMachineToRun = true;
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    const size_t before = dialogs_.boxes().size();
    ASSERT_TRUE(side_->LotEndWithSecsGem());
    ASSERT_EQ(dialogs_.boxes().size(), before + 1);
    EXPECT_EQ(dialogs_.last().caption + ": " + dialogs_.last().text,
              "End Lot - Settings File: The end of lot LOTS1 goes on, but its close on the host "
              "link could not be stored in the settings file: a stop before the settings file "
              "takes it would leave the lot's end unfinished.\r\nPlease check the settings file's "
              "disk.");
    EXPECT_NE(Read("LotInfo.Log").find(" - LotID LOTS1 ended."), std::string::npos);
    EXPECT_FALSE(side_->AllowMachineToRun);
}

// The end lot's summary to the QM master host: lot id, total, an empty line, the bin lines
// (variant form), then the vision PC's part; nothing while the master-host options are off.
TEST_F(VariantHostLotEnd, TheLotBinSummaryCarriesTheVisionPartAfterTheBinLines)
{
    CQuelmMaster master;
    side_->SetMasterLink(&master);
    side_->LotID = "LOTQ1";
    sorter_.GetBin(3)->SetBinDefinition(BinKind::Good, "Good-Bin-Three", "W", "S");
    sorter_.GetBin(3)->SetCurrentCounter(25);
    sorter_.GetBin(9)->SetBinDefinition(BinKind::Reject, "Open", "", "");
    sorter_.GetBin(9)->SetCurrentCounter(4);
    master.Activated = false;
    EXPECT_EQ(side_->GetLotBinSummary("V1 PASS 20\r\n"), "");
    master.Activated = true;
    const std::string summary = side_->GetLotBinSummary("V1 PASS 20\r\n");
    EXPECT_EQ(summary.substr(0, summary.find("V1 PASS 20\r\n") + 12),
              "Lot id         : LOTQ1\r\n"
              "Total units    : 29\r\n"
              "\r\n"
              "Bin   3 Pass       25 Units         Good-Bin-Three\r\n"
              "Bin   9 Fail        4 Units         Open\r\n"
              "V1 PASS 20\r\n")
        << summary;
    // Without a vision part the block is the "PROTOCOL" summary itself.
    EXPECT_EQ(side_->GetLotBinSummary(""), side_->ProtocolSummaryText());
    side_->SetMasterLink(nullptr);
}

TEST_F(VariantHostLotEnd, ASideNotActivatedWritesOnlyTheHistoryLine)
{
    side_->LotID = "LOTS2";
    side_->FilenameProtocol = "lots2.txt";
    side_->AllowMachineToRun = true;
    ASSERT_TRUE(side_->LotEndWithSecsGem());
    EXPECT_FALSE(FileExists("Orvonet/lots2.txt"));
    EXPECT_NE(Read("LotInfo.Log").find(" - LotID LOTS2 ended."), std::string::npos);
    EXPECT_EQ(kvtest::Value(std::string(kKey) + "\\Settings", "AllowMachineToRun"), "dword:0");
}

TEST_F(VariantHostLotEnd, ClearingTheLotLeavesSortBinsUnnamedAndRejectBinsNamed)
{
    sorter_.GetBin(5)->SetBinDefinition(BinKind::Good, "G5", "W5", "S5");
    sorter_.GetBin(5)->SetCurrentCounter(8);
    rejects_.GetBin(20)->SetCurrentCounter(3);
    tapes_[0]->EmptyPocketCounter = 4;
    tapes_[0]->SetCounterCurrent(6);
    ASSERT_TRUE(side_->ClearLotData());
    for (unsigned n = 1; n <= 128; ++n) {
        const CBin& b = *sorter_.GetBin(n);
        ASSERT_EQ(b.BinType, BinKind::Undefined) << n;
        ASSERT_EQ(b.BinName, "") << n;
        ASSERT_EQ(b.WendixBinName, "") << n;
    }
    EXPECT_EQ(rejects_.GetBin(20)->BinName, "TopVision A All Reject");
    EXPECT_EQ(rejects_.GetBin(20)->BinType, BinKind::Reject);
    EXPECT_EQ(rejects_.GetBin(20)->GetTotal(), 0);
    EXPECT_EQ(rejects_.GetBin(5)->BinName, "");  // not named RA005
    EXPECT_EQ(tapes_[0]->GetTotal(), 0u);
    EXPECT_EQ(tapes_[0]->EmptyPocketCounter, 0);
}

}  // namespace
