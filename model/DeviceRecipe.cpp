#include "model/DeviceRecipe.h"

#include <stdexcept>

namespace recipe {

void SetRecipeColumn(RecipeColumns& c, const AnsiString& name, int index)
{
    struct Known {
        const char* name;
        int RecipeColumns::*member;
    };
    static const Known known[] = {{"LineNo", &RecipeColumns::LineNo},
                                  {"DeviceName", &RecipeColumns::DeviceName},
                                  {"ControlFile", &RecipeColumns::ControlFile},
                                  {"TapeDeviceName", &RecipeColumns::TapeDeviceName},
                                  {"ProductNo", &RecipeColumns::ProductNo},
                                  {"TapeGrouping", &RecipeColumns::TapeGrouping},
                                  {"MCResult1", &RecipeColumns::MCResult1},
                                  {"ReelType", &RecipeColumns::ReelType},
                                  {"ReelQty", &RecipeColumns::ReelQty},
                                  {"Leader", &RecipeColumns::Leader},
                                  {"Trailer", &RecipeColumns::Trailer},
                                  {"SizeType", &RecipeColumns::SizeType}};
    for (const Known& k : known)
        if (name == k.name) c.*k.member = index;
}

std::vector<AnsiString> SplitRecipeRow(const AnsiString& line, int commas)
{
    std::vector<AnsiString> values;
    values.reserve(size_t(commas) + 1);
    size_t at = 0;
    bool rest = true;
    for (int i = 0; i <= commas; ++i) {
        if (!rest) {
            values.emplace_back();
            continue;
        }
        const size_t comma = line.find(',', at);
        if (comma == AnsiString::npos) {
            values.push_back(line.substr(at));
            rest = false;
        } else {
            values.push_back(line.substr(at, comma - at));
            at = comma + 1;
        }
    }
    return values;
}

bool ReadRecipeHeader(const AnsiString& header, RecipeColumns& columns)
{
    columns = {};
    for (char ch : header)
        if (ch == ',') ++columns.Commas;
    if (columns.Commas == 0) return false;
    const std::vector<AnsiString> names = SplitRecipeRow(header, columns.Commas);
    for (size_t i = 0; i < names.size(); ++i) SetRecipeColumn(columns, names[i], int(i));
    return true;
}

bool RecipeColumnsValid(const RecipeColumns& c)
{
    if (c.LineNo != 0) return false;
    for (int v : {c.DeviceName, c.ControlFile, c.TapeDeviceName, c.ProductNo, c.TapeGrouping,
                  c.MCResult1, c.ReelType, c.ReelQty, c.Leader, c.Trailer, c.SizeType})
        if (v <= 0) return false;
    return true;
}

AnsiString RecipeColumnReport(const RecipeColumns& c)
{
    const std::pair<const char*, int> lines[] = {{"Line Column No: ", c.LineNo},
                                                 {"Device Column No: ", c.DeviceName},
                                                 {"Control File Column No: ", c.ControlFile},
                                                 {"Tape Device Name Column No: ", c.TapeDeviceName},
                                                 {"ProductNo Column No: ", c.ProductNo},
                                                 {"Tape Grouping Column No: ", c.TapeGrouping},
                                                 {"MCResult1 Column No: ", c.MCResult1},
                                                 {"Reel Type Column No: ", c.ReelType},
                                                 {"Reel Qty Column No: ", c.ReelQty},
                                                 {"Leader Column No: ", c.Leader},
                                                 {"Trailer Column No: ", c.Trailer},
                                                 {"Size Type Column No: ", c.SizeType}};
    AnsiString text =
        "Column information should not be 0 (refer to below for more info) !\r\n"
        "Please ensure text file is in correct format before continue !\r\n\r\n";
    for (auto [label, index] : lines) text += AnsiString(label) + std::to_string(index) + "\r\n";
    return text;
}

int RecipeSmallInt(const AnsiString& value)
{
    // The whole text must be a decimal number, as the class library's conversion takes it. An
    // empty value (the database link writes a NULL column as nothing) stays 0; any other text is
    // refused, so "12a" never reaches a table as 0.
    size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    size_t end = value.size();
    while (end > i && value[end - 1] == ' ') --end;
    if (i == end) return 0;
    const auto notANumber = [&value] {
        return std::invalid_argument("'" + value + "' is not a whole number");
    };
    bool negative = false;
    if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
    if (i == end) throw notANumber();
    long long v = 0;
    bool far = false;
    for (size_t k = i; k < end; ++k) {
        if (value[k] < '0' || value[k] > '9') throw notANumber();
        if (!far) v = v * 10 + (value[k] - '0');
        far = far || v > 1000000;  // far outside the range already; the rest is still checked
    }
    if (negative) v = -v;
    if (v < -32768 || v > 32767)
        throw std::out_of_range("'" + value +
                                "' is outside the range of a small integer (-32768 to 32767)");
    return int(v);
}

std::vector<AnsiString> RecipeLines(const std::string& content)
{
    std::vector<AnsiString> lines;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        AnsiString line = content.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

RecipeRow ReadRecipeRow(const std::vector<AnsiString>& v, const RecipeColumns& c)
{
    auto at = [&](int index) { return size_t(index) < v.size() ? v[size_t(index)] : AnsiString(); };
    RecipeRow r;
    r.DeviceName = at(c.DeviceName);
    r.ControlFile = at(c.ControlFile);
    r.TapeDeviceName = at(c.TapeDeviceName);
    r.ProductNo = at(c.ProductNo);
    r.TapeGrouping = at(c.TapeGrouping);
    r.ReelType = at(c.ReelType);
    r.SizeType = at(c.SizeType);
    r.MCResult1 = at(c.MCResult1);
    r.ReelQty = at(c.ReelQty);
    r.Leader = at(c.Leader);
    r.Trailer = at(c.Trailer);
    return r;
}

int RecipeLengthError(const RecipeRow& r)
{
    if (!r.ReelType.empty() && r.ReelType.size() > 15) return 1;
    if (!r.DeviceName.empty() && r.DeviceName.size() > 100) return 2;
    if (!r.TapeDeviceName.empty() && !r.ProductNo.empty() && !r.TapeGrouping.empty()) {
        if (r.TapeDeviceName.size() > 50) return 3;
        if (r.ProductNo.size() > 10) return 4;
        if (r.TapeGrouping.size() > 50) return 5;
    }
    return 0;
}

RecipeFieldProblem RecipeFieldError(const RecipeRow& r)
{
    using P = RecipeFieldProblem;
    // The widths of ReelInfo.SizeType, Chip_Type.ControlFile; Sub_Type needs its chip and reel
    // type. The other texts are held to their widths by RecipeLengthError.
    if (!r.ReelType.empty() && r.SizeType.size() > 1)
        return {P::Reel, "SizeType", r.SizeType.size(), 1};
    if (!r.DeviceName.empty() && r.ControlFile.size() > 50)
        return {P::Chip, "ControlFile", r.ControlFile.size(), 50};
    if (!r.TapeDeviceName.empty() && !r.ProductNo.empty() && !r.TapeGrouping.empty()) {
        if (r.DeviceName.empty()) return {P::Sub, "DeviceName", 0, 0};
        if (r.ReelType.empty()) return {P::Sub, "ReelType", 0, 0};
    }
    return {};
}

}  // namespace recipe
