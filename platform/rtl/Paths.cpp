#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace rtl {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "\" to "/", runs of separators to one.
std::string Slashes(std::string_view p)
{
    std::string out;
    out.reserve(p.size());
    for (char c : p) {
        if (IsSeparator(c)) {
            if (out.empty() || out.back() != '/') out += '/';
        } else {
            out += c;
        }
    }
    return out;
}

// `rest` placed under `folder`, with exactly one separator between them.
std::string Under(const std::string& folder, std::string_view rest)
{
    std::string tail = Slashes(rest);
    if (tail.empty()) return folder;
    return tail[0] == '/' ? folder + tail : folder + "/" + tail;
}

bool Exists(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case; "" when none.
std::string MatchNoCase(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::string();
    std::vector<std::string> hits;
    while (dirent* e = readdir(d)) {
        if (AnsiSameText(e->d_name, name)) hits.emplace_back(e->d_name);
    }
    closedir(d);
    if (hits.empty()) return std::string();
    // Several names differing only in case: take the same one every time.
    return *std::min_element(hits.begin(), hits.end());
}

std::string Printable(std::string_view s)
{
    std::string out;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

[[noreturn]] void Refuse(std::string_view part, const char* why)
{
    throw EUnsafePath("Refused file name \"" + Printable(part) + "\": " + why);
}

}  // namespace

std::string DriveRoot()
{
    const char* env = std::getenv("KAVRON_DRIVE_ROOT");
    std::string root = env && *env ? env : "drives";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string NativePath(std::string_view path)
{
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        return Under(DriveRoot() + "/unc", path.substr(2));
    }
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        const char drive = char(std::toupper(static_cast<unsigned char>(path[0])));
        return Under(DriveRoot() + "/" + drive, path.substr(2));
    }
    if (!path.empty() && path[0] == '\\') {
        // Rooted on the current drive; the system runs from drive C.
        return Under(DriveRoot() + "/C", path);
    }
    return Slashes(path);
}

namespace {

// `path` relative to `root` when it lies inside it (both absolute and lexically normal);
// nullopt otherwise.
std::optional<std::filesystem::path> Inside(const std::filesystem::path& path,
                                            const std::filesystem::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return std::nullopt;
    }
    std::filesystem::path rest;
    for (; p != path.end(); ++p) {
        if (!p->empty()) rest /= *p;
    }
    return rest;
}

std::string Backslashed(const std::filesystem::path& parts)
{
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += '\\';
        out += part.string();
    }
    return out;
}

std::optional<std::string> SystemPathUnder(const std::filesystem::path& path,
                                           const std::filesystem::path& root)
{
    const std::optional<std::filesystem::path> rest = Inside(path, root);
    if (!rest || rest->empty()) return std::nullopt;
    auto part = rest->begin();
    const std::string first = part->string();
    ++part;
    std::filesystem::path tail;
    for (; part != rest->end(); ++part) tail /= *part;
    if (first.size() == 1 && std::isalpha(static_cast<unsigned char>(first[0]))) {
        return std::string(1, char(std::toupper(static_cast<unsigned char>(first[0])))) + ":\\" +
               Backslashed(tail);
    }
    if (first == "unc" && std::distance(tail.begin(), tail.end()) >= 2) {
        return "\\\\" + Backslashed(tail);
    }
    return std::nullopt;
}

}  // namespace

std::string SystemPath(std::string_view native)
{
    namespace fs = std::filesystem;
    const std::string given(native);
    if (given.empty() || given[0] != '/') return given;
    std::error_code ec;
    const fs::path root = fs::absolute(DriveRoot(), ec).lexically_normal();
    if (ec) return given;
    const fs::path path = fs::path(given).lexically_normal();
    if (auto s = SystemPathUnder(path, root)) return *s;
    // The dialogs may hand back the path with its links resolved.
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec) return given;
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec) return given;
    if (auto s = SystemPathUnder(realPath, realRoot)) return *s;
    return given;
}

std::string FindFileNoCase(std::string_view path)
{
    const std::string native = NativePath(path);
    if (native.empty() || Exists(native)) return native;
    std::vector<std::string> parts;
    for (size_t i = 0; i < native.size();) {
        size_t end = native.find('/', i);
        if (end == std::string::npos) end = native.size();
        if (end > i) parts.emplace_back(native.substr(i, end - i));
        i = end + 1;
    }
    std::string result = native[0] == '/' ? "/" : "";
    bool lost = false;  // once a part matches nothing, the rest cannot be looked up
    for (const std::string& part : parts) {
        std::string next = result + part;
        if (!lost && part != "." && part != ".." && !Exists(next)) {
            std::string found = MatchNoCase(result, part);
            if (found.empty()) {
                lost = true;
            } else {
                next = result + found;
            }
        }
        result = next + "/";
    }
    if (native.back() != '/' && !result.empty() && result != "/") result.pop_back();
    return result;
}

AnsiString SafeFileName(std::string_view part)
{
    if (part.empty()) Refuse(part, "the name is empty");
    if (part == "." || part == "..") Refuse(part, "it names a folder, not a file");
    for (char c : part) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') Refuse(part, "it holds a path separator");
        if (c == ':') Refuse(part, "it holds a drive colon");
        if (u < 0x20 || u == 0x7F) Refuse(part, "it holds a control character");
    }
    return AnsiString(part);
}

}  // namespace rtl

namespace {

bool IsFolderEnd(char c) { return c == '\\' || c == '/' || c == ':'; }

// 0-based index just after the last folder delimiter, 0 when there is none.
size_t NameStart(std::string_view p)
{
    for (size_t i = p.size(); i > 0; --i) {
        if (IsFolderEnd(p[i - 1])) return i;
    }
    return 0;
}

// 0-based index of the extension's dot, npos when the name has none.
size_t ExtStart(std::string_view p)
{
    size_t dot = p.rfind('.');
    return dot != std::string_view::npos && dot >= NameStart(p) ? dot : std::string_view::npos;
}

}  // namespace

AnsiString ExtractFilePath(std::string_view path)
{
    return AnsiString(path.substr(0, NameStart(path)));
}

AnsiString ExtractFileDir(std::string_view path)
{
    size_t n = NameStart(path);
    // Keep the separator of a root ("C:\", "\") but drop the one ending a folder name.
    if (n > 1 && (path[n - 1] == '\\' || path[n - 1] == '/') && !IsFolderEnd(path[n - 2])) --n;
    return AnsiString(path.substr(0, n));
}

AnsiString ExtractFileName(std::string_view path)
{
    return AnsiString(path.substr(NameStart(path)));
}

AnsiString ExtractFileExt(std::string_view path)
{
    size_t dot = ExtStart(path);
    return dot == std::string_view::npos ? AnsiString() : AnsiString(path.substr(dot));
}

AnsiString ChangeFileExt(std::string_view path, std::string_view ext)
{
    size_t dot = ExtStart(path);
    return AnsiString(path.substr(0, dot == std::string_view::npos ? path.size() : dot)) +
           AnsiString(ext);
}
