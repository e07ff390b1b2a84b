#include "core/Base.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/core/FileText.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

using coretest::ReadFile;

// Binary mode keeps the bytes as given, line ends included. The temporary stream closes at the end
// of the statement, so the text is on disk before the tested code opens the file.
void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

fs::path Golden(const std::string& name)
{
    return fs::path(kvtest::SourceDir()) / "tests/core/golden" / name;
}

// Each test starts from an empty folder of its own in the home.
class BaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder bears the test's name, and what an earlier run left in it is removed, so that
        // checks such as a file not existing start from a known state.
        dir_ = fs::path(kvtest::Home()) /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        CBase::SetAuditTrail([this](const AnsiString& line) { audit_.push_back(line); });
    }
    // The hook captures this fixture, which is destroyed after the test, so it must be taken away
    // before then.
    void TearDown() override { CBase::SetAuditTrail(nullptr); }

    // The folder in the system's own form, as the callers pass it.
    AnsiString Sys(const std::string& sub = "") const
    {
        // Only the joint is a backslash: with dir_ at /h/T, Sys("old") gives /h/T\old. Without a
        // sub-path nothing is added at the end, so a test can also pass the form with a trailing
        // backslash by adding it.
        AnsiString s = dir_.string();
        if (!sub.empty()) s += "\\" + sub;
        return s;
    }

    fs::path dir_;
    std::vector<AnsiString> audit_;
    CBase base_;
};

// --- Daily log --------------------------------------------------------------------------------

TEST_F(BaseTest, DailyLogAcrossMidnightWritesTwoFiles)
{
    // Two seconds before midnight, so that advancing by three gives 00:00:01 on 15 March and the
    // third line belongs to the next day's file. The second call passes the folder with a trailing
    // backslash and must still reach the same file as the first.
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(23, 59, 58, 0));
    base_.AppendDailyLog(Sys(), "Auto-Delete Files. Directory : D:\\BinSlip\\");
    base_.AppendDailyLog(Sys() + "\\", "Scanned\r\nlabel\n2");
    clock.Advance(std::chrono::seconds(3));
    base_.AppendDailyLog(Sys(), "after midnight");

    EXPECT_EQ(ReadFile(dir_ / "2026_03_14.RTF"), ReadFile(Golden("DailyLog/2026_03_14.RTF")));
    EXPECT_EQ(ReadFile(dir_ / "2026_03_15.RTF"), ReadFile(Golden("DailyLog/2026_03_15.RTF")));
}

TEST_F(BaseTest, DailyLogKeepsWhatOthersAppendedMeanwhile)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(13, 0, 0, 0));
    constexpr int Threads = 4, PerThread = 100;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        // Each thread has a CBase of its own, so nothing kept inside one object can order the
        // writes; the appends themselves must neither overwrite nor mix with one another.
        writers.emplace_back([this] {
            CBase own;
            for (int i = 0; i < PerThread; ++i) own.AppendDailyLog(Sys(), "line");
        });
    }
    for (auto& w : writers) w.join();
    TStringList lines;
    lines.LoadFromFile((dir_ / "2026_03_14.RTF").string());
    // 4 threads of 100 lines must leave exactly 400. All the lines are alike, so the order in
    // which the threads got their turn does not matter, while a torn or merged line would differ.
    ASSERT_EQ(lines.Count(), Threads * PerThread);
    for (const auto& l : lines) EXPECT_EQ(l, "2026/03/14 01:00:00 PM@# : line");
}

TEST_F(BaseTest, DailyLogIntoAMissingFolderFailsAndCreatesNothing)
{
    EXPECT_THROW(base_.AppendDailyLog(Sys("missing"), "x"), EFCreateError);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    // An empty folder name is refused as well; here only the base exception type is asked for.
    EXPECT_THROW(base_.AppendDailyLog("", "x"), Exception);
}

// --- Change audit -----------------------------------------------------------------------------

