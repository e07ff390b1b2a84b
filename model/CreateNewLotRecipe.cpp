// The device-recipe import of the new-lot options form.
#include "model/CreateNewLot.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"

#include <fstream>
#include <set>
#include <stdexcept>
#include <sstream>

namespace {

// The local TDatabase in ImportDeviceRecipe takes this name, and the deletes and inserts find
// their connection by it. That shared name is what puts them all inside one transaction, so a
// rollback undoes the deletes too.
constexpr const char* kConnection = "DNDeviceRecipeImport";
constexpr const char* kLineEnd =
    " !\r\n\r\nPlease counter check the line record data before IMPORT again !";

void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONERROR);
}

void RowBox(const AnsiString& first, int line, const AnsiString& caption)
{
    Box(first + "LineNo: " + std::to_string(line) + kLineEnd, caption);
}

// An insert on the import's connection, its values bound by name.
struct RecipeInsert {
    db::TQuery query;
    // The SQL is set once and the object then serves every row of the file, with just the
    // parameter values changing. A caller has to set all the parameters before each ExecSQL, or a
    // value of the row before would be inserted again.
    RecipeInsert(const char* sql)
    {
        query.setDatabaseName(kConnection);
        query.SQL()->Add(sql);
    }
    RecipeInsert& Text(const char* name, const AnsiString& v)
    {
        query.ParamByName(name)->setAsString(v);
        return *this;
    }
    RecipeInsert& Small(const char* name, int v)
    {
        query.ParamByName(name)->setAsSmallInt(v);
        return *this;
    }
};

const char* PartCaption(recipe::RecipeFieldProblem::Part part)
{
    switch (part) {
        case recipe::RecipeFieldProblem::Reel:
            return "Import Data - ReelType";
        case recipe::RecipeFieldProblem::Chip:
            return "KAVRON Device Recipe - Import ChipType Data";
        default:
            return "KAVRON Device Recipe - Import SubType Data";
    }
}

AnsiString FieldProblemText(const recipe::RecipeFieldProblem& p)
{
    // A width of 0 marks a field that is empty though the sub-type needs it; any other width is
    // the limit that was exceeded. A length of 20 against a width of 15 gives "character length
    // (20) is > 15".
    if (p.width == 0)
        return AnsiString("Unable to INSERT TapeDeviceName information as ") + p.field +
               " is empty !\r\n\r\n";
    return AnsiString("Unable to INSERT ") + p.field + " information as character length (" +
           std::to_string(p.length) + ") is > " + std::to_string(p.width) + " !\r\n\r\n";
}

struct SmallValues {
    int reelQty = 0, leader = 0, trailer = 0, mcResult1 = 0;
};

// The row's small integers; false, after the row's box naming the field and the value, when one
// is no whole number or lies outside the 16-bit range.
bool ConvertSmallValues(const recipe::RecipeRow& row, int line, SmallValues& out)
{
    using P = recipe::RecipeFieldProblem;
    // Only the values of the parts the row inserts.
    const bool reel = !row.ReelType.empty();
    // The same three-field condition guards the Sub_Type insert in ImportRows. The two have to
    // stay alike: if the insert ran where this is false, it would store the default 0 as MCResult1
    // without the text having been checked.
    const bool sub =
        !row.TapeDeviceName.empty() && !row.ProductNo.empty() && !row.TapeGrouping.empty();
    // Each entry refers to the row's text and to the matching member of out, so converting an
    // entry fills out directly. The order of entries decides which bad value is reported when a
    // row has several.
    const struct {
        const char* field;
        const AnsiString& text;
        int& value;
        P::Part part;
        bool used;
    } values[] = {{"ReelQty", row.ReelQty, out.reelQty, P::Reel, reel},
                  {"Leader", row.Leader, out.leader, P::Reel, reel},
                  {"Trailer", row.Trailer, out.trailer, P::Reel, reel},
                  {"MCResult1", row.MCResult1, out.mcResult1, P::Sub, sub}};
    for (const auto& v : values) {
        // A value whose part is not inserted stays 0 and its text is not looked at, so stray text
        // in ReelQty does not stop a row that has no ReelType.
        if (!v.used) continue;
        try {
            v.value = recipe::RecipeSmallInt(v.text);
        } catch (const std::logic_error& e) {  // not a number, or out of range
            RowBox(AnsiString("Unable to INSERT ") + v.field + " information as " + e.what() +
                       " !\r\n\r\n",
                   line, PartCaption(v.part));
            // Entries converted before the bad one are already in out, so the caller must not use
            // out after false.
            return false;
        }
    }
    return true;
}

