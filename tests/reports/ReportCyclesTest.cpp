#include "platform/rtl/Files.h"
#include "reports/ReportParser.h"
#include "tests/reports/MachineDataFixture.h"
#include "tests/support/KilledAfterWrite.h"

#include <filesystem>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ReportCycles : public MachineDataFixture {
protected:
    ReportCycles()
    {
        ForceDirectories("Template");
        rtl::WriteFileAtomic("Template\\DailyReportTemplate.txt",
                             "Daily &&MD_DAILY_DATETIME_START&& to &&MD_DAILY_DATETIME_END&&\r\n"
                             "&&MD_DAILY_TOTAL_INPUT&& &&NOBODY&&\r\n");
        rtl::WriteFileAtomic("Template\\DailyProductionReportTemplate.txt",
                             "Production &&MACHINE_ID&&\r\n");
        rtl::WriteFileAtomic("Template\\ShiftReportTemplate.txt",
                             "Shift &&MD_SHIFT_DATETIME_START&& &&MD_SHIFT_TOTAL_INPUT&&\r\n");
        rtl::WriteFileAtomic("Template\\LotReportTemplate.txt",
                             "Lot &&MD_LOTNO&& in &&MD_TOTAL_INPUT&&\r\n");
        ForceDirectories("D:\\Up");
    }
    // The names of a folder's files, sorted.
    static std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(rtl::NativePath(folder), ec), end; !ec && it != end;
             it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Read(const std::string& path) { return rtl::ReadWholeFile(path); }
    static std::vector<AnsiString> History()
    {
        if (!FileExists("MachineReport\\UploadHistory.log")) return {};
        std::vector<AnsiString> lines;
        for (const AnsiString& l : rtl::SplitLines(Read("MachineReport\\UploadHistory.log")))
            lines.push_back(l.substr(l.find("@# : ") + 5));
        return lines;
    }
    void PutPending(const std::vector<std::string>& names)
    {
        for (const std::string& n : names)
            rtl::WriteFileAtomic("MachineReport\\ShiftReport\\PendingUpload\\" + n, "R " + n);
    }
};

}  // namespace

TEST_F(ReportCycles, ADayChangeWritesTheDayProductionAndShiftReportsAndUploadsTheShifts)
{
    CMachineData& md = Data();
    md.SetDailyShiftResetSchedule(7);
    md.SetShiftCount(3);
    md.SetShiftReportActivated(true);
    md.SetShiftMtbaReportServerPath("D:\\Up");
    EXPECT_EQ(md.ShiftMtbaReportServerPath, "D:\\Up\\");
    md.RebuildHourSlots();
    md.TotalInputHourly[8] = 30;   // in shift 1 (07:00 to 14:59)
    md.TotalInputHourly[16] = 50;  // in shift 2
    md.AccumulatedTotalHourlyInput = 50;
    At(23, 59);
    Advance(7h + 1min + 1s);  // 07:00:01 next day
    Tick();
    EXPECT_FALSE(md.NewDayRunning);

    const auto daily = Files("MachineReport\\DailyReport");
    ASSERT_EQ(daily, std::vector<std::string>{"DailyStats_202612170700.txt"});
    EXPECT_EQ(Read("MachineReport\\DailyReport\\" + daily[0]),
              "Daily 16/12/2026 07:00:00 AM to 17/12/2026 07:00:00 AM\r\n50 &&NOBODY&&\r\n");
    EXPECT_EQ(Read("MachineReport\\DailyProduction\\DailyProductionReport_202612170700.txt"),
              "Production Velmarke001\r\n");
    const std::vector<std::string> shifts = {"ShiftStats_1_202612170700.txt",
                                             "ShiftStats_2_202612170700.txt",
                                             "ShiftStats_3_202612170700.txt"};
    std::vector<std::string> inFolder;
    for (const std::string& f : Files("MachineReport\\ShiftReport"))
        if (f.rfind("Shift", 0) == 0) inFolder.push_back(f);
    EXPECT_EQ(inFolder, shifts);
    EXPECT_EQ(Read("MachineReport\\ShiftReport\\" + shifts[0]),
              "Shift 16/12/2026 07:00:00 AM 30\r\n");
    EXPECT_EQ(Read("MachineReport\\ShiftReport\\" + shifts[1]),
              "Shift 16/12/2026 03:00:00 PM 20\r\n");
    EXPECT_EQ(Read("MachineReport\\ShiftReport\\" + shifts[2]),
              "Shift 16/12/2026 11:00:00 PM 0\r\n");
    // Uploaded whole from the pending folder, which is empty again.
    EXPECT_EQ(Files("D:\\Up"), shifts);
    EXPECT_EQ(Read("D:\\Up\\" + shifts[1]), Read("MachineReport\\ShiftReport\\" + shifts[1]));
    EXPECT_TRUE(Files("MachineReport\\ShiftReport\\PendingUpload").empty());
    EXPECT_EQ(History(), (std::vector<AnsiString>{
                             "Success to upload (" + shifts[0] + ") file to Server Path !",
                             "Success to upload (" + shifts[1] + ") file to Server Path !",
                             "Success to upload (" + shifts[2] + ") file to Server Path !"}));
    EXPECT_DOUBLE_EQ(md.PreviousDateTime, Day() + 1 + 7.0 / 24);
}

