#include "tests/support/PrimaryOnly.h"

#include "platform/registry/Registry.h"

namespace kvtest {

// KAVRON_TEST_VARIANT_BUILD is set by tests/support/CMakeLists.txt: 0 in kv_testsupport, 1 in
// its variant twin.
bool VariantBuild() { return KAVRON_TEST_VARIANT_BUILD != 0; }

const char* const kListedBlocksKey = "\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks";

// A variant station is set up with DB3 in the PLC manager's list: the PLC link puts the machine
// yield counter back into it when it is built, and says so in a box when the block is missing.
void PrepareTestHome()
{
    if (!VariantBuild()) return;
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(kListedBlocksKey, true)) reg.WriteInteger("DB 3", 8096);
}

void ForgetListedBlocks()
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(kListedBlocksKey, false) && reg.ValueExists("DB 3")) reg.DeleteValue("DB 3");
}

}  // namespace kvtest
