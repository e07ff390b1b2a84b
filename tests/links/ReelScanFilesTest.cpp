// The scanner window's reel scan info files, reel-end quantities, uploads, retries and purges,
// each in a fresh home with a local folder standing in for the server.
#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The afternoon hour tells the formats apart: 20261217142233 in file names, 02:22:33 PM in the
// header and 2:22:33 PM in a record.
const TDateTime kStart = EncodeDate(2026, 12, 17) + EncodeTime(14, 22, 33, 0);

// Blank lines count as lines too, so the two after an end mark are part of the result.
std::vector<AnsiString> Lines(const AnsiString& path)
{
    TStringList l;
    l.LoadFromFile(path);
    std::vector<AnsiString> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(l.Strings(i));
    return out;
}

// Looks through the whole file for a line that is exactly the mark, because blank lines follow it
// and it is never the last one.
bool Ended(const std::vector<AnsiString>& lines)
{
    return std::find(lines.begin(), lines.end(), "*END*") != lines.end();
}

// The stream makes no folders, so the folder of the path must exist. The path is converted first
// because the tests write it with backslashes.
void Put(const AnsiString& path, const char* text = "x")
{
    std::ofstream(rtl::NativePath(path), std::ios::binary) << text;
}

// Paths are relative to the test's home. The settings are declared before the window that holds a
// pointer to them, and the scripted dialogs before both, so that they outlast it.
class ReelScanFiles : public ::testing::Test {
protected:
    ReelScanFiles()
    {
        settings_.MachineID = "KV01";
        window_.Settings = &settings_;
        ForceDirectories("server");
    }
    // A history that was never written gives an empty list, so a test can check for no entry and
    // for a number of entries in the same way. The folder needs its trailing backslash.
    std::vector<AnsiString> History(const char* folder)
    {
        const AnsiString path = AnsiString(folder) + "UploadHistory.log";
        return FileExists(path) ? Lines(path) : std::vector<AnsiString>{};
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TfrmScanner window_{nullptr};
};

TEST_F(ReelScanFiles, OneNamePerLotStartAndTheHeaderThenRecordsThenTheEnd)
{
    ASSERT_TRUE(window_.CreateReelScanInfoFile(2, "L1", "PN7", "DEV", kStart));
    // A second station of the same lot start shares the one stored name; only the folder differs.
    ASSERT_TRUE(window_.CreateReelScanInfoFile(3, "L1", "PN7", "DEV", kStart));
    EXPECT_EQ(settings_.ReelScanInfoFileName, "L1_20261217142233");
    const AnsiString file = "ReelScanInfo\\TapeStation2\\L1_20261217142233.txt";
    EXPECT_EQ(window_.ReelScanInfoFile(2), file);
    EXPECT_TRUE(FileExists("ReelScanInfo\\TapeStation3\\L1_20261217142233.txt"));
    ASSERT_TRUE(window_.AppendReelScanRecord(2, "001", "LABEL", kStart));
    ASSERT_TRUE(window_.CloseReelScanInfoFile(2));
    // The station number appears in the Track lines of the header. Ten header lines, one record,
    // the end mark and two blank lines are compared byte for byte, line ends included.
    EXPECT_EQ(rtl::ReadWholeFile(rtl::NativePath(file)),
              "Machine ID : KV01\r\nLot Number : L1\r\nPart Number : PN7\r\nDevice : DEV\r\n"
              "Start Time : 17/12/2026 02:22:33 PM\r\nTrack 2 Grouping : \r\n"
              "Track 2 Quantity : \r\nTrack 2 Bin No : \r\nTrack 2 Serial No : \r\n"
              "Track 2 Serial Number List : \r\n001,LABEL,17/12/2026 2:22:33 PM\r\n"
              "*END*\r\n\r\n\r\n");

    // The same lot again in the same second: a second header after the first.
    ASSERT_TRUE(window_.CreateReelScanInfoFile(3, "L1", "PN7", "DEV", kStart));
    // An existing file is added to, not replaced: 10 + 10 header lines.
    EXPECT_EQ(Lines("ReelScanInfo\\TapeStation3\\L1_20261217142233.txt").size(), 20u);
    // A lot number that is no file name makes no file and keeps the stored name.
    EXPECT_FALSE(window_.CreateReelScanInfoFile(2, "../L2", "PN7", "DEV", kStart));
    // The lot number has to be checked before the name is stored, or the files already begun would
    // no longer be found.
    EXPECT_EQ(settings_.ReelScanInfoFileName, "L1_20261217142233");
}

TEST_F(ReelScanFiles, TheReelEndRecordsOnlyACompleteReel)
{
    // Set by hand, as no file is created here; the record file therefore has no header and holds
    // just the one record.
    settings_.ReelScanInfoFileName = "L1_20261217142233";
    // The serial is the three characters after the first 38, taken only from a label of exactly
    // 45: 38 + 3 + 4. With 44 or 46 characters the answer is XXX.
    EXPECT_EQ(TfrmScanner::ReelLabelSerial(AnsiString(38, 'A') + "123" + "ZZZZ"), "123");
    EXPECT_EQ(TfrmScanner::ReelLabelSerial(AnsiString(44, 'A')), "XXX");
    EXPECT_EQ(TfrmScanner::ReelLabelSerial(AnsiString(46, 'A')), "XXX");
    EXPECT_FALSE(window_.WriteReelTapedQuantity(1)) << "no taped count bound";
    std::uint16_t taped = 1199;
    // Captured by reference, so the change to 1200 below is seen at the next call.
    window_.TapedQuantity = [&] { return taped; };
    window_.ReelTotalQuantity = [] { return std::uint16_t(1200); };
    // One short of the reel's 1200: the attempt goes into the dummy file only and returns false.
    EXPECT_FALSE(window_.WriteReelTapedQuantity(1));
    taped = 1200;
    EXPECT_TRUE(window_.WriteReelTapedQuantity(1));
    const auto dummy = Lines("ReelDummyFolder\\TapeStation1\\L1_20261217142233.txt");
    // Both counted attempts are in the dummy file, the short one first. The call with no count
    // bound left no line.
    ASSERT_EQ(dummy.size(), 2u);
    EXPECT_EQ(dummy[0].substr(0, 50), "Taped Quantity : 1199, Reel Total Quantity : 1200,");
    const auto records = Lines(window_.ReelScanInfoFile(1));
    ASSERT_EQ(records.size(), 1u);
    // Without a processor there is no label, so the serial falls back to XXX and the label field
    // stays empty.
    EXPECT_EQ(records[0].substr(0, 5), "XXX,,") << "station 1 has no processor";
}

TEST_F(ReelScanFiles, UploadsCopyOrKeepThePendingFileAndWriteTheirHistory)
{
    ASSERT_TRUE(window_.CreateReelScanInfoFile(1, "L1", "PN7", "DEV", kStart));
    settings_.ReelScanInfoServerPath = "server/";
    ASSERT_TRUE(window_.UploadReelScanInfoFile(1));
    EXPECT_TRUE(FileExists("server/L1_20261217142233.txt"));

    // Stands in for the network test: a path that begins with two backslashes counts as
    // unreachable. The upload then shows its box and keeps a copy in FailUpload.
    window_.NoNetworkFor = [](const AnsiString& path) { return path.substr(0, 2) == "\\\\"; };
    settings_.ReelScanInfoServerPath = "\\\\host\\share\\";
    EXPECT_FALSE(window_.UploadReelScanInfoFile(1));
    EXPECT_EQ(dialogs_.last().caption, "Reel Scan Info");
    EXPECT_TRUE(FileExists("ReelScanInfo\\FailUpload\\L1_20261217142233.txt"));
    EXPECT_TRUE(window_.HasPendingReelScanInfoUploads());

    // A folder that isn't there passes the network test and fails at the copy, which shows a box
    // with another caption.
    settings_.ReelScanInfoServerPath = "missing/";
    EXPECT_FALSE(window_.UploadReelScanInfoFile(1));
    EXPECT_EQ(dialogs_.last().caption, "Reel Scan Info Report ");
    const auto history = History("ReelScanInfo\\");
    // Every attempt adds a line at the end, so entry 0 is the success and entry 1 the unreachable
    // share.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_NE(
        history[0].find("@# : Success to upload (L1_20261217142233.txt) file to Server Path !"),
        std::string::npos);
    EXPECT_NE(history[1].find("@# : Fail to upload ("), std::string::npos);

