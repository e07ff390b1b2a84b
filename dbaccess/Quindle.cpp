// The library's exports and its process-wide state: the three ODBC handle slots, the status
// message, the SQL string, the output string and the recipe file path.
#include "dbaccess/Quindle.h"

#include "dbaccess/ConnectionText.h"
#include "dbaccess/RecipeFile.h"
#include "dbaccess/Statements.h"
#include "dbaccess/TableName.h"

#include <dlfcn.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quindle;

struct State {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Dialect dialect = Dialect::SqlServer;
    std::string status;
    std::string sql;
    std::string output;
    std::string recipePath;
    SQLCHAR diagMessage[1024] = {};
    SQLCHAR diagState[6] = {};
};

State& S()
{
    static State state;
    return state;
}

void ClearTexts()
{
    S().status.clear();
    S().sql.clear();
    S().output.clear();
}

// The driver's first diagnostic record of the handle, when it can be read whole.
void SetDiagnosticStatus(SQLSMALLINT handleType, SQLHANDLE handle)
{
    State& s = S();
    if (handle == SQL_NULL_HANDLE) return;
    std::memset(s.diagMessage, 0, sizeof s.diagMessage);
    std::memset(s.diagState, 0, sizeof s.diagState);
    if (SQLGetDiagRec(handleType, handle, 1, s.diagState, nullptr, s.diagMessage,
                      sizeof s.diagMessage, nullptr) != SQL_SUCCESS) {
        return;
    }
    s.status = std::string("SQL Error (") +
               "SQL driver message: " + reinterpret_cast<const char*>(s.diagMessage) +
               ", SQL state message: " + "\n" + reinterpret_cast<const char*>(s.diagState) + ")";
}

void SetCaptionStatus(const std::string& message, const std::string& caption)
{
    S().status = "Caption: " + caption + ", Message: " + message;
}

// Releases every handle held, the statement first; a released slot is emptied, so no later call
// uses it and a second release finds nothing.
void ReleaseHandles()
{
    State& s = S();
    if (s.stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, s.stmt);
    s.stmt = SQL_NULL_HSTMT;
    if (s.dbc != SQL_NULL_HDBC) {
        SQLDisconnect(s.dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, s.dbc);
    }
    s.dbc = SQL_NULL_HDBC;
    if (s.env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, s.env);
    s.env = SQL_NULL_HENV;
    s.dialect = Dialect::SqlServer;
}

// The file the driver manager loads for a library that the driver list names, with every link
// resolved: an entry may give any name (a link of one's own to a driver), and only the real
// file's name tells the driver. A bare name is looked for where the driver manager keeps its
// drivers, the folder "odbc" beside its own library. The name as given when no file is found
// (an unknown name then, read as an unknown driver).
std::string RealLibrary(const std::string& library)
{
    std::string path = library;
    if (path.find('/') == std::string::npos) {
        Dl_info manager{};
        if (dladdr(reinterpret_cast<void*>(&SQLDriverConnect), &manager) == 0 ||
            manager.dli_fname == nullptr || std::strchr(manager.dli_fname, '/') == nullptr) {
            return library;
        }
        const std::string own = manager.dli_fname;
        path = own.substr(0, own.rfind('/')) + "/odbc/" + library;
    }
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) return library;
    return real;
}

// How the driver the driver manager loads for this name reads its connection text: by the library
// that the name's entry in the driver list gives (the 64-bit entry first, as the driver manager
// looks), or the name itself when it is a library's path.
Reader ReaderOfDriver(const char* driver)
{
    char library[1024] = {};
    for (const char* key : {"Driver64", "Driver"}) {
        if (SQLGetPrivateProfileString(driver, key, "", library, sizeof library, "ODBCINST.INI") >
                0 &&
            library[0] != '\0') {
            return ReaderOfLibrary(RealLibrary(library));
        }
    }
    return ReaderOfLibrary(RealLibrary(driver));
}

// A value an operation hands to its statement.
struct Value {
    bool null = false;
    bool number = false;
    std::string text;
    SQLINTEGER n = 0;
};

Value Text(const char* t) { return Value{false, false, t, 0}; }
Value TextOrNull(const char* t) { return Value{*t == '\0', false, t, 0}; }
Value Number(int n) { return Value{false, true, {}, static_cast<SQLINTEGER>(n)}; }
Value NumberOrNull(int n) { return Value{n == -1, true, {}, static_cast<SQLINTEGER>(n)}; }

