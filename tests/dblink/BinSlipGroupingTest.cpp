// The bin slip's three grouping lists: their file formats, their copies from the server folders,
// the merge with its change log and their writing into the bins of the bin model.
#include "dblink/BinSlip.h"
#include "dblink/BinSlipGrouping.h"
#include "model/BinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace binslip;

TEST(BinSlipGroupingFiles, RejectLinesAreCutAtTheFirstTwoCommasAndTrimmed)
{
    const std::vector<RejectBinGrouping> rows =
        ParseRejectGrouping("BinNo,Grouping1,Grouping2\r\n\r\n 1 ,\tG-A , x, y \r\n2\n3,G-C\n  \n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].BinNo, "BinNo");
    EXPECT_EQ(rows[1].BinNo, "1");
    EXPECT_EQ(rows[1].Grouping1, "G-A");
    EXPECT_EQ(rows[1].Grouping2, "x, y");
    EXPECT_EQ(rows[2].BinNo, "2");
    EXPECT_EQ(rows[2].Grouping1, "");
    EXPECT_EQ(rows[3].Grouping1, "G-C");
    EXPECT_EQ(rows[3].Grouping2, "");
    for (const RejectBinGrouping& row : rows) EXPECT_EQ(row.MappedBin, "");
}

TEST(BinSlipGroupingFiles, AnOtherLineKeepsItsLaterCommasInTheWording)
{
    const std::vector<OtherBinGrouping> rows =
        ParseOtherGrouping("Group,Wording\nVR1, Chipped, edge\nLONE\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].Grouping, "VR1");
    EXPECT_EQ(rows[1].Wording, "Chipped, edge");
    EXPECT_EQ(rows[2].Grouping, "LONE");
    EXPECT_EQ(rows[2].Wording, "");
}

TEST(BinSlipGroupingFiles, TheTestersBinSummaryIsReadBetweenItsMarks)
{
    const std::string summary =
        "Lot: L1\r\n5\tBEFORE\tno\r\nBin Summary:\r\nBin\tGrouping\tCount\r\n5\t G5 \t 100\r\n"
        "no tab here\r\n6\tONLY\r\n****** End of Listing ******\r\n7\tAFTER\t1\r\n";
    const std::vector<TestBinGrouping> rows = ParseTestGrouping(summary);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].BinNo, "Bin");
    EXPECT_EQ(rows[1].BinNo, "5");
    EXPECT_EQ(rows[1].Grouping, "G5");
    EXPECT_EQ(rows[1].ThirdColumn, "100");
    EXPECT_EQ(rows[2].BinNo, "6");
    EXPECT_EQ(rows[2].Grouping, "");
    EXPECT_EQ(rows[2].ThirdColumn, "ONLY");
    EXPECT_TRUE(ParseTestGrouping("1\tG1\t3\n****** End of Listing ******\n").empty());
}