TEST_F(ReportCycles, AStopFromMondayToThursdayClosesOneDayAtStartUp)
{
    clock_.SetNow(EncodeDate(2026, 12, 14) + EncodeTime(10, 0, 0, 0));  // Monday
    Data().SetDailyShiftResetSchedule(7);
    Restart();
    clock_.SetNow(EncodeDate(2026, 12, 17) + EncodeTime(9, 0, 0, 0));  // Thursday
    CMachineData& md = Data();
    EXPECT_EQ(Read("MachineReport\\DailyReport\\DailyStats_202612170900.txt").substr(0, 54),
              "Daily 14/12/2026 07:00:00 AM to 15/12/2026 07:00:00 AM");
    EXPECT_DOUBLE_EQ(md.PreviousDateTime, EncodeDate(2026, 12, 17) + 7.0 / 24);
}

TEST_F(ReportCycles, AResetHourChangeClosesTheDaySoFarWithoutPendingCopies)
{
    CMachineData& md = Data();
    md.SetDailyShiftResetSchedule(7);
    md.SetShiftReportActivated(true);
    At(15, 20);
    md.OnChangingDailyShiftResetSchedule();
    EXPECT_EQ(Read("MachineReport\\DailyReport\\DailyStats_202612161520.txt").substr(0, 54),
              "Daily 16/12/2026 07:00:00 AM to 16/12/2026 03:20:00 PM");
    EXPECT_EQ(Read("MachineReport\\ShiftReport\\ShiftStats_2_202612161520.txt"),
              "Shift 16/12/2026 07:00:00 PM 0\r\n");  // full length, also after now
    EXPECT_TRUE(Files("MachineReport\\ShiftReport\\PendingUpload").empty());
    EXPECT_TRUE(
        Traced("MachineData -> Report generated MachineReport\\ShiftReport\\ShiftStats_1_"));
}

TEST_F(ReportCycles, TheLotReportIsWrittenUploadedAndNamedSafely)
{
    CMachineData& md = Data();
    md.SetLotMtbaReportServerPath("D:\\Up\\");
    md.OnStartLot("L42");
    md.OnEndLotCommand();
    EXPECT_EQ(Read("MachineReport\\LotReport\\L42_202612161000.txt"), "Lot L42 in 0\r\n");
    EXPECT_EQ(Read("D:\\Up\\L42_202612161000.txt"), "Lot L42 in 0\r\n");
    EXPECT_TRUE(Traced("MachineData -> Report generated L42_202612161000.txt"));
    EXPECT_EQ(History().back(), "Success to upload (L42_202612161000.txt) file to Server Path !");

    Advance(1min);
    EXPECT_EQ(md.WriteLotReport("..\\..\\evil"), "NoLotNo_202612161001.txt");
    EXPECT_TRUE(Traced("is no file name"));
    EXPECT_EQ(md.WriteLotReport(""), "NoLotNo_202612161001.txt") << "never named by its time alone";

    // No template: no report, no copy, and the history says the upload failed.
    DeleteFile("Template\\LotReportTemplate.txt");
    md.OnStartLot("L43");
    md.OnEndLotCommand();
    EXPECT_EQ(History().back(), "Fail to upload () file to Server Path !");
    EXPECT_EQ(Files("D:\\Up"), std::vector<std::string>{"L42_202612161000.txt"});
}

