/*
 * Reads and updates integer keys in one section of an INI file, treating the file as a list of
 * text lines. Reading and writing both load the file afresh through Lines, so nothing is cached
 * between calls. Section and key names match without regard to case or surrounding blanks. An
 * unreadable file counts as one without lines, so a write then starts from just the section and
 * its keys.
 */
#include "tapemotor/RecipeFile.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <exception>

namespace {

bool IsSection(const std::string& line, std::string* name)
{
    const AnsiString t = Trim(line);
    // The length test keeps front and back off an empty text; "[]" passes as a section with an
    // empty name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = Trim(t.substr(1, t.size() - 2));
    return true;
}

// The key and value of a "key=value" line; false for any other line.
bool IsEntry(const std::string& line, std::string* key, std::string* value)
{
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return !key->empty();
}

bool SameText(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

CRecipeFile::CRecipeFile(AnsiString path) : path_(std::move(path)) {}

std::vector<std::string> CRecipeFile::Lines() const
{
    std::vector<std::string> lines;
    std::string bytes;
    try {
        bytes = rtl::ReadWholeFile(path_);
    } catch (const std::exception&) {
        return lines;
    }
    size_t from = 0;
    while (from < bytes.size()) {
        // A final newline gives no extra empty line: "a\r\nb\r\n" becomes "a" and "b".
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

std::optional<int> CRecipeFile::ReadInteger(const std::string& section,
                                            const std::string& key) const
{
    bool inside = false;
    std::string name, k, v;
    for (const std::string& line : Lines()) {
        if (IsSection(line, &name)) {
            inside = SameText(name, section);
        } else if (inside && IsEntry(line, &k, &v) && SameText(k, key)) {
            int value = 0;
            // The first matching key decides: when its text is no integer the result is none, even
            // if the key occurs again further down.
            if (TryStrToInt(v, value)) return value;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool CRecipeFile::WriteIntegers(const std::string& section,
                                const std::vector<std::pair<std::string, int>>& values) const
{
    std::vector<std::string> lines = Lines();
    std::vector<bool> written(values.size(), false);
    bool inside = false, found = false;
    size_t sectionEnd = lines.size();
    std::string name, k, v;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsSection(lines[i], &name)) {
            // Missing keys go in front of the next header: with the lines [A], x=1, [B], adding y
            // to A finds sectionEnd 2, so y lands between x=1 and [B]. For the last section the
            // end of the file serves.
            if (inside) sectionEnd = i;
            inside = SameText(name, section);
            found = found || inside;
            continue;
        }
        if (!inside || !IsEntry(lines[i], &k, &v)) continue;
        for (size_t n = 0; n < values.size(); ++n)
            if (SameText(k, values[n].first)) {
                lines[i] = values[n].first + "=" + std::to_string(values[n].second);
                written[n] = true;
            }
    }
    if (!found) {
        lines.push_back("[" + section + "]");
        sectionEnd = lines.size();
    }
    std::vector<std::string> added;
    for (size_t n = 0; n < values.size(); ++n)
        if (!written[n]) added.push_back(values[n].first + "=" + std::to_string(values[n].second));
    lines.insert(lines.begin() + std::ptrdiff_t(sectionEnd), added.begin(), added.end());
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    try {
        rtl::WriteFileAtomic(path_, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
