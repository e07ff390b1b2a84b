// One day change of the machine data (the hour and day rows, the daily and daily production
// reports and three shift reports from templates naming every family of variables, the error
// frequency tables over 10 000 error-log rows) against its floor: the same rows, the same report
// bytes from values computed beforehand written through a temporary file and a rename, and the
// error selects alone, without the six scratch updates each error variable runs first.
#include "bench/support/Pairs.h"
#include "plc/PLCManager.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "reports/MachineData.h"
#include "reports/MachineDataQuery.h"
#include "reports/MachineErrorLog.h"
#include "sim/softplc/Config.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kErrorRows = 10000;
// Error variables the templates below name: two in the daily report, one in each shift report.
constexpr int kErrorVariables = 5;

const char* const kDaily =
    "Daily report &&MACHINE_ID&& &&SOFTWARE_VERSION&& &&SYSTIME:DATETIME_yyyy-mm-dd&&\n"
    "&&MD_DAILY_STATS&&\n&&MD_HOURLY_INPUT&&\n&&MD_HOURLY_OPERATING_TIME&&\n"
    "PLC &&DB59.DBW4:BCD&& &&DB59.DBW6:S5TIME&& &&BIN_QA_BIN_A&& &&ACCU_BIN1&& &&SORT_BIN_1&&\n"
    "&&MD_MCSTATS_UPH&& &&MD_MCSTATS_OEE&& &&MD_STATS_AVG_UPH&& &&MD_DATERANGE_STATS&&\n"
    "&&MD_ERROR_LIST_FREQ&&\n&&MD_ERROR_LIST_ERROR_ASSIST_FREQ&&\n";
const char* const kProduction =
    "Production &&MD_DAILY_TOTAL_INPUT&& &&MD_DAILY_YIELD&&\n&&MD_HOURLY_OUTPUT&&\n"
    "&&MD_HOURLY_TESTED&&\n&&HANDLER_BIN_MULTI_BIN_1_BIN_1&&\n";
const char* const kShift = "Shift &&MD_SHIFT_STATS&&\n&&MD_ERROR_LIST_FREQ_ERRORTYPE&&\n";

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "setup: %s\n", error ? error : "?");
        std::exit(2);
    }
}

void FillErrorLog()
{
    db::TQuery make;
    make.setDatabaseName("ORVO");
    make.SQL()->Add("CREATE TABLE Error (ErrorNo INTEGER, Category TEXT, Description TEXT)");
    make.ExecSQL();
    const std::string file = db::Session().AliasFolder("ORVO") + "/tables.sqlite";
    sqlite3* conn = nullptr;
    if (sqlite3_open(file.c_str(), &conn) != SQLITE_OK) std::exit(2);
    Exec(conn,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
         "INSERT INTO Error SELECT 1000 + i, 'Cat' || (i % 5), 'Alarm ' || i FROM n");
    // Ten thousand alarms over the last day, types 0 and 1, 30 s each.
    const double now = Now();
    const std::string rows =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kErrorRows) +
        ") INSERT INTO ErrorLog (ErrorNo, StartTime, EndTime, ErrorType, ErrorState, Ignored, "
        "Duration, ColletNo, LotNo) SELECT 1001 + (i % 40), " +
        std::to_string(now - 1) + " + i * 0.00009, " + std::to_string(now - 1) +
        " + i * 0.00009 + 0.000347, i % 2, 2, 0, 0.000347, i % 8, 'LOT' FROM n";
    Exec(conn, rows.c_str());
    sqlite3_close(conn);
}

struct Prepared {
    std::map<std::string, std::string> files;  // path -> bytes of one day change
};
Prepared g_prepared;

void Arm(CMachineData& md)
{
    md.PreviousDateTime = Now() - 1;
    for (int h = 0; h < 24; ++h) md.TotalInputHourly[size_t(h)] = 100 * (h + 1);
    md.AccumulatedTotalHourlyInput = 2400;
    md.AccumulatedTotalHourlyOperatingTime = 80000;
}

void DayChangeOurs(benchmark::State& state)
{
    CMachineData* md = CMachineData::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        Arm(*md);
        state.ResumeTiming();
        md->OnNewDay();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void DayChangeFloor(benchmark::State& state)
{
    CMachineData* md = CMachineData::GetInstance();
    CMachineErrorLog* log = md->GetErrorLog();
    for (auto _ : state) {
        state.PauseTiming();
        Arm(*md);
        state.ResumeTiming();
        md->SaveMCStatsReportForHour(md->PreviousHourDateTime);
        md->SaveMCStatsReport(true, 0);
        for (int i = 0; i < kErrorVariables; ++i) {
            CMachineDataQuery q("ErrorNo, Error.Category, Error.Description",
                                "SUM(Duration) * 86400 AS DownTime, COUNT(*) AS Frequency", 2,
                                false, "ErrorLog, Error");
            q.AddStartTimeFilter(false, log->ReportFromDate, log->ReportToDate);
            q.AddErrorTypeFilter(3);
            db::TQuery* rows = q.Execute();
            long long sum = 0;
            for (rows->First(); !rows->Eof(); rows->Next())
                sum += rows->FieldByName("Frequency")->AsInteger();
            benchmark::DoNotOptimize(sum);
        }
        for (const auto& [path, bytes] : g_prepared.files) rtl::WriteFileAtomic(path, bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = (fs::temp_directory_path() / "kavron-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("KAVRON_REGISTRY", (fs::path(dir) / "registry.db").c_str(), 1);
    fs::current_path(dir);
    const softplc::Config config = softplc::Config::Defaults();
    auto image = plc32::Image::CreatePrivate(config.layout);
    bool ran = false;
    {
        plc32::test::ScopedImage scoped(image);
        for (int db : {12, 59, 161}) CPLCManager::GetInstance()->AddDataBlock(db);
        ForceDirectories("Template");
        rtl::WriteFileAtomic("Template\\DailyReportTemplate.txt", kDaily);
        rtl::WriteFileAtomic("Template\\DailyProductionReportTemplate.txt", kProduction);
        rtl::WriteFileAtomic("Template\\ShiftReportTemplate.txt", kShift);
        CMachineData* md = CMachineData::GetInstance();
        md->SetShiftCount(3);
        md->SetShiftReportActivated(true);
        FillErrorLog();
        // One day change made by our code gives the floor its bytes.
        Arm(*md);
        md->OnNewDay();
        for (const char* folder : {"MachineReport/DailyReport", "MachineReport/DailyProduction",
                                   "MachineReport/ShiftReport"})
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file())
                    g_prepared.files["floor/" + e.path().filename().string()] =
                        rtl::ReadWholeFile(e.path().string());
        ForceDirectories("floor");
        kvbench::Pair("DayChange", "same bytes and error selects", DayChangeOurs, DayChangeFloor,
                      kvbench::Repeated(5, benchmark::kMillisecond));
        ran = kvbench::RunSelected(argc, argv);
        CMachineData::ReleaseInstance();
        CMachineErrorLog::ReleaseInstance();
        CPLCManager::DestroyInstance();
    }
    registry::Store::Shutdown();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
    return ran ? 0 : 1;
}
