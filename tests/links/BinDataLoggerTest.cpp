// The test-bin and vision-bin data loggers: the datalog as a golden file, sampling, a restart in
// the middle of a lot, units outside a lot, the upload, and a lot ended while units pour in.
#include "links/vision/BinDataLogger.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

// 2026-03-04 14:05:09.250
const TDateTime kStart = EncodeDate(2026, 3, 4) + EncodeTime(14, 5, 9, 250);

// Golden files come from the source tree, while the loggers' own output is read relative to the
// working directory.
std::string Golden(const std::string& name)
{
    return rtl::ReadWholeFile(kvtest::SourceDir() + "/tests/links/golden/" + name);
}

std::string File(const AnsiString& path) { return rtl::ReadWholeFile(rtl::NativePath(path)); }

// Splits at the line feed only, so a carriage return stays at the end of its line, which the
// torn-line test relies on. A last line without a line end, such as the end mark, still counts as
// a line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The assertion leaves only this helper when the key cannot be opened; the calling test runs on.
void SetValue(const char* key, const char* name, int value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
}

TEST(BinDataLogger, TheTestDatalogHasItsHeaderUnitsAndEndMark)
{
    // A fixed clock makes the time stamps repeatable, without which the comparison with the golden
    // file could not be exact.
    rtl::ScopedFakeClock clock(kStart);
    CTestBinDataLogger logger(2, nullptr);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", kStart, "BP9", "PRG1"));
    // The name is the lot number and the start time to the second; the 250 ms of kStart are
    // dropped.
    EXPECT_EQ(logger.DatalogFileName(), "LOT7_20260304140509.txt");
    logger.LogUnit(40718, 5);
    logger.LogUnit(-1, 300);  // above 255: only the low 8 bits in the signal field
    EXPECT_TRUE(logger.EndLot());
    EXPECT_EQ(File("Datalog\\TestDatalog\\Test2\\LOT7_20260304140509.txt"),
              Golden("testbin_datalog.txt"));
}

TEST(BinDataLogger, TheVisionDatalogShowsTheCriterionOnlyWhenNamed)
{
    rtl::ScopedFakeClock clock(kStart);
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(
            reg.OpenKey("\\Software\\Velmarke\\Kavron\\VisionBinDataLogger\\Vision1", true));
        // Only criterion 1 gets a name, and it is stored before the logger is built. The units
        // below vary the criterion independently of the final result.
        reg.WriteString("Criteria1VariableName", "Mark");
        reg.WriteString("VisionStation", "V1");
    }
    CVisionBinDataLogger logger(1, nullptr);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", "BP9", "PRG1"));
    for (auto [final, criterion] : {std::pair{1, 0}, {0, 1}, {2, 0}})
        logger.LogUnit(std::int16_t(final), std::int16_t(criterion));
    logger.EndLot();
    EXPECT_EQ(File("Datalog\\VisionDatalog\\Vision1\\" + logger.DatalogFileName()),
              Golden("visionbin_datalog.txt"));
}

TEST(BinDataLogger, OnlyTheSampleGoesToTheFileButEveryUnitToTheWindow)
{
    vcl::TRichEdit window(nullptr);
    CTestBinDataLogger logger(1, &window);
    logger.SetSampleSize(3);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
    for (int i = 1; i <= 60; ++i) logger.LogUnit(i, 1);
    // Units are queued by LogUnit, so the file may be read only after a flush.
    logger.Flush();
    EXPECT_EQ(logger.SamplingCounter(), 60);
    // Six header lines and three sampled units; the lot is still open, so there is no end mark to
    // count.
    EXPECT_EQ(Lines(File(logger.DatalogPath())).size(), 6u + 3u);
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return window.Lines()->Count() > 0 &&
               window.Lines()->Strings(0).find("No: 60,") != AnsiString::npos;
    }));
    // Of the 60 units the window keeps 51 lines: the oldest go, the newest stays at index 0.
    EXPECT_EQ(window.Lines()->Count(), 51);
    EXPECT_NE(window.Lines()->Strings(0).find(" | Test1 Data: "), AnsiString::npos);
}

