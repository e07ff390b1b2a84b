#include "app/SecsGemBinding.h"

#include "app/MainForm.h"
#include "plc/PCPLC.h"
#include "secsgem/SecsGemForm.h"

void BindSecsGem()
{
    TSecsGemWiring& wiring = TfrmSECSGEM::Wiring();
    wiring.Globals = ProgramSettings;
    // The figures the main window's status bar shows, as the PLC link last computed them.
    wiring.Links.CycleTexts = [] {
        if (!frmMainForm || !frmMainForm->PCPLC) return std::array<AnsiString, 3>{};
        const TPCPLC& link = *frmMainForm->PCPLC;
        return std::array<AnsiString, 3>{link.TestTimeText(), link.UphText(), link.CycleTimeText()};
    };
}
