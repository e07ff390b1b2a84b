#include "dblink/SqlServerManager.h"

#include "core/SealedSecret.h"
#include "plc/RegistryValues.h"
#include "platform/registry/Registry.h"

namespace {

constexpr const char* kNoLibrary =
    "The database library (Quindle) is not part of this build: no connection to the SQL Server "
    "is made.";

}  // namespace

CSqlServerManager::CSqlServerManager(const AnsiString& registryPath, bool withRecipeSwitches)
    : withRecipeSwitches_(withRecipeSwitches), registryPath_(registryPath)
{
    LoadSettings();
}

bool CSqlServerManager::LoadSettings()
{
    using plcreg::ReadOrCreate;
    // The load finishes under the key it opened, even when "RegistryPath" moves later saves.
    return plcreg::WithKey(
        HKEY_LOCAL_MACHINE, registryPath_ + "\\Settings", [this](TRegistry& reg) {
            ReadOrCreate(reg, "SqlServerName", SqlServerName);
            ReadOrCreate(reg, "SqlServerUserName", SqlServerUserName);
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
            ReadOrCreate(reg, "SqlServerDatabaseName", SqlServerDatabaseName);
            ReadOrCreate(reg, "OdbcConnectionString", OdbcConnectionString);
            ReadOrCreate(reg, "RegistryPath", registryPath_);
            if (withRecipeSwitches_) {
                ReadOrCreate(reg, "ActivateSqlServerRecipeManagement",
                             ActivateSqlServerRecipeManagement);
                ReadOrCreate(reg, "ActivatePrioritySelectionAccordingToMachineID",
                             ActivatePrioritySelectionAccordingToMachineID);
            }
        });
}

// False also when the password could not be sealed; the other values are written all the same.
bool CSqlServerManager::SaveSettings()
{
    bool sealFailed = false;
    const bool saved = plcreg::WithKey(
        HKEY_LOCAL_MACHINE, registryPath_ + "\\Settings", [this, &sealFailed](TRegistry& reg) {
            reg.WriteString("SqlServerName", SqlServerName);
            reg.WriteString("SqlServerUserName", SqlServerUserName);
            // Without the machine's key the stored value stays as it was: never
            // the clear password; the save then reports its failure.
            AnsiString text = unreadablePassword_;
            if (!text.empty() || sealed::Seal(SqlServerPassword, text)) {
                reg.WriteString("SqlServerPassword", text);
            } else {
                sealFailed = true;
                passwordProblem_ = sealed::LastError();
            }
            reg.WriteString("SqlServerDatabaseName", SqlServerDatabaseName);
            reg.WriteString("OdbcConnectionString", OdbcConnectionString);
            reg.WriteString("RegistryPath", registryPath_);
            if (withRecipeSwitches_) {
                reg.WriteBool("ActivateSqlServerRecipeManagement",
                              ActivateSqlServerRecipeManagement);
                reg.WriteBool("ActivatePrioritySelectionAccordingToMachineID",
                              ActivatePrioritySelectionAccordingToMachineID);
            }
        });
    return saved && !sealFailed;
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

int CSqlServerManager::ConnectDatabase()
{
    statusText_ = kNoLibrary;
    sqlText_.clear();
    return NoDatabaseLibrary;
}

void CSqlServerManager::DisconnectDatabase() {}

bool CSqlServerManager::WriteRecipeFileHeader()
{
    statusText_ = kNoLibrary;
    return false;
}

int CSqlServerManager::RetrieveDevice(int, const AnsiString&, const AnsiString&)
{
    statusText_ = kNoLibrary;
    return NoDatabaseLibrary;
}