// A new statement into the slot; false (with the connection's diagnostic text, when it has one)
// when none could be had, as before any connection or after Disconnect.
bool AllocateStatement()
{
    State& s = S();
    if (s.dbc == SQL_NULL_HDBC) return false;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &stmt) != SQL_SUCCESS) {
        SetDiagnosticStatus(SQL_HANDLE_DBC, s.dbc);
        return false;
    }
    s.stmt = stmt;
    return true;
}

// Each operation ends by releasing its statement, so no handle outlives the operation.
void FreeStatement()
{
    State& s = S();
    if (s.stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, s.stmt);
    s.stmt = SQL_NULL_HSTMT;
}

// Binds every marker to its value and executes the statement once; true only on plain success.
// A failure leaves the statement's diagnostic text in the status message (when there is one).
bool Execute(const Statement& st, std::vector<Value>& values)
{
    State& s = S();
    std::vector<SQLLEN> lengths(st.markers.size());
    for (std::size_t k = 0; k < st.markers.size(); ++k) {
        Value& v = values.at(static_cast<std::size_t>(st.markers[k]));
        SQLRETURN r;
        if (v.number) {
            lengths[k] = v.null ? SQL_NULL_DATA : 0;
            r = SQLBindParameter(s.stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                                 SQL_C_SLONG, SQL_INTEGER, 0, 0, &v.n, 0, &lengths[k]);
        } else {
            // One declared size for every short text: a size that follows each value's length
            // makes the driver and the server treat each length as a statement of its own
            // (psqlodbc spent twice the time per insert, SQL Server caches a plan per length).
            lengths[k] = v.null ? SQL_NULL_DATA : static_cast<SQLLEN>(v.text.size());
            r = SQLBindParameter(s.stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                                 SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(v.text.size(), 255), 0,
                                 v.text.data(), static_cast<SQLLEN>(v.text.size()), &lengths[k]);
        }
        if (r != SQL_SUCCESS) {
            SetDiagnosticStatus(SQL_HANDLE_STMT, s.stmt);
            return false;
        }
    }
    std::string text = st.text;
    if (SQLExecDirect(s.stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS) != SQL_SUCCESS) {
        SetDiagnosticStatus(SQL_HANDLE_STMT, s.stmt);
        return false;
    }
    return true;
}

// After a failed insert batch: ends a transaction the server may have left open, so the next
// statement on the connection does not run inside it. Its own outcome changes nothing.
void RollBack()
{
    State& s = S();
    const std::string_view rollback = RollbackAfterFailure(s.dialect);
    if (rollback.empty() || s.dbc == SQL_NULL_HDBC) return;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &stmt) != SQL_SUCCESS) return;
    std::string text(rollback);
    SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// Appends the fetched rows to the output string, each column read as text into a buffer of its
// size (cleared before every row); the number of rows read.
int CollectRows(const std::vector<int>& sizes)
{
    State& s = S();
    std::vector<std::vector<char>> buffers;
    for (int size : sizes) buffers.emplace_back(static_cast<std::size_t>(size));
    int rows = 0;
    while (SQLFetch(s.stmt) == SQL_SUCCESS) {
        ++rows;
        std::string line = std::to_string(rows);
        for (std::size_t c = 0; c < buffers.size(); ++c) {
            std::fill(buffers[c].begin(), buffers[c].end(), '\0');
            SQLLEN length = 0;
            SQLGetData(s.stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buffers[c].data(),
                       static_cast<SQLLEN>(buffers[c].size()), &length);
            buffers[c].back() = '\0';
            line += ',';
            line += buffers[c].data();
        }
        line += '\n';
        s.output += line;
    }
    return rows;
}

