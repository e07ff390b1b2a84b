#pragma once
// The statements of the operations. SQL Server's are the reference; a connection to PostgreSQL or
// SQLite (the test servers) takes the same operation's statement in that server's words, chosen
// by the server name the driver reports. Every caller value travels as a parameter: a statement
// carries markers, each naming the operation's value it takes (a value may stand at several).
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

enum class Dialect { SqlServer, PostgreSQL, SQLite };

// The dialect of a server by its SQL_DBMS_NAME; SQL Server for any name it does not know.
Dialect DialectOf(std::string_view dbmsName);

struct Statement {
    std::string text;
    std::vector<int> markers;  // per "?" in the text, in order: the index of the value it takes
};

// How a value of an insert travels.
enum class Sent { Text, Date, Number };

struct Column {
    const char* name;
    Sent sent;
};

// True when every dialect reads a date value as the same instant, or refuses it alike: empty (the
// base date), or "dd/mm/yyyy" with an optional " hh:nn" or " hh:nn:ss" after it, on the 24-hour
// clock or with " AM"/" PM" after an hour 01 to 12. Outside that shape the dialects part: a time
// without a date, a one-digit hour, "13:30:00 PM", day 00, month 00, a month past 12 or a day
// past its month's end is stored by one (as NULL, as another day or as written) and refused by
// another. Only a real calendar date passes: day 1 to its month's last, month 1 to 12, 29
// February only in a leap year.
bool DateReadAlike(std::string_view text);

// "SELECT <columns> FROM <table> [hint] WHERE <key> = ?" (one value, index 0). keyExpression
// stands in place of the key column (the user query compares a converted column).
Statement Select(Dialect d, std::string_view columns, std::string_view table,
                 std::string_view keyExpression, std::string_view valueExpression = "?");

// The user query: the stored EmpID upper-cased with every ";" removed against the key
// upper-cased.
Statement SelectUser(Dialect d, std::string_view table);

// The recipe query of the three forms: every row, by device name, by device name and machine ID.
enum class RecipeForm { All, Device, DeviceAndMachine };
Statement SelectRecipe(Dialect d, std::string_view table, RecipeForm form);

// The ids of a table's bin-slip rows equal to one slip's row in each of the insert's nine columns,
// value i for column i as the insert takes them (TimeCreated converted from day/month/year);
// RejectUnits and HardBin are compared with IS NULL when the insert would store NULL.
Statement SelectBinSlip(Dialect d, std::string_view table, const std::vector<Column>& columns,
                        const std::vector<bool>& null);

// "DELETE FROM <table> WHERE id = ?".
Statement DeleteById(Dialect d, std::string_view table);

// The insert batch: begin a transaction, read-uncommitted isolation, the insert with one value per
// column (value i for column i; a date converted from day/month/year), commit. On PostgreSQL and
// SQLite the insert alone, its own transaction.
Statement InsertBatch(Dialect d, std::string_view table, const std::vector<Column>& columns);

// Sent after a failed insert batch, so that no transaction stays open on the connection; empty
// where the batch is one statement that the server undoes itself.
std::string_view RollbackAfterFailure(Dialect d);

}  // namespace quindle
