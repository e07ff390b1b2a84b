#pragma once
// The device recipe file: a header line, then one line per recipe row ("LineNo" counting from 1,
// then the eleven values), comma-separated without quoting, each line ending in CR LF. The lot
// creation imports it field by field, so a value holding a comma or a line break would shift the
// fields after it: such a row fails the retrieval instead. A file is only ever replaced whole
// (written under a temporary name and renamed), so a failed write leaves it as it was.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

inline constexpr std::string_view RecipeHeader =
    "LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,ReelType,"
    "ReelQty,Leader,Trailer,SizeType";

struct RecipeColumn {
    const char* name;
    int textLimit;  // characters kept of a text column; 0 for a 16-bit number
};

inline constexpr std::array<RecipeColumn, 11> RecipeColumns = {{{"DeviceName", 199},
                                                                {"ControlFile", 99},
                                                                {"TapeDeviceName", 99},
                                                                {"ProductNo", 19},
                                                                {"TapeGrouping", 99},
                                                                {"MCResult1", 0},
                                                                {"ReelType", 29},
                                                                {"ReelQty", 0},
                                                                {"Leader", 0},
                                                                {"Trailer", 0},
                                                                {"SizeType", 3}}};

struct RecipeRow {
    std::array<std::string, 11> values;  // as written: texts as fetched, numbers in decimal
};

// The path the system names ("DB\_DeviceRecipe.txt") on this file system: "\" separates folders.
std::string LocalPath(std::string_view path);

// Deletes the file at path and writes it anew with the header line alone. False with the failure's
// message (for the status) when it cannot be written; no earlier file is left then either.
bool StartRecipeFile(const std::string& path, std::string& message);

// The rows' lines, numbered from 1, after what the file holds; false with the message (naming the
// row) when a value holds a comma or a line break or the file cannot be written, and the file is
// then left as it was.
bool AppendRecipeRows(const std::string& path, const std::vector<RecipeRow>& rows,
                      std::string& message);

}  // namespace quindle