// A lot this run did not start (left running by an earlier run, or set up in the settings) is
// ended under its own number, which the end-lot module gives: its report is never named by its
// time alone.
TEST_F(ReportCycles, ALotThisRunDidNotStartIsReportedUnderItsOwnNumber)
{
    CMachineData& md = Data();
    md.OnEndLotCommand("DEMO-LOT-0001");
    EXPECT_EQ(Read("MachineReport\\LotReport\\DEMO-LOT-0001_202612161000.txt"),
              "Lot DEMO-LOT-0001 in 0\r\n");
    EXPECT_EQ(Files("MachineReport\\LotReport"),
              std::vector<std::string>{"DEMO-LOT-0001_202612161000.txt"});
}

TEST_F(ReportCycles, TheUploadMatrix)
{
    CMachineData& md = Data();
    ForceDirectories("\\\\host\\share\\up");
    md.SetShiftMtbaReportServerPath("\\\\host\\share\\up");
    EXPECT_TRUE(CMachineData::IsNetworkPath(md.ShiftMtbaReportServerPath));

    // A network path with only a WAN: the pending files go to the fail folder, told as failed.
    md.NetworkCheck = [] { return win::NetworkKind::Wan; };
    PutPending({"a.txt"});
    md.UploadPendingShiftMtbaReports();
    EXPECT_TRUE(Files("\\\\host\\share\\up").empty());
    EXPECT_EQ(Files("MachineReport\\ShiftReport\\FailUpload"), std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(Files("MachineReport\\ShiftReport\\PendingUpload").empty());
    EXPECT_EQ(History().back(), "Fail to upload (a.txt) file to Server Path !");
    EXPECT_TRUE(md.HasShiftMtbaFilesToUpload());

    // On a LAN a refused copy keeps the pending file and leaves no part on the server.
    md.NetworkCheck = [] { return win::NetworkKind::Lan; };
    ForceDirectories("\\\\host\\share\\up\\b.txt.part");  // the server refuses b
    PutPending({"b.txt", "c.txt"});
    md.UploadPendingShiftMtbaReports();
    EXPECT_EQ(Files("MachineReport\\ShiftReport\\PendingUpload"),
              std::vector<std::string>{"b.txt"});
    EXPECT_EQ(Files("\\\\host\\share\\up"), (std::vector<std::string>{"b.txt.part", "c.txt"}));
    EXPECT_EQ(Files("MachineReport\\ShiftReport\\FailUpload"),
              (std::vector<std::string>{"a.txt", "b.txt"}));

    // The fail folder at the next lot start: the 2nd of 3 refused stops the run there.
    PutPending({});
    rtl::WriteFileAtomic("MachineReport\\ShiftReport\\FailUpload\\d.txt", "d");
    const size_t before = History().size();
    EXPECT_FALSE(md.UploadFailedShiftMtbaReports());
    EXPECT_EQ(Files("MachineReport\\ShiftReport\\FailUpload"),
              (std::vector<std::string>{"b.txt", "d.txt"}));
    const std::vector<AnsiString> h = History();
    EXPECT_EQ(std::vector<AnsiString>(h.begin() + long(before), h.end()),
              (std::vector<AnsiString>{"Success to upload (a.txt) file to Server Path !",
                                       "Fail to upload (b.txt) file to Server Path !"}));

    // A manual upload sends every shift report under its upper-case name.
    rtl::WriteFileAtomic("MachineReport\\ShiftReport\\shiftstats_1_x.txt", "s");
    md.SetShiftMtbaReportServerPath("D:\\Up");
    md.ManualUploadShiftMtbaReports();
    EXPECT_EQ(Files("D:\\Up"), std::vector<std::string>{"SHIFTSTATS_1_X.TXT"});
    EXPECT_EQ(History().back(), "Success to upload (SHIFTSTATS_1_X.TXT) file to Server Path !");
}

// An upload stopped dead right after one of its writes once the server had the report (the
// mark that the server has it, the mark that its line is written), from the pending folder and
// from the fail folder, beside a server that takes its reports away: the upload after it sends
// nothing again, the report has one history line, and nothing of it is left behind. A stop
// between the server's copy and the first mark still sends it again.
TEST_F(ReportCycles, AnUploadKilledAfterAnyOfItsWritesSendsNoReportTwice)
{
    CMachineData& md = Data();
    ForceDirectories("\\\\host\\share\\up");
    md.SetShiftMtbaReportServerPath("\\\\host\\share\\up");
    md.NetworkCheck = [] { return win::NetworkKind::Lan; };
    const std::string server = "\\\\host\\share\\up\\a.txt";
    for (const bool fromFailFolder : {false, true})
        for (const char* writeEnd : {"a.txt.sent", "a.txt.told"}) {
            SCOPED_TRACE(std::string(fromFailFolder ? "fail folder, " : "pending folder, ") +
                         "killed after the write ending " + writeEnd);
            const std::string folder = fromFailFolder ? "MachineReport\\ShiftReport\\FailUpload"
                                                      : "MachineReport\\ShiftReport\\PendingUpload";
            DeleteFile("MachineReport\\UploadHistory.log");
            rtl::WriteFileAtomic(folder + "\\a.txt", "R a.txt");
            const auto upload = [&] {
                if (fromFailFolder)
                    (void)md.UploadFailedShiftMtbaReports();
                else
                    md.UploadPendingShiftMtbaReports();
            };
            ASSERT_TRUE(kvtest::KilledAfterWrite(upload, writeEnd))
                << "the upload never reached the write";
            ASSERT_EQ(Read(server), "R a.txt") << "killed before the server had the report";
            DeleteFile(server);  // the server takes its reports away

            upload();
            EXPECT_TRUE(Files("\\\\host\\share\\up").empty()) << "the report sent a second time";
            EXPECT_EQ(History(),
                      std::vector<AnsiString>{"Success to upload (a.txt) file to Server Path !"});
            EXPECT_TRUE(Files(folder).empty()) << "the report or its marks left behind";
            EXPECT_TRUE(Files("MachineReport\\ShiftReport\\FailUpload").empty());
        }
}

TEST_F(ReportCycles, AFailingStepIsTracedAndTheDayStillCloses)
{
    CMachineData& md = Data();
    md.TotalInputHourly[5] = 10;
    // The daily report folder is a file: its report cannot be written.
    fs::remove_all(rtl::NativePath("MachineReport\\DailyReport"));
    rtl::WriteFileAtomic("MachineReport\\DailyReport", "not a folder");
    At(23, 59);
    Advance(2min);
    Tick();
    EXPECT_FALSE(md.NewDayRunning);
    EXPECT_TRUE(Traced("MachineData -> ERROR: --> daily reports"));
    EXPECT_EQ(md.TotalInputHourly[5], 0);  // the day was cleared all the same
    EXPECT_DOUBLE_EQ(md.PreviousDateTime, Day() + 1);
}

TEST_F(ReportCycles, ANewHourFillsTheSlotsOfHoursWithoutRefresh)
{
    CMachineData& md = Data();
    md.TotalInputHourly[10] = 100;
    At(12, 0, 1);
    md.RunNewHour();
    EXPECT_EQ(md.TotalInputHourly[11], 100);
    EXPECT_EQ(md.GetHourlyInput(11), 0);
}

TEST_F(ReportCycles, OldReportFilesArePurgedAtTheEndOfALot)
{
    CMachineData& md = Data();
    rtl::WriteFileAtomic("MachineReport\\DailyReport\\old.txt", "o");
    rtl::WriteFileAtomic("MachineReport\\DailyReport\\young.txt", "y");
    FileSetDate("MachineReport\\DailyReport\\old.txt", Now() - 90);
    FileSetDate("MachineReport\\DailyReport\\young.txt", Now() - 90 + 1.0 / 1440);
    md.PurgeReportFiles();
    EXPECT_EQ(Files("MachineReport\\DailyReport"), std::vector<std::string>{"young.txt"});
}

namespace {

// Answers every variable with a long value, so a report takes a while to write.
class LongValues : public CReportVarInterface {
public:
    AnsiString GetVariableValue(const AnsiString&) override { return AnsiString(4096, 'x'); }
    AnsiString FormatValue(const AnsiString&, const AnsiString& v) override { return v; }
};

}  // namespace

TEST(ReportFiles, AWriterKilledAnywhereLeavesOnlyWholeReportsAndWholePendingCopies)
{
    ForceDirectories("Reports");
    ForceDirectories("Pending");
    TStringList lines;
    for (int i = 0; i < 400; ++i) lines.Add("line &&V&&");
    LongValues provider;
    CReportParser parser(&provider, &lines);
    const std::string whole = parser.Generate()->Text();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes the report and its pending copy again and again until it is killed.
        for (bool told = false;; told = true) {
            parser.Generate()->SaveToFile("Reports\\R.txt");
            CMachineData::CopyReportFile("Reports\\R.txt", "Pending\\R.txt");
            if (!told && write(ready[1], "r", 1) != 1) _exit(2);
        }
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    for (const char* folder : {"Reports", "Pending"})
        for (const auto& e : fs::directory_iterator(rtl::NativePath(folder)))
            if (e.path().extension() == ".txt") {
                EXPECT_EQ(rtl::ReadWholeFile(e.path().string()), whole) << e.path();
            }
}

namespace {

// A lot runs through a night in which summer time ends (the wall clock goes from 03:00 back to
// 02:00) or begins (02:00 on to 03:00), the statistics clock ticking every minute: the lot's
// production time, the day's total and the sum of the hour figures the shift reports add up are
// all the time that really passed.
TEST_F(ReportCycles, DayAndShiftTimesStayExactAcrossBothClockChanges)
{
    const struct {
        const char* name;
        int changeAfter;  // minutes after 00:30, when the wall clock reaches the change
        int shiftHours;
        int minutes;  // real minutes from 00:30 until the wall clock reads 04:00
    } cases[] = {
        {"summer time ends", 150, -1, 270},
        {"summer time begins", 90, +1, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        clock_.SetNow(EncodeDate(2026, 10, 25) + EncodeTime(0, 29, 0, 0));
        CMachineData& md = Data();
        Tick();  // whatever the day change does, it is done before the lot
        md.ResetDailyTotals();
        clock_.SetNow(EncodeDate(2026, 10, 25) + EncodeTime(0, 30, 0, 0));
        md.OnStartLot("LOT-" + std::to_string(c.minutes));
        for (int m = 1; m <= c.minutes; ++m) {
            Advance(60s);
            if (m == c.changeAfter) clock_.SetNow(Now() + c.shiftHours / 24.0);
            Tick();
        }
        const std::int32_t real = c.minutes * 60;
        EXPECT_EQ(Log().GetPlannedProductionTime(), real);
        EXPECT_EQ(md.AccumulatedTotalHourlyProductionTime, std::uint32_t(real));
        std::int32_t hours = 0;
        for (std::uint16_t h = 0; h < 24; ++h) hours += md.GetHourlyProductionTime(h);
        EXPECT_EQ(hours, real);
        md.OnEndLotCommand();
    }
}

}  // namespace
