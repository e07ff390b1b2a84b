#pragma once
#include "platform/rtl/Types.h"

#include <optional>
#include <string>
#include <vector>

// A torque recipe: an INI file of one section whose values are written in decimal. The file is
// rewritten whole (a temporary file renamed over it), so a reader never sees half of it; lines
// of other sections and keys stay as they were.
class CRecipeFile {
public:
    explicit CRecipeFile(AnsiString path);

    // The key's value in the section; none when the file, the key or an integer is missing.
    std::optional<int> ReadInteger(const std::string& section, const std::string& key) const;
    // Sets the keys (in this order) in the section, adding what is missing. False when the file
    // cannot be written.
    bool WriteIntegers(const std::string& section,
                       const std::vector<std::pair<std::string, int>>& values) const;

private:
    std::vector<std::string> Lines() const;
    AnsiString path_;
};