std::string FileText(const std::string& path)
{
    // Binary mode keeps the line ends as they are in the file and leaves splitting to RecipeLines.
    // A file that cannot be opened gives the same empty string as an empty file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void TfrmCreateNewLot::SetRecipeColumn(const AnsiString& name, int index)
{
    recipe::SetRecipeColumn(RecipeColumns, name, index);
}

// Works in two stages, each with its own box: first the header has to split at commas, then the
// columns found have to be valid. On success RecipeColumns holds the layout by which ImportRows
// reads the rows, so this has to run before it.
bool TfrmCreateNewLot::ParseRecipeHeader(const AnsiString& header)
{
    const char* caption = "KAVRON Device Recipe - Header Record";
    if (!recipe::ReadRecipeHeader(header, RecipeColumns)) {
        Box("No comma delimited exist in this file !\r\nPlease ensure file is in correct format "
            "(comma delimited) before continue !",
            caption);
        return false;
    }
    if (recipe::RecipeColumnsValid(RecipeColumns)) return true;
    Box(recipe::RecipeColumnReport(RecipeColumns), caption);
    return false;
}

void TfrmCreateNewLot::ClearRecipeTables()
{
    for (const char* sql :
         {"DELETE FROM 'ReelInfo'", "DELETE FROM 'Sub_Type'", "DELETE FROM 'Chip_Type'"}) {
        db::TQuery q;
        // While the import's connection exists in the session, the deletes run on it and belong to
        // its transaction. Without it they run directly on the alias, where no rollback of the
        // import would bring the rows back.
        q.setDatabaseName(db::Session().FindDatabase(kConnection) ? kConnection : "ORVO");
        q.SQL()->Add(sql);
        q.ExecSQL();
    }
}

// Replaces the contents of the three recipe tables with those of the file, as a whole or not at
// all. The header is checked before the connection is opened, and after that a refused row or an
// exception rolls everything back. Returns true only after the commit.
bool TfrmCreateNewLot::ImportDeviceRecipe()
{
    // A missing or empty file has no header: the header boxes, nothing changed.
    const std::vector<AnsiString> lines =
        recipe::RecipeLines(FileText(rtl::NativePath(DeviceRecipeFile)));
    if (!ParseRecipeHeader(lines.empty() ? AnsiString() : lines[0])) {
        Box("Column format is incorrect ! Please check with vendor to have right header format "
            "before continue !",
            "Import Data - Header Data");
        return false;
    }
    vcl::TCursorGuard busy;
    db::TDatabase connection;
    connection.setDatabaseName(kConnection);
    connection.setAliasName("ORVO");
    connection.setLoginPrompt(false);
    bool imported = false;
    try {
        connection.Open();
        // Has to come before ClearRecipeTables, since the old rows can be restored only if their
        // deletion is part of the transaction.
        connection.StartTransaction();
        ClearRecipeTables();
        // False means a row was refused and its box has been shown, so the rollback below adds no
        // message. The insert queries are local to ImportRows and are gone before the commit or
        // rollback.
        imported = ImportRows(connection, lines);
        if (imported)
            connection.Commit();
        else
            connection.Rollback();
    } catch (const std::exception& e) {
        // Open or StartTransaction may itself have thrown, and then there is no transaction to
        // roll back.
        if (connection.InTransaction()) connection.Rollback();
        Box(e.what(), "KAVRON Device Recipe");
        imported = false;
    }
    connection.Close();
    return imported;
}

// Stops at the first bad row, shows one box for it and returns false; the caller then undoes the
// rows already inserted. The inserts reach the caller's connection by name, which is why the
// database parameter is unnamed.
bool TfrmCreateNewLot::ImportRows(db::TDatabase&, const std::vector<AnsiString>& lines)
{
    RecipeInsert reel(
        "INSERT INTO ReelInfo (ReelType, ReelQty, Leader, Trailer, SizeType) "
        "VALUES (:ReelType, :ReelQty, :Leader, :Trailer, :SizeType)");
    RecipeInsert chip(
        "INSERT INTO Chip_Type (ChipType, ControlFile, ZU300No1TestFile, ZU300No2TestFile, "
        "ZU300No1CalFile, ZU300No2CalFile) VALUES (:ChipType, :ControlFile, 'NA', 'NA', "
        "'NA', 'NA')");
    RecipeInsert sub(
        "INSERT INTO Sub_Type (ChipType, SubType, BauNo, Grouping, MCResult1, MCResult2, "
        "MCResult3, MCResult4, MCResult5, MCResult6, MCResult7, MCResult8, MCResult9, "
        "MCResult10, Priority, ReelType) VALUES (:ChipType, :SubType, :BauNo, :Grouping, "
        ":MCResult1, 99, 99, 99, 99, 99, 99, 99, 99, 99, 0, :ReelType)");
    // The tables were emptied at the start of this transaction: what they hold is what this file
    // inserted, so an exact lookup is a lookup among these names.
    std::set<AnsiString> reels, chips;
    // Element 0 is the header, so the first data row is reported as LineNo 1. An empty line is
    // skipped but still counted, which keeps the numbers in step with the list of lines.
    for (size_t index = 1; index < lines.size(); ++index) {
        if (lines[index].empty()) continue;
        const int line = int(index);
        const recipe::RecipeRow row = recipe::ReadRecipeRow(
            recipe::SplitRecipeRow(lines[index], RecipeColumns.Commas), RecipeColumns);
        // These checks have fixed texts and come first, so a row that fails here is not tested by
        // RecipeFieldError. A result outside 1 to 5 lets the row go on.
        switch (recipe::RecipeLengthError(row)) {
            case 1:
                RowBox(
                    "Unable to INSERT ReelType information as character length is > 15 !\r\n\r\n",
                    line, "Import Data - ReelType");
                return false;
            case 2:
                RowBox(
                    "Unable to INSERT DeviceName information as character length is > 100 "
                    "!\r\n\r\n",
                    line, "KAVRON Device Recipe - Import ChipType Data");
                return false;
            case 3:
                RowBox(
                    "Unable to INSERT TapeDeviceName information as character Length  is > 50 "
                    "!\r\n\r\n",
                    line, "KAVRON Device Recipe - Import SubType Data");
                return false;
            case 4:
                RowBox(
                    "Unable to INSERT ProductNo information as character Length  is > 10 "
                    "!\r\n\r\n",
                    line, "KAVRON Device Recipe - Import SubType Data");
                return false;
            case 5:
                RowBox(
                    "Unable to INSERT TapeGrouping information as character Length  is > 50 "
                    "!\r\n\r\n",
                    line, "KAVRON Device Recipe - Import SubType Data");
                return false;
            default:
                break;
        }
        // A part of zero means that no problem was found; otherwise the part selects the caption
        // of the box.
        if (const recipe::RecipeFieldProblem p = recipe::RecipeFieldError(row); p.part) {
            RowBox(FieldProblemText(p), line, PartCaption(p.part));
            return false;
        }
        // The small integers are converted before any insert, so one out of range is told with
        // its value and the range instead of as a failed insert.
        SmallValues small;
        if (!ConvertSmallValues(row, line, small)) return false;
        // One reel type may stand on many rows, but just the first is inserted. If R1 comes with
        // ReelQty 3000 and later with 4000, the table keeps 3000 and the later row gives no
        // message.
        if (!row.ReelType.empty() && !reels.count(row.ReelType)) {
            try {
                reel.Text("ReelType", row.ReelType)
                    .Small("ReelQty", small.reelQty)
                    .Small("Leader", small.leader)
                    .Small("Trailer", small.trailer)
                    .Text("SizeType", row.SizeType)
                    .query.ExecSQL();
            } catch (const std::exception&) {
                RowBox("Unable to INSERT Reel information !\r\n\r\n", line,
                       "KAVRON Device Recipe - Import ReelInfo Data");
                return false;
            }
            // Noted only after the insert succeeded, so the set names what is really in the table.
            reels.insert(row.ReelType);
        }
        if (!row.DeviceName.empty() && !chips.count(row.DeviceName)) {
            try {
                chip.Text("ChipType", row.DeviceName)
                    .Text("ControlFile", row.ControlFile)
                    .query.ExecSQL();
            } catch (const std::exception&) {
                RowBox("Unable to INSERT DeviceName information !\r\n\r\n", line,
                       "KAVRON Device Recipe - Import Chiptype Data");
                return false;
            }
            chips.insert(row.DeviceName);
        }
        // Sub-types have no set of names seen: each row with these three fields filled is sent to
        // the database, and a repeat it refuses ends the import.
        if (!row.TapeDeviceName.empty() && !row.ProductNo.empty() && !row.TapeGrouping.empty()) {
            try {
                sub.Text("ChipType", row.DeviceName)
                    .Text("SubType", row.TapeDeviceName)
                    .Text("BauNo", row.ProductNo)
                    .Text("Grouping", row.TapeGrouping)
                    .Small("MCResult1", small.mcResult1)
                    .Text("ReelType", row.ReelType)
                    .query.ExecSQL();
            } catch (const std::exception&) {
                RowBox("Unable to INSERT TapeDeviceName information !\r\n\r\n", line,
                       "KAVRON Device Recipe - Import SubType Data");
                return false;
            }
        }
    }
    // Also reached when the file has a valid header and no data rows; the caller then commits the
    // emptied tables.
    return true;
}
