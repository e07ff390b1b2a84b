// Folders typed on the setup pages, read back from settings or handed back by a folder dialog:
// any text gives a stored folder, once normalised it stays as it is, and only a blank folder is
// stored empty. One drive of the home is mapped to a network share.
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    const std::string root = rtl::DriveRoot();
    std::filesystem::create_directories(root + "/unc/srv/share");
    std::error_code ec;
    std::filesystem::create_directory_symlink("unc/srv/share", root + "/M", ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = kvfuzz::Text(data, size);
    const AnsiString stored = rtl::NormaliseFolder(folder);
    kvfuzz::Check(stored.empty() == Trim(folder).empty(), "only a blank folder is stored empty",
                  stored);
    if (stored.empty()) return 0;
    kvfuzz::Check(stored.back() == '\\', "a stored folder ends with one delimiter", stored);
    kvfuzz::Check(rtl::NormaliseFolder(stored) == stored, "a stored folder stays as it is", stored);
    return 0;
}