TEST_F(BaseTest, ChangeAuditWritesOnlyChanges)
{
    // A difference in case alone is a change: c:\test and C:\test give a line, while the equal
    // pair in the next call gives none. The flag calls repeat the pattern, so four calls leave two
    // lines.
    base_.LogTextChange("14/03/2026, 09:05:07", "S123", "Ann Lee", "System Setup - Tester",
                        "Tester 1 Path", "c:\\test", "C:\\test");
    base_.LogTextChange("14/03/2026, 09:05:07", "S123", "Ann Lee", "System Setup - Tester",
                        "Tester 1 Path", "same", "same");
    base_.LogFlagChange("14/03/2026, 09:05:08", "S123", "Ann Lee", "Module Setup - Options",
                        "Debug Mode", false, true);
    base_.LogFlagChange("14/03/2026, 09:05:08", "S123", "Ann Lee", "Module Setup - Options",
                        "Debug Mode", true, true);
    ASSERT_EQ(audit_.size(), 2u);
    EXPECT_EQ(audit_[0],
              "14/03/2026, 09:05:07, S123, Ann Lee, System Setup - Tester: \"Tester 1 Path\", "
              "Before: \"c:\\test\", After: \"C:\\test\"");
    EXPECT_EQ(audit_[1],
              "14/03/2026, 09:05:08, S123, Ann Lee, Module Setup - Options: \"Debug Mode\", "
              "Before: \"0\", After: \"1\"");
}

TEST_F(BaseTest, ChangeAuditLineBreaksBecomeBlanks)
{
    // CR and LF are replaced one by one, not as a pair: "c\r\nd" becomes "c", two blanks, "d". A
    // value with line breaks therefore still takes a single audit line and cannot pass for a
    // second entry.
    base_.LogTextChange("d, t", "S1\r\n", "Eve\nforged", "Form - Page", "Item", "a\rb", "c\r\nd");
    ASSERT_EQ(audit_.size(), 1u);
    EXPECT_EQ(audit_[0],
              "d, t, S1  , Eve forged, Form - Page: \"Item\", Before: \"a b\", After: \"c  d\"");
}

// --- Paths and files --------------------------------------------------------------------------

