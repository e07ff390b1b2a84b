/*
 * Lays out a host's network share as a directory tree with a symbolic link standing for the mapped
 * drive letter, then fills it with dated test programs, master-data sets and a restart marker.
 * Native gives the real directory behind each folder and the file operations build on it, while
 * DrivePath and NetworkPath only compose the names seen from the station. Most failures are raised
 * as exceptions, but WriteMasterDataSet returns its own as text.
 */
#include "sim/hostshare/HostShare.h"

#include "sim/masterdata/MasterDataSim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace hostsharesim {
namespace {

const char* FolderName(Folder f)
{
    switch (f) {
        case Folder::Datalog:
            return "Datalog";
        case Folder::Protocol:
            return "Protocol";
        case Folder::Product:
            return "Product";
        case Folder::TestPrograms:
            return "TestPrograms";
    }
    return "";
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A stream does not throw by default; a failed open or write leaves it in a failed state,
    // which shows here. Empty bytes still create the file or cut it to nothing.
    if (!out.flush()) throw std::runtime_error("hostshare: cannot write " + path.string());
}

void SetDate(const fs::path& path, std::time_t when)
{
    // Access and modification time both get the same whole second.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("hostshare: cannot date " + path.string());
}

}  // namespace

const std::vector<std::string>& MasterDataFiles()
{
    static const std::vector<std::string> names = {"CHIP_TYPE.DB", "CHIP_TYPE.PX", "CHIP_TYPE.VAL",
                                                   "SUB_TYPE.DB",  "SUB_TYPE.PX",  "SUB_TYPE.VAL"};
    return names;
}

// The members are built from driveRoot_, not from the parameter, which has been moved from by
// then. With root "/d" and the defaults, root_ is "/d/unc/HOST/PROD", link_ is "/d/H" and unc_ is
// "\\HOST\PROD\".
HostShare::HostShare(fs::path driveRoot, char drive, std::string host, std::string share)
    : driveRoot_(std::move(driveRoot)),
      root_(driveRoot_ / "unc" / host / share),
      link_(driveRoot_ / std::string(1, drive)),
      unc_("\\\\" + host + "\\" + share + "\\"),
      drive_(drive)
{
    std::error_code ec;
    for (Folder f : {Folder::Datalog, Folder::Protocol, Folder::Product, Folder::TestPrograms})
        fs::create_directories(Native(f), ec);
    fs::create_directories(Native(Folder::TestPrograms) / "FIRST", ec);
    fs::create_directories(Native(Folder::TestPrograms) / "SECOND", ec);
    // A link left by an earlier run must go first, since creating a link fails when the name
    // exists. Removing it does not touch the folders it points to.
    fs::remove(link_, ec);
    fs::create_directory_symlink(root_, link_, ec);
    if (ec || !fs::is_directory(Native(Folder::TestPrograms) / "SECOND"))
        throw std::runtime_error("hostshare: cannot lay out " + root_.string());
}

HostShare::~HostShare()
{
    std::error_code ec;
    // Only the link is removed; the share's folders and files stay on disk. The error code keeps
    // the destructor from throwing.
    if (!keepLink_) fs::remove(link_, ec);
}

std::string HostShare::DrivePath(Folder f) const
{
    return std::string(1, drive_) + ":\\" + FolderName(f) + "\\";
}

std::string HostShare::NetworkPath(Folder f) const { return unc_ + FolderName(f) + "\\"; }

fs::path HostShare::Native(Folder f) const { return root_ / FolderName(f); }

void HostShare::AddTestProgram(int tester, const std::string& name, const std::string& content,
                               std::time_t when)
{
    // Tester 2 selects "SECOND"; any other number falls to "FIRST".
    const fs::path path = Native(Folder::TestPrograms) / (tester == 2 ? "SECOND" : "FIRST") / name;
    WriteBytes(path, content);
    // Dated after writing, because the write itself sets the modification time.
    SetDate(path, when);
}

