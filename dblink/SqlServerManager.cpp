#include "dblink/SqlServerManager.h"

#include "core/SealedSecret.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"

namespace {

constexpr const char* kNoLibrary =
    "The database library (Quindle) is not part of this build: no connection to the SQL Server "
    "is made.";

using registry::Missing;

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
            {"RegistryPath", &M::registryPath_, Missing::WriteMember},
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
    if (stored) {
        AnsiString clear;
        if (sealed::Unseal(text, clear)) {
            SqlServerPassword = clear;
        } else {
            unreadablePassword_ = text;
            SqlServerPassword.clear();
        }
    }
    // A missing value or an older installation's clear one is sealed at once.
    if (!stored || !sealed::IsSealed(text)) {
        AnsiString box;
        if (sealed::Seal(SqlServerPassword, box)) reg.WriteString("SqlServerPassword", box);
    }
}

void CSqlServerManager::SavePassword(TRegistry& reg) const
{
    // Without the machine's key the stored value stays as it was: never the clear password.
    AnsiString text = unreadablePassword_;
    if (!text.empty() || sealed::Seal(SqlServerPassword, text))
        reg.WriteString("SqlServerPassword", text);
}

bool CSqlServerManager::LoadSettings()
{
    // The load finishes under the key it opened, even when "RegistryPath" moves later saves.
    return registry::WithKey(HKEY_LOCAL_MACHINE, registryPath_ + "\\Settings",
                             [this](TRegistry& reg) {
                                 registry::LoadRows(reg, *this, Rows::BeforePassword());
                                 LoadPassword(reg);
                                 registry::LoadRows(reg, *this, Rows::AfterPassword());
                                 if (withRecipeSwitches_)
                                     registry::LoadRows(reg, *this, Rows::RecipeSwitches());
                             });
}

bool CSqlServerManager::SaveSettings()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, registryPath_ + "\\Settings",
                             [this](TRegistry& reg) {
                                 registry::SaveRows(reg, *this, Rows::BeforePassword());
                                 SavePassword(reg);
                                 registry::SaveRows(reg, *this, Rows::AfterPassword());
                                 if (withRecipeSwitches_)
                                     registry::SaveRows(reg, *this, Rows::RecipeSwitches());
                             });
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

void CSqlServerManager::SetPassword(const AnsiString& text)
{
    // The unreadable stored value stands until a new password is typed over the empty one.
    if (!unreadablePassword_.empty() && text.empty()) {
        SaveSettings();
        return;
    }
    unreadablePassword_.clear();
    SqlServerPassword = text;
    SaveSettings();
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