TEST_F(BaseTest, JoinPath)
{
    // One backslash is put between the parts unless the folder already ends in a separator, a
    // forward slash included. Only one leading backslash of the relative part is dropped, so "\\x"
    // with two of them keeps one after the joint. An empty folder still gets the joint and yields
    // "\name.txt".
    struct Case {
        const char *folder, *relative, *joined;
    } const cases[] = {
        {"C:\\Data\\", "\\Template\\A.prn", "C:\\Data\\Template\\A.prn"},
        {"C:\\Data", "Template\\A.prn", "C:\\Data\\Template\\A.prn"},
        {"C:\\Data", "\\\\x", "C:\\Data\\\\x"},
        {"", "name.txt", "\\name.txt"},
        {"/opt/kavron/", "a", "/opt/kavron/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(base_.JoinPath(c.folder, c.relative), c.joined);
}

TEST_F(BaseTest, AutoDeleteOldFilesByWholeDays)
{
    const TDateTime now = EncodeDate(2026, 3, 14) + EncodeTime(12, 0, 0, 0);
    rtl::ScopedFakeClock clock(now);
    const fs::path logs = dir_ / "logs";
    fs::create_directories(logs);
    fs::create_directories(dir_ / "old" / "sub");
    struct File {
        const char* name;
        double age;  // days before now
    } const files[] = {
        {"a.txt", 3.5}, {"b.txt", 2.9}, {"c.txt", 0.1}, {"future.txt", -0.5}, {".hidden", 10}};
    for (const auto& f : files) {
        WriteFile(dir_ / "old" / f.name, "x");
        // A TDateTime counts days, so an age in days is subtracted as it stands: 3.5 before noon
        // on 14 March is midnight at the start of 11 March.
        ASSERT_TRUE(FileSetDate((dir_ / "old" / f.name).string(), now - f.age));
    }

    // The oldest visible file is 3.5 days old, under the limit of 4, so nothing is deleted and no
    // log is written.
    base_.AutoDeleteOldFiles(Sys("old"), 4, Sys("logs"));
    EXPECT_TRUE(fs::is_empty(logs));

    // With a limit of 3, the file of 3.5 days goes and the one of 2.9, two whole days, stays.
    base_.AutoDeleteOldFiles(Sys("old"), 3, Sys("logs"));
    EXPECT_FALSE(fs::exists(dir_ / "old/a.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "old/b.txt"));

    // A limit of 0 takes files of today too, but not one dated in the future: cutting its age of
    // -0.5 to a whole 0 would wrongly delete it. Names with a leading dot and subfolders stay
    // whatever their age.
    base_.AutoDeleteOldFiles(Sys("old"), 0, Sys("logs"));
    EXPECT_FALSE(fs::exists(dir_ / "old/b.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "old/c.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "old/future.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "old/.hidden"));
    EXPECT_TRUE(fs::is_directory(dir_ / "old/sub"));
    // One line per run that deleted something, not per file: the run with limit 4 left none, and
    // the last run removed two files and left one.
    EXPECT_EQ(ReadFile(logs / "2026_03_14.RTF"),
              "2026/03/14 12:00:00 PM@# : Auto-Delete Files. Directory : " + Sys("old") +
                  "\r\n2026/03/14 12:00:00 PM@# : Auto-Delete Files. Directory : " + Sys("old") +
                  "\r\n");
}

TEST_F(BaseTest, CopyFileAndStampGivesTheTargetTheTimeOfNow)
{
    const TDateTime now = EncodeDate(2026, 3, 14) + EncodeTime(8, 0, 0, 0);
    rtl::ScopedFakeClock clock(now);
    WriteFile(dir_ / "src.prn", "^XA^XZ");
    // The source is dated 30 days back, so a copy that merely kept its time would fail the check
    // below.
    ASSERT_TRUE(FileSetDate((dir_ / "src.prn").string(), now - 30));
    EXPECT_TRUE(base_.CopyFileAndStamp(Sys("src.prn"), Sys("dst.prn")));
    EXPECT_EQ(ReadFile(dir_ / "dst.prn"), "^XA^XZ");
    // The tolerance is in days: 1e-8 of a day is under a millisecond.
    EXPECT_NEAR(FileAge((dir_ / "dst.prn").string()), now, 1e-8);
    EXPECT_FALSE(base_.CopyFileAndStamp(Sys("none.prn"), Sys("dst2.prn")));
    EXPECT_FALSE(base_.RemoveFile(""));
    EXPECT_TRUE(base_.RemoveFile(Sys("dst.prn")));
}

TEST_F(BaseTest, AppDirectoryIsTheProgramsFolder)
{
    const AnsiString dir = base_.GetAppDirectory();
    // An ASSERT, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "core_tests"));
}

// --- Grids ----------------------------------------------------------------------------------

// The part of a string grid the helpers use: RowCount, ColCount and Cells[col][row].
class Grid {
public:
    Grid(int cols, int rows) : cols_(cols) { setRowCount(rows); }
    int ColCount() const { return cols_; }
    int RowCount() const { return int(cells_.size()); }
    // Rows that remain keep their text and added rows start with empty cells. The constructor
    // relies on cols_ being set first, as it gives the width of the new rows.
    void setRowCount(int rows) { cells_.resize(std::size_t(rows), std::vector<AnsiString>(cols_)); }
    AnsiString Cells(int col, int row) const { return cells_[std::size_t(row)][std::size_t(col)]; }
    void setCells(int col, int row, const AnsiString& v)
    {
        cells_[std::size_t(row)][std::size_t(col)] = v;
    }

private:
    std::size_t cols_;
    std::vector<std::vector<AnsiString>> cells_;
};

TEST_F(BaseTest, MapGridColumnsByHeader)
{
    Grid grid(4, 2);
    const char* headers[] = {"Bin", "Qty", "Lot", "Qty"};
    for (int c = 0; c < 4; ++c) grid.setCells(c, 0, headers[c]);
    GridColumnMap map;
    map.Count = 3;
    map.Name[0] = "Qty";
    map.Name[1] = "Bin";
    map.Name[2] = "Remark";
    // A value the search would not produce in a grid of four columns, to show that the entry of a
    // header not found is left alone.
    map.Column[2] = 99;
    map.Name[3] = "Lot";  // beyond Count: not looked for
    // One header found is enough for true, although "Remark" is missing; false is for none found,
    // no grid, or a grid without a header row.
    EXPECT_TRUE(base_.MapGridColumns(&grid, map));
    EXPECT_EQ(map.Column[0], 3);  // the right one of two equal headers
    EXPECT_EQ(map.Column[1], 0);
    EXPECT_EQ(map.Column[2], 99);
    EXPECT_EQ(map.Column[3], 0);

    GridColumnMap none;
    none.Count = 1;
    none.Name[0] = "bin";  // case counts
    EXPECT_FALSE(base_.MapGridColumns(&grid, none));
    // The type is spelled out because it cannot be deduced from nullptr.
    EXPECT_FALSE(base_.MapGridColumns<Grid>(nullptr, map));
    Grid empty(3, 0);
    EXPECT_FALSE(base_.MapGridColumns(&empty, map));
}

TEST_F(BaseTest, ClearGridKeepsTheHeaderAndOneEmptyRow)
{
    Grid grid(2, 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 2; ++c) grid.setCells(c, r, "r" + std::to_string(r));
    }
    // Cutting the grid to two rows is not enough: row 1 held "r1" and must be emptied as well.
    base_.ClearGrid(&grid);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(0, 0), "r0");
    EXPECT_EQ(grid.Cells(1, 0), "r0");
    EXPECT_EQ(grid.Cells(0, 1), "");
    EXPECT_EQ(grid.Cells(1, 1), "");
}

// --- Bin-slip summary -------------------------------------------------------------------------

TEST_F(BaseTest, ReplaceTokensKeepsTheirOrderAndOffersAnEscapeHook)
{
    WriteFile(dir_ / "slip.prn", "A<LOT>B\r\n<QTY> <QTY>\r\n<lot>\r\n");
    // Tokens are replaced in array order over the text as it then stands: <LOT> first gives
    // "A<QTY>-L1B", and the <QTY> that came in with the value then becomes 25. The search minds
    // case, so <lot> stays.
    const AnsiString tokens[] = {"<LOT>", "<QTY>"};
    const AnsiString values[] = {"<QTY>-L1", "25"};
    base_.ReplaceTokensInFile(Sys("slip.prn"), tokens, values, 2);
    EXPECT_EQ(ReadFile(dir_ / "slip.prn"), "A25-L1B\r\n25 25\r\n<lot>\r\n");

    WriteFile(dir_ / "label.prn", "A1,\"<LOT>\"\r\n");
    const AnsiString lot[] = {"<LOT>"};
    const AnsiString outside[] = {"L\"7"};
    std::vector<AnsiString> seen;
    // The text the hook returns goes into the file in place of the value, so the caller can escape
    // for the label language: L"7 arrives as L\"7 and does not end the quoted field early.
    base_.ReplaceTokensInFile(Sys("label.prn"), lot, outside, 1,
                              [&](const AnsiString& token, const AnsiString& value) {
                                  seen.push_back(token);
                                  return StringReplace(value, "\"", "\\\"", rfReplaceAll);
                              });
    EXPECT_EQ(seen, std::vector<AnsiString>{"<LOT>"});
    EXPECT_EQ(ReadFile(dir_ / "label.prn"), "A1,\"L\\\"7\"\r\n");

    EXPECT_THROW(base_.ReplaceTokensInFile(Sys("none.prn"), tokens, values, 2), EFOpenError);
}

TEST_F(BaseTest, BinSlipTemplateFileNameMustBeOneName)
{
    fs::create_directories(dir_ / "Template");
    WriteFile(dir_ / "Template/BinSlipSummaryTemplate.prn", "T");
    // Preset so that the checks can tell a path that was never assigned from one that was cleared.
    AnsiString copied = "unchanged";
    EXPECT_THROW(base_.CopyBinSlipSummaryTemplate(Sys(), "Out", "..\\..\\x.prn", copied),
                 rtl::EUnsafePath);
    EXPECT_EQ(copied, "unchanged");
    // No Out folder was made by the test, so the helper has to create it.
    EXPECT_TRUE(base_.CopyBinSlipSummaryTemplate(Sys(), "Out", "LOT1.prn", copied));
    EXPECT_EQ(copied, Sys() + "\\Out\\LOT1.prn");
    EXPECT_EQ(ReadFile(dir_ / "Out/LOT1.prn"), "T");
}

// --- What the operator is shown ------------------------------------------------------------

TEST_F(BaseTest, FailuresAreShownWithTheirCaptions)
{
    vcl::ScriptedDialogs dialogs;
    // A file already has this name, so the folder cannot be created. This is the first of four
    // calls that fail; the successful one after it must add no box.
    WriteFile(dir_ / "blocked", "a file where the folder should be");
    base_.EnsureDirectory(Sys("blocked"));
    base_.EnsureDirectory(Sys("made"));
    EXPECT_TRUE(fs::is_directory(dir_ / "made"));

    TStringList list;
    EXPECT_FALSE(base_.ReadTextFile(Sys("none.txt"), &list));
    EXPECT_FALSE(base_.TouchFile(Sys("none.txt")));
    AnsiString copied = "unchanged";
    EXPECT_FALSE(base_.CopyBinSlipSummaryTemplate(Sys(), "Out", "A.prn", copied));
    EXPECT_EQ(copied, "unchanged");

    const auto boxes = dialogs.boxes();
    // The boxes are in the order of the calls, and the size is asserted before they are indexed.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Directory Creation");
    EXPECT_EQ(boxes[0].text, "Failed to create " + Sys("blocked") + "\\ directory!!");
    EXPECT_EQ(boxes[0].flags, vcl::MB_OK);
    EXPECT_EQ(boxes[1].caption, "Read Text File");
    EXPECT_EQ(boxes[1].text, "File not found ! Please try again !\r\nPath: " + Sys("none.txt"));
    EXPECT_EQ(boxes[1].flags, vcl::MB_ICONERROR);
    EXPECT_EQ(boxes[2].caption, "Open Text File");
    EXPECT_EQ(boxes[2].text, "Fail to open file ! Please try again !\r\nPath: " + Sys("none.txt"));
    EXPECT_EQ(boxes[2].flags, vcl::MB_ICONERROR);
    EXPECT_EQ(boxes[3].caption, "File Existence Check");
    EXPECT_EQ(boxes[3].text, "BinSlipSummaryTemplate.prn File Not Exist !\nPath: " + Sys() +
                                 "\\Template\\BinSlipSummaryTemplate.prn");
}

TEST_F(BaseTest, ReadTextFileLoadsIntoTheCallersList)
{
    vcl::ScriptedDialogs dialogs;
    WriteFile(dir_ / "a.txt", "one\r\ntwo\r\n");
    TStringList list;
    EXPECT_TRUE(base_.ReadTextFile(Sys("a.txt"), &list));
    EXPECT_EQ(list.Count(), 2);
    // The file exists, so the one box counted below is due to the missing list alone.
    EXPECT_FALSE(base_.ReadTextFile(Sys("a.txt"), nullptr));
    EXPECT_EQ(dialogs.count(), 1u);
}

TEST_F(BaseTest, RawPrintSucceedsOnlyWhenTheWholeJobWasSent)
{
    vcl::ScriptedDialogs dialogs;
    // The length is given because the job contains a zero byte, at which a plain C string would
    // end. It must be changed along with the text.
    const std::string job("N\r\nA50,0,0,1,1,1,N,\"\x00\xff\"\r\nP1\r\n", 29);
    WriteFile(dir_ / "job.prn", job);
    WriteFile(dir_ / "empty.prn", "");
    const AnsiString sink = "file:" + (dir_ / "printer.out").string();

    EXPECT_TRUE(base_.PrintRawFile(sink, Sys("job.prn")));
    // An empty job counts as sent and leaves the output of the job before it as it was.
    EXPECT_TRUE(base_.PrintRawFile(sink, Sys("empty.prn")));
    EXPECT_EQ(ReadFile(dir_ / "printer.out"), job);
    EXPECT_EQ(dialogs.count(), 0u);

    // A sink that cannot be opened, a refused connection, and a sink that opens but cannot take
    // the job.
    EXPECT_FALSE(base_.PrintRawFile("file:" + (dir_ / "no/such/dir/out").string(), Sys("job.prn")));
    EXPECT_FALSE(base_.PrintRawFile("socket://127.0.0.1:1", Sys("job.prn")));
    EXPECT_FALSE(base_.PrintRawFile(sink, Sys("none.prn")));
    // This device opens normally and fails each write as if the disk were full, which reaches the
    // error after opening.
    EXPECT_FALSE(base_.PrintRawFile("file:/dev/full", Sys("job.prn")));
    const auto boxes = dialogs.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    const char* const texts[] = {"Fail To Open Printer Communication !",
                                 "Fail To Open Printer Communication !", "Fail To Open PRN File !",
                                 "Fail To Send Data To Printer !"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes[i].text, texts[i]) << i;
        EXPECT_EQ(boxes[i].caption, "Print Bin Slip Summary");
        EXPECT_EQ(boxes[i].flags, vcl::MB_ICONWARNING);
    }
    // Still the first job alone: the call with the missing file sent nothing to this sink.
    EXPECT_EQ(ReadFile(dir_ / "printer.out"), job);
}

TEST_F(BaseTest, BrowseForDirectoryIsAPlainFolderChoice)
{
    vcl::ScriptedDialogs dialogs;
    fs::create_directories(dir_ / "Slips");
    AnsiString folder = "C:\\Old\\";
    // The blanks around the answer must be trimmed, and the folder comes back with a trailing
    // backslash.
    dialogs.answerInput(" " + Sys("Slips") + " ");
    EXPECT_TRUE(base_.BrowseForDirectory("Select Bin Slip Folder", folder));
    EXPECT_EQ(folder, Sys("Slips") + "\\");
    EXPECT_EQ(dialogs.last().caption, "Select Bin Slip Folder");
    EXPECT_EQ(dialogs.last().value, "C:\\Old\\");

    dialogs.answerInput(Sys("NoSuchFolder"));
    EXPECT_FALSE(base_.BrowseForDirectory("Select Bin Slip Folder", folder));
    dialogs.answer(vcl::IDCANCEL);
    EXPECT_FALSE(base_.BrowseForDirectory("Select Bin Slip Folder", folder));
    // Neither the folder that does not exist nor the cancel has touched the earlier choice.
    EXPECT_EQ(folder, Sys("Slips") + "\\");
}

// --- Text -------------------------------------------------------------------------------------

TEST_F(BaseTest, SplitTabSeparated)
{
    using Fields = std::vector<AnsiString>;
    // The limit drops the fields beyond it and does not join them to the last one; -1 means no
    // limit and 0 gives no fields. An empty field at the start or in the middle is kept, but a tab
    // at the end of the line adds none.
    struct Case {
        const char* line;
        int max;
        Fields fields;
    } const cases[] = {
        {"A\tB\tC", 2, {"A", "B"}},
        {"A\tB\tC", 3, {"A", "B", "C"}},
        {"A\tB\tC", 12, {"A", "B", "C"}},
        {"A\tB\tC", -1, {"A", "B", "C"}},
        {"A\tB\t", -1, {"A", "B"}},
        {"A\t\tC", -1, {"A", "", "C"}},
        {"", 12, {}},
        {"A\tB", 0, {}},
        {"\tA", 5, {"", "A"}},
    };
    for (const auto& c : cases) {
        // The old entry shows that the list is emptied first, also where the result has no fields.
        Fields out{"stale"};
        base_.SplitTabSeparated(c.line, out, c.max);
        EXPECT_EQ(out, c.fields) << c.line << " / " << c.max;
    }
}

// --- Registry ---------------------------------------------------------------------------------

class BaseRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry::TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // Removed before the test builds its CBase, as a value left by an earlier test would be
        // loaded in place of the default.
        reg.DeleteKey("\\Software\\Velmarke\\Kavron\\CBase");
    }
};

TEST_F(BaseRegistryTest, DebugModeIsCreatedFalseAndPersists)
{
    {
        CBase base;
        EXPECT_FALSE(base.DebugMode_OnOff);
        registry::TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // Opened without leave to create it, so this succeeds only if the constructor made the
        // key.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\CBase", false));
        EXPECT_EQ(reg.GetDataType("DebugMode_OnOff"), rdInteger);
        EXPECT_FALSE(reg.ReadBool("DebugMode_OnOff"));
        base.SetDebugMode(true);
    }
    // The first object is gone by now, so true can only have come from the registry, read by the
    // constructor.
    CBase again;
    EXPECT_TRUE(again.DebugMode_OnOff);
}

TEST_F(BaseRegistryTest, DebugModeOfAnotherTypeFailsTheLoad)
{
    registry::TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\CBase", true));
    // A string is stored where an integer is expected. The constructor must get past it with the
    // flag false, and an explicit load reports it by its result, not by an exception.
    reg.WriteString("DebugMode_OnOff", "yes");
    CBase base;
    EXPECT_FALSE(base.DebugMode_OnOff);
    EXPECT_FALSE(base.LoadDebugMode());
}

TEST_F(BaseRegistryTest, ReadOrCreate)
{
    CBase base;
    registry::TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\CBase", true));
    int n = 7;
    AnsiString s = "dflt";
    bool b = true;
    // None of the three values exists yet, so the variables serve as defaults: they are written to
    // the registry as they stand.
    base.ReadRegistryInteger(reg, "Count", n);
    base.ReadRegistryString(reg, "Name", s);
    base.ReadRegistryBool(reg, "Flag", b);
    EXPECT_EQ(reg.ReadInteger("Count"), 7);
    EXPECT_EQ(reg.ReadString("Name"), "dflt");
    EXPECT_TRUE(reg.ReadBool("Flag"));

    base.WriteRegistryInteger(reg, "Count", 9);
    base.WriteRegistryString(reg, "Name", "new");
    base.WriteRegistryBool(reg, "Flag", false);
    // The variables are moved away from what is stored, so the values checked below must have been
    // read back.
    n = 0;
    s.clear();
    b = true;
    base.ReadRegistryInteger(reg, "Count", n);
    base.ReadRegistryString(reg, "Name", s);
    base.ReadRegistryBool(reg, "Flag", b);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(s, "new");
    EXPECT_FALSE(b);
    // Unlike a missing value, one of another type is not replaced by the default: reading the
    // string "new" as an integer throws.
    EXPECT_THROW(base.ReadRegistryInteger(reg, "Name", n), ERegistryException);
}

}  // namespace
