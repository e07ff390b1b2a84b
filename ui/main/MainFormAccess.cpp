// Access levels of the main window: the four bands of its tool buttons and menu items, the
// per-item levels an engineer keeps in the registry, the login by staff ID and the default
// operator account the automatic log-off falls back to.
//
// The controls are found by their design names, so a band rule for a control that no window has
// made (yet) changes nothing.
#include "core/GlobalVariable.h"
#include "core/PasswordHash.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/MainForm.h"
#include "ui/setup/Password.h"
#include "ui/setup/UserRow.h"

#include <algorithm>
#include <utility>

namespace {

// The lowest band in which each control is enabled: 0 every level, 5 from 5, 8 from 8, 10 from
// 10. The bands compare the signed level, so a negative level is the operator's band.
const std::pair<const char*, int> kBands[] = {
    {"btnErrMsgHistory", 0},
    {"btnServoRef", 0},
    {"btnStepperRef", 0},
    {"btnManualMode", 5},
    {"btnStartLot", 5},
    {"btnMachineSetup", 5},
    {"btnBinSorter", 5},
    {"btnTester", 5},
    {"btnBarcode", 5},
    {"btnDetape", 5},
    {"btnProductDirectory", 8},
    {"btnBinDef", 8},
    {"btnReelType", 8},
    {"btnShiftSetup", 8},
    {"btnLotControl", 8},
    {"btnExit", 8},
    {"btnSysSetup", 8},
    {"btnEditErrMsg", 8},
    {"btnSysPwdSetup", 10},
    {"mnuStartLot", 5},
    {"mnuRunMES", 5},
    {"mnuRunIPCOMM", 5},
    {"mnuRunQDrive", 5},
    {"mnuTesterOnline", 5},
    {"mnuScannerOnline", 5},
    {"mnuVisionOnline", 5},
    {"mnuMachineSetup", 5},
    {"mnuManualMode", 5},
    {"mnuBinSorterQty", 5},
    {"mnuErrorHistory", 5},
    {"mnuFlexiBinSorterMap", 5},
    {"mnuLifespanCounter", 5},
    {"mnuExit", 8},
    {"mnuAlert", 8},
    {"mnuProductDirectory", 8},
    {"mnuBinDef", 8},
    {"mnuReelSetup", 8},
    {"mnuShiftSetup", 8},
    {"mnuLotControl", 8},
    {"mnuErrorMsgSetup", 8},
    {"mnuSystemSetup", 8},
    {"mnuModuleSetup", 8},
    {"mnuAliasMapping", 8},
    {"mnuUserPLCSettings", 8},
    {"mnuCodeTable", 8},
    {"mnuPLCIOMonitor", 8},
    {"mnuOtherRejectBinMap", 8},
    {"mnuVisionRejectBinMap", 8},
    {"mnuSystemPassword", 10},
    {"mnuSystemAccessLevelSetup", 10},
};

// The band's floor of a level: 0 (4 and below), 5 (5 to 7), 8 (8 and 9), 10 (10 and above).
int BandOf(int level)
{
    if (level >= 10) return 10;
    if (level >= 8) return 8;
    if (level >= 5) return 5;
    return 0;
}

void SetEnabled(vcl::TComponent* c, bool on)
{
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(c))
        item->setEnabled(on);
    else if (auto* control = dynamic_cast<vcl::TControl*>(c))
        control->setEnabled(on);
}

constexpr const char* kAccessLevelKey = "\\Software\\Velmarke\\Kavron\\AccessLevel\\";
constexpr const char* kAutoLogOffKey = "\\Software\\Velmarke\\Kavron\\UiAutoLogOffForHigherLevel";
constexpr const char* kDefaultPasswordValue = "DefaultOperatorPassword";
constexpr const char* kBuiltInDefaultPassword = "954";

// The user table "access.DB" of the alias Orvo, opened for writing. A machine that has none yet
// gets an empty one in its layout, keyed on the staff ID.
void OpenUserTable(db::TTable& table)
{
    table.setDatabaseName("Orvo");
    table.setTableName("access.DB");
    if (!table.Exists()) {
        table.FieldDefs()->Add("Staff ID", db::ftString, 20, true);
        table.FieldDefs()->Add("Name", db::ftString, 40);
        table.FieldDefs()->Add("Access Level", db::ftSmallint);
        table.FieldDefs()->Add("Password", db::ftString, 255);
        table.IndexDefs()->Add("", "Staff ID", {db::TIndexOption::ixPrimary});
        table.CreateTable();
    }
    table.setReadOnly(false);
    table.Open();
}

