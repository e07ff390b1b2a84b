// Bin-slip inserts through the library's export against the same rows inserted with a raw
// prepared ODBC statement (the floor: one statement prepared once, its parameters bound once), on
// a throw-away PostgreSQL server started here. Each benchmark iteration inserts 10 000 rows; every
// row is its own transaction on both sides (both run in autocommit), so the ratio is what the
// export's statement handling and its direct execution cost. A second pair holds the export
// against its own statement text executed directly with raw ODBC.
#include "bench/support/Pairs.h"
#include "dbaccess/Quindle.h"
#include "tests/dbaccess/Admin.h"
#include "tests/dbaccess/PgServer.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;
std::string g_socket;

std::string LotNo(int n) { return "LOT" + std::to_string(1000000 + n); }

void InsertOurs(benchmark::State& state)
{
    if (ConnectToDatabase("PostgreSQL ANSI", g_socket.c_str(), "bench", "bench-pw", "quindle") !=
        0) {
        state.SkipWithError(GetStatusMessage());
        return;
    }
    for (auto _ : state) {
        for (int n = 0; n < kRows; ++n) {
            const std::string lot = LotNo(n);
            const BinSlipDllRecord r{lot.c_str(),           "MC-01", "G2", "",  "BP-1",
                                     "25/12/2020 10:30:00", n % 32,  100,  "B1"};
            if (InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &r) != 200) {
                state.SkipWithError(GetStatusMessage());
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    Disconnect();
}

// The raw side's statement: prepared once (the floor), or the library's own batch text executed
// directly on a statement allocated and freed per row, as the export does.
enum class RawKind { Prepared, Direct };

void InsertRaw(benchmark::State& state, RawKind kind)
{
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text =
        "Driver={PostgreSQL ANSI};Server=" + g_socket + ";Database=quindle;UID=bench;PWD=bench-pw";
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        state.SkipWithError("raw connect failed");
        return;
    }
    std::string batch =
        "INSERT INTO BinSlipInfo (LotNo, MachineID, GroupingNo, RejectUnits, BasePart, "
        "TimeCreated, HardBin, Quantity, BagNo) VALUES (?, ?, ?, ?, ?, CASE WHEN ? = '' THEN "
        "TIMESTAMP '1900-01-01' ELSE to_timestamp(?, 'DD/MM/YYYY HH24:MI:SS')::timestamp END, ?, "
        "?, ?)";
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    std::string sql =
        "INSERT INTO BinSlipInfo (LotNo, MachineID, GroupingNo, RejectUnits, BasePart, "
        "TimeCreated, HardBin, Quantity, BagNo) VALUES (?, ?, ?, ?, ?, to_timestamp(?, "
        "'DD/MM/YYYY HH24:MI:SS')::timestamp, ?, ?, ?)";
    char lot[32] = {}, machine[] = "MC-01", grouping[] = "G2", base[] = "BP-1",
         time[] = "25/12/2020 10:30:00", bag[] = "B1";
    SQLINTEGER hardBin = 0, quantity = 100;
    SQLLEN lotLength = SQL_NTS, nts = SQL_NTS, null = SQL_NULL_DATA, zero = 0;
    // The values as the export binds them; the direct batch takes the time twice.
    const auto bind = [&](SQLHSTMT s) {
        SQLUSMALLINT i = 0;
        const auto text = [&](char* value, SQLLEN* length) {
            SQLBindParameter(s, ++i, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, value, 0,
                             length);
        };
        text(lot, &lotLength);
        text(machine, &nts);
        text(grouping, &nts);
        text(grouping, &null);
        text(base, &nts);
        text(time, &nts);
        if (kind == RawKind::Direct) text(time, &nts);
        SQLBindParameter(s, ++i, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &hardBin, 0,
                         &zero);
        SQLBindParameter(s, ++i, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &quantity, 0,
                         &zero);
        text(bag, &nts);
    };
    if (kind == RawKind::Prepared) {
        SQLPrepare(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        bind(st);
    }
    for (auto _ : state) {
        for (int n = 0; n < kRows; ++n) {
            std::snprintf(lot, sizeof lot, "%s", LotNo(n).c_str());
            hardBin = n % 32;
            SQLRETURN r;
            if (kind == RawKind::Prepared) {
                r = SQLExecute(st);
            } else {
                SQLHSTMT one = SQL_NULL_HSTMT;
                SQLAllocHandle(SQL_HANDLE_STMT, dbc, &one);
                bind(one);
                r = SQLExecDirect(one, reinterpret_cast<SQLCHAR*>(batch.data()), SQL_NTS);
                SQLFreeHandle(SQL_HANDLE_STMT, one);
            }
            if (r != SQL_SUCCESS) {
                state.SkipWithError("raw insert failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = (fs::temp_directory_path() / "kavron-bench-pg-XXXXXX").string();
    // The server's own user (nobody, when run as root) must reach the folder.
    if (!mkdtemp(dir.data()) || chmod(dir.c_str(), 0755) != 0) {
        std::perror("bench_dbaccess");
        return 2;
    }
    int rc = 0;
    {
        kvtest::PgServer server;
        std::string error;
        if (!server.Start(dir + "/pg", error)) {
            std::fprintf(stderr, "bench_dbaccess: %s\n", error.c_str());
            rc = 2;
        } else {
            g_socket = server.SocketFolder();
            {
                kvtest::Admin admin("Driver={PostgreSQL ANSI};Server=" + g_socket +
                                    ";Database=postgres;UID=" + kvtest::PgServer::AdminUser +
                                    ";PWD=" + kvtest::PgServer::AdminPassword);
                admin.Exec("CREATE ROLE bench LOGIN PASSWORD 'bench-pw'");
                admin.Exec("CREATE DATABASE quindle OWNER bench");
            }
            kvtest::Admin owner("Driver={PostgreSQL ANSI};Server=" + g_socket +
                                ";Database=quindle;UID=bench;PWD=bench-pw");
            if (!owner.Exec("CREATE TABLE BinSlipInfo (id serial PRIMARY KEY, LotNo varchar(50), "
                            "MachineID varchar(50), GroupingNo varchar(50), RejectUnits "
                            "varchar(50), BasePart varchar(50), TimeCreated timestamp NOT NULL, "
                            "HardBin integer, Quantity integer, BagNo varchar(50))")) {
                std::fprintf(stderr, "bench_dbaccess: %s\n", owner.Error().c_str());
                rc = 2;
            } else {
                const auto once = [](benchmark::internal::Benchmark* b) {
                    b->Unit(benchmark::kMicrosecond)
                        ->Iterations(1)
                        ->Repetitions(3)
                        ->ReportAggregatesOnly(true)
                        ->UseRealTime();
                };
                kvbench::Pair(
                    "BinSlipInsert10000", "raw prepared ODBC", InsertOurs,
                    [](benchmark::State& st) { InsertRaw(st, RawKind::Prepared); }, once);
                // The same export against the same batch text executed directly: what the
                // library adds beyond the direct execution itself.
                kvbench::Pair(
                    "BinSlipInsertDirect10000", "raw direct ODBC", InsertOurs,
                    [](benchmark::State& st) { InsertRaw(st, RawKind::Direct); }, once);
                if (!kvbench::RunSelected(argc, argv)) rc = 1;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
