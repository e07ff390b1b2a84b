/*
 * Appends datalog text to one lot file at a time, opening it on demand and moving to the next
 * index when it has outgrown its limit. Write and StartNew both go through Open, which expects the
 * caller to hold the lock. File name and index are references to the channel's own settings, so a
 * change here is followed by save.
 */
#include "qmhost/QMDatalog.h"

#include "platform/net/LinkDatalog.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TQMDatalogFile::TQMDatalogFile(AnsiString folder, off_t limit, Settings settings)
    : Folder(std::move(folder)), Limit(limit), s_(std::move(settings))
{
}

TQMDatalogFile::~TQMDatalogFile() { CloseFd(); }

AnsiString TQMDatalogFile::NameOf(const AnsiString& lotStart, const AnsiString& lotNo,
                                  int index) const
{
    return net::LotDatalogName(lotStart, lotNo, index);
}

void TQMDatalogFile::CloseFd()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TQMDatalogFile::Open()
{
    if (fd_ >= 0) {
        const off_t size = ::lseek(fd_, 0, SEEK_END);
        if (size < 0) return false;
        // Size is tested before the write, so a file can pass Limit by its last text: with Limit
        // 4194304, a file of exactly 4194304 bytes takes one more, and at 4194305 index 1 becomes
        // 2.
        if (size <= Limit) return true;
        CloseFd();
        ++s_.lastFileIndexNo;
        s_.fileName = NameOf(s_.lotStart(), s_.lotNo(), s_.lastFileIndexNo);
        s_.save();
    }
    if (s_.fileName.empty()) return false;
    const std::string path = rtl::NativePath(Folder + s_.fileName);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    fd_ = fd;
    // The file is opened without O_APPEND, so without this seek a reopened file would be
    // overwritten from its start.
    return ::lseek(fd, 0, SEEK_END) >= 0;
}

bool TQMDatalogFile::Write(const AnsiString& text)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (s_.fileName.empty()) {
        s_.fileName = NameOf(s_.lotStart(), s_.lotNo(), s_.lastFileIndexNo);
        if (s_.fileName.empty()) return false;
        s_.save();
    }
    if (!Open()) return false;
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text; the loop continues from the first unwritten
        // byte.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool TQMDatalogFile::StartNew(const AnsiString& lotStart, const AnsiString& lotNo,
                              const std::function<void(const AnsiString&)>& failLine,
                              const AnsiString& rootFailText, const AnsiString& folderFailText)
{
    if (!DirectoryExists("Datalog") && !ForceDirectories("Datalog") && failLine)
        failLine(rootFailText);
    if (!DirectoryExists(Folder) && !ForceDirectories(Folder) && failLine) failLine(folderFailText);
    std::lock_guard<std::recursive_mutex> hold(lock_);
    CloseFd();
    s_.lastFileIndexNo = 1;
    s_.fileName = NameOf(Trim(lotStart), Trim(lotNo), 1);
    s_.save();
    return Open();
}

void TQMDatalogFile::Close()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    CloseFd();
    // The index stays, so a Write before the next StartNew builds its name with the old number.
    s_.fileName.clear();
    s_.save();
}

void TQMDatalogFile::CloseHandle()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    CloseFd();
}

void TQMDatalogFile::Purge(int days) { net::PurgeTextFiles(Folder, days); }
