// The variant main window's access: the user panel the login dialog fills, the login state it
// sets, the tool buttons and menu items its level enables, the password item, the User PLC
// Settings item (whose gate is the PLC user settings' own level), and the two start checks a
// logged-in operator answers: the manual mode's PC interlock and the host file link's open lot.
#include "app/FormShells.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "hostlink/HostFileLink.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/Password.h"
#include "ui/setup/SetupLinks.h"
#include "ui/main/SharedMainRows.h"

#include <utility>

namespace {

constexpr const char* kRefused = "Master password is not valid ! ";

// The level bands of the tool buttons and menu items: operator (0 to 4), 5 to 7, 8 and 9, 10 and
// above.
int BandOf(int level) { return level >= 10 ? 3 : level >= 8 ? 2 : level >= 5 ? 1 : 0; }

// Each control with the least band that enables it; a name the window does not have is passed
// over. Items of neither list (the SECS/GEM, bin-map and HIWIN items) keep their design.
const std::pair<const char*, int> kBands[] = {
    // Tool buttons.
    {"btnErrMsgHistory", 0},
    {"btnServoRef", 0},
    {"btnStepperRef", 0},
    {"btnManualMode", 1},
    {"btnStartLot", 1},
    {"btnMachineSetup", 1},
    {"btnBinSorter", 1},
    {"btnTester", 1},
    {"btnBarcode", 1},
    {"btnDetape", 1},
    {"btnProductDirectory", 2},
    {"btnBinDef", 2},
    {"btnReelType", 2},
    {"btnShiftSetup", 2},
    {"btnLotControl", 2},
    {"btnExit", 2},
    {"btnSysSetup", 2},
    {"btnEditErrMsg", 2},
    {"btnSysPwdSetup", 3},
    // The operator list.
    {"mnuStartLot", 1},
    {"mnuRunMES", 1},
    {"mnuRunIPCOMM", 1},
    {"mnuRunQDrive", 1},
    {"mnuTesterOnline", 1},
    {"mnuBarcode", 1},
    {"mnuVisionOnline", 1},
    {"mnuMachineSetup", 1},
    {"mnuOnlineManual", 1},
    {"mnuBinSorterQty", 1},
    {"mnuErrorHistory", 1},
    {"mnuFlexiBinSorterMap", 1},
    // The setup list; the System Password item only from level 10.
    {"mnuExit", 2},
    {"mnuAlert", 2},
    {"mnuProductDirectory", 2},
    {"mnuBinDef", 2},
    {"mnuReelSetup", 2},
    {"mnuShiftSetup", 2},
    {"mnuLotControl", 2},
    {"mnuErrorMsgSetup", 2},
    {"mnuSystemSetup", 2},
    {"mnuModules", 2},
    {"mnuAliasMapping", 2},
    {"mnuUserPLCSettings", 2},
    {"mnuCodeTable", 2},
    {"mnuPLCIOMonitor", 2},
    {"mnuSystemPassword", 3},
};

void SetEnabled(vcl::TComponent* c, bool on)
{
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(c)) item->setEnabled(on);
    if (auto* control = dynamic_cast<vcl::TControl*>(c)) control->setEnabled(on);
}

}  // namespace

// The running lot down the left of the user panel, the logged-in user's name beside it.
void TfrmMainForm::MakeUserPanel()
{
    using namespace vcl;
    const Style userText = Style().FontColor(clWhite).AutoSize(false);
    auto rows = mainrows::LotLabelRows<TfrmMainForm>(userText);
    rows.push_back(VCL_ROW(lblOperator)
                       .In("pnlUser")
                       .Like(userText)
                       .Caption("")
                       .Hint("Current User Name")
                       .Bounds(430, 8, 160, 18));
    Build(*this, FormRow("frmMainForm"), rows);
}

void TfrmMainForm::ShowLot(const AnsiString& chipType, const AnsiString& timeStamp,
                           const AnsiString& lotNo)
{
    txtProduct->setCaption(chipType);
    txtTimeStamp->setCaption(timeStamp);
    txtLotNo->setCaption(lotNo);
}

// A login that fails or ends empties the staff ID, in the settings and on the panel, so nobody's
// ID stands beside a logged-out program; the name shows what the dialog says ("Invalid User").
void TfrmMainForm::SetLoginState(bool loggedIn, std::int16_t level, const AnsiString& staffId,
                                 const AnsiString& name)
{
    TGlobalVariable* g = GlobalVariable.get();
    if (!g) return;
    g->PasswordOk = loggedIn;
    g->AccessLevel = loggedIn ? level : std::int16_t(0);
    g->StaffID = loggedIn ? staffId : AnsiString();
    txtStaffID->setCaption(g->StaffID);
    lblOperator->setCaption(name);
}

void TfrmMainForm::ApplyAccessLevel()
{
    if (!GlobalVariable) return;
    const int band = BandOf(GlobalVariable->AccessLevel);
    for (const auto& [name, floor] : kBands) SetEnabled(FindComponent(name), band >= floor);
}

void TfrmMainForm::mnuPasswordClick(vcl::TObject*)
{
    SetProgramMessage("Opening password dialog screen ");
    if (frmPassword) frmPassword->ShowModal();
    const TGlobalVariable* g = GlobalVariable.get();
    SetProgramMessage(g && g->PasswordOk ? "Master password is valid ! " : kRefused);
}

// Gated by the PLC user settings' own level, not by the item's Tag.
void TfrmMainForm::mnuUserPLCSettingsClick(vcl::TObject*)
{
    const TGlobalVariable* g = GlobalVariable.get();
    const int level = PLCUserSettings ? PLCUserSettings->SetLimitPasswordLevel : 9;
    if (!(g && g->PasswordOk && int(g->AccessLevel) >= level)) {
        SetProgramMessage(kRefused);
        return;
    }
    SetProgramMessage("Opening form for User PLC Settings");
    if (frmPLCUserSettings) {
        const setup::ModalOpening held(frmPLCUserSettings, level);
        frmPLCUserSettings->ShowModal();
    }
    SetProgramMessage(" ");
}

// The PC interlock holds while the manual mode's interlock button is greyed.
bool TfrmMainForm::NoPcInterlock()
{
    if (!frmManualMode || frmManualMode->btnRefStop->Enabled()) return true;
    const CStringTable messages;
    vcl::Dialogs::MessageBox((StringTable ? *StringTable : messages).GetMsgPCInterlockActive(),
                             "Manual Mode - PC Interlock", vcl::MB_OK);
    return false;
}

// A machine runs only on a lot the host file link has open: side 1's, or on the twin machine
// either side's.
bool TfrmMainForm::LotAllowsRun()
{
    const auto allows = [](int n) {
        const COrvoNet* side = HostSide(n);
        return side && side->AllowMachineToRun;
    };
    const bool twin = MachineType == 1;
    if (twin ? allows(1) || allows(2) : allows(1)) return true;
    vcl::Dialogs::MessageBox("Machine not allow to run or is End Lot !",
                             twin ? "Machine Action (AB)" : "Machine Action",
                             vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}
