#include "dblink/SqlServerManager.h"

#include "core/SealedSecret.h"
#include "dbaccess/Quindle.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"

namespace {

using registry::Missing;

// The link's name in a refusal, after its registry path.
AnsiString LinkName(const AnsiString& registryPath)
{
    return registryPath == CSqlServerManager::BinSlipKey ? "bin slip" : "recipe management";
}

}  // namespace

CSqlServerManager::CSqlServerManager(const AnsiString& registryPath, bool withRecipeSwitches)
    : withRecipeSwitches_(withRecipeSwitches), registryPath_(registryPath)
{
    LoadSettings();
}

// The group's plain values around the sealed password, each read when stored and otherwise
// created from the member.
struct CSqlServerManager::Rows {
    using M = CSqlServerManager;
    using Table = registry::Rows<M>;
    static const Table& BeforePassword()
    {
        static const Table rows = {
            {"SqlServerName", &M::SqlServerName, Missing::WriteMember},
            {"SqlServerUserName", &M::SqlServerUserName, Missing::WriteMember},
        };
        return rows;
    }
    static const Table& AfterPassword()
    {
        static const Table rows = {
            {"SqlServerDatabaseName", &M::SqlServerDatabaseName, Missing::WriteMember},
            {"OdbcConnectionString", &M::OdbcConnectionString, Missing::WriteMember},
        };
        return rows;
    }
    static const Table& RecipeSwitches()
    {
        static const Table rows = {
            {"ActivateSqlServerRecipeManagement", &M::ActivateSqlServerRecipeManagement,
             Missing::WriteMember},
            {"ActivatePrioritySelectionAccordingToMachineID",
             &M::ActivatePrioritySelectionAccordingToMachineID, Missing::WriteMember},
        };
        return rows;
    }
};

void CSqlServerManager::LoadPassword(TRegistry& reg)
{
    const bool stored = reg.ValueExists("SqlServerPassword");
    const AnsiString text = stored ? reg.ReadString("SqlServerPassword") : AnsiString();
    unreadablePassword_.clear();
    passwordProblem_.clear();
    if (stored) {
        AnsiString clear;
        if (sealed::Unseal(text, clear)) {
            SqlServerPassword = clear;
        } else {
            unreadablePassword_ = text;
            passwordProblem_ = sealed::LastError();
            SqlServerPassword.clear();
        }
    }
    // A missing value or an older installation's clear one is sealed at once.
    if (!stored || !sealed::IsSealed(text)) {
        AnsiString box;
        if (sealed::Seal(SqlServerPassword, box)) reg.WriteString("SqlServerPassword", box);
    }
}

bool CSqlServerManager::SavePassword(TRegistry& reg)
{
    // Without the machine's key the stored value stays as it was: never the clear password;
    // the save then reports its failure.
    AnsiString text = unreadablePassword_;
    if (!text.empty() || sealed::Seal(SqlServerPassword, text)) {
        reg.WriteString("SqlServerPassword", text);
        return true;
    }
    passwordProblem_ = sealed::LastError();
    return false;
}

bool CSqlServerManager::LoadSettings()
{
    // The load finishes under the key it opened, even when "RegistryPath" moves later saves.
    return registry::WithKey(HKEY_LOCAL_MACHINE, registryPath_ + "\\Settings",
                             [this](TRegistry& reg) {
                                 registry::LoadRows(reg, *this, Rows::BeforePassword());
                                 LoadPassword(reg);
                                 registry::LoadRows(reg, *this, Rows::AfterPassword());
                                 // Kept for the installations that read it; a stored path never
                                 // moves where this link's login is saved.
                                 if (!reg.ValueExists("RegistryPath"))
                                     reg.WriteString("RegistryPath", registryPath_);
                                 if (withRecipeSwitches_)
                                     registry::LoadRows(reg, *this, Rows::RecipeSwitches());
                             });
}

// False also when the password could not be sealed; the other values are written all the same.
bool CSqlServerManager::SaveSettings()
{
    bool passwordSaved = true;
    const bool saved = registry::WithKey(
        HKEY_LOCAL_MACHINE, registryPath_ + "\\Settings", [this, &passwordSaved](TRegistry& reg) {
            registry::SaveRows(reg, *this, Rows::BeforePassword());
            passwordSaved = SavePassword(reg);
            registry::SaveRows(reg, *this, Rows::AfterPassword());
            reg.WriteString("RegistryPath", registryPath_);
            if (withRecipeSwitches_) registry::SaveRows(reg, *this, Rows::RecipeSwitches());
        });
    return saved && passwordSaved;
}

