#include "app/bindings/ProgramWiring.h"

#include "app/bindings/TesterHandOverPeers.h"
#include "links/tester/Tester.h"
#include "reports/VarianceCount.h"
#include "sequence/MainThreadHost.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/MainForm.h"

void BindProgramWiring()
{
    TfrmMainForm::ProgramDevices = ProgramDevices;
    TfrmMainForm::ProgramMainThreadHost = ProgramMainThreadHost;
    TfrmTester::ProgramHandOverPeers = [](TfrmTester& form) -> std::unique_ptr<IHandOverPeers> {
        return std::make_unique<TTesterHandOverPeers>(form);
    };
    TTfrmVarianceCount::ProgramPeers = MakeProgramVarianceCountPeers;
    TfrmDisplayBinsQty::ProgramPeers = ProgramBinDisplayPeers;
}
