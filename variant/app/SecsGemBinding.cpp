#include "app/SecsGemBinding.h"

#include "app/MainForm.h"
#include "secsgem/SecsGemForm.h"

void BindSecsGem()
{
    TSecsGemWiring& wiring = TfrmSECSGEM::Wiring();
    wiring.Globals = ProgramSettings;
    wiring.Links.CycleTexts = [] {
        if (!frmMainForm) return std::array<AnsiString, 3>{};
        return std::array<AnsiString, 3>{frmMainForm->TestTimeText, frmMainForm->UphText,
                                         frmMainForm->CycleTimeText};
    };
}
