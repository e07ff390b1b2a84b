#pragma once
#include "platform/rtl/Types.h"

#include <functional>

// Paradox copy-in: the host file link and the lot management drop Paradox tables ("CHIP_TYPE.DB"
// with its .PX and .VAL files) into an alias folder. When a table is opened and its ".DB" file
// (name matched without case) differs in time or size from the one imported last, its rows
// replace the table's rows: fields matched by name without case and converted to the table's
// types, fields the table lacks left out, all rows in one transaction. A table that does not
// exist yet is created with the file's fields and key. ".PX" and ".VAL" files are not read, so
// required flags and secondary indexes come from the table, not the file.
//
// A file that cannot be read, is damaged (its structure is checked before it is read: see
// ParadoxFile.h) or whose rows the table refuses (a key twice, a required field blank, a value of
// the wrong type) changes nothing: the table keeps its rows, the failure is raised as
// EDatabaseError, and the same file is not tried again (a newer copy is); until a copy imports,
// the first open of the table in each run of the program raises the failure again, so no start
// works on the old rows without a word. Text that lost a
// character to the program's code page is imported with "?" and reported on standard error
// with its record and field.
namespace db {

// A handed-in table whose file must not stay behind (the user table, whose passwords come in the
// clear): each row's `field` value is stored as `protect` gives it (a password as its hash), and
// once the rows are committed the file is removed, so no clear value stays on disk, nor comes
// back over a later change when the file is touched. A `protect` that raises EDatabaseError
// fails the import as a refused row does: the table keeps its rows and the file stays. `table`
// is the name without ".DB"; a second call for it replaces the first.
void TakeParadoxFileOnce(const AnsiString& table, const AnsiString& field,
                         std::function<AnsiString(const AnsiString&)> protect);

}  // namespace db

namespace db::detail {

class Store;

void ImportParadoxIfNewer(Store& store, const AnsiString& tableName);

// Test hook: forgets which failures this run has told, as a new run of the program would.
void ForgetImportFailureReportsForTests();

}  // namespace db::detail
