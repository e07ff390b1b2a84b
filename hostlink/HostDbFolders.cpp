// A side's master-data folders: the six-file sets of the product directory and of "DB\", their
// local cache, the choice of where the lot's master data come from, and the copy into "DB\".
#include "hostlink/HostFileLink.h"

#include "core/DataFileNames.h"
#include "hostlink/HostFolders.h"
#include "platform/rtl/Files.h"

#include <filesystem>
#include <system_error>

namespace {

using T = datafiles::ChipAndSubTypeTables;
const char* const kSet[] = {T::ChipTypeTable, T::ChipTypeIndex, T::ChipTypeValidity,
                            T::SubTypeTable,  T::SubTypeIndex,  T::SubTypeValidity};

// A copied set lands here inside "DB\" first (a hidden name, so no folder search lists it).
constexpr const char* kIncoming = "DB\\.incoming\\";

}  // namespace

bool COrvoNet::IsDbFolderComplete(const AnsiString& folder) const
{
    for (const char* name : kSet)
        if (!FileExists(rtl::FindFileNoCase(folder + name))) return false;
    return true;
}

bool COrvoNet::AreDbFilesCurrent(const AnsiString& source, const AnsiString& target) const
{
    for (const char* name : kSet) {
        const std::int32_t age = PackedFileAge(hostfolders::InFolder(source, name));
        if (age <= 0 || age != PackedFileAge(hostfolders::InFolder(target, name))) return false;
    }
    return true;
}

bool COrvoNet::CopyDbFiles(const AnsiString& source, const AnsiString& target, bool deleteOnFailure)
{
    for (const char* name : kSet) {
        if (CopyFile(hostfolders::InFolder(source, name), hostfolders::InFolder(target, name),
                     false))
            continue;
        if (deleteOnFailure)
            for (const char* gone : kSet) DeleteFile(hostfolders::InFolder(target, gone));
        return false;
    }
    return true;
}

namespace {

// The complete sub-folders of `folder` whose names stay inside it.
std::vector<AnsiString> CompleteSubFolders(const COrvoNet& side, const AnsiString& folder)
{
    std::vector<AnsiString> found;
    for (const AnsiString& name : hostfolders::SubFolders(folder))
        if (hostfolders::IsSafeName(name) && side.IsDbFolderComplete(folder + name + "\\"))
            found.push_back(name);
    return found;
}

}  // namespace

const std::vector<AnsiString>& COrvoNet::CheckNetworkDbFolders()
{
    DbFolders.clear();
    if (!ActivateOrvoNet || ProductDirectoryPath.empty() || !DirectoryExists(ProductDirectoryPath))
        return DbFolders;
    DbFolders = CompleteSubFolders(*this, ProductDirectoryPath);
    return DbFolders;
}

const std::vector<AnsiString>& COrvoNet::CheckLocalDbFolders()
{
    DbFolders.clear();
    if (!ActivateOrvoNet || !DirectoryExists(kLocalDbFolder)) return DbFolders;
    DbFolders = CompleteSubFolders(*this, kLocalDbFolder);
    return DbFolders;
}

bool COrvoNet::CacheDbFolders()
{
    if (!ActivateOrvoNet || ProductDirectoryPath.empty() || !DirectoryExists(ProductDirectoryPath))
        return false;
    bool ok = true;
    for (const AnsiString& name : std::vector<AnsiString>(CheckNetworkDbFolders())) {
        const AnsiString cache = AnsiString(kLocalDbFolder) + name + "\\";
        if (!DirectoryExists(cache)) ForceDirectories(cache);
        const AnsiString source = ProductDirectoryPath + name + "\\";
        // A cache folder is the station's own: a set that did not arrive whole is removed there.
        if (IsDbFolderComplete(source) && !CopyDbFiles(source, cache, true)) ok = false;
    }
    return ok;
}

void COrvoNet::DetectDbSource()
{
    if (!ActivateOrvoNet) return;
    const bool cached = CacheDbFolders();
    CheckNetworkDbFolders();
    if (cached && !DbFolders.empty()) {
        DbSource = 3;
    } else if (cached && IsDbFolderComplete(ProductDirectoryPath)) {
        DbSource = 2;
    } else {
        DbSource = CheckLocalDbFolders().empty() ? 0 : 1;
    }
}

namespace {

// Brings a complete set into "DB\": all six files are copied into a folder of their own there,
// then put in place one by one by renames within the folder. A set that did not arrive whole
// leaves "DB\" as it was.
bool SwapInSet(const COrvoNet& side, const AnsiString& source)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path incoming = rtl::NativePath(kIncoming);
    fs::remove_all(incoming, ec);
    if (!ForceDirectories(kIncoming)) return false;
    bool arrived = true;
    for (const char* name : kSet)
        if (!CopyFile(hostfolders::InFolder(source, name), AnsiString(kIncoming) + name, false)) {
            arrived = false;
            break;
        }
    arrived = arrived && side.IsDbFolderComplete(kIncoming);
    for (const char* name : kSet) {
        if (!arrived) break;
        const fs::path to =
            rtl::FindFileNoCase(hostfolders::InFolder(COrvoNet::kLocalDbFolder, name));
        fs::rename(incoming / name, to, ec);
        if (ec) arrived = false;
    }
    fs::remove_all(incoming, ec);
    return arrived;
}

}  // namespace

bool COrvoNet::SelectDbFolder(const AnsiString& folder)
{
    if (!ActivateOrvoNet) return false;
    LastUsedDBFolder = folder;
    SaveSettings(true);
    if ((DbSource == 3 || DbSource == 1) && folder.empty()) DbSource = 0;
    if (!folder.empty() && !hostfolders::IsSafeName(folder)) return false;
    AnsiString source;
    switch (DbSource) {
        case 0:
            return IsDbFolderComplete(kLocalDbFolder);
        case 1:
            source = AnsiString(kLocalDbFolder) + folder + "\\";
            break;
        case 2:
            source = ProductDirectoryPath;
            break;
        // The chosen sub-folder is taken straight from the product directory: the host's shared
        // set there is never overwritten or deleted by a station.
        case 3:
            source = ProductDirectoryPath + folder + "\\";
            break;
        default:
            return false;
    }
    if (!IsDbFolderComplete(source)) return false;
    if (AreDbFilesCurrent(source, kLocalDbFolder)) return true;
    if (!SwapInSet(*this, source)) return false;
    AllowContinueReel = false;
    SaveSettings(false);
    return true;
}
