#include "tests/support/PrimaryOnly.h"

#include "platform/registry/Registry.h"

namespace kvtest {

// KAVRON_TEST_VARIANT_BUILD is set by tests/support/CMakeLists.txt: 0 in kv_testsupport, 1 in
// its variant twin.
bool VariantBuild() { return KAVRON_TEST_VARIANT_BUILD != 0; }

const char* const kListedBlocksKey = "\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks";

// A variant station is set up with DB3 and DB12 in the PLC manager's list: the PLC link puts the
// machine yield counter back into DB3 when it is built, and the bins, tape stations and lot
// quantities their counters into DB12 as they are made; each says so in a box when its block is
// missing.
const char* const kListedBlocks[] = {"DB 3", "DB 12"};

void PrepareTestHome()
{
    if (!VariantBuild()) return;
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(kListedBlocksKey, true)) return;
    for (const char* block : kListedBlocks) reg.WriteInteger(block, 8096);
}

void ForgetListedBlocks()
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(kListedBlocksKey, false)) return;
    for (const char* block : kListedBlocks)
        if (reg.ValueExists(block)) reg.DeleteValue(block);
}

}  // namespace kvtest
