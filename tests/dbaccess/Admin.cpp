/*
 * Opens one ODBC connection, runs statements on it and reads results back as text. The constructor
 * leaves the connection handle either connected or null, and the destructor relies on that. Exec
 * and Query each allocate a statement handle and free it before returning, so no cursor stays open
 * between calls. Failures put their text in a shared error string that success does not clear.
 */
#include "tests/dbaccess/Admin.h"

#include <sqlext.h>

namespace kvtest {

namespace {

std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {}, message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Record 1 only; with none, the zeroed buffers make the result a single blank.
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
}

}  // namespace

Admin::Admin(const std::string& connectionText)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The ODBC version must be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string text = connectionText;
    const SQLRETURN r = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                         SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        // The diagnostic belongs to the handle, so it is read before the handle is freed.
        error_ = Diagnostic(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
    }
}

Admin::~Admin()
{
    if (dbc_ != SQL_NULL_HDBC) {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool Admin::Exec(const std::string& sql)
{
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st) != SQL_SUCCESS) {
        error_ = "no statement: " + Diagnostic(SQL_HANDLE_DBC, dbc_);
        return false;
    }
    std::string text = sql;
    const SQLRETURN r = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    // An ODBC 3 DELETE or UPDATE that touches no row returns SQL_NO_DATA, which counts as success
    // here.
    const bool ok = SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
    if (!ok) error_ = sql + ": " + Diagnostic(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return ok;
}

Rows Admin::Query(const std::string& sql)
{
    Rows rows;
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st) != SQL_SUCCESS) return rows;
    std::string text = sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
        error_ = sql + ": " + Diagnostic(SQL_HANDLE_STMT, st);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return rows;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st, &columns);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        std::vector<Cell> row;
        // ODBC numbers result columns from 1.
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            char buffer[1024] = {};
            SQLLEN length = 0;
            SQLGetData(st, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buffer, sizeof buffer,
                       &length);
            // NULL becomes nullopt, while an empty text stays a cell holding "".
            row.push_back(length == SQL_NULL_DATA ? Cell{} : Cell{std::string(buffer)});
        }
        rows.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
}

}  // namespace kvtest