TEST(BinSlipGroupingFiles, TheMergeLogsChangesAndCarriesTheMappedBinsOver)
{
    std::vector<RejectBinGrouping> current = {
        {"Bin", "G1", "G2", ""}, {"1", "A", "a", "Sort Bin 1"}, {"2", "B", "b", "Sort Bin 3"}};
    std::vector<AnsiString> log;
    std::vector<RejectBinGrouping> merged = MergeRejectGrouping(
        current, {{"Bin", "G1", "G2", ""}, {"1", "A", "a", ""}, {"2", "B2", "b", ""}}, log);
    const std::vector<AnsiString> expected = {
        "Reject Grouping (BIN 1) Mapped Bin - Before ()  After (Sort Bin 1)",
        "Reject Grouping (BIN 2) Grouping1 - Before (B)  After (B2)",
        "Reject Grouping (BIN 2) Mapped Bin - Before ()  After (Sort Bin 3)"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(merged[2].Grouping1, "B2");
    EXPECT_EQ(merged[2].MappedBin, "Sort Bin 3");

    // One row more: the size line, no grouping lines, the mapped bins still carried over.
    log.clear();
    merged = MergeRejectGrouping(
        current,
        {{"Bin", "G1", "G2", ""}, {"1", "A", "z", ""}, {"2", "B", "b", ""}, {"3", "C", "c", ""}},
        log);
    const std::vector<AnsiString> grown = {
        "Reject Grouping Size - Before (3)  After (4)",
        "Reject Grouping (BIN 1) Mapped Bin - Before ()  After (Sort Bin 1)",
        "Reject Grouping (BIN 2) Mapped Bin - Before ()  After (Sort Bin 3)"};
    EXPECT_EQ(log, grown);
    EXPECT_EQ(merged[3].MappedBin, "");

    log.clear();
    const std::vector<OtherBinGrouping> other =
        MergeOtherGrouping({{"Group", "Wording", ""}, {"VR1", "Chip", "V001"}},
                           {{"Group", "Wording", ""}, {"VR1", "Crack", ""}}, log);
    const std::vector<AnsiString> otherLines = {
        "Other Grouping (GROUP VR1) Wording - Before (Chip)  After (Crack)",
        "Other Grouping (GROUP VR1) Mapped Bin - Before ()  After (V001)"};
    EXPECT_EQ(log, otherLines);
    EXPECT_EQ(other[1].MappedBin, "V001");
}

// The server folders of the factory: the reject and other groupings and the tester's summary.
class BinSlipGroupings : public ::testing::Test {
protected:
    BinSlipGroupings()
    {
        for (const char* folder : {"server/reject", "server/other", "server/test"})
            fs::create_directories(folder);
        Write("server/reject/rejected_bin_no.txt",
              "BinNo,Grouping1,Grouping2\r\n1,RJ-OPEN,Open\r\n2,RJ-SHORT,Short\r\n3,RJ-LEAK,"
              "Leak\r\n4,RJ-VF,Forward voltage\r\n");
        Write("server/other/grouping_name.txt",
              "Grouping,Wording\r\nVIS-CHIP,Chipped die\r\nOR-JAM,Jammed unit\r\n");
        slip_.RejectServerFilePath = "server\\reject";
        slip_.OtherServerFilePath = "server\\other";
        slip_.TestServerFilePath = "server\\test\\";
        slip_.SetSorters({&sorter_, &otherReject_, &highYield_, &visionReject_});
        sorter_.NameBinsSingle();
        highYield_.NameBins();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string LogText()
    {
        std::string all;
        for (const auto& e : fs::directory_iterator("MachineLog/BinSlip"))
            all += rtl::ReadWholeFile(e.path().string());
        return all;
    }
    rtl::ScopedFakeClock clock_{EncodeDate(2026, 12, 27) + EncodeTime(9, 5, 7, 0)};
    vcl::ScriptedDialogs dialogs_;
    CBinSorter sorter_{128};
    COtherRejectBinSorter otherReject_{100};
    CHighYieldBinSorter highYield_{40};
    CVisionRejectBinSorter visionReject_{8};
    CBinSlip slip_;
};

TEST_F(BinSlipGroupings, TheServerFilesAreCopiedUnderTheirTimeAndReadIntoTheRanges)
{
    ASSERT_TRUE(slip_.InitialiseGroupings());
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(slip_.RejectGroupingFilename, "20261227_090507_rejected_bin_no.txt");
    EXPECT_EQ(slip_.OtherGroupingFilename, "20261227_090507_grouping_name.txt");
    EXPECT_TRUE(FileExists("BinSlip\\20261227_090507_rejected_bin_no.txt"));
    EXPECT_EQ(slip_.RejectRange().First, 1);
    EXPECT_EQ(slip_.RejectRange().Last, 4);
    EXPECT_EQ(slip_.TestRange().First, 5);
    EXPECT_EQ(slip_.TestRange().Last, 128);
    EXPECT_NE(LogText().find("Copying server file (rejected_bin_no.txt) to local directory "
                             "(20261227_090507_rejected_bin_no.txt). Status : SUCCESS"),
              std::string::npos)
        << LogText();

    // Six data lines move the test range; bin 2's changed grouping is logged and its mapped bin
    // stays.
    slip_.SetRejectMappedBin(2, "Sort Bin 2");
    Write("server/reject/rejected_bin_no.txt",
          "BinNo,Grouping1,Grouping2\r\n1,RJ-OPEN,Open\r\n2,RJ-SHORT2,Short\r\n3,a\r\n4,b\r\n5,"
          "c\r\n6,d\r\n");
    clock_.Advance(std::chrono::seconds(61));
    ASSERT_TRUE(slip_.InitialiseGroupings());
    EXPECT_EQ(slip_.RejectGroupingFilename, "20261227_090608_rejected_bin_no.txt");
    EXPECT_EQ(slip_.RejectRange().Last, 6);
    EXPECT_EQ(slip_.TestRange().First, 7);
    EXPECT_EQ(slip_.GetRejectMappedBin(2), "Sort Bin 2");
    EXPECT_EQ(slip_.GetRejectMappedBin(7), "0") << "beyond the list";
    const std::string log = LogText();
    EXPECT_NE(log.find("Reject Grouping Size - Before (5)  After (7)"), std::string::npos) << log;
    EXPECT_NE(log.find("Reject Grouping (BIN 2) Mapped Bin - Before ()  After (Sort Bin 2)"),
              std::string::npos)
        << log;
}

// The registry keeps the rows with their mapped bins; a restart reads the newest local copy and
// lets the stored rows stand over it.
TEST_F(BinSlipGroupings, TheListsAndTheirMappedBinsSurviveARestart)
{
    ASSERT_TRUE(slip_.InitialiseGroupings());
    slip_.SetRejectMappedBin(2, "Sort Bin 4");
    slip_.SetOtherMappedBin(1, "V002");
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(CBinSlip::RegistryKey, false));
        EXPECT_EQ(reg.ReadString("RejectMappedBin_2"), "Sort Bin 4");
        EXPECT_EQ(reg.ReadString("RejectGrouping1_1"), "RJ-OPEN");
        EXPECT_EQ(reg.ReadString("OtherWording_2"), "Jammed unit");
        EXPECT_EQ(reg.ReadInteger("RejectGroupingSize"), 5);
        reg.WriteString("RejectGrouping2_3", "Leak (edited)");
    }
    CBinSlip again;
    ASSERT_EQ(again.GetRejectGroupingCount(), 5);
    EXPECT_EQ(again.GetRejectMappedBin(2), "Sort Bin 4");
    EXPECT_EQ(again.GetOtherMappedBin(1), "V002");
    EXPECT_EQ(again.RejectRows()[3].Grouping2, "Leak (edited)");
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(BinSlipGroupings, EachMissingFileIsShownLoggedAndLeavesTheListsAsTheyWere)
{
    ASSERT_TRUE(slip_.InitialiseGroupings());
    fs::remove("server/other/grouping_name.txt");
    EXPECT_FALSE(slip_.InitialiseGroupings());
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip - File Existence Check");
    EXPECT_EQ(dialogs_.last().text,
              "Other Grouping - File Not Exist !\nPath: server\\other\\grouping_name.txt");
    EXPECT_NE(LogText().find("Other Grouping - File Not Exist !"), std::string::npos);
    EXPECT_EQ(slip_.GetOtherGroupingCount(), 3);

    // The tester's summary of a lot without its "Bin Summary:" block.
    Write("server/test/L1.txt", "Lot L1\r\n5\tG5\t1\r\n");
    EXPECT_FALSE(slip_.InitialiseTestGrouping("L1.txt"));
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip - Data Check");
    EXPECT_EQ(dialogs_.last().text,
              "Test Grouping - Record Not Found Or Empty !\nPath: BinSlip\\20261227_090507_L1.txt");
    EXPECT_FALSE(slip_.InitialiseTestGrouping("L2.txt"));
    EXPECT_EQ(dialogs_.last().text, "Test Grouping - File Not Exist !\nPath: server\\test\\L2.txt");
    // A lot number holding a path is not looked for outside the folder.
    Write("server/L3.txt", "Bin Summary:\r\nBin\tGroup\r\n5\tG5\t1\r\n");
    EXPECT_FALSE(slip_.InitialiseTestGrouping("..\\L3.txt"));
    EXPECT_EQ(dialogs_.last().text,
              "Test Grouping - File Not Exist !\nPath: server\\test\\..\\L3.txt");
}

// The lot start's step: the fetched groupings reach the bins; without the files the previous
// groupings stay, told in a box and the log.
TEST_F(BinSlipGroupings, TheLotStartAppliesTheFetchedGroupingsOrKeepsThePreviousOnes)
{
    ASSERT_TRUE(slip_.InitialiseGroupings());
    slip_.SetRejectMappedBin(1, "Sort Bin 1");
    Write("server/reject/rejected_bin_no.txt", "BinNo,Grouping1,Grouping2\r\n1,RJ-NEW,New\r\n");
    ASSERT_TRUE(slip_.StartLotGroupings(0));
    EXPECT_EQ(sorter_.GetBin(1)->GetBinGrouping(0), "RJ-NEW");
    EXPECT_EQ(slip_.RejectRange().Last, 1);
    EXPECT_EQ(dialogs_.count(), 0u);

    fs::remove("server/reject/rejected_bin_no.txt");
    EXPECT_FALSE(slip_.StartLotGroupings(0));
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Reject Grouping - File Not Exist !\nPath: server\\reject\\rejected_bin_no.txt");
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip - Initialise Grouping Data");
    EXPECT_EQ(dialogs_.last().text,
              "Fail To Initialise Reject & Other Grouping Data !\r\nUse Previous Grouping Data.");
    EXPECT_NE(LogText().find("Fail To Initialise Reject & Other Grouping Data !"),
              std::string::npos);
    EXPECT_EQ(slip_.GetRejectMappedBin(1), "Sort Bin 1");
    EXPECT_EQ(sorter_.GetBin(1)->GetBinGrouping(0), "RJ-NEW");
}

TEST_F(BinSlipGroupings, TheGroupingsAreWrittenIntoTheBinsTheyAreMappedTo)
{
    ASSERT_TRUE(slip_.InitialiseGroupings());
    slip_.SetRejectMappedBin(1, "Sort Bin 3");
    slip_.SetRejectMappedBin(2, "Sort Bin 3");  // two rows on one bin: the later wins
    slip_.SetRejectMappedBin(3, "Sort Bin 9");  // outside the reject range: nothing
    sorter_.SetBinGrouping(1, 0, 0, "STALE");
    slip_.SetOtherMappedBin(1, visionReject_.GetBin(2)->BinCaption);
    slip_.SetOtherMappedBin(2, otherReject_.GetBin(99)->BinCaption);
    slip_.ClearRejectGrouping(0);
    slip_.ApplyRejectGrouping(0);
    slip_.ClearOtherGrouping();
    slip_.ApplyOtherGrouping();
    EXPECT_EQ(sorter_.GetBin(3)->GetBinGrouping(0), "RJ-SHORT");
    EXPECT_EQ(sorter_.GetBin(3)->GetBinGrouping(1), "Short");
    EXPECT_EQ(sorter_.GetBin(1)->GetBinGrouping(0), "A001");
    EXPECT_EQ(sorter_.GetBin(9)->GetBinGrouping(0), "A009");
    EXPECT_EQ(visionReject_.GetBin(2)->GetBinGrouping(0), "VIS-CHIP");
    EXPECT_EQ(visionReject_.GetBin(2)->GetBinGrouping(1), "Chipped die");
    EXPECT_EQ(otherReject_.GetBin(99)->GetBinGrouping(0), "OR-JAM");

    // The tester's groupings by bin number; the mapped bins from the captions.
    Write(
        "server/test/L1.txt",
        "Bin Summary:\r\nBin\tGroup\tQty\r\nX\tGX\t1\r\n3\tG3\t1\r\n12\tG12\t5\r\n130\tG130\t1\r\n"
        "13\tG13\t2\r\n****** End of Listing ******\r\n");
    ASSERT_TRUE(slip_.InitialiseTestGrouping("L1.txt"));
    sorter_.GetBin(12)->IsUseForHYBAssignment = true;
    highYield_.GetBin(1)->SetAssignedTestBinNumber(12);
    highYield_.GetBin(2)->SetAssignedTestBinNumber(13);  // no high-yield switch
    highYield_.GetBin(3)->SetAssignedTestBinNumber(0);
    slip_.ClearTestMappedBins();
    slip_.MapTestGroupingToSorterBins();
    slip_.ResetTestRangeBinNaming(0);
    slip_.ApplyTestGrouping(0);
    slip_.ClearHighYieldBinGrouping();
    slip_.ApplyTestGroupingToHighYieldBins();
    const std::vector<TestBinGrouping>& rows = slip_.TestRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].MappedBin, "");
    EXPECT_EQ(rows[2].MappedBin, "");
    EXPECT_EQ(rows[3].MappedBin, "Sort Bin 12");
    EXPECT_EQ(rows[5].MappedBin, "") << "after the skipped row";
    const std::string log = LogText();
    EXPECT_NE(log.find("Test Grouping (BIN X) Mapped Bin - Test Bin No Not Valid"),
              std::string::npos);
    EXPECT_NE(log.find("Test Grouping (BIN 3) Mapped Bin - Test Bin No Not Valid"),
              std::string::npos);
    EXPECT_NE(log.find("Test Grouping (BIN 130) Mapped Bin - Test Bin No Skipped"),
              std::string::npos);
    EXPECT_EQ(sorter_.GetBin(12)->GetBinGrouping(0), "G12");
    EXPECT_EQ(sorter_.GetBin(13)->GetBinGrouping(0), "G13");
    EXPECT_EQ(sorter_.GetBin(3)->GetBinGrouping(0), "RJ-SHORT") << "in the reject range";
    EXPECT_EQ(highYield_.GetBin(1)->GetBinGrouping(0), "G12");
    EXPECT_EQ(highYield_.GetBin(2)->GetBinGrouping(0), "HY02");
    EXPECT_EQ(highYield_.GetBin(3)->GetBinGrouping(0), "HY03");
}

}  // namespace
