// Lot IDs from operators, scanners and hosts against the lot-id register: whatever the IDs, the
// register's files stay plain ".dat" files inside its folder, and a registered ID is no longer
// free. Input: lines of an operation letter (C create, D delete, F is free, N next free) and an ID.
#include "model/LotID.h"
#include "platform/rtl/StringList.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Nothing but the register folder in the home, and nothing but plain files in the folder.
void CheckHome()
{
    for (const fs::directory_entry& e : fs::directory_iterator(kvfuzz::Home())) {
        const std::string name = e.path().filename().string();
        if (name == "registry.db" || name.rfind("registry.db-", 0) == 0) continue;
        kvfuzz::Check(name == "LotID.DB" && e.is_directory(), "a file outside the register", name);
    }
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(kvfuzz::Home()) / "LotID.DB")) {
        const std::string name = e.path().filename().string();
        kvfuzz::Check(
            e.is_regular_file() && name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0,
            "the register holds what is not an ID's file", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::error_code ec;
    fs::remove_all(fs::path(kvfuzz::Home()) / "LotID.DB", ec);
    CLotID lots;
    int ops = 0;
    for (const AnsiString& line : rtl::SplitLines(kvfuzz::Text(data, size))) {
        if (line.empty() || ++ops > 64) continue;
        const AnsiString id = line.substr(1);
        try {
            switch (line[0]) {
                case 'C':
                    lots.Create(id);
                    kvfuzz::Check(!lots.IsFree(id), "a registered ID is still free", id);
                    break;
                case 'D':
                    (void)lots.Delete(id);
                    break;
                case 'N':
                    (void)lots.NextFreeId(id);
                    break;
                default:
                    (void)lots.IsFree(id);
                    break;
            }
        } catch (const CLotID::EInvalidLotID&) {
        } catch (const CLotID::ELotIDNotAvailable&) {
        } catch (const CLotID::ESystemResourcesError&) {
        }
        CheckHome();
    }
    return 0;
}
