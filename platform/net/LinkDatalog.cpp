/*
 * Names, writes and ages out the text datalogs of a TCP link. A caller builds the name with
 * LotDatalogName, opens the file through TLinkDatalogFile, then asks Full before each Write. The
 * descriptor is not in append mode, so writing at the end rests on the file offset, which Open and
 * Full both move there. Purging works on a folder alone and shares no state with the open file.
 */
#include "platform/net/LinkDatalog.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace net {

void PurgeTextFiles(const AnsiString& folder, int days) { PurgeFiles(folder, days, ".txt"); }

void PurgeFiles(const AnsiString& folder, int days, const AnsiString& extension)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = rtl::NativePath(folder);
    // Zero days (or fewer) keeps every file: taken literally it would delete the datalog of the
    // lot that is still open.
    if (days <= 0 || folder.empty() || !fs::is_directory(dir, ec)) return;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        if (!extension.empty() && e.path().extension() != extension) continue;
        // On failure last_write_time returns the clock's minimum and sets ec, so the age means
        // nothing until ec has been checked.
        const auto age = now - e.last_write_time(ec);
        if (ec) continue;
        // Both steps round down to whole units: with days = 2, a file 47 h 59 min old gives 47 /
        // 24 = 1 and stays, and at 48 h it goes.
        if (std::chrono::duration_cast<std::chrono::hours>(age).count() / 24 >= days)
            fs::remove(e.path(), ec);
    }
}

AnsiString LotDatalogName(const AnsiString& lotStart, const AnsiString& lotNo, int index)
{
    // With no lot open the settings hold a blank lot number: its lines belong to no lot's file.
    if (Trim(lotNo).empty()) return "";
    try {
        return rtl::SafeFileName(lotStart + "_" + lotNo + "_" + IntToStr(index) + ".txt");
    } catch (const std::exception&) {
        return "";
    }
}

bool TLinkDatalogFile::Open(const AnsiString& path)
{
    Close();
    const std::string native = rtl::NativePath(path);
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    fd_ = fd;
    return ::lseek(fd, 0, SEEK_END) >= 0;
}

void TLinkDatalogFile::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TLinkDatalogFile::Full(long long limit) const
{
    if (fd_ < 0) return false;
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    // Exactly limit bytes is not yet full: 1048576 answers false, 1048577 true.
    return size < 0 || size > limit;
}

bool TLinkDatalogFile::Write(const AnsiString& text)
{
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // write() may take only part of the text, so the loop goes on from done. A failure part
        // way leaves the bytes already written in the file.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace net
