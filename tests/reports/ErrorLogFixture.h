#pragma once
// The machine data with an error catalogue of three errors (one with a comma and quotes in its
// description) and ErrorLog rows written by the tests, the report period on the fixture's day.
#include "reports/MachineDataQuery.h"
#include "tests/reports/MachineDataFixture.h"

class ErrorLogVariables : public MachineDataFixture {
protected:
    ErrorLogVariables()
    {
        Data();  // makes the tables
        Exec("CREATE TABLE Error (ErrorNo INTEGER, Category TEXT, Description TEXT)");
        Exec("INSERT INTO Error VALUES (1201, 'Turret', 'Collet vacuum')");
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
        q.ParamByName("S")->setAsDateTime(Day() + fromHour / 24);
        q.ParamByName("E")->setAsDateTime(Day() + toHour / 24);
        q.ParamByName("T")->setAsInteger(type);
        q.ParamByName("I")->setAsBoolean(ignored);
        q.ParamByName("D")->setAsFloat((toHour - fromHour) / 24);
        q.ParamByName("C")->setAsInteger(collet);
        q.ParamByName("L")->setAsString(lot);
        q.ExecSQL();
    }
    AnsiString V(const char* name) { return Log().GetVariableValue(name); }
    static AnsiString Head(const char* second)
    {
        return PadRight("Frequency", 15) + PadRight(second, 30) + PadRight("Alarm Code", 10) +
               "\r\n" + AnsiString(60, '=') + "\r\n";
    }
};
