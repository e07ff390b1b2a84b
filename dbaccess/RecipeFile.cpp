/*
 * Starts the comma-separated recipe file and adds rows to it, both by writing a complete new file
 * and renaming it into place. An append builds its lines in memory, reads what the file holds and
 * writes the two together. No state is kept between calls, so the start must come first for the
 * header to be there.
 */
#include "dbaccess/RecipeFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quindle {

namespace {

constexpr const char* CannotOpen = "Error while creating or open the device recipe text file !";
constexpr const char* CannotWriteRow = "Error in writing recipe data in device recipe text file !";

// Writes content under a temporary name beside path and renames it over path.
bool ReplaceWhole(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename. Binary mode keeps each CR LF as
        // given.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << content;
        // Flushing first makes a write error, such as a full disk, show in the test below instead
        // of passing unnoticed at close.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string LocalPath(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

bool StartRecipeFile(const std::string& path, std::string& message)
{
    const std::string local = LocalPath(path);
    // A recipe file left by an earlier lot must not be imported for this one.
    if (std::ifstream(local).good()) std::remove(local.c_str());
    if (!ReplaceWhole(local, std::string(RecipeHeader) + "\r\n")) {
        message = CannotOpen;
        return false;
    }
    return true;
}

bool AppendRecipeRows(const std::string& path, const std::vector<RecipeRow>& rows,
                      std::string& message)
{
    std::string lines;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string number = std::to_string(r + 1);
        lines += number;
        for (std::size_t c = 0; c < rows[r].values.size(); ++c) {
            const std::string& value = rows[r].values[c];
            // Checked before the file is touched: a comma in row 3 also keeps rows 1 and 2 out.
            if (value.find_first_of(",\r\n") != std::string::npos) {
                message = std::string(CannotWriteRow) + " Row " + number + ": its " +
                          RecipeColumns[c].name + " holds a comma or a line break.";
                return false;
            }
            lines += ',';
            lines += value;
        }
        lines += "\r\n";
    }
    const std::string local = LocalPath(path);
    std::string content;
    if (!local.empty()) {
        std::ifstream in(local, std::ios::binary);
        std::error_code ec;
        // A file that exists but cannot be read must not count as empty, or the replacement would
        // lose its content. A missing one does count as empty.
        if (!in && std::filesystem::exists(local, ec)) {
            message = std::string(CannotOpen) + " Row 1 and the rows after it were not written.";
            return false;
        }
        if (in) {
            std::ostringstream held;
            held << in.rdbuf();
            content = held.str();
        }
    }
    if (local.empty() || !ReplaceWhole(local, content + lines)) {
        message = std::string(CannotOpen) + " Row 1 and the rows after it were not written.";
        return false;
    }
    return true;
}

}  // namespace quindle