    settings_.StartLotNo = "L1";
    settings_.TimeStampStartLot = "20261217";
    // Gives the same lot and time stamp as the settings above, so that the log written here is the
    // one the upload looks for.
    window_.CurrentLot = [] { return std::make_pair(AnsiString("L1"), AnsiString("20261217")); };
    window_.AddLogLine("a line");
    settings_.TapeScannerLogServerPath = "server/";
    EXPECT_TRUE(window_.UploadScannerLog());
    EXPECT_EQ(Lines("server/L1_20261217.txt"), std::vector<AnsiString>{"a line"});
    // The scanner log keeps a history of its own, apart from the three entries above.
    EXPECT_EQ(History("ScannerLog\\").size(), 1u);
}

TEST_F(ReelScanFiles, TheLotEndClosesUploadsWhenAPathIsSetAndPurges)
{
    ASSERT_TRUE(window_.CreateReelScanInfoFile(1, "L1", "PN7", "DEV", kStart));
    ASSERT_TRUE(window_.CreateReelScanInfoFile(2, "L1", "PN7", "DEV", kStart));
    ForceDirectories("ReelScanInfo\\TapeStation2");
    const AnsiString old = "ReelScanInfo\\TapeStation2\\old.txt";
    Put(old);
    // 91 days is past the limit of 90, so the lot end has to remove the file.
    ASSERT_TRUE(FileSetDate(old, Now() - 91.0));

    // Without a server path the file is only closed, and still purged of old files.
    EXPECT_TRUE(window_.EndReelScanInfoFile(2));
    EXPECT_FALSE(FileExists(old));
    EXPECT_TRUE(Ended(Lines(window_.ReelScanInfoFile(2))));
    // No path means no attempt, so the history isn't even begun.
    EXPECT_TRUE(History("ReelScanInfo\\").empty());

    settings_.ReelScanInfoServerPath = "server/";
    EXPECT_TRUE(window_.EndReelScanInfoFile(1));
    const auto sent = Lines("server/L1_20261217142233.txt");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "Machine ID : KV01");
    // The mark in the server's copy shows that the file is closed before it is uploaded; the other
    // way round the server would get an unfinished file.
    EXPECT_TRUE(Ended(sent));
    // A server that refuses the copy is told, and the file waits for the retry.
    settings_.ReelScanInfoServerPath = "missing/";
    EXPECT_FALSE(window_.EndReelScanInfoFile(1));
    EXPECT_TRUE(window_.HasPendingReelScanInfoUploads());
    // No reader is open here, so no station's file is ended.
    EXPECT_EQ(window_.EndReelScanInfoFiles(), 0);
}