std::string HostShare::WriteMasterDataSet(const std::string& subFolder, const std::string& chipType,
                                          std::time_t when,
                                          const std::vector<std::string>& leaveOut)
{
    masterdatasim::LotProduct product;
    product.ChipType = chipType;
    return WriteMasterDataSet(subFolder, product, when, leaveOut);
}

std::string HostShare::WriteMasterDataSet(const std::string& subFolder,
                                          const masterdatasim::LotProduct& product,
                                          std::time_t when,
                                          const std::vector<std::string>& leaveOut)
{
    const std::string& chipType = product.ChipType;
    const fs::path folder =
        subFolder.empty() ? Native(Folder::Product) : Native(Folder::Product) / subFolder;
    // The tables as masterdata-sim writes them, written aside and put in under the set's names.
    const fs::path scratch = driveRoot_ / ".hostshare-scratch";
    std::error_code ec;
    // Clears what an interrupted call may have left. The scratch folder has one fixed name under
    // the drive root, so calls that share a root must not overlap.
    fs::remove_all(scratch, ec);
    // A failure here returns before the target folder is touched, so a set already there stays as
    // it was.
    if (std::string error = masterdatasim::WriteLotMasterData(scratch, product); !error.empty())
        return error;
    fs::create_directories(folder, ec);
    // Names must match the upper-case ones of the set exactly, so "chip_type.db" in leaveOut
    // leaves nothing out.
    const auto wanted = [&](const std::string& name) {
        return std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end();
    };
    try {
        for (const auto& [from, to] :
             {std::pair{"Chip_Type.DB", "CHIP_TYPE.DB"}, std::pair{"Sub_Type.DB", "SUB_TYPE.DB"}}) {
            // The old file goes even when the name is left out; otherwise a file from an earlier
            // set would make the incomplete set look complete.
            fs::remove(folder / to, ec);
            if (!wanted(to)) continue;
            fs::copy_file(scratch / from, folder / to, fs::copy_options::overwrite_existing);
            SetDate(folder / to, when);
        }
        // The index and validity files: the engine rebuilds its own, so the host's bytes only
        // need to name their table.
        for (const std::string& name : {std::string("CHIP_TYPE.PX"), std::string("CHIP_TYPE.VAL"),
                                        std::string("SUB_TYPE.PX"), std::string("SUB_TYPE.VAL")}) {
            fs::remove(folder / name, ec);
            if (!wanted(name)) continue;
            WriteBytes(folder / name, name + " of " + chipType + "\n");
            SetDate(folder / name, when);
        }
    } catch (const std::exception& e) {
        // Files placed before the failure stay in the target folder, so a returned error can leave
        // a partial set.
        fs::remove_all(scratch, ec);
        return e.what();
    }
    fs::remove_all(scratch, ec);
    return {};
}

std::unique_ptr<HostShare::Held> HostShare::Hold(Folder f, const std::string& relative)
{
    const fs::path path = Native(f) / relative;
    // There is no O_CREAT, so the file must already exist. LOCK_NB makes a lock held elsewhere
    // fail at once instead of waiting, and as flock ties the lock to this open, a second Hold on
    // the same file raises even within one process.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("hostshare: cannot hold " + path.string());
    }
    // The descriptor now belongs to the Held object, whose destructor closes it and so gives up
    // the lock.
    return std::make_unique<Held>(fd);
}

HostShare::Held::~Held() { close(fd_); }

void HostShare::PlaceRestartMarker() { WriteBytes(Native(Folder::Product) / "restart.cmd", ""); }

bool HostShare::RestartMarkerPresent() const
{
    return fs::exists(Native(Folder::Product) / "restart.cmd");
}

std::vector<std::string> HostShare::Files(Folder f, const std::string& sub) const
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is missing or cannot be read ends the loop through ec and gives an empty list,
    // not an exception. Sub-folders are skipped, not entered.
    for (fs::directory_iterator it(sub.empty() ? Native(f) : Native(f) / sub, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) names.push_back(it->path().filename().string());
    // Directory order is unspecified, so sorting gives callers a stable result; it goes by byte
    // value, with upper case before lower case.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace hostsharesim