// A field of the current record, or the fallback when it is empty or cannot be read.
AnsiString TextOr(db::TTable& table, const char* field, const AnsiString& fallback)
{
    try {
        db::TField* f = table.FieldByName(field);
        return f->IsNull() ? fallback : f->AsString();
    } catch (const std::exception&) {
        return fallback;
    }
}

std::int16_t LevelOf(db::TTable& table)
{
    try {
        db::TField* f = table.FieldByName("Access Level");
        if (f->IsNull()) return 5;
        // A row edited outside the program may hold anything: the levels are 0 to 10.
        return static_cast<std::int16_t>(std::clamp(f->AsInteger(), 0, int(userrow::kTopLevel)));
    } catch (const std::exception&) {
        return 5;
    }
}

}  // namespace

void TfrmMainForm::ApplyAccessLevel()
{
    if (!GlobalVar) return;
    const int band = BandOf(GlobalVar->AccessLevel);
    for (const auto& [name, floor] : kBands) SetEnabled(FindComponent(name), band >= floor);
}

int TfrmMainForm::ExitLevel()
{
    auto* exit = dynamic_cast<vcl::TMenuItem*>(FindComponent("mnuExit"));
    return exit ? exit->Tag() : 8;
}

AnsiString TfrmMainForm::DefaultOperatorPasswordHash()
{
    AnsiString stored;
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kAutoLogOffKey, true)) return "";
        stored = reg.ValueExists(kDefaultPasswordValue) ? reg.ReadString(kDefaultPasswordValue)
                                                        : AnsiString(kBuiltInDefaultPassword);
        if (CPasswordHash::IsHash(stored)) return stored;
        // A missing setting or one left in the clear by hand: kept from now on as its hash.
        AnsiString hash;
        if (!CPasswordHash::Hash(stored, hash)) return "";
        reg.WriteString(kDefaultPasswordValue, hash);
        return hash;
    } catch (const ERegistryException&) {
        AnsiString hash;
        return CPasswordHash::Hash(stored.empty() ? AnsiString(kBuiltInDefaultPassword) : stored,
                                   hash)
                   ? hash
                   : AnsiString();
    }
}

void TfrmMainForm::EnsureDefaultUser(const AnsiString& staffId, const AnsiString& name,
                                     std::int16_t level, const AnsiString& password)
{
    if (!GlobalVar || !GlobalVar->ActivateUiAutoLogOffForHigherLevel) return;
    TGlobalVariable& g = *GlobalVar;
    AutoLogOffRemaining = static_cast<std::int16_t>(g.UiAutoLogOffForHigherLevelTimeOut);
    bool found = false;
    std::int16_t foundLevel = 5;
    try {
        db::TTable table;
        OpenUserTable(table);
        found = table.Locate("Staff ID", db::Variant(staffId));
        if (found) foundLevel = LevelOf(table);
    } catch (const std::exception&) {
        found = false;  // the insert below says why the table cannot be used
    }
    if (found) {
        g.AccountLevel = foundLevel;
        return;
    }
    if (!InsertUserAccount(staffId, name, level, password)) {
        vcl::Dialogs::MessageBox("Unable to create " + name +
                                     " account in data storage, please manual create the user "
                                     "account before continue to run mc !",
                                 "User Account Creation", vcl::MB_OK | vcl::MB_ICONWARNING);
    }
    g.AccountLevel = level;
}

