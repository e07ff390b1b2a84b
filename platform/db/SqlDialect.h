#pragma once
#include "platform/db/DbTypes.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one place where the SQL the system writes (the local-table dialect of the Windows
// database engine) becomes SQL that SQLite accepts. Values never pass through here: outside
// input reaches a statement only as a bound :name parameter.
//
// | The system writes                           | SQLite gets                           | Why |
// |---------------------------------------------|---------------------------------------|-----|
// | FROM 'ReelInfo', FROM "Sub_Type.DB", INTO/UPDATE/JOIN/DELETE FROM with a quoted name or
// ".DB"/".db" | FROM "ReelInfo", FROM "Sub_Type" | a table is named as its file; tables match
// without case and extension | | "Sub_Type.DB".ChipType                      | "Sub_Type".ChipType
// | same, as a qualifier | | Ignored = FALSE, IsNewDay = True            | Ignored = 0, IsNewDay =
// 1             | logical fields hold 0 and 1 | | ReportDate > '05-Mar-2024 10:30:00 AM'      |
// ReportDate > 45356.4375               | date-times are stored as days since 1899-12-30; a literal
// in the form dd-mmm-yyyy[ hh:nn[:ss][ AM/PM]] next to a comparison (or in BETWEEN) is a date,
// unless what it is compared with is a column of the statement's tables that holds no date or time
// (LotNo = '05-Mar-2024' stays text) | | SUM(UPH) / 5                                | SUM(UPH)
// * 1.0 / 5                    | division is real division, never integer division | | UPDATE t SET
// EndTime = :EndTime, Duration = (EndTime - StartTime) | ... Duration = ((:EndTime) - StartTime) |
// the assignments of a SET list take effect in order: a later expression sees the new value of a
// column set before it | | ErrorNo in FROM ErrorLog, Error             | ErrorLog.ErrorNo | an
// unqualified column that several joined tables hold belongs to the first of them in the FROM list
// (QualifyAmbiguousColumn, applied when SQLite reports the ambiguity) | | :Name parameters |
// unchanged, bound by name without case | SQLite has the same syntax | | SUM, COUNT(*), GROUP BY,
// ORDER BY an alias, date arithmetic in days, "Staff ID" | unchanged | SQLite has the same | | LIKE
// | unchanged; compares with case         | the connection sets case_sensitive_like |
namespace db::detail {

struct TranslatedSql {
    std::string text;                // still 1252 text
    std::vector<AnsiString> tables;  // tables named in table positions, without extension
};

// The type of a table's column; nullopt when the table or the column is not there.
using ColumnTypeOf =
    std::function<std::optional<TFieldType>(const AnsiString& table, const AnsiString& column)>;

// Without `columnType` every date literal in a comparison is taken for a date. Raises
// EDatabaseError for an UPDATE whose SET list, each item repeating the ones before it, would grow
// beyond any statement the system writes.
TranslatedSql TranslateSql(std::string_view sql, const ColumnTypeOf& columnType = {});

// The tables the statement names in table positions, in order, without extension.
std::vector<AnsiString> StatementTables(std::string_view sql);

// Qualifies each unqualified use of `column` with the first FROM-list table (its alias when it
// has one) that holds the column. False when no table of the statement holds it.
bool QualifyAmbiguousColumn(
    std::string& sql, const AnsiString& column,
    const std::function<bool(const AnsiString& table, const AnsiString& column)>& hasColumn);

// The :name parameters in order of first appearance, without the colon.
std::vector<AnsiString> ParameterNames(std::string_view sql);

// The statement as the engine shows it: "?" in place of each named parameter.
AnsiString ParameterText(std::string_view sql);

}  // namespace db::detail
