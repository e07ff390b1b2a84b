#include "ui/setup/SetupLinks.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "ui/main/MainForm.h"

namespace setup {

TGlobalVariable* Settings() { return frmMainForm ? frmMainForm->GlobalVar.get() : nullptr; }

const CStringTable& Messages()
{
    static const CStringTable fallback;
    return frmMainForm && frmMainForm->StringTable ? *frmMainForm->StringTable : fallback;
}

}  // namespace setup
