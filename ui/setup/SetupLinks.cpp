#include "ui/setup/SetupLinks.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "station/Station.h"

namespace setup {

TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }

const CStringTable& Messages()
{
    static const CStringTable fallback;
    return StationMain() && StationMain()->StringTable ? *StationMain()->StringTable : fallback;
}

}  // namespace setup
