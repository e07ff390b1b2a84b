/*
 * Writes error log rows at known times and checks the report texts the error log returns for
 * variable names. The fixture makes the tables and the alarm descriptions, then each test adds
 * alarms through Row, sets filters or the report day on the log, and reads the text through V.
 * Log() hands out one shared object, so a filter set in a test still holds for the later V calls
 * in it. Padding, rules and line ends are compared too, so a changed column width fails here.
 */
#include "reports/MachineDataQuery.h"
#include "tests/reports/MachineDataFixture.h"

namespace {

class ErrorLogVariables : public MachineDataFixture {
protected:
    ErrorLogVariables()
    {
        Data();  // makes the tables
        Exec("CREATE TABLE Error (ErrorNo INTEGER, Category TEXT, Description TEXT)");
        Exec("INSERT INTO Error VALUES (1201, 'Turret', 'Collet vacuum')");
        // The comma and the quotes are there for the CSV layout, which has to escape both.
        Exec("INSERT INTO Error VALUES (1300, 'Tape', 'Cover tape, broken \"A\"')");
        Exec("INSERT INTO Error VALUES (900, 'Info', 'Door open')");
        Log().ReportFromDate = Day();
        Log().ReportToDate = Day() + 1;
    }
    static void Exec(const std::string& sql)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(sql);
        q.ExecSQL();
    }
    // One ErrorLog row; times in hours from the fixture's day.
    static void Row(int errorNo, double fromHour, double toHour, int type, bool ignored = false,
                    const char* lot = "LOT-1", int collet = 0)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(
            "INSERT INTO ErrorLog (ErrorNo, StartTime, EndTime, ErrorType, ErrorState, Ignored, "
            "Duration, ColletNo, LotNo) VALUES (:N, :S, :E, :T, 2, :I, :D, :C, :L)");
        q.ParamByName("N")->setAsInteger(errorNo);
        // A TDateTime counts days, so hours are divided by 24; hour 26 is 02:00 on the next day.
        q.ParamByName("S")->setAsDateTime(Day() + fromHour / 24);
        q.ParamByName("E")->setAsDateTime(Day() + toHour / 24);
        q.ParamByName("T")->setAsInteger(type);
        q.ParamByName("I")->setAsBoolean(ignored);
        // Duration is stored in days like the times: 30 seconds become 30 / 86400.
        q.ParamByName("D")->setAsFloat((toHour - fromHour) / 24);
        q.ParamByName("C")->setAsInteger(collet);
        q.ParamByName("L")->setAsString(lot);
        q.ExecSQL();
    }
    AnsiString V(const char* name) { return Log().GetVariableValue(name); }
    static AnsiString Head(const char* second)
    {
        // The columns add up to 55 characters, but the rule below them is 60 long.
        return PadRight("Frequency", 15) + PadRight(second, 30) + PadRight("Alarm Code", 10) +
               "\r\n" + AnsiString(60, '=') + "\r\n";
    }
};

}  // namespace