TEST(BinDataLogger, ARestartGoesOnInTheSameFileWithTheNextNumber)
{
    AnsiString path;
    {
        CTestBinDataLogger logger(3, nullptr);
        ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
        logger.LogUnit(1, 1);
        logger.LogUnit(2, 1);
        logger.Flush();
        path = logger.DatalogPath();
    }
    // The first logger went without EndLot, so its file has no end mark. A new logger for the same
    // station finds the lot open before any StartLot.
    CTestBinDataLogger again(3, nullptr);
    EXPECT_TRUE(again.LotOpen());
    again.LogUnit(3, 1);
    again.EndLot();
    const auto lines = Lines(File(path));
    ASSERT_EQ(lines.size(), 6u + 3u + 1u);
    EXPECT_NE(lines[8].find(", No: 3, UnitID: 3,"), std::string::npos);
    EXPECT_EQ(lines.back(), "*END*");

    // After "*END*" a restart finds the lot ended.
    CTestBinDataLogger ended(3, nullptr);
    EXPECT_FALSE(ended.LotOpen());
}

TEST(BinDataLogger, UnitsOutsideALotOpenNoFileAndAreCounted)
{
    CTestBinDataLogger logger(4, nullptr);
    logger.LogUnit(1, 1);  // before any lot start since installation
    logger.Flush();
    EXPECT_EQ(logger.UnitsWithoutLot(), 1u);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
    logger.LogUnit(2, 1);
    logger.EndLot();
    logger.LogUnit(3, 1);  // after "*END*"
    logger.Flush();
    // The count runs on across lots: StartLot did not reset the 1 from before, and the late unit
    // makes it 2.
    EXPECT_EQ(logger.UnitsWithoutLot(), 2u);
    const std::string text = File(logger.DatalogPath());
    // The end mark has no line end, so the last five characters must be exactly the mark; a late
    // unit written behind it would show here.
    EXPECT_EQ(text.substr(text.size() - 5), "*END*");
    EXPECT_EQ(Lines(text).size(), 6u + 1u + 1u);
    // Only the lot's file is in the station folder.
    EXPECT_FALSE(FileExists("Datalog\\TestDatalog\\Test4\\_" +
                            FormatDateTime("yyyymmddhhnnss", Now()) + ".txt"));
}

TEST(BinDataLogger, AnUnsafeLotNumberIsRefusedWithABox)
{
    vcl::ScriptedDialogs dialogs;
    CTestBinDataLogger logger(5, nullptr);
    // The lot number becomes part of a file name, so a parent folder, a path separator or a drive
    // colon must not get through.
    for (const char* lot : {"..", "A\\B", "C:X", "A/B"}) {
        EXPECT_FALSE(logger.StartLot("KV01", lot, Now(), "BP", "PRG")) << lot;
    }
    EXPECT_EQ(dialogs.count(), 4u);
    // A refused start leaves no file name behind, not even a partial one.
    EXPECT_EQ(logger.DatalogFileName(), "");
}

TEST(BinDataLogger, EndLotUploadsAndKeepsAHistory)
{
    vcl::ScriptedDialogs dialogs;
    // The target folder has to exist beforehand: the second half of the test shows that an upload
    // to a missing one fails.
    ForceDirectories("Server\\In");
    CTestBinDataLogger logger(6, nullptr);
    logger.ServerUploadPath = "Server\\In\\";
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
    logger.LogUnit(1, 1);
    EXPECT_TRUE(logger.EndLot());
    EXPECT_EQ(File("Server\\In\\" + logger.DatalogFileName()), File(logger.DatalogPath()));

    logger.ServerUploadPath = "Missing\\Folder\\";
    // A TDateTime counts days, so 1.0 / 86400 starts this lot one second later.
    ASSERT_TRUE(logger.StartLot("KV01", "LOT8", Now() + 1.0 / 86400, "BP", "PRG"));
    EXPECT_FALSE(logger.EndLot());
    // One box for two lots: the successful upload shows none, while the history gets a line for
    // either outcome.
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Test Bin Summary Logger");
    const auto history = Lines(File("Datalog\\TestDatalog\\UploadHistory.log"));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[0].find("@# : Success to upload current (LOT7_"), std::string::npos);
    EXPECT_NE(history[1].find("@# : Fail to upload current (LOT8_"), std::string::npos);
}