bool TfrmMainForm::InsertUserAccount(const AnsiString& staffId, const AnsiString& name,
                                     std::int16_t level, const AnsiString& password)
{
    db::TQuery query;
    query.setDatabaseName("ORVO");
    query.SQL()->Add(
        "INSERT INTO \"access\" (\"Staff ID\", \"Name\", \"Access Level\", "
        "\"Password\")");
    query.SQL()->Add("VALUES (:StaffID, :Name, :AccessLevel, :Password)");
    try {
        {
            // The table is made in its layout on a machine that has none yet.
            db::TTable table;
            OpenUserTable(table);
        }
        query.ParamByName("StaffID")->setAsString(staffId);
        query.ParamByName("Name")->setAsString(name);
        query.ParamByName("AccessLevel")->setAsSmallInt(level);
        query.ParamByName("Password")->setAsString(password);
        if (!query.Prepared()) query.Prepare();
        query.ExecSQL();
        return true;
    } catch (const std::exception&) {
        AnsiString text;
        for (int i = 0; i < query.SQL()->Count(); ++i)
            text += (i ? "\r\n" : "") + query.SQL()->Strings(i);
        vcl::Dialogs::MessageBox(text, "Add User Accout", vcl::MB_OK | vcl::MB_ICONSTOP);
        query.Close();
        return false;
    }
}

void TfrmMainForm::SetLoginState(bool loggedIn, std::int16_t level, const AnsiString& staffId,
                                 const AnsiString& name)
{
    if (!GlobalVar) return;
    GlobalVar->PasswordOk = loggedIn;
    GlobalVar->AccessLevel = loggedIn ? level : std::int16_t(0);
    GlobalVar->StaffID = loggedIn ? staffId : AnsiString();
    txtStaffID->setCaption(GlobalVar->StaffID);
    lblOperator->setCaption(name);
}

void TfrmMainForm::BindLoginDialog()
{
    // Looked up at each call: the dialog outlives any one main window.
    TfrmPassword::TLinks& l = TfrmPassword::Links;
    l.CustomerID = [] { return frmMainForm ? frmMainForm->CustomerID.load() : 0; };
    l.SystemPasswordLevel = [] {
        return frmMainForm && frmMainForm->mnuSystemPassword ? frmMainForm->mnuSystemPassword->Tag()
                                                             : 8;
    };
    l.SetLoginState = [](bool loggedIn, std::int16_t level, const AnsiString& staffId,
                         const AnsiString& name) {
        if (frmMainForm) frmMainForm->SetLoginState(loggedIn, level, staffId, name);
    };
    l.ApplyAccessLevel = [] {
        if (frmMainForm) frmMainForm->ApplyAccessLevel();
    };
}

void TfrmMainForm::LoginAs(const AnsiString& staffId)
{
    if (!GlobalVar) return;
    bool found = false;
    try {
        db::TTable table;
        OpenUserTable(table);
        if (table.Locate("Staff ID", db::Variant(staffId))) {
            found = true;
            SetLoginState(true, LevelOf(table), TextOr(table, "Staff ID", "operator"),
                          TextOr(table, "Name", "Operator"));
        }
    } catch (const std::exception&) {
        found = false;
    }
    // Without its row nobody is logged in: the level the last user had must not stay in force.
    if (!found) SetLoginState(false, 0, "", "Invalid User");
    ApplyAccessLevel();
}

void TfrmMainForm::ApplyMenuItemAccessLevels()
{
    if (CustomerID == 0 || !GlobalVar || !mnuMainMenu) return;
    const TGlobalVariable& g = *GlobalVar;
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(kAccessLevelKey, true);
        vcl::TMenuItem* top = mnuMainMenu->Items();
        for (int i = 0; i < top->Count(); ++i) {
            vcl::TMenuItem* item = top->Items(i);
            TRegistry menu(KEY_ALL_ACCESS);
            menu.setRootKey(HKEY_LOCAL_MACHINE);
            if (!menu.OpenKey(AnsiString(kAccessLevelKey) + "MainMenu\\" + item->Name(), true))
                continue;
            for (int j = 0; j < item->Count(); ++j) {
                vcl::TMenuItem* sub = item->Items(j);
                if (!sub || sub->Caption() == "-") continue;
                if (!g.PasswordOk)
                    sub->setEnabled(false);
                else if (!sub->Name().empty() && menu.ValueExists(sub->Name()))
                    sub->setEnabled(g.AccessLevel >= menu.ReadInteger(sub->Name()));
            }
        }
    } catch (const ERegistryException&) {
        // A level of another type: the items keep the states the bands gave them.
    }
}
