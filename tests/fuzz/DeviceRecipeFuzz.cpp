// The device recipe file as the database link leaves it: the header's column map, every row
// split and checked as the import does before it writes anything.
#include "model/DeviceRecipe.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::vector<AnsiString> lines = recipe::RecipeLines(content);
    if (lines.empty()) return 0;
    recipe::RecipeColumns columns;
    if (!recipe::ReadRecipeHeader(lines[0], columns)) return 0;
    const AnsiString report = recipe::RecipeColumnReport(columns);
    kvfuzz::Check(!report.empty(), "the column report is empty", lines[0]);
    if (!recipe::RecipeColumnsValid(columns)) return 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<AnsiString> values = recipe::SplitRecipeRow(lines[i], columns.Commas);
        kvfuzz::Check(values.size() == size_t(columns.Commas) + 1,
                      "a row has not as many values as the header", lines[i]);
        const recipe::RecipeRow row = recipe::ReadRecipeRow(values, columns);
        const int error = recipe::RecipeLengthError(row);
        kvfuzz::Check(error >= 0 && error <= 5, "an unknown length error", lines[i]);
        if (error == 0) {
            // A row that passes both checks fits its tables whole.
            const recipe::RecipeFieldProblem p = recipe::RecipeFieldError(row);
            if (!p.part) {
                kvfuzz::Check(row.ReelType.empty() || row.SizeType.size() <= 1,
                              "a size type wider than its field", lines[i]);
                kvfuzz::Check(row.DeviceName.empty() || row.ControlFile.size() <= 50,
                              "a control file wider than its field", lines[i]);
            }
        }
        for (const AnsiString* v : {&row.MCResult1, &row.ReelQty, &row.Leader, &row.Trailer}) {
            try {
                const int n = recipe::RecipeSmallInt(*v);
                kvfuzz::Check(n >= -32768 && n <= 32767, "a small integer out of range", *v);
            } catch (const std::out_of_range&) {
            } catch (const std::invalid_argument&) {
                // Refused only for a text that is not blanks alone.
                kvfuzz::Check(v->find_first_not_of(' ') != AnsiString::npos,
                              "an empty value refused", *v);
            }
        }
    }
    return 0;
}
