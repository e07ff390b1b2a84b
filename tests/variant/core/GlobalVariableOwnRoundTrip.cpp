// The variant program's own settings group for the round-trip test: the HIWIN tape motors under
// HKEY_LOCAL_MACHINE.
#include "tests/core/SettingsRoundTrip.h"

namespace settings {
const Rows& HiwinTapeMotorRows();  // the variant's GlobalVariableOwnTables.cpp
}  // namespace settings

namespace kvtest {

std::vector<Group> OwnRoundTripGroups()
{
    using G = TGlobalVariable;
    return {
        {"HIWIN tape motors",
         Call<&G::SaveHiwinTapeMotorSettings>,
         Call<&G::LoadHiwinTapeMotorSettings>,
         {&settings::HiwinTapeMotorRows()}},
    };
}

}  // namespace kvtest
