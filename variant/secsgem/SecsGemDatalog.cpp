// The link's datalog "Datalog\SecsGemDatalog\<lot start>_<lot>_<n>.txt": one file per lot,
// continued in the next file beyond 1048576 bytes; its name and index are settings, so a restart
// during a lot goes on in the same file. Lines come from the GUI thread and the hand-over thread.
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr off_t kDatalogLimit = 1048576;

}  // namespace

AnsiString TSecsGemTHDataClientTCPIP::DatalogName(const AnsiString& lotStart,
                                                  const AnsiString& lotNo, int index) const
{
    const AnsiString name = lotStart + "_" + lotNo + "_" + IntToStr(index) + ".txt";
    try {
        // A lot number that would name another folder or file does not become a path.
        return rtl::SafeFileName(name);
    } catch (const std::exception&) {
        return "";
    }
}

void TSecsGemTHDataClientTCPIP::CloseHandle()
{
    if (secsGemDatalogFile_ >= 0) ::close(secsGemDatalogFile_);
    secsGemDatalogFile_ = -1;
}

bool TSecsGemTHDataClientTCPIP::OpenSecsGemDatalog()
{
    if (secsGemDatalogFile_ >= 0) {
        const off_t size = ::lseek(secsGemDatalogFile_, 0, SEEK_END);
        if (size < 0) return false;
        if (size <= kDatalogLimit) return true;
        CloseHandle();
        ++LastFileIndexNo;
        SecsGemDatalogFileName = DatalogName(LotStartText(), LotNoText(), LastFileIndexNo);
        SaveToRegistry();
    }
    if (SecsGemDatalogFileName.empty()) return false;
    const std::string path = rtl::NativePath(SecsGemDatalogDir + SecsGemDatalogFileName);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    secsGemDatalogFile_ = fd;
    return ::lseek(fd, 0, SEEK_END) >= 0;
}

AnsiString TSecsGemTHDataClientTCPIP::LotStartText() const
{
    return globals_ ? globals_->TimeStampNewLot : AnsiString();
}

AnsiString TSecsGemTHDataClientTCPIP::LotNoText() const
{
    return globals_ ? globals_->StartLotNo : AnsiString();
}

bool TSecsGemTHDataClientTCPIP::WriteSecsGemDatalog(const AnsiString& text)
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    if (SecsGemDatalogFileName.empty()) {
        SecsGemDatalogFileName = DatalogName(LotStartText(), LotNoText(), LastFileIndexNo);
        if (SecsGemDatalogFileName.empty()) return false;
        SaveToRegistry();
    }
    if (!OpenSecsGemDatalog()) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(secsGemDatalogFile_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool TSecsGemTHDataClientTCPIP::StartSecsGemDatalog(const AnsiString& lotStartTime,
                                                    const AnsiString& lotNo)
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    if (!DirectoryExists(SecsGemDatalogDir) && !ForceDirectories(SecsGemDatalogDir))
        WindowLine("Fail to create SecsGem Datalog directory !!");
    CloseHandle();
    LastFileIndexNo = 1;
    SecsGemDatalogFileName = DatalogName(Trim(lotStartTime), Trim(lotNo), 1);
    SaveToRegistry();
    return OpenSecsGemDatalog();
}

void TSecsGemTHDataClientTCPIP::EndSecsGemDatalog()
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    CloseHandle();
    SecsGemDatalogFileName.clear();
    SaveToRegistry();
}

void TSecsGemTHDataClientTCPIP::CloseDatalogFile()
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    CloseHandle();
}
