#include "dbaccess/Statements.h"

namespace quindle {

namespace {

class Builder {
public:
    Builder& Text(std::string_view s)
    {
        st_.text += s;
        return *this;
    }
    Builder& Marker(int value)
    {
        st_.text += '?';
        st_.markers.push_back(value);
        return *this;
    }
    Statement Done() { return std::move(st_); }

private:
    Statement st_;
};

std::string_view ReadHint(Dialect d) { return d == Dialect::SqlServer ? " WITH (NOLOCK)" : ""; }

// A day/month/year text (a time may follow the date, on the 24-hour clock or with "AM"/"PM"
// after it, as the bin slips send it) as a date and time; NULL stays NULL and an empty text gives
// the server's base date, 1 January 1900, as SQL Server's conversion does.
void Date(Builder& b, Dialect d, int value)
{
    switch (d) {
        case Dialect::SqlServer:
            b.Text("CONVERT(datetime, ").Marker(value).Text(", 103)");
            break;
        case Dialect::PostgreSQL:
            // The date by its pattern, the time by the server's own reading of a time, which
            // takes "02:30:00 PM" and "12:05 AM" as well as "14:30".
            b.Text("CASE WHEN ").Marker(value).Text(" = '' THEN TIMESTAMP '1900-01-01' ELSE ");
            b.Text("to_timestamp(split_part(").Marker(value).Text(", ' ', 1), 'DD/MM/YYYY')::date");
            b.Text(" + COALESCE(NULLIF(trim(substr(").Marker(value).Text(", length(split_part(");
            b.Marker(value).Text(", ' ', 1)) + 1)), ''), '00:00')::time END");
            break;
        case Dialect::SQLite:
            // No date type: the text is stored in ISO order, and datetime() gives NULL for a
            // date that does not exist (a NOT NULL column then refuses it). A time with "AM" or
            // "PM" is read without it and moved by twelve hours: PM adds them, and 12 o'clock
            // is the hour before 1 on either half of the day.
            b.Text("CASE WHEN ").Marker(value).Text(" = '' THEN '1900-01-01 00:00:00' ");
            b.Text("WHEN upper(substr(").Marker(value).Text(", -2)) IN ('AM', 'PM') THEN ");
            b.Text("datetime(substr(").Marker(value).Text(", 7, 4) || '-' || substr(");
            b.Marker(value).Text(", 4, 2) || '-' || substr(").Marker(value);
            b.Text(", 1, 2) || ' ' || rtrim(substr(").Marker(value).Text(", 12, length(");
            b.Marker(value).Text(") - 13)), printf('%+d hours', 12 * (upper(substr(");
            b.Marker(value).Text(", -2)) = 'PM') - 12 * (CAST(substr(").Marker(value);
            b.Text(", 12) AS INTEGER) = 12))) ");
            b.Text("ELSE datetime(substr(").Marker(value).Text(", 7, 4) || '-' || substr(");
            b.Marker(value).Text(", 4, 2) || '-' || substr(").Marker(value);
            b.Text(", 1, 2) || substr(").Marker(value).Text(", 11)) END");
            break;
    }
}

// The number of `count` digits at `at`; -1 when any is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (text.size() < at + count) return -1;
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

int DaysIn(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

bool DateReadAlike(std::string_view text)
{
    if (text.empty()) return true;
    const int day = Digits(text, 0, 2);
    const int month = Digits(text, 3, 2);
    const int year = Digits(text, 6, 4);
    if (day < 0 || month < 0 || year < 0 || text[2] != '/' || text[5] != '/') return false;
    // SQL Server's datetime starts in 1753; the others would store an earlier year.
    if (year < 1753) return false;
    // Day 0, month 0 or a month past 12 is another day on one server and no date on another.
    if (month < 1 || month > 12 || day < 1 || day > DaysIn(month, year)) return false;
    std::string_view time = text.substr(10);
    if (time.empty()) return true;
    bool halfDay = false;
    if (time.size() > 3 && time[time.size() - 3] == ' ') {
        std::string marker(time.substr(time.size() - 2));
        for (char& c : marker) c = static_cast<char>(c & ~0x20);
        if (marker != "AM" && marker != "PM") return false;
        halfDay = true;
        time.remove_suffix(3);
    }
    if (time.size() != 6 && time.size() != 9) return false;
    const int hour = Digits(time, 1, 2);
    const int minute = Digits(time, 4, 2);
    const int second = time.size() == 9 ? Digits(time, 7, 2) : 0;
    if (time[0] != ' ' || time[3] != ':' || (time.size() == 9 && time[6] != ':')) return false;
    if (hour < 0 || minute < 0 || second < 0 || minute > 59 || second > 59) return false;
    return halfDay ? hour >= 1 && hour <= 12 : hour <= 23;
}

Dialect DialectOf(std::string_view dbmsName)
{
    if (dbmsName == "PostgreSQL") return Dialect::PostgreSQL;
    if (dbmsName == "SQLite") return Dialect::SQLite;
    return Dialect::SqlServer;
}

Statement Select(Dialect d, std::string_view columns, std::string_view table,
                 std::string_view keyExpression, std::string_view valueExpression)
{
    Builder b;
    b.Text("SELECT ").Text(columns).Text(" FROM ").Text(table).Text(ReadHint(d));
    b.Text(" WHERE ").Text(keyExpression).Text(" = ");
    const auto marker = valueExpression.find('?');
    b.Text(valueExpression.substr(0, marker)).Marker(0).Text(valueExpression.substr(marker + 1));
    return b.Done();
}

Statement SelectUser(Dialect d, std::string_view table)
{
    return Select(d, "EmpName, Department, Position", table, "REPLACE(UPPER(EmpID), ';', '')",
                  "UPPER(?)");
}

Statement SelectRecipe(Dialect, std::string_view table, RecipeForm form)
{
    Builder b;
    b.Text(
        "SELECT DeviceName, ControlFile, TapeDeviceName, ProductNo, TapeGrouping, MCResult1, "
        "ReelType, ReelQty, Leader, Trailer, SizeType");
    if (form == RecipeForm::DeviceAndMachine) b.Text(", MachineID");
    b.Text(" FROM ").Text(table);
    if (form == RecipeForm::Device) b.Text(" WHERE DeviceName = ").Marker(0);
    if (form == RecipeForm::DeviceAndMachine) {
        b.Text(" WHERE DeviceName = ").Marker(0).Text(" AND MachineID = ").Marker(1);
    }
    return b.Done();
}

Statement SelectBinSlip(Dialect d, std::string_view table, const std::vector<Column>& columns,
                        const std::vector<bool>& null)
{
    Builder b;
    b.Text("SELECT id FROM ").Text(table).Text(ReadHint(d));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        b.Text(i ? " AND " : " WHERE ").Text(columns[i].name);
        if (i < null.size() && null[i]) {
            b.Text(" IS NULL");
        } else if (columns[i].sent == Sent::Date) {
            b.Text(" = ");
            Date(b, d, static_cast<int>(i));
        } else {
            b.Text(" = ").Marker(static_cast<int>(i));
        }
    }
    return b.Done();
}

Statement DeleteById(Dialect, std::string_view table)
{
    Builder b;
    b.Text("DELETE FROM ").Text(table).Text(" WHERE id = ").Marker(0);
    return b.Done();
}

Statement InsertBatch(Dialect d, std::string_view table, const std::vector<Column>& columns)
{
    Builder b;
    if (d == Dialect::SqlServer) {
        b.Text("BEGIN TRANSACTION; SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED; ");
    }
    // Elsewhere the insert stands alone and, in autocommit, is its own transaction. SQLite's
    // driver runs one statement per execution. psqlodbc can send a text of several statements
    // only as one simple query, with the values written into it as literals; a single statement
    // goes with its values as protocol parameters. PostgreSQL reads read-uncommitted as read
    // committed, its default, and keeps a level set in a transaction only for that transaction,
    // so the batch's other statements changed nothing there.
    b.Text("INSERT INTO ").Text(table).Text(" (");
    for (std::size_t i = 0; i < columns.size(); ++i) b.Text(i ? ", " : "").Text(columns[i].name);
    b.Text(") VALUES (");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) b.Text(", ");
        if (columns[i].sent == Sent::Date) {
            Date(b, d, static_cast<int>(i));
        } else {
            b.Marker(static_cast<int>(i));
        }
    }
    b.Text(")");
    if (d == Dialect::SqlServer) b.Text("; COMMIT TRANSACTION;");
    return b.Done();
}

std::string_view RollbackAfterFailure(Dialect d)
{
    switch (d) {
        case Dialect::SqlServer:
            return "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";
        case Dialect::PostgreSQL:
        case Dialect::SQLite:
            return "";
    }
    return "";
}

}  // namespace quindle