// The eleven recipe columns of the fetched row, with the file's types and limits; a value that is
// null or cannot be fetched stays empty (text) or 0 (number).
RecipeRow FetchRecipeRow()
{
    State& s = S();
    RecipeRow row;
    for (std::size_t c = 0; c < RecipeColumns.size(); ++c) {
        const RecipeColumn& column = RecipeColumns[c];
        const auto number = static_cast<SQLUSMALLINT>(c + 1);
        SQLLEN length = 0;
        if (column.textLimit == 0) {
            // Fetched wide: the drivers cut a value that does not fit 16 bits to its low 16
            // bits (40000 would read -25536) instead of refusing it; such a value is written
            // as 0, as a refused one is.
            SQLINTEGER value = 0;
            if (SQLGetData(s.stmt, number, SQL_C_SLONG, &value, sizeof value, &length) !=
                    SQL_SUCCESS ||
                length == SQL_NULL_DATA || value < -32768 || value > 32767) {
                value = 0;
            }
            row.values[c] = std::to_string(value);
        } else {
            std::vector<char> buffer(static_cast<std::size_t>(column.textLimit) + 1, '\0');
            SQLGetData(s.stmt, number, SQL_C_CHAR, buffer.data(),
                       static_cast<SQLLEN>(buffer.size()), &length);
            buffer.back() = '\0';
            row.values[c] = buffer.data();
        }
    }
    return row;
}

// What an operation does beyond the common steps.
struct Operation {
    std::function<Statement(Dialect)> statement;
    std::vector<Value> values;
    std::vector<int> fetchSizes;  // a query's columns; empty for an insert or delete
    bool insertBatch = false;
    bool clearStatusAndOutput = true;
    std::string success;                                   // the status message on 200
    std::function<std::string(const std::string&)> noRow;  // a query's status message on 103
    std::string refused;  // the status message of a value refused before anything is sent
};

int Run(const char* table, Operation op)
{
    State& s = S();
    if (op.clearStatusAndOutput) {
        ClearTexts();
    } else {
        s.sql.clear();
    }
    if (!IsPlainIdentifier(table)) {
        s.status = TableNameRefused;
        return 102;
    }
    if (!op.refused.empty()) {
        s.status = op.refused;
        return 102;
    }
    const Statement st = op.statement(s.dialect);
    s.sql = st.text;
    if (!AllocateStatement()) return 101;
    if (!Execute(st, op.values)) {
        FreeStatement();
        if (op.insertBatch) RollBack();
        return 102;
    }
    if (!op.fetchSizes.empty() && CollectRows(op.fetchSizes) == 0) {
        FreeStatement();
        s.status = op.noRow(s.sql);
        return 103;
    }
    FreeStatement();
    s.status = op.success;
    return 200;
}

std::string CaptionText(const std::string& message, const std::string& caption)
{
    return "Caption: " + caption + ", Message: " + message;
}

// The queries of the lot, part and user lookups: one key, rows as text.
int Lookup(const char* table, const char* key, std::string columns, std::string keyColumn,
           std::vector<int> sizes)
{
    Operation op;
    const std::string t = table;
    op.statement = [=](Dialect d) { return Select(d, columns, t, keyColumn); };
    op.values = {Text(key)};
    op.fetchSizes = std::move(sizes);
    op.success = "Retrieve Data Successfully.";
    op.noRow = [](const std::string& sql) {
        return CaptionText("No record found with this query (" + sql + ")", "SQL - Query");
    };
    return Run(table, std::move(op));
}

// A bin slip's nine columns and its values, in the insert's order.
std::vector<Column> BinSlipColumns()
{
    return {{"LotNo", Sent::Text},       {"MachineID", Sent::Text},  {"GroupingNo", Sent::Text},
            {"RejectUnits", Sent::Text}, {"BasePart", Sent::Text},   {"TimeCreated", Sent::Date},
            {"HardBin", Sent::Number},   {"Quantity", Sent::Number}, {"BagNo", Sent::Text}};
}

std::vector<Value> BinSlipValues(const BinSlipDllRecord& r)
{
    return {
        Text(r.LotNo),    Text(r.MachineID),   Text(r.GroupingNo),      TextOrNull(r.RejectUnits),
        Text(r.BasePart), Text(r.TimeCreated), NumberOrNull(r.HardBin), Number(r.Quantity),
        Text(r.BagNo)};
}

// The refusal of a date text the dialects read apart.
std::string DateRefused(const char* column, const std::string& text)
{
    return std::string("The ") + column + " text \"" + text +
           "\" is not a day/month/year date, with or without a time (hh:nn or hh:nn:ss on the "
           "24-hour clock, or 01 to 12 with AM or PM), that every database reads alike;";
}

