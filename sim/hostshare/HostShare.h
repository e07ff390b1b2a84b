#pragma once
// A host as a station's host file link sees it: one network share with the four folders of a
// side (datalogs, protocols, the product directory with its master-data sets and the restart
// marker, the test programs with "FIRST\" and "SECOND\"), laid out under the path layer's drive
// root as "\\HOST\SHARE" and mapped as a network drive letter, so the station reaches it through
// the letter or the network name. Test programs carry the dates they are given; master-data sets
// are the six Paradox files, the tables written with pxlib as masterdata-sim writes them.
#include "sim/masterdata/MasterDataSim.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hostsharesim {

// The four folders, named below the share.
enum class Folder { Datalog, Protocol, Product, TestPrograms };

// The six files of a master-data set, in the order the station copies them.
const std::vector<std::string>& MasterDataFiles();

class HostShare {
public:
    // Makes <driveRoot>/unc/<host>/<share> with the four folders (and "FIRST\", "SECOND\") and
    // the link <driveRoot>/<drive> to it. Raises std::runtime_error when it cannot.
    HostShare(std::filesystem::path driveRoot, char drive = 'H', std::string host = "HOST",
              std::string share = "PROD");
    ~HostShare();
    HostShare(const HostShare&) = delete;
    HostShare& operator=(const HostShare&) = delete;

    // The folder as the operator picks it through the mapped drive ("H:\Datalog\") and as the
    // station stores it, by its network name ("\\HOST\PROD\Datalog\").
    std::string DrivePath(Folder f) const;
    std::string NetworkPath(Folder f) const;
    // The folder on this machine's disk.
    std::filesystem::path Native(Folder f) const;

    // A test program for the first (1) or second (2) tester, dated `when` (local time).
    void AddTestProgram(int tester, const std::string& name, const std::string& content,
                        std::time_t when);

    // A master-data set in the product directory (`subFolder` empty) or one of its sub-folders:
    // CHIP_TYPE.DB and SUB_TYPE.DB as Paradox tables of the chip type `chipType`, their index
    // and validity files beside them, all six dated `when`; the names in `leaveOut` are not
    // written, which makes the set incomplete. Empty on success, else what failed.
    std::string WriteMasterDataSet(const std::string& subFolder, const std::string& chipType,
                                   std::time_t when, const std::vector<std::string>& leaveOut = {});
    // The same with the whole product of the tables given (its control codes, programs, ...).
    std::string WriteMasterDataSet(const std::string& subFolder,
                                   const masterdatasim::LotProduct& product, std::time_t when,
                                   const std::vector<std::string>& leaveOut = {});

    // The host is still writing a file: it holds it open exclusively (an advisory lock every
    // copier that respects it sees) until the returned object is dropped.
    class Held;
    std::unique_ptr<Held> Hold(Folder f, const std::string& relative);

    // The restart marker "restart.cmd" in the product directory.
    void PlaceRestartMarker();
    bool RestartMarkerPresent() const;

    // The drive letter outlives this object (the demo's share stays for the station).
    void KeepMapping() { keepLink_ = true; }

    // The plain files of a folder (or of a sub-folder of it), sorted.
    std::vector<std::string> Files(Folder f, const std::string& sub = {}) const;

private:
    std::filesystem::path driveRoot_, root_, link_;
    std::string unc_;
    char drive_;
    bool keepLink_ = false;
};

class HostShare::Held {
public:
    explicit Held(int fd) : fd_(fd) {}
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    int fd_;
};

}  // namespace hostsharesim