TEST_F(ErrorLogVariables, FrequencyColletAndCsvLayouts)
{
    // The distinct list counts only the two 1201 rows, 30 + 60 s = 1m 30s, leaving out the ignored
    // 1300 and the type 0 row. The collet list counts all four: 91 s on collet 3 and 5 s on collet
    // 4.
    Row(1201, 1, 1 + 30.0 / 3600, 1, false, "LOT-1", 3);
    Row(1201, 2, 2 + 60.0 / 3600, 1, false, "LOT-1", 3);
    Row(1300, 3, 3 + 5.0 / 3600, 1, true, "LOT-1", 4);
    Row(900, 4, 4 + 1.0 / 3600, 0, false, "LOT-1", 3);

    EXPECT_EQ(V("MD_ERROR_LIST_ERROR_ASSIST_FREQ_DISTINCT"),
              Head("Duration") + PadRight("2", 15) + PadRight("1m 30s", 30) + PadRight("1201", 10) +
                  "Turret: Collet vacuum\r\n" +
                  "\r\n\r\nTotal Alarm: 2\r\nTotal Alarm Duration: 1m 30s\r\n\r\n");
    // Spaces around the name and lower case must not matter.
    EXPECT_EQ(V("  md_collet_list_freq "),
              PadRight("Collet/Clamper Number", 30) + PadRight("Frequency", 15) +
                  PadRight("Duration (Error DownTime)", 30) + "\r\n" + AnsiString(75, '=') +
                  "\r\n" + PadRight("3", 30) + PadRight("3", 15) + PadRight("1m 31s", 30) + "\r\n" +
                  PadRight("4", 30) + PadRight("1", 15) + PadRight("5s", 30) + "\r\n" +
                  "\r\n\r\nTotal Alarm: 4\r\nTotal Alarm Duration: 1m 36s\r\n\r\n");

    Log().CategoryFilter = "Tape";
    // A comma or quote inside a field no longer cuts the CSV line.
    EXPECT_EQ(V("MD_ERROR_LIST_FREQ_CATEGORY_TOCSV"),
              "Frequency,Duration,Alarm Code,Alarm Category,Alarm Description\r\n" +
                  AnsiString(100, '=') +
                  "\r\n1,5s,1300,Tape,\"Cover tape, broken \"\"A\"\"\"\r\n\r\n\r\nTotal Alarm,1"
                  "\r\nTotal Alarm Duration,5s");
    // No row has this category: the headings stay, and the CSV text ends without the full stop the
    // plain layout has.
    Log().CategoryFilter = "None";
    EXPECT_EQ(V("MD_ERROR_LIST_FREQ_CATEGORY_TOCSV"),
              "Frequency,Duration,Alarm Code,Alarm Category,Alarm Description\r\n" +
                  AnsiString(100, '=') + "\r\n\r\n\r\nNo error found");
    EXPECT_EQ(V("MD_ERROR_LIST_FREQ_CATEGORY"),
              Head("Duration (Error DownTime)") + "\r\n\r\nNo error found.");
    // 57 characters are exactly the heading line: 15 + 30 + 10 and the line end.
    EXPECT_EQ(
        V("MD_ERROR_LIST_ERROR_INFO_START_TO_END_TIME").substr(0, 57),
        PadRight("Alarm Code", 15) + PadRight("StartTime", 30) + PadRight("EndTime", 10) + "\r\n");
    for (const char* name : {"MD_ERROR_LIST", "MD_ERROR_LIST_FREQX", "ERROR_LIST_FREQ"})
        EXPECT_EQ(V(name), "") << name;
}

TEST_F(ErrorLogVariables, LotListsReachNowAndDaySumsKeepTheirDay)
{
    At(23);
    Data().OnStartLot("LOT-1");
    // Set back to 01:00 after the start at 23:00, so that the 02:00 alarm lies within the lot.
    Log().LotStartTime = Day() + 1.0 / 24;
    // Seconds are rounded in the list: 2.6 s is shown as 3s.
    Row(1201, 2, 2 + 2.6 / 3600, 1);
    Row(1300, 3, 3 + 2.4 / 3600, 1, false, "LOT-2");
    Row(1201, 26, 26 + 10.0 / 3600, 1);  // the lot's second day, before now
    At(23, 59);
    clock_.Advance(std::chrono::hours(3));  // 02:59 on the next day
    const AnsiString list = V("MD_ERROR_LIST_LOTNO_ERROR_ASSIST");
    const std::vector<AnsiString> lines = rtl::SplitLines(list);
    // Stops the test before lines[2] and lines[3] are read from a shorter list.
    ASSERT_GE(lines.size(), 4u) << list;
    EXPECT_NE(lines[2].find("\t3s\t\t1201\tTurret: Collet vacuum"), AnsiString::npos) << lines[2];
    EXPECT_NE(lines[3].find("\t10s\t\t1201"), AnsiString::npos) << list;
    EXPECT_NE(list.find("Total Alarm: 2\r\n\r\n"), AnsiString::npos) << list;

    // An alarm from 22:00 to 02:00 counts its two hours in the day after, not four.
    Row(1300, 22, 26, 1);
    Log().ReportDay = Day() + 1;
    const AnsiString day = V("MD_ERROR_LIST_FREQ");
    // The 1300 alarm of 2.4 s on the first day must stay out as well, or the sum would pass 2h 0s.
    EXPECT_NE(day.find(PadRight("2h 0s", 30) + PadRight("1300", 10)), AnsiString::npos) << day;
}