int Insert(const char* table, std::vector<Column> columns, std::vector<Value> values,
           std::string success, bool clearStatusAndOutput = true)
{
    Operation op;
    const std::string t = table;
    op.statement = [t, columns](Dialect d) { return InsertBatch(d, t, columns); };
    for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
        if (columns[i].sent == Sent::Date && !values[i].null && !DateReadAlike(values[i].text)) {
            op.refused = DateRefused(columns[i].name, values[i].text) + " nothing was stored.";
            break;
        }
    }
    op.values = std::move(values);
    op.insertBatch = true;
    op.clearStatusAndOutput = clearStatusAndOutput;
    op.success = std::move(success);
    return Run(table, std::move(op));
}

std::string GroupingInserted(const char* table)
{
    return CaptionText(std::string("Data has been successfully inserted into ") + table + " table.",
                       "SQL - Query");
}

// Nothing crosses the C interface as an exception: the only one the library can meet is memory
// running out, which ends the call with the operation's failure code.
template <class R, class F>
R Guarded(R failure, F&& f) noexcept
{
    try {
        return f();
    } catch (...) {
        try {
            S().status = "Out of memory: the call was not completed.";
        } catch (...) {
        }
        return failure;
    }
}

}  // namespace

extern "C" {

int ConnectToDatabase(const char* driver, const char* server, const char* user,
                      const char* password, const char* database)
{
    return Guarded(7, [&]() -> int {
        State& s = S();
        ClearTexts();
        // A connect while connected closes the earlier connection instead of leaking it.
        ReleaseHandles();
        if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &s.env) != SQL_SUCCESS) {
            s.env = SQL_NULL_HENV;
            return 1;
        }
        if (SQLSetEnvAttr(s.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                          0) != SQL_SUCCESS) {
            return 2;
        }
        if (SQLAllocHandle(SQL_HANDLE_DBC, s.env, &s.dbc) != SQL_SUCCESS) {
            s.dbc = SQL_NULL_HDBC;
            return 3;
        }
        if (SQLSetConnectAttr(s.dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0) !=
            SQL_SUCCESS) {
            return 4;
        }
        ConnectionText ct =
            BuildConnectionText(ReaderOfDriver(driver), driver, server, user, password, database);
        if (!ct.refusedField.empty()) {
            s.status = RefusalMessage(ct);
            return 7;
        }
        s.sql = ct.masked;
        SQLCHAR completed[1024] = {};
        SQLSMALLINT completedLength = 0;
        const SQLRETURN r =
            SQLDriverConnect(s.dbc, nullptr, reinterpret_cast<SQLCHAR*>(ct.text.data()), SQL_NTS,
                             completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
        // Both copies hold the password.
        std::fill(ct.text.begin(), ct.text.end(), '\0');
        std::fill(std::begin(completed), std::end(completed), SQLCHAR{0});
        switch (r) {
            case SQL_SUCCESS:
            case SQL_SUCCESS_WITH_INFO: {
                s.status = r == SQL_SUCCESS ? "SQL_SUCCESS" : "SQL_SUCCESS_WITH_INFO";
                SQLCHAR name[128] = {};
                SQLSMALLINT length = 0;
                if (SQLGetInfo(s.dbc, SQL_DBMS_NAME, name, sizeof name, &length) == SQL_SUCCESS) {
                    s.dialect = DialectOf(reinterpret_cast<const char*>(name));
                }
                return 0;
            }
            case SQL_NO_DATA:
                SetDiagnosticStatus(SQL_HANDLE_DBC, s.dbc);
                return 5;
            case SQL_INVALID_HANDLE:
                SetDiagnosticStatus(SQL_HANDLE_DBC, s.dbc);
                return 6;
            case SQL_ERROR:
                SetDiagnosticStatus(SQL_HANDLE_DBC, s.dbc);
                return 7;
            default:
                s.status = "Default (8)";
                return 8;
        }
    });
}

void Disconnect(void)
{
    ReleaseHandles();
    Guarded(0, [] {
        S().status = "Database Disconnected";
        return 0;
    });
}

const char* GetStatusMessage(void) { return S().status.c_str(); }
const char* GetSQLString(void) { return S().sql.c_str(); }
const char* GetOutputString(void) { return S().output.c_str(); }

unsigned char WriteTextHeaderRecord(const char* prefix)
{
    try {
        State& s = S();
        s.recipePath = std::string(prefix) + "_DeviceRecipe.txt";
        std::string message;
        if (StartRecipeFile(s.recipePath, message)) return 1;
        SetCaptionStatus(message, "Device Recipe Text File Action");
        return 0;
    } catch (...) {
        return Guarded<unsigned char>(0, [] {
            SetCaptionStatus("Error in writing new lot header record in device recipe text file !",
                             "Device Recipe Text File Action");
            return static_cast<unsigned char>(0);
        });
    }
}

