#pragma once
// The tests' own connection to a test server, beside the library's: it creates the tables and
// reads back what the library stored. Plain ODBC, nothing of the library.
#include <optional>
#include <string>
#include <vector>

#include <sql.h>

namespace kvtest {

using Cell = std::optional<std::string>;  // nullopt: NULL
using Rows = std::vector<std::vector<Cell>>;

class Admin {
public:
    explicit Admin(const std::string& connectionText);
    ~Admin();
    Admin(const Admin&) = delete;
    Admin& operator=(const Admin&) = delete;

    bool Connected() const { return dbc_ != SQL_NULL_HDBC; }
    const std::string& Error() const { return error_; }

    // Runs the statement (no parameters); false with Error() set.
    bool Exec(const std::string& sql);
    // The rows of a query, every value as text.
    Rows Query(const std::string& sql);

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    std::string error_;
};

}  // namespace kvtest