// While a lot's datalog is open it is held: another opener that respects the hold (a second
// logger, the uploader's copy, another program taking the lock) cannot have it. The window's
// close of the datalogs lets them go, and the next unit holds the file again.
TEST(BinDataLogger, AnOpenDatalogIsHeldAgainstOtherOpeners)
{
    CTestBinDataLogger logger(3, nullptr);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
    logger.LogUnit(1, 1);
    logger.Flush();
    const AnsiString path = logger.DatalogPath();
    const auto otherProgramGetsIt = [&] {
        // A flock belongs to the open file description, so a descriptor opened here competes with
        // the logger's even within one process.
        const int fd = ::open(rtl::NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        // A shared lock is refused only while someone holds an exclusive one. LOCK_NB makes the
        // call return instead of waiting for the lot to end, and closing the descriptor drops the
        // lock again.
        const bool got = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        ::close(fd);
        return got;
    };
    EXPECT_FALSE(otherProgramGetsIt());
    EXPECT_EQ(rtl::OpenHeld(path), nullptr);
    EXPECT_FALSE(CopyFile(path, "copy.txt", false));

    // This lets go of the file but does not end the lot: the next unit reopens the same datalog
    // and is appended.
    logger.CloseFile();
    EXPECT_TRUE(otherProgramGetsIt());
    EXPECT_TRUE(CopyFile(path, "copy.txt", false));

    logger.LogUnit(2, 1);
    logger.Flush();
    EXPECT_FALSE(otherProgramGetsIt());
    EXPECT_TRUE(logger.EndLot());
    EXPECT_TRUE(otherProgramGetsIt());
    EXPECT_EQ(Lines(File(path)).size(), 9u);  // the header's six lines, two units, "*END*"
}

TEST(BinDataLogger, ALotEndedWhileUnitsPourInHasNoTornLine)
{
    CTestBinDataLogger logger(1, nullptr);
    // With a sample size of 0 no unit is left out of the file, which the sum at the end depends
    // on.
    logger.SetSampleSize(0);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
    std::atomic<int> posted{0};
    std::thread feeder([&] {
        for (int i = 1; i <= 10000; ++i) {
            while (!logger.LogUnit(i, 1)) std::this_thread::yield();  // a full queue refuses
            ++posted;
        }
    });
    while (posted < 3000) std::this_thread::yield();
    // The feeder is still posting here. Units queued ahead of the end go to the file, and those
    // behind it are counted as units without a lot.
    logger.EndLot();
    // The join comes before the flush, so that every unit is queued by the time the flush waits
    // for them.
    feeder.join();
    logger.Flush();
    const std::string text = File(logger.DatalogPath());
    ASSERT_EQ(text.substr(text.size() - 5), "*END*");
    const auto lines = Lines(text);
    const std::size_t units = lines.size() - 6 - 1;
    for (std::size_t i = 6; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].back(), '\r') << i;
        ASSERT_NE(lines[i].find(", No: " + std::to_string(i - 5) + ", UnitID: "), std::string::npos)
            << lines[i];
    }
    // Each accepted unit ends up in exactly one place, so file and counter together give the
    // 10000. At least 3000 were posted before EndLot and must be in the file.
    EXPECT_EQ(units + logger.UnitsWithoutLot(), 10000u);
    EXPECT_GE(units, 3000u);
}

TEST(BinDataLogger, ThePurgeDeletesDatalogsOfThePurgeAge)
{
    SetValue("\\Software\\Velmarke\\Kavron\\TestBinDataLogger\\Test1", "RecordPurge", 90);
    // No logger has run yet in this test, so the station folder is made by hand.
    ForceDirectories("Datalog\\TestDatalog\\Test1");
    const AnsiString old = "Datalog\\TestDatalog\\Test1\\OLD_1.txt";
    const AnsiString young = "Datalog\\TestDatalog\\Test1\\YOUNG_1.txt";
    rtl::WriteFileAtomic(rtl::NativePath(old), "x");
    rtl::WriteFileAtomic(rtl::NativePath(young), "x");
    // The ages lie on either side of the 90 days: 0.01 day is about 14 minutes past, 0.1 day is
    // 2.4 hours short.
    FileSetDate(old, Now() - 90.01);
    FileSetDate(young, Now() - 89.9);
    CTestBinDataLogger logger(1, nullptr);
    ASSERT_TRUE(logger.StartLot("KV01", "LOT7", Now(), "BP", "PRG"));
    EXPECT_FALSE(FileExists(old));
    EXPECT_TRUE(FileExists(young));
}

TEST(BinDataLogger, SignalBits)
{
    EXPECT_EQ(CTestBinDataLogger::FormatSignalBits(5, false), "00000101");
    // 0x1FF has nine bits set; the narrow form keeps the low eight, so a 300 would show as 44,
    // 00101100.
    EXPECT_EQ(CTestBinDataLogger::FormatSignalBits(0x1FF, false), "11111111");
    // The flag selects sixteen digits, highest bit first: here bits 15 and 0.
    EXPECT_EQ(CTestBinDataLogger::FormatSignalBits(0x8001, true), "1000000000000001");
}

}  // namespace
