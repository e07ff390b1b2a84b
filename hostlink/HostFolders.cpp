/*
 * Reads a folder afresh on each call through one shared walk, and matches names against that list
 * so a hit comes back spelled as on disk.
 */
#include "hostlink/HostFolders.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace hostfolders {
namespace {

std::vector<AnsiString> Entries(const AnsiString& folder, bool folders)
{
    std::vector<AnsiString> names;
    std::error_code ec;
    // Errors land in `ec` instead of throwing: an unreadable folder gives an empty list, and a
    // walk that fails midway keeps the names read so far.
    for (std::filesystem::directory_iterator it(rtl::FindFileNoCase(folder), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from `ec`, so an entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code kind;
        if (folders ? it->is_directory(kind) : it->is_regular_file(kind)) names.push_back(name);
    }
    // In the order a Windows share lists them.
    std::sort(names.begin(), names.end(),
              [](const AnsiString& a, const AnsiString& b) { return UpperCase(a) < UpperCase(b); });
    return names;
}

}  // namespace

std::vector<AnsiString> PlainFiles(const AnsiString& folder) { return Entries(folder, false); }

std::vector<AnsiString> SubFolders(const AnsiString& folder) { return Entries(folder, true); }

AnsiString SubFolder(const AnsiString& folder, const AnsiString& sub)
{
    // "FIRST\" becomes "FIRST"; with nothing but backslashes, npos + 1 wraps to 0 and the empty
    // name matches no entry.
    const AnsiString bare = sub.substr(0, sub.find_last_not_of('\\') + 1);
    for (const AnsiString& name : SubFolders(folder))
        if (SameText(name, bare)) return folder + name + "\\";
    return {};
}

AnsiString InFolder(const AnsiString& folder, const AnsiString& name)
{
    for (const AnsiString& existing : PlainFiles(folder))
        if (SameText(existing, name)) return folder + existing;
    return folder + name;
}

bool IsSafeName(const AnsiString& name)
{
    try {
        // Called only for its throw; other exceptions pass through.
        rtl::SafeFileName(name);
        return true;
    } catch (const rtl::EUnsafePath&) {
        return false;
    }
}

}  // namespace hostfolders
