#pragma once
// The machine data and its error log beside the soft PLC simulator in this process, on a fake
// clock, with the "MACHINEREPORT" sink collecting their trace lines.
#include "core/DebugManager.h"
#include "core/LogStrings.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/MachineStats.h"
#include "tests/plc/SoftPlcFixture.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

class MachineDataFixture : public SoftPlcFixture {
protected:
    // 16 December 2026, 10:00.
    static TDateTime Day() { return EncodeDate(2026, 12, 16); }

    MachineDataFixture() : clock_(Day() + EncodeTime(10, 0, 0, 0))
    {
        CDebugManager::GetInstance()->AddDebugger("MACHINEREPORT", &sink_);
    }
    ~MachineDataFixture() override
    {
        stats_.reset();
        CMachineData::ReleaseInstance();
        CMachineErrorLog::ReleaseInstance();
        CDebugManager::ReleaseInstance();
        rtl::SetClock(previousClock_);
    }

    CMachineData& Data()
    {
        CMachineData* m = CMachineData::GetInstance();
        m->SetDebugger("MACHINEREPORT");
        return *m;
    }
    CMachineErrorLog& Log() { return *Data().GetErrorLog(); }

    // The program ends and starts again (its registry stays).
    void Restart()
    {
        CMachineData::ReleaseInstance();
        CMachineErrorLog::ReleaseInstance();
    }

    // One tick of the statistics window's clock, the machine data's only clock in the program.
    void Tick()
    {
        Data();
        if (!stats_) {
            stats_ = std::make_unique<TfrmMachineStats>(nullptr);
            stats_->DoCreate();
        }
        stats_->StatsTimerTimer(nullptr);
    }

    void Advance(std::chrono::seconds s) { clock_.Advance(s); }
    void At(int h, int n = 0, int s = 0) { clock_.SetNow(Day() + EncodeTime(h, n, s, 0)); }

    bool Traced(const std::string& part) const
    {
        for (int i = 0; i < trace_.Count(); ++i)
            if (trace_.Strings(i).find(part) != std::string::npos) return true;
        return false;
    }

    // One value of a statement on "ORVO".
    static double Number(const std::string& sql)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(sql);
        q.Open();
        return q.Fields(0)->AsFloat();
    }

    // The table refuses every `op` ("INSERT", "UPDATE", "DELETE") from now on, as a table another
    // station holds locked does.
    static void Refuse(const std::string& table, const std::string& op)
    {
        const std::string file = db::Session().AliasFolder("ORVO") + "/tables.sqlite";
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &conn), SQLITE_OK);
        const std::string sql = "CREATE TRIGGER refuse_" + op + "_" + table + " BEFORE " + op +
                                " ON \"" + table +
                                "\" BEGIN SELECT RAISE(ABORT, 'table locked'); END";
        EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(conn);
        sqlite3_close(conn);
    }

    rtl::FakeClock clock_;
    rtl::Clock* previousClock_ = rtl::SetClock(&clock_);
    TStringList trace_;
    CLogStrings sink_{&trace_};
    std::unique_ptr<TfrmMachineStats> stats_;
};
