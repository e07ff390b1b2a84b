#include "platform/net/LinkDatalog.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace net {

AnsiString LotDatalogName(const AnsiString& lotStart, const AnsiString& lotNo, int index)
{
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

bool TLinkDatalogFile::Full() const
{
    if (fd_ < 0) return false;
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    return size < 0 || size > kLimit;
}

bool TLinkDatalogFile::Write(const AnsiString& text)
{
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace net
