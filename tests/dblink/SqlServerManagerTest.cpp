// The database link's login settings in the registry, its sealed password and its answer while
// the database library is not in the build.
#include "core/SealedSecret.h"
#include "dblink/BinSlip.h"
#include "dblink/SqlServerManager.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "tests/support/KeyFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string RecipeSettings =
    std::string(CSqlServerManager::RecipeManagementKey) + "\\Settings";
const std::string SlipSettings = std::string(CSqlServerManager::BinSlipKey) + "\\Settings";

bool Exists(const std::string& key, const char* name)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    return reg.OpenKey(key, false) && reg.ValueExists(name);
}

std::string Stored(const std::string& key, const char* name)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(key, false) || !reg.ValueExists(name)) return "<none>";
    return reg.ReadString(name);
}

void Put(const std::string& key, const char* name, const std::string& value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
}

TEST(SqlServerManager, AFreshKeyGetsTheDefaultsWithTheSecretSealedAndTheNextStartReadsThem)
{
    {
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        EXPECT_EQ(link.GetUserName(), "TestRecipe");
        EXPECT_EQ(link.GetPassword(), CSqlServerManager::DefaultPassword);
        EXPECT_FALSE(link.ActivateSqlServerRecipeManagement);
    }
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerUserName"), "TestRecipe");
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerDatabaseName"), "CustM_TestRecipe");
    EXPECT_EQ(Stored(RecipeSettings, "OdbcConnectionString"), "ODBC Driver 11 for SQL Server");
    EXPECT_EQ(Stored(RecipeSettings, "RegistryPath"), CSqlServerManager::RecipeManagementKey);
    const std::string secret = Stored(RecipeSettings, "SqlServerPassword");
    EXPECT_TRUE(sealed::IsSealed(secret));
    EXPECT_EQ(secret.find(CSqlServerManager::DefaultPassword), std::string::npos);
    EXPECT_TRUE(Exists(RecipeSettings, "ActivateSqlServerRecipeManagement"));
    EXPECT_TRUE(Exists(RecipeSettings, "ActivatePrioritySelectionAccordingToMachineID"));

    {
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        link.SetServerName("SQL01\\FLOOR");
        link.SetUserName("handler");
        link.SetPassword("n3w pa55;'");
        link.SetDatabaseName("Recipes");
        link.SetOdbcDriver("ODBC Driver 18 for SQL Server");
        EXPECT_TRUE(link.SetActivateRecipeManagement(true));
        EXPECT_TRUE(link.SetActivatePriorityByMachineId(true));
    }
    EXPECT_TRUE(sealed::IsSealed(Stored(RecipeSettings, "SqlServerPassword")));
    CSqlServerManager again(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(again.GetServerName(), "SQL01\\FLOOR");
    EXPECT_EQ(again.GetUserName(), "handler");
    EXPECT_EQ(again.GetPassword(), "n3w pa55;'");
    EXPECT_EQ(again.GetDatabaseName(), "Recipes");
    EXPECT_EQ(again.GetOdbcDriver(), "ODBC Driver 18 for SQL Server");
    EXPECT_TRUE(again.ActivateSqlServerRecipeManagement);
    EXPECT_TRUE(again.ActivatePrioritySelectionAccordingToMachineID);
}

TEST(SqlServerManager, TheBinSlipLinkNeverStoresTheRecipeSwitches)
{
    CSqlServerManager link(CSqlServerManager::BinSlipKey, false);
    EXPECT_TRUE(link.SetActivateRecipeManagement(true));
    link.SetActivatePriorityByMachineId(true);
    EXPECT_TRUE(link.ActivateSqlServerRecipeManagement);  // in memory only
    EXPECT_FALSE(Exists(SlipSettings, "ActivateSqlServerRecipeManagement"));
    EXPECT_FALSE(Exists(SlipSettings, "ActivatePrioritySelectionAccordingToMachineID"));
    EXPECT_FALSE(
        CSqlServerManager(CSqlServerManager::BinSlipKey, false).ActivateSqlServerRecipeManagement);
}

TEST(SqlServerManager, AnOlderClearPasswordIsReadAndSealedAtOnce)
{
    Put(RecipeSettings, "SqlServerPassword", "plainOld");
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(link.GetPassword(), "plainOld");
    const std::string stored = Stored(RecipeSettings, "SqlServerPassword");
    EXPECT_TRUE(sealed::IsSealed(stored));
    EXPECT_EQ(stored.find("plainOld"), std::string::npos);
    EXPECT_EQ(CSqlServerManager(CSqlServerManager::RecipeManagementKey, true).GetPassword(),
              "plainOld");
}

TEST(SqlServerManager, ASealedPasswordThisMachineCannotOpenIsKeptUntilANewOneIsSet)
{
    const std::string foreign = "sealed1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    Put(RecipeSettings, "SqlServerPassword", foreign);
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(link.GetPassword(), "");
    link.SetServerName("other");  // a save of the group
    link.SetPassword("");         // the setup's empty edit over it
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerPassword"), foreign);
    link.SetPassword("fresh");
    EXPECT_NE(Stored(RecipeSettings, "SqlServerPassword"), foreign);
    EXPECT_EQ(CSqlServerManager(CSqlServerManager::RecipeManagementKey, true).GetPassword(),
              "fresh");
}

constexpr const char* kMachineKey = "C:\\ProgramData\\Kavron\\MachineKey.bin";

// A damaged key: the new password is not stored and the setter says so; the stored one stays.
TEST(SqlServerManager, APasswordThatCannotBeSealedIsNotStoredAndSaysWhy)
{
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    ASSERT_TRUE(link.SetPassword("first"));
    const std::string stored = Stored(RecipeSettings, "SqlServerPassword");
    kvtest::WriteKeyFile(kMachineKey, "damaged");
    EXPECT_FALSE(link.SetPassword("second"));
    EXPECT_NE(link.PasswordProblem().find("damaged"), std::string::npos) << link.PasswordProblem();
    EXPECT_EQ(link.GetPassword(), "first");
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerPassword"), stored);
    EXPECT_FALSE(link.SaveSettings()) << "a save cannot seal either";
}

// A deleted key is not made anew behind the stored value's back: the load tells why the
// password is gone, and the value stays stored for a key put back.
TEST(SqlServerManager, ADeletedKeyIsReportedAndNotReplacedByTheLoad)
{
    {
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        ASSERT_TRUE(link.SetPassword("kept"));
    }
    const std::string key = rtl::ReadWholeFile(kMachineKey);
    const std::string stored = Stored(RecipeSettings, "SqlServerPassword");
    ASSERT_TRUE(DeleteFile(kMachineKey));
    {
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        EXPECT_EQ(link.GetPassword(), "");
        EXPECT_NE(link.PasswordProblem().find("missing"), std::string::npos)
            << link.PasswordProblem();
        EXPECT_FALSE(sealed::KeyPresent());
        EXPECT_EQ(Stored(RecipeSettings, "SqlServerPassword"), stored);
    }
    kvtest::WriteKeyFile(kMachineKey, key);
    CSqlServerManager restored(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(restored.GetPassword(), "kept");
    EXPECT_EQ(restored.PasswordProblem(), "");
}

TEST(SqlServerManager, AnEditedRegistryPathRedirectsTheLaterSaves)
{
    const std::string moved = "\\Software\\Velmarke\\Kavron\\MovedSql";
    Put(RecipeSettings, "RegistryPath", moved);
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(link.GetRegistryPath(), moved);
    link.SetUserName("elsewhere");
    EXPECT_EQ(Stored(moved + "\\Settings", "SqlServerUserName"), "elsewhere");
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerUserName"), "TestRecipe");
}

TEST(SqlServerManager, WithoutTheDatabaseLibraryEveryCallRefusesHonestly)
{
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    link.SetPassword("TopSecret9");
    EXPECT_NE(link.ConnectDatabase(), 0);
    const std::string status = link.GetStatusText();
    EXPECT_NE(status.find("not part of this build"), std::string::npos) << status;
    EXPECT_EQ(status.find("TopSecret9"), std::string::npos);
    EXPECT_FALSE(link.WriteRecipeFileHeader());
    // Below 1 would mean recipe rows are waiting in the recipe file.
    EXPECT_GE(link.RetrieveDevice(0, "DEV1", "M01"), 1);
    link.DisconnectDatabase();
}

TEST(SqlServerManager, DeviceTableByMachineKind)
{
    const struct {
        int kind;
        const char* table;
    } cases[] = {{0, "Sorter"}, {1, "Taper"},  {2, "Hybrid"},
                 {3, "Sorter"}, {4, "Sorter"}, {-1, "Sorter"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSqlServerManager::DeviceTable(c.kind), c.table) << c.kind;
}

TEST(SqlServerManager, TheBinSlipTakesAnEarlierInstallationsLoginOnceIntoItsOwnLink)
{
    Put(CBinSlip::LegacySqlKey, "SqlServerName", "OLDSQL");
    Put(CBinSlip::LegacySqlKey, "SqlServerUserName", "slipper");
    Put(CBinSlip::LegacySqlKey, "SqlServerPassword", "clearOld");
    Put(CBinSlip::LegacySqlKey, "OdbcConnectionString", "SQL Server");
    {
        CBinSlip slip;
        EXPECT_EQ(slip.GetSqlServerName(), "OLDSQL");
        EXPECT_EQ(slip.GetSqlServerUserName(), "slipper");
        EXPECT_EQ(slip.GetSqlServerPassword(), "clearOld");
        EXPECT_EQ(slip.GetOdbcConnectionString(), "SQL Server");
        EXPECT_EQ(slip.GetSqlServerDatabaseName(), "CustM_TestRecipe");  // the link's default
    }
    EXPECT_TRUE(sealed::IsSealed(Stored(SlipSettings, "SqlServerPassword")));
    EXPECT_FALSE(Exists(CBinSlip::LegacySqlKey, "SqlServerPassword"));
    // Once moved, the link's own values stand.
    Put(CBinSlip::LegacySqlKey, "SqlServerName", "STALE");
    CBinSlip later;
    later.SetSqlServerName("NEWSQL");
    EXPECT_EQ(CBinSlip().GetSqlServerName(), "NEWSQL");
    EXPECT_EQ(CBinSlip().GetSqlServerPassword(), "clearOld");
}

}  // namespace