int RetrieveDeviceData(unsigned char machineIdFlag, const char* deviceName, const char* machineId,
                       const char* table)
{
    return Guarded(2, [&]() -> int {
        State& s = S();
        if (!IsPlainIdentifier(table)) {
            s.status = TableNameRefused;
            return 2;
        }
        const RecipeForm form = machineIdFlag == 0   ? RecipeForm::All
                                : *machineId == '\0' ? RecipeForm::Device
                                                     : RecipeForm::DeviceAndMachine;
        const Statement st = SelectRecipe(s.dialect, table, form);
        std::vector<Value> values = {Text(deviceName), Text(machineId)};
        if (!AllocateStatement()) return 1;
        if (!Execute(st, values)) {
            FreeStatement();
            return 2;
        }
        std::vector<RecipeRow> rows;
        while (SQLFetch(s.stmt) == SQL_SUCCESS) rows.push_back(FetchRecipeRow());
        FreeStatement();
        if (rows.empty()) {
            SetCaptionStatus("No record found with this query (" + st.text + ")", "SQL - Query");
            return 3;
        }
        std::string message;
        if (!AppendRecipeRows(s.recipePath, rows, message)) {
            SetCaptionStatus(message, "Device Recipe Text File Action");
            return 2;
        }
        return 0;
    });
}

int SelectDuplicateLotNoFromBinSlipInfo(const char* table, const char* lotNo)
{
    return Guarded(102, [&] {
        Operation op;
        const std::string t = table;
        op.statement = [t](Dialect d) { return Select(d, "id", t, "LotNo"); };
        op.values = {Text(lotNo)};
        op.fetchSizes = {20};
        op.success = std::string("Data Has Been Successfully Retrieved From ") + table + " Table.";
        op.noRow = [](const std::string& sql) {
            return "No Record Found With This Query (" + sql + ")";
        };
        return Run(table, std::move(op));
    });
}

int DeleteDuplicateLotNoDataFromBinSlipInfo(const char* table, int id)
{
    return Guarded(102, [&] {
        Operation op;
        const std::string t = table;
        op.statement = [t](Dialect d) { return DeleteById(d, t); };
        op.values = {Number(id)};
        op.success = std::string("Data Has Been Successfully Deleted From ") + table + " Table.";
        return Run(table, std::move(op));
    });
}

int InsertBinSlipDataIntoBinSlipInfo(const char* table, const struct BinSlipDllRecord* r)
{
    return Guarded(102, [&] {
        return Insert(table, BinSlipColumns(), BinSlipValues(*r),
                      std::string("Data Has Been Successfully Inserted Into ") + table + " Table.");
    });
}

int SelectBinSlipDataFromBinSlipInfo(const char* table, const struct BinSlipDllRecord* r)
{
    return Guarded(102, [&] {
        Operation op;
        const std::string t = table;
        op.values = BinSlipValues(*r);
        std::vector<bool> null;
        for (const Value& v : op.values) null.push_back(v.null);
        op.statement = [t, null](Dialect d) { return SelectBinSlip(d, t, BinSlipColumns(), null); };
        op.fetchSizes = {20};
        // A time one dialect reads as another instant would find another slip's row, or none.
        if (!DateReadAlike(r->TimeCreated))
            op.refused = DateRefused("TimeCreated", r->TimeCreated) + " nothing was sent.";
        op.success = std::string("Data Has Been Successfully Retrieved From ") + table + " Table.";
        op.noRow = [](const std::string& sql) {
            return "No Record Found With This Query (" + sql + ")";
        };
        return Run(table, std::move(op));
    });
}

int RetrieveLotDataFromWorkOrder(const char* table, const char* lotNo)
{
    return Guarded(102, [&] {
        return Lookup(table, lotNo, "LotMaster, LotDevice, LotBeforeConvert, PPSNo, SONo", "LotNo",
                      {25, 25, 20, 20, 20});
    });
}

int RetrieveDominantPartFromSalesOrder(const char* table, const char* salesOrderNo)
{
    return Guarded(
        102, [&] { return Lookup(table, salesOrderNo, "dominant_part", "sales_order_no", {200}); });
}

