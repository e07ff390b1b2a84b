// The variant error window, bound in one place: what it reaches (the main window's PLC link,
// message table, settings and Reset Error button, the machine data, the collet and clamper
// counters, the SECS/GEM link, the QM host link and the QM host behind a serial tester link), and
// the hooks of the other windows and links that post to it.
#include "app/ErrorMsgBinding.h"

#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PCPLC.h"
#include "reports/MachineData.h"
#include "secsgem/SecsGemForm.h"
#include "sequence/MainThreadHost.h"
#include "ui/main/ErrorMsg.h"

#include <memory>

namespace {

std::unique_ptr<CColletOrClamperActivation>& ColletOrClamperOwner()
{
    static std::unique_ptr<CColletOrClamperActivation> owner;
    return owner;
}

}  // namespace

CColletOrClamperActivation* ProgramColletOrClamper()
{
    std::unique_ptr<CColletOrClamperActivation>& owner = ColletOrClamperOwner();
    if (!owner && frmMainForm && frmMainForm->PCPLC)
        owner = std::make_unique<CColletOrClamperActivation>();
    return owner.get();
}

TErrorWindowPeers ProgramErrorWindowPeers()
{
    TErrorWindowPeers p;
    p.Plc = []() -> TPCPLC* { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; };
    p.Messages = []() -> const CStringTable* {
        return frmMainForm ? frmMainForm->StringTable.get() : nullptr;
    };
    p.Settings = []() -> const TGlobalVariable* { return ProgramSettings(); };
    p.MachineData = [] { return CMachineData::GetInstance(); };
    p.ColletOrClamper = ProgramColletOrClamper;
    p.SecsGem = []() -> TSecsGemTHDataClientTCPIP* {
        return frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    };
    p.QMLink = QmHostLink;
    p.QMHostTester = []() -> TMC300B* { return frmTester ? frmTester->QMHostTester() : nullptr; };
    p.SetMainResetEnabled = [](bool enabled) {
        if (!frmMainForm) return;
        if (auto* button =
                dynamic_cast<vcl::TControl*>(frmMainForm->FindComponent("btnResetError")))
            button->setEnabled(enabled);
    };
    return p;
}

void BindErrorWindow()
{
    BindErrorWindowLinks(TfrmErrorMsg::Wiring(), ProgramErrorWindowPeers());
    TfrmSECSGEM::Wiring().Links.PostTcpIpError = PostTcpIpErrorToWindow;
}

void PostProgramErrorToWindow(const AnsiString& text, const AnsiString& errorType, bool alarm,
                              bool stopRequest)
{
    if (frmErrorMsg) frmErrorMsg->PostProgramError(text, errorType, alarm, stopRequest);
}

void PostTcpIpErrorToWindow(const AnsiString& text, const AnsiString& errorType, bool alarm,
                            bool stopRequest)
{
    if (frmErrorMsg) frmErrorMsg->PostTcpIpError(text, errorType, alarm, stopRequest);
}

std::function<void(const AnsiString& text)> ErrorWindowProgramMessage()
{
    return [](const AnsiString& text) { PostProgramErrorToWindow(text, "", false, false); };
}

void BindErrorWindowHooks(TMainThreadHost& host)
{
    // The cycle's messages (yield alarm, reel colour, limits) raise their own requests first.
    host.PostProgramError = ErrorWindowProgramMessage();
    // The worker has put the number into the settings before its synchronised call.
    host.ShowPlcError = [](int) {
        if (frmErrorMsg) frmErrorMsg->ShowPlcError();
    };
    host.ResetErrorIfVisible = [] {
        if (frmErrorMsg) frmErrorMsg->ResetErrorIfVisible();
    };
}

void ResetErrorWindow()
{
    if (frmErrorMsg) frmErrorMsg->btnResetErrorClick(frmErrorMsg);
}

void ShowErrorWindow()
{
    if (frmErrorMsg) frmErrorMsg->Show();
}

void BlinkErrorWindow()
{
    if (frmErrorMsg) frmErrorMsg->BlinkCategoryPicture();
}
