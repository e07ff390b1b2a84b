/*
 * Does the file-system work behind the path and file helpers, mapping paths in the system's form
 * to native ones before a system call sees them. Whole-file writes and copies go through TempFile,
 * which fills a temporary beside the target and moves it into place; the order there is write,
 * flush, rename, flush the folder. Folder texts are brought to one form by ExpandFolder and
 * MappedDriveShare under NormaliseFolder. OpenHeld and CopyFile meet through flock, one taking an
 * exclusive hold and the other a shared one.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/NewFile.h"
#include "platform/rtl/Strings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// write may take only part of the data, so the rest is offered again until nothing is left; a
// signal's EINTR is no failure. On false errno still holds the reason, which TempFile keeps.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& native)
{
    size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// A rename is an entry in the folder, so the folder must be flushed as well for the new name to
// outlast a power cut. Failure is not reported: the file is already in place by then.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames without replacing an existing target; false (errno EEXIST) when there is one.
bool RenameNoReplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // Any other error, EEXIST among them, is final and goes back with errno as renameat2 set it.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: a hard link fails on an existing target too.
    if (::link(from, to) != 0) return false;
    ::unlink(from);
    return true;
}

// A temporary file beside `target` that becomes the target in one rename, or vanishes.
class TempFile {
public:
    explicit TempFile(const std::string& target) : target_(target)
    {
        static std::atomic<unsigned> counter{0};
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        // Only the start of a long name: the temporary name must fit wherever the target fits.
        constexpr size_t kNameKept = 200;
        const std::string name =
            target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kNameKept);
        // O_EXCL refuses a name that exists, so a leftover is not written into; the next number is
        // tried then, while another error ends the search. "/d/a.txt" gets a name like
        // "/d/.a.txt.812.0.tmp".
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                    std::to_string(counter.fetch_add(1)) + ".tmp";
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) error_ = errno;
    }

    ~TempFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
    }

    bool Ok() const { return fd_ >= 0 && error_ == 0; }
    int Error() const { return error_; }
    int Fd() const { return fd_; }

    bool Write(const char* data, size_t size)
    {
        // The first error sticks: later writes and Commit do nothing, so a caller may check once
        // at the end.
        if (!Ok()) return false;
        if (!WriteAll(fd_, data, size)) error_ = errno;
        return Ok();
    }

    // Flushes and renames over the target (or, with `replace` off, only onto a free name).
    bool Commit(bool replace)
    {
        if (!Ok()) return false;
        // Flushed before the rename, or a power cut could leave the target's name on content that
        // never reached the disk. close is checked too, as some file systems report a failed write
        // only there.
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            error_ = errno;
            fd_ = -1;
            return false;
        }
        fd_ = -1;
        bool moved = replace ? ::rename(path_.c_str(), target_.c_str()) == 0
                             : RenameNoReplace(path_.c_str(), target_.c_str());
        if (!moved) {
            error_ = errno;
            return false;
        }
        committed_ = true;
        SyncFolder(FolderOf(target_));
        return true;
    }

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

// stat follows symbolic links, so a link counts as what it points to and a dangling one as
// missing.
bool StatOf(std::string_view path, struct stat& st)
{
    return ::stat(rtl::NativePath(path).c_str(), &st) == 0;
}

}  // namespace

namespace rtl {

std::string ReadWholeFile(std::string_view path)
{
    const std::string native = NativePath(path);
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    // Takes the error number as an argument because close may change errno before the message is
    // built. It throws on every call; the return type just lets callers write `return fail(...)`.
    auto fail = [&](int error) -> std::string {
        if (fd >= 0) ::close(fd);
        throw EFOpenError("Cannot open file \"" + std::string(path) + "\". " + ErrorText(error));
    };
    if (fd < 0) return fail(errno);
    std::string out;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

namespace {

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The non-empty parts of `rest` between delimiters, "." dropped and ".." taking back the part
// before it (never above the root).
std::vector<std::string> FolderParts(std::string_view rest, std::vector<std::string> parts = {})
{
    // "a\.\b/../c" gives a and c: "." is skipped and ".." takes b back.
    size_t i = 0;
    while (i < rest.size()) {
        size_t end = i;
        while (end < rest.size() && !IsDelimiter(rest[end])) ++end;
        const std::string_view part = rest.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = end + 1;
    }
    return parts;
}

std::string Joined(const std::string& root, const std::vector<std::string>& parts, char delimiter)
{
    std::string out = root;
    for (const std::string& part : parts) {
        // The root "/" already ends in a delimiter and gets no second one; "C:" gets one before
        // the first part and, without parts, comes back as "C:" alone.
        if (out.empty() || !IsDelimiter(out.back())) out += delimiter;
        out += part;
    }
    return out;
}

// A full path of the system's form without its final delimiter: "C:\a\b", "\\host\share\a", or,
// for a folder outside the drive root, the native "/tmp/a".
std::string ExpandFolder(const std::string& dir)
{
    namespace fs = std::filesystem;
    if (dir.size() >= 2 && dir[0] == '\\' && dir[1] == '\\') {
        // Host and share are the root, taken as written: ".." does not climb above them.
        std::string_view rest = std::string_view(dir).substr(2);
        std::string root = "\\\\";
        // Takes the host, then the share: "\\srv\sh\..\x" has the root "\\srv\sh", the ".." finds
        // nothing to take back, and the result is "\\srv\sh\x".
        for (int i = 0; i < 2; ++i) {
            while (!rest.empty() && IsDelimiter(rest.front())) rest.remove_prefix(1);
            size_t end = 0;
            while (end < rest.size() && !IsDelimiter(rest[end])) ++end;
            if (end == 0) break;
            root += (i ? "\\" : "") + std::string(rest.substr(0, end));
            rest.remove_prefix(end);
        }
        return Joined(root, FolderParts(rest), '\\');
    }
    if (dir.size() >= 2 && IsDriveLetter(dir[0]) && dir[1] == ':') {
        // "D:x" is relative to drive D's current folder, which is its root here.
        return Joined(dir.substr(0, 2), FolderParts(std::string_view(dir).substr(2)), '\\');
    }
    if (!dir.empty() && dir[0] == '\\') {
        // Rooted on the current drive; the system runs from drive C.
        return Joined("C:", FolderParts(dir), '\\');
    }
    std::string native = dir;
    if (native.empty() || native[0] != '/') {
        std::error_code ec;
        const std::string cwd = fs::current_path(ec).string();
        native = cwd + "/" + dir;
    }
    const std::string normal = Joined("/", FolderParts(native), '/');
    // A native path inside the drive root has a form of the system's own, such as "C:\Data", which
    // one of the branches above then expands; SystemPath returns other paths unchanged.
    const std::string system = rtl::SystemPath(normal);
    if (system != normal) return ExpandFolder(system);
    return normal;
}

}  // namespace

std::string MappedDriveShare(char drive)
{
    namespace fs = std::filesystem;
    if (!IsDriveLetter(drive)) return {};
    std::error_code ec;
    const fs::path root = fs::absolute(DriveRoot(), ec);
    if (ec) return {};
    const fs::path letter = root / std::string(1, char(std::toupper((unsigned char)drive)));
    if (!fs::is_symlink(letter, ec)) return {};
    fs::path target = fs::read_symlink(letter, ec);
    if (ec) return {};
    // A relative link counts from the folder that holds it, here the drive root.
    if (target.is_relative()) target = root / target;
    // Resolved as far as it exists: a share that is away still names its network path.
    target = fs::weakly_canonical(target, ec);
    if (ec) return {};
    // Resolved like the target, so that a symbolic link within the root's own path does not spoil
    // the comparison.
    const fs::path unc = fs::weakly_canonical(root / "unc", ec);
    if (ec) return {};
    auto t = target.begin();
    for (auto u = unc.begin(); u != unc.end(); ++u) {
        if (u->empty()) continue;
        // Compared part by part: a folder "unc2" does not pass for "unc".
        if (t == target.end() || *t != *u) return {};
        ++t;
    }
    std::vector<std::string> parts;
    for (; t != target.end(); ++t) {
        if (!t->empty()) parts.push_back(t->string());
    }
    if (parts.size() < 2) return {};
    // One "\" here and one before each part: srv, sh and a give "\\srv\sh\a".
    std::string share = "\\";
    for (const std::string& part : parts) share += "\\" + part;
    return share;
}

AnsiString NormaliseFolder(std::string_view folder)
{
    // Trimmed before the "\" is appended, so a blank folder stays empty rather than naming the
    // root of the current drive.
    const AnsiString trimmed = Trim(folder);
    if (trimmed.empty()) return {};
    // With the "\" appended, ExtractFileDir takes the whole text as the folder instead of cutting
    // off its last part.
    std::string full = ExpandFolder(ExtractFileDir(trimmed + "\\"));
    if (full.size() >= 2 && IsDriveLetter(full[0]) && full[1] == ':') {
        const std::string share = MappedDriveShare(full[0]);
        // substr(2) drops the drive letter and its colon: "X:\in" on a drive mapped to "\\srv\sh"
        // becomes "\\srv\sh\in".
        if (!share.empty()) full = share + full.substr(2);
    }
    if (full.empty() || full.back() != '\\') full += '\\';
    return full;
}

std::FILE* OpenHeld(std::string_view path)
{
    const int fd =
        ::open(NativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // LOCK_NB fails at once instead of waiting for the holder. The open above does not truncate,
    // so a file held elsewhere keeps its content.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "ab");
    if (!file) ::close(fd);
    return file;
}

void WriteFileAtomic(std::string_view path, std::string_view bytes)
{
    TempFile temp(NativePath(path));
    if (!temp.Write(bytes.data(), bytes.size()) || !temp.Commit(true)) {
        throw EFCreateError("Cannot create file \"" + std::string(path) + "\". " +
                            ErrorText(temp.Error()));
    }
    // Announced only after Commit has succeeded, so an observer hears of no write that failed.
    durable::Written("file " + std::string(path));
}

NewFileResult CreateNewFile(std::string_view path, std::string_view bytes)
{
    TempFile temp(NativePath(path));
    if (!temp.Ok()) return NewFileResult::NotCreated;
    // The bytes count as written once they are on the disk: a full disk may refuse them only
    // at the flush.
    if (!temp.Write(bytes.data(), bytes.size()) || ::fsync(temp.Fd()) != 0)
        return NewFileResult::NotWritten;
    // The rename itself decides whether the name is free, so of two writers of one name a single
    // one gets Created; a check beforehand would leave a gap between them.
    if (temp.Commit(false)) {
        durable::Written("file " + std::string(path));
        return NewFileResult::Created;
    }
    return temp.Error() == EEXIST ? NewFileResult::Taken : NewFileResult::NotCreated;
}

std::string FindStampedFile(std::string_view folder, std::string_view prefix,
                            std::string_view suffix, bool anyCase)
{
    constexpr std::size_t kStamp = 12;
    const auto same = [anyCase](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (anyCase ? std::toupper(x) != std::toupper(y) : x != y) return false;
        }
        return true;
    };
    std::error_code ec;
    const std::filesystem::path dir(FindFileNoCase(folder));
    // A folder that is missing or cannot be read sets ec and ends the loop, giving "" and no
    // exception. The order of entries is unspecified, so with several matches any of them may come
    // back.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The exact length comes first: it keeps both substr calls in range and the digits at a
        // fixed place. With prefix "L1_" and suffix ".txt" only names of 3 + 12 + 4 = 19
        // characters go on.
        if (name.size() != prefix.size() + kStamp + suffix.size()) continue;
        const std::string_view n(name);
        if (!same(n.substr(0, prefix.size()), prefix) ||
            !same(n.substr(prefix.size() + kStamp), suffix))
            continue;
        bool stamp = true;
        for (std::size_t i = prefix.size(); i < prefix.size() + kStamp; ++i)
            stamp = stamp && std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (stamp) return name;
    }
    return {};
}

}  // namespace rtl

bool ForceDirectories(std::string_view dir)
{
    if (dir.empty()) return false;
    std::error_code ec;
    const std::filesystem::path p(rtl::NativePath(dir));
    std::filesystem::create_directories(p, ec);
    // Judged by the outcome: create_directories also returns false when the folder was there
    // already, which counts as success here.
    return std::filesystem::is_directory(p, ec);
}

bool CreateDir(std::string_view dir) { return ::mkdir(rtl::NativePath(dir).c_str(), 0777) == 0; }

// rmdir refuses a folder that is not empty.
bool RemoveDir(std::string_view dir) { return ::rmdir(rtl::NativePath(dir).c_str()) == 0; }

bool FileExists(std::string_view path)
{
    struct stat st;
    return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path)
{
    struct stat st;
    return StatOf(path, st) && S_ISDIR(st.st_mode);
}

TDateTime FileAge(std::string_view path)
{
    struct stat st;
    if (!StatOf(path, st) || S_ISDIR(st.st_mode)) return -1;
    return rtl::UnixToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool FileSetDate(std::string_view path, TDateTime when)
{
    std::time_t t;
    if (!rtl::DateTimeToUnix(when, t)) return false;
    rtl::DateTimeParts p = rtl::DecodeDateTime(when);
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = t;
    // DateTimeToUnix yields whole seconds, so the fraction comes from the decoded parts: 250 ms is
    // 250000000 ns.
    times[0].tv_nsec = times[1].tv_nsec = long(p.millisecond) * 1000000;
    return ::utimensat(AT_FDCWD, rtl::NativePath(path).c_str(), times, 0) == 0;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists)
{
    const std::string target = rtl::NativePath(to);
    struct stat existing;
    // An early refusal that saves the copying; Commit repeats the test for a target that appears
    // meanwhile. lstat makes a dangling link count as existing.
    if (failIfExists && ::lstat(target.c_str(), &existing) == 0) return false;
    int in = ::open(rtl::NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    // A shared hold for the copy's length: a file another opener holds is refused.
    if (::flock(in, LOCK_SH | LOCK_NB) != 0 || ::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return false;
    }
    bool ok;
    {
        TempFile temp(target);
        ok = temp.Ok();
        char buf[65536];
        while (ok) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // 0 is the end of the file, a negative count a read error, which drops the copy.
                ok = n == 0;
                break;
            }
            ok = temp.Write(buf, size_t(n));
        }
        if (ok) {
            // Set after the last write, which would move the modification time again. Neither
            // result is checked: a copy whose times or mode cannot be set still counts.
            const timespec times[2] = {st.st_atim, st.st_mtim};
            ::futimens(temp.Fd(), times);
            ::fchmod(temp.Fd(), st.st_mode & 07777);
            ok = temp.Commit(!failIfExists);
        }
    }
    ::close(in);
    return ok;
}

// A symbolic link is removed itself, not the file it points to.
bool DeleteFile(std::string_view path) { return ::unlink(rtl::NativePath(path).c_str()) == 0; }

bool RenameFile(std::string_view from, std::string_view to)
{
    return RenameNoReplace(rtl::NativePath(from).c_str(), rtl::NativePath(to).c_str());
}