int RetrieveDominantPartFromProductionPlanning(const char* table, const char* ppsNo)
{
    return Guarded(102, [&] { return Lookup(table, ppsNo, "dominant_part", "pps_no", {200}); });
}

int RetrieveFGPartNoFromWaferTicket(const char* table, const char* lotNo)
{
    return Guarded(102, [&] { return Lookup(table, lotNo, "FGPartNo", "LotNo", {200}); });
}

int RetrieveFullGroupingFromICPackage(const char* table, const char* dominantPartNo)
{
    return Guarded(
        102, [&] { return Lookup(table, dominantPartNo, "FullGrouping", "DominantPartNo", {30}); });
}

int RetrieveUserDataFromUserInfo(const char* table, const char* empId)
{
    return Guarded(102, [&] {
        Operation op;
        const std::string t = table;
        op.statement = [t](Dialect d) { return SelectUser(d, t); };
        op.values = {Text(empId)};
        op.fetchSizes = {50, 20, 30};
        op.success = "Retrieve Data Successfully.";
        op.noRow = [](const std::string& sql) {
            return CaptionText("No record found with this query (" + sql + ")", "SQL - Query");
        };
        return Run(table, std::move(op));
    });
}

int InsertFullGroupingDataIntoICPackage(const char* table, const struct FullGroupingDllRecord* r)
{
    return Guarded(102, [&] {
        // This insert keeps the status message until it sets its own, and the output string.
        return Insert(
            table,
            {{"DominantPartNo", Sent::Text},
             {"BasePart", Sent::Text},
             {"Grouping", Sent::Text},
             {"FullGrouping", Sent::Text},
             {"Cdt", Sent::Date},
             {"CreateEmpName", Sent::Text},
             {"CreateEmpNo", Sent::Text},
             {"Udt", Sent::Date},
             {"LastUpdateEmpName", Sent::Text},
             {"LastUpdateEmpID", Sent::Text}},
            {Text(r->DominantPartNo), Text(r->BasePart), Text(r->Grouping), Text(r->FullGrouping),
             Text(r->Cdt), Text(r->CreateEmpName), Text(r->CreateEmpNo), TextOrNull(r->Udt),
             TextOrNull(r->LastUpdateEmpName), TextOrNull(r->LastUpdateEmpID)},
            GroupingInserted(table), false);
    });
}

int InsertLotInfoDataIntoDetapeLotInfo(const char* table, const struct DetapeLotInfoDllRecord* r)
{
    return Guarded(102, [&] {
        return Insert(
            table,
            {{"RunID", Sent::Text},
             {"LotNo", Sent::Text},
             {"PartNo", Sent::Text},
             {"BasePart", Sent::Text},
             {"Grouping", Sent::Text},
             {"DateCode", Sent::Text},
             {"TotalReelQty", Sent::Number},
             {"DetapeLotNo", Sent::Text},
             {"DetapeQty", Sent::Number},
             {"DetapeGrouping", Sent::Text},
             {"Cdt", Sent::Date},
             {"OperatorName", Sent::Text},
             {"Line", Sent::Text},
             {"MachineName", Sent::Text},
             {"Category", Sent::Text}},
            {Text(r->RunID), Text(r->LotNo), TextOrNull(r->PartNo), Text(r->BasePart),
             Text(r->Grouping), TextOrNull(r->DateCode), Number(r->TotalReelQty),
             Text(r->DetapeLotNo), Number(r->DetapeQty), Text(r->DetapeGrouping), Text(r->Cdt),
             Text(r->OperatorName), Text(r->Line), Text(r->MachineName), TextOrNull(r->Category)},
            GroupingInserted(table));
    });
}

int InsertLotInfoDetailDataIntoDetapeLotInfoDetails(const char* table,
                                                    const struct DetapeLotInfoDetailDllRecord* r)
{
    return Guarded(102, [&] {
        return Insert(
            table,
            {{"DetapeLotNo", Sent::Text},
             {"LotInfo_RunID", Sent::Text},
             {"ReelSN", Sent::Text},
             {"LotNo", Sent::Text},
             {"LabelData", Sent::Text},
             {"ScanTime", Sent::Date},
             {"Category", Sent::Text}},
            {Text(r->DetapeLotNo), Text(r->LotInfo_RunID), Text(r->ReelSN), TextOrNull(r->LotNo),
             Text(r->LabelData), Text(r->ScanTime), TextOrNull(r->Category)},
            GroupingInserted(table));
    });
}

}  // extern "C"