TEST_F(ReelScanFiles, ARetryStopsAtTheFirstFailedCopy)
{
    settings_.ReelScanInfoServerPath = "server/";
    // An empty folder counts as success and writes no history.
    EXPECT_TRUE(window_.RetryReelScanInfoUploads()) << "nothing pending";
    EXPECT_TRUE(History("ReelScanInfo\\").empty());
    for (const char* name : {"A.txt", "B.txt", "C.txt"})
        Put(AnsiString("ReelScanInfo\\FailUpload\\") + name);
    // A folder with the file's name makes the copy of B fail while A and C could go through.
    ForceDirectories("server/B.txt");  // the server refuses B
    EXPECT_FALSE(window_.RetryReelScanInfoUploads());
    EXPECT_TRUE(FileExists("server/A.txt"));
    EXPECT_FALSE(FileExists("ReelScanInfo\\FailUpload\\A.txt"));
    EXPECT_TRUE(FileExists("ReelScanInfo\\FailUpload\\B.txt"));
    // C must still wait untried, so the files have to be taken in name order and the loop left at
    // B. A was removed only after its copy succeeded.
    EXPECT_TRUE(FileExists("ReelScanInfo\\FailUpload\\C.txt"));
    const auto history = History("ReelScanInfo\\");
    // One line for A and one for B; a file that wasn't tried gets none.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[0].find("Success to upload (A.txt)"), std::string::npos);
    EXPECT_NE(history[1].find("Fail to upload (B.txt)"), std::string::npos);
}

TEST_F(ReelScanFiles, ThePurgeTakesFilesOfNinetyDaysAndKeepsTheHistory)
{
    // Taken once, so all ages count from the same moment. The purge runs a little later, which can
    // only make a file older, so 90.0 days is sure to reach the limit.
    const TDateTime now = Now();
    struct Case {
        const char* path;
        double ageDays;
        bool kept;
    };
    // The pairs sit on both sides of the limit: 90 days goes, one hour less stays. The history and
    // the files waiting in FailUpload stay even at 400 days.
    const Case cases[] = {
        {"ReelScanInfo\\TapeStation4\\old.txt", 90.0, false},
        {"ReelScanInfo\\TapeStation4\\young.txt", 89.0 + 23.0 / 24.0, true},
        {"ScannerLog\\old.RTF", 91.0, false},
        {"ScannerLog\\young.RTF", 89.0 + 23.0 / 24.0, true},
        {"ScannerLog\\UploadHistory.log", 400.0, true},
        {"ScannerLog\\FailUpload\\old.txt", 400.0, true},
    };
    ForceDirectories("ReelScanInfo\\TapeStation4");
    for (const Case& c : cases) {
        Put(c.path);
        ASSERT_TRUE(FileSetDate(c.path, now - c.ageDays)) << c.path;
    }
    window_.PurgeReelScanInfoFiles(4);
    window_.PurgeScannerLogs();
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.kept) << c.path;
}

}  // namespace
