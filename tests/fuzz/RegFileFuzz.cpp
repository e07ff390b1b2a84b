// Registry files from outside (backups, the demo's settings, hand-edited files): a file either
// applies whole or raises and changes nothing, and what it leaves exports and imports back to
// the same text; taken as one tree's backup, it applies only inside that tree.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kRoots[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

std::string ExportAll()
{
    std::string all;
    for (const char* root : kRoots) all += registry::ExportRegText(root);
    return all;
}

// A backup file of one tree, as the variant's restore takes it: checked, it touches nothing
// outside the tree when applied; refused, it changes nothing.
void ImportUnderOneTree(const std::string& bytes)
{
    kvfuzz::ClearRegistry();
    const std::string machine = registry::ExportRegText("HKEY_LOCAL_MACHINE");
    const std::string empty = ExportAll();
    bool checked = true;
    try {
        registry::CheckRegTextUnder(bytes, "HKEY_CURRENT_USER\\SOFTWARE\\ORVO");
    } catch (const ERegistryException&) {
        checked = false;
    }
    try {
        registry::ImportRegTextUnder(bytes, "HKEY_CURRENT_USER\\SOFTWARE\\ORVO");
        kvfuzz::Check(checked, "a file the check refused was imported");
    } catch (const ERegistryException&) {
        kvfuzz::Check(!checked, "a file the check passed was refused");
        kvfuzz::Check(ExportAll() == empty, "a refused backup file changed the registry");
        return;
    }
    kvfuzz::Check(registry::ExportRegText("HKEY_LOCAL_MACHINE") == machine,
                  "a backup file of one tree changed another");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImportUnderOneTree(kvfuzz::Text(data, size));
    kvfuzz::ClearRegistry();
    const std::string empty = ExportAll();
    try {
        registry::ImportRegText(kvfuzz::Text(data, size));
    } catch (const ERegistryException&) {
        kvfuzz::Check(ExportAll() == empty, "a refused registry file changed the registry");
        return 0;
    }
    // Each root's export, imported into an empty registry, exports the same again.
    std::string first[2];
    for (int i = 0; i < 2; ++i) first[i] = registry::ExportRegText(kRoots[i]);
    kvfuzz::ClearRegistry();
    for (int i = 0; i < 2; ++i) {
        try {
            registry::ImportRegText(first[i]);
        } catch (const ERegistryException& e) {
            kvfuzz::Fail("an exported registry file is refused on import", e.what());
        }
    }
    for (int i = 0; i < 2; ++i) {
        kvfuzz::Check(registry::ExportRegText(kRoots[i]) == first[i],
                      "export, import and export again differ", kRoots[i]);
    }
    kvfuzz::ClearRegistry();
    return 0;
}
