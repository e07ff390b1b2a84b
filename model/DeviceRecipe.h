#pragma once
#include "platform/rtl/Types.h"

#include <vector>

// The device recipe file the database link writes ("DB\_DeviceRecipe.txt"): a header of column
// names and one row per line, values separated by commas, no quoting, values as they stand.
// Pure text work, no tables: the import in CreateNewLot.cpp writes what this reads.
namespace recipe {

// For each known column its 0-based index in the header (0 also when absent), and the number of
// commas in the header.
struct RecipeColumns {
    int LineNo = 0, DeviceName = 0, ControlFile = 0, TapeDeviceName = 0, ProductNo = 0,
        TapeGrouping = 0, MCResult1 = 0, ReelType = 0, ReelQty = 0, Leader = 0, Trailer = 0,
        SizeType = 0;
    int Commas = 0;
};

// Stores the index of a known column name (exact, with case; a later duplicate overwrites).
void SetRecipeColumn(RecipeColumns& columns, const AnsiString& name, int index);

// commas + 1 values, each up to the next comma; when the commas run out the rest are empty;
// text after the last expected value is dropped. As many values as the header has columns.
std::vector<AnsiString> SplitRecipeRow(const AnsiString& line, int commas);

// The header's column map; false when it has no comma.
bool ReadRecipeHeader(const AnsiString& header, RecipeColumns& columns);
// LineNo first or absent, every other known column present.
bool RecipeColumnsValid(const RecipeColumns& columns);
// The column box's text listing each column's index.
AnsiString RecipeColumnReport(const RecipeColumns& columns);

// A value read as a small integer: 0 when it is empty (or blanks). A text that is no whole
// decimal number is refused (throws std::invalid_argument), and a number outside the 16-bit
// range too (std::out_of_range), never wrapped; the message quotes the value.
int RecipeSmallInt(const AnsiString& value);

// The file's lines, split at line ends ("\r\n" or "\n"), line 0 the header.
std::vector<AnsiString> RecipeLines(const std::string& content);

// One data line checked as the import checks it before writing: the first length error's case
// (0 none, 1 reel type, 2 device name, 3 tape device name, 4 product number, 5 tape grouping).
struct RecipeRow {
    AnsiString DeviceName, ControlFile, TapeDeviceName, ProductNo, TapeGrouping, ReelType, SizeType;
    // Small integers, converted when their row is written (RecipeSmallInt).
    AnsiString MCResult1, ReelQty, Leader, Trailer;
};
RecipeRow ReadRecipeRow(const std::vector<AnsiString>& values, const RecipeColumns& columns);
int RecipeLengthError(const RecipeRow& row);

// A value that passed RecipeLengthError's cases but that its table cannot hold as it stands: a
// text longer than its field (the table engine would cut it without a word), or an empty value
// of a field the table needs. The part of the row it belongs to decides the box's caption.
struct RecipeFieldProblem {
    enum Part { None, Reel, Chip, Sub } part = None;
    const char* field = nullptr;
    size_t length = 0;
    int width = 0;  // 0: the value is empty and the field needs one
};
// The first problem, in the import's order (reel, chip type, sub-type); part None when none.
// Lengths are of the values exactly as they stand (nothing is trimmed).
RecipeFieldProblem RecipeFieldError(const RecipeRow& row);

}  // namespace recipe