void CSqlServerManager::SetServerName(const AnsiString& text)
{
    SqlServerName = text;
    SaveSettings();
}

void CSqlServerManager::SetUserName(const AnsiString& text)
{
    SqlServerUserName = text;
    SaveSettings();
}

bool CSqlServerManager::SetPassword(const AnsiString& text)
{
    // The unreadable stored value stands until a new password is typed over the empty one.
    if (!unreadablePassword_.empty() && text.empty()) return SaveSettings();
    const AnsiString unreadable = unreadablePassword_, before = SqlServerPassword;
    unreadablePassword_.clear();
    SqlServerPassword = text;
    if (SaveSettings()) {
        passwordProblem_.clear();
        return true;
    }
    // Not stored: the value stored before stays, here as at the next start.
    unreadablePassword_ = unreadable;
    SqlServerPassword = before;
    return false;
}

void CSqlServerManager::SetDatabaseName(const AnsiString& text)
{
    SqlServerDatabaseName = text;
    SaveSettings();
}

void CSqlServerManager::SetOdbcDriver(const AnsiString& text)
{
    OdbcConnectionString = text;
    SaveSettings();
}

bool CSqlServerManager::SetActivateRecipeManagement(bool on)
{
    ActivateSqlServerRecipeManagement = on;
    return SaveSettings();
}

bool CSqlServerManager::SetActivatePriorityByMachineId(bool on)
{
    ActivatePrioritySelectionAccordingToMachineID = on;
    return SaveSettings();
}

AnsiString CSqlServerManager::DeviceTable(int machineKind)
{
    switch (machineKind) {
        case 1:
            return "Taper";
        case 2:
            return "Hybrid";
        default:
            return "Sorter";
    }
}

CSqlServerManager::SQLLoginData CSqlServerManager::Login() const
{
    return {OdbcConnectionString, SqlServerName, SqlServerUserName, SqlServerPassword,
            SqlServerDatabaseName};
}

void CSqlServerManager::CopyTexts()
{
    statusText_ = GetStatusMessage();
    sqlText_ = GetSQLString();
}

int CSqlServerManager::ConnectDatabase() { return ConnectWithLogin(Login()); }

int CSqlServerManager::ConnectWithLogin(const SQLLoginData& login)
{
    // No built-in login: an unset one is refused here, without the library, and names what is
    // missing (never a value).
    sqlText_.clear();
    AnsiString missing;
    const std::pair<const char*, const AnsiString*> needed[] = {
        {"ODBC driver", &login.OdbcDriver},
        {"server", &login.ServerName},
        {"user", &login.UserName},
        {"database", &login.DatabaseName},
    };
    for (const auto& [what, value] : needed)
        if (value->empty()) missing += AnsiString(missing.empty() ? "" : ", ") + what;
    if (!missing.empty()) {
        statusText_ = "No SQL Server login is set for the " + LinkName(registryPath_) + " link (" +
                      missing + " empty): enter it in the Module Setup before connecting.";
        return NoLogin;
    }
    if (!unreadablePassword_.empty() && login.Password.empty()) {
        statusText_ = "The stored SQL Server password of the " + LinkName(registryPath_) +
                      " link cannot be read (" + passwordProblem_ +
                      "): enter it again in the Module Setup.";
        return NoLogin;
    }
    const int result = ConnectToDatabase(login.OdbcDriver.c_str(), login.ServerName.c_str(),
                                         login.UserName.c_str(), login.Password.c_str(),
                                         login.DatabaseName.c_str());
    CopyTexts();
    return result;
}

void CSqlServerManager::DisconnectDatabase()
{
    Disconnect();
    CopyTexts();
}

bool CSqlServerManager::WriteRecipeFileHeader()
{
    const bool written = WriteTextHeaderRecord(RecipeTextFolder.c_str()) != 0;
    CopyTexts();
    return written;
}

int CSqlServerManager::RetrieveDevice(int machineKind, const AnsiString& deviceName,
                                      const AnsiString& machineId)
{
    const AnsiString table = DeviceTable(machineKind);
    const int result = RetrieveDeviceData(1, deviceName.c_str(), machineId.c_str(), table.c_str());
    CopyTexts();
    return result;
}

int CSqlServerManager::FindBinSlipRecord(const AnsiString& table, const BinSlipDllRecord& record)
{
    const int result = SelectBinSlipDataFromBinSlipInfo(table.c_str(), &record);
    CopyTexts();
    return result;
}

int CSqlServerManager::InsertBinSlipRecord(const AnsiString& table, const BinSlipDllRecord& record)
{
    const int result = InsertBinSlipDataIntoBinSlipInfo(table.c_str(), &record);
    CopyTexts();
    return result;
}
