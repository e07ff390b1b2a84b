// The statistics tables of the alias "ORVO" that both programs write, made where missing.
#include "platform/db/Table.h"
#include "reports/MachineData.h"

#include <utility>
#include <vector>

void CMachineData::CreateStatisticsTables()
{
    using db::ftBoolean;
    using db::ftDateTime;
    using db::ftFloat;
    using db::ftInteger;
    using db::ftSmallint;
    using db::ftString;
    auto create = [](const char* name, const std::vector<std::pair<const char*, db::TFieldType>>& f,
                     const char* key) {
        try {
            db::TTable t;
            t.setDatabaseName("ORVO");
            t.setTableName(name);
            if (t.Exists()) return;
            for (const auto& [n, type] : f) t.FieldDefs()->Add(n, type, type == ftString ? 20 : 0);
            if (key) t.IndexDefs()->Add("", key, {db::TIndexOption::ixPrimary});
            t.CreateTable();
        } catch (const std::exception&) {
            // No alias folder yet, or a table made meanwhile: the statements report their own
            // failures.
        }
    };
    create("ErrorLog.DB",
           {{"ID", db::ftAutoInc},
            {"ErrorNo", ftSmallint},
            {"StartTime", ftDateTime},
            {"StartTimeTS", ftFloat},
            {"EndTime", ftDateTime},
            {"EndTimeTS", ftFloat},
            {"ErrorType", ftSmallint},
            {"ErrorState", ftSmallint},
            {"Ignored", ftBoolean},
            {"Duration", ftFloat},
            {"ColletNo", ftSmallint},
            {"LotNo", ftString},
            {"ScratchStart", ftDateTime},
            {"ScratchEnd", ftDateTime},
            {"ScratchDuration", ftFloat}},
           "ID");
    // Counts and times are 32-bit: an hour of 10 units has a cycle time of 360000 ms.
    std::vector<std::pair<const char*, db::TFieldType>> stats = {{"ReportDate", ftDateTime}};
    for (const char* c :
         {"UPH", "CycleTime", "TestTime", "TotalInput", "TotalOutput", "TotalTested",
          "PlannedProdTime", "OperatingTime", "DownTimeAssist", "DownTimeFailure", "DownTimeIdle",
          "DownTimeTotal", "AssistCount", "FailureCount", "IdleCount", "TotalDownTimeCount"})
        stats.emplace_back(c, ftInteger);
    for (const char* c : {"Availability", "Performance", "Quality", "OEE", "MTBA", "MTBF", "MTTA",
                          "MTTR", "MUBA", "Yield"})
        stats.emplace_back(c, ftFloat);
    stats.emplace_back("LotNo", ftString);
    stats.emplace_back("SprintUPH", ftInteger);
    create("StatsReport.DB", stats, nullptr);
    auto mc = stats;
    mc.insert(mc.begin() + 12, {"NonProdIdle", ftInteger});
    mc.emplace_back("IsNewDay", ftBoolean);
    // No key on ReportDate: a daily row and the last hourly row of its day share it.
    create("MCStatsReport.DB", mc, nullptr);
}
