// The database link's login settings in the registry, its sealed password, its refusal without a
// login, and its calls through the database library against the test PostgreSQL server.
#include "core/SealedSecret.h"
#include "dbaccess/Quindle.h"
#include "dblink/BinSlip.h"
#include "dblink/SqlServerManager.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "tests/dbaccess/Fixture.h"
#include "tests/dblink/TestServerLogin.h"
#include "tests/support/KeyFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The link is given its base key, but the values are stored one level down, in "Settings".
const std::string RecipeSettings =
    std::string(CSqlServerManager::RecipeManagementKey) + "\\Settings";
const std::string SlipSettings = std::string(CSqlServerManager::BinSlipKey) + "\\Settings";

bool Exists(const std::string& key, const char* name)
{
    // Opened without creating the key, so that looking for a value does not change what the test
    // is checking.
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
    // A failed ASSERT in a helper ends only the helper. The test is marked as failed but goes on
    // with its next line.
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
}

// No login ships with the program: a fresh key holds the local server and empty login values.
TEST(SqlServerManager, AFreshKeyGetsNoLoginWithTheSecretSealedAndTheNextStartReadsTheSetOne)
{
    {
        // The second argument tells whether this link stores the two recipe switches. The recipe
        // link passes true, the bin slip link false.
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        EXPECT_EQ(link.GetServerName(), "(local)");
        EXPECT_EQ(link.GetUserName(), "");
        EXPECT_EQ(link.GetPassword(), "");
        EXPECT_FALSE(link.ActivateSqlServerRecipeManagement);
    }
    for (const char* name : {"SqlServerUserName", "SqlServerDatabaseName", "OdbcConnectionString"})
        EXPECT_EQ(Stored(RecipeSettings, name), "") << name;
    EXPECT_EQ(Stored(RecipeSettings, "RegistryPath"), CSqlServerManager::RecipeManagementKey);
    // The empty password is sealed too, so the stored form is the same before and after a login is
    // set.
    EXPECT_TRUE(sealed::IsSealed(Stored(RecipeSettings, "SqlServerPassword")));
    EXPECT_TRUE(Exists(RecipeSettings, "ActivateSqlServerRecipeManagement"));
    EXPECT_TRUE(Exists(RecipeSettings, "ActivatePrioritySelectionAccordingToMachineID"));

    {
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        link.SetServerName("SQL01\\FLOOR");
        link.SetUserName("handler");
        // The space, semicolon and quote mean something in connection strings or SQL. They have to
        // come back unchanged from the sealed value.
        link.SetPassword("n3w pa55;'");
        link.SetDatabaseName("Recipes");
        link.SetOdbcDriver("ODBC Driver 18 for SQL Server");
        EXPECT_TRUE(link.SetActivateRecipeManagement(true));
        EXPECT_TRUE(link.SetActivatePriorityByMachineId(true));
    }
    EXPECT_TRUE(sealed::IsSealed(Stored(RecipeSettings, "SqlServerPassword")));
    // A new object has only the registry to read from, so these checks prove that the setters
    // stored their values.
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
    // The setter reports success although nothing is written, because for this link there is
    // nothing to store.
    EXPECT_TRUE(link.SetActivateRecipeManagement(true));
    link.SetActivatePriorityByMachineId(true);
    EXPECT_TRUE(link.ActivateSqlServerRecipeManagement);  // in memory only
    EXPECT_FALSE(Exists(SlipSettings, "ActivateSqlServerRecipeManagement"));
    EXPECT_FALSE(Exists(SlipSettings, "ActivatePrioritySelectionAccordingToMachineID"));
    // A new link starts with the switch off again, which shows that the earlier setting was held
    // by that one object only.
    EXPECT_FALSE(
        CSqlServerManager(CSqlServerManager::BinSlipKey, false).ActivateSqlServerRecipeManagement);
}

TEST(SqlServerManager, AnOlderClearPasswordIsReadAndSealedAtOnce)
{
    // Puts an unsealed value in place before the link exists, so it is the constructor that meets
    // it.
    Put(RecipeSettings, "SqlServerPassword", "plainOld");
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(link.GetPassword(), "plainOld");
    // No setter has been called yet: loading alone replaced the clear text with a sealed value.
    const std::string stored = Stored(RecipeSettings, "SqlServerPassword");
    EXPECT_TRUE(sealed::IsSealed(stored));
    EXPECT_EQ(stored.find("plainOld"), std::string::npos);
    // Loads once more, this time from the sealed value, to show that the replacement did not
    // change the password.
    EXPECT_EQ(CSqlServerManager(CSqlServerManager::RecipeManagementKey, true).GetPassword(),
              "plainOld");
}

TEST(SqlServerManager, ASealedPasswordThisMachineCannotOpenIsKeptUntilANewOneIsSet)
{
    // Has the prefix of a sealed value but cannot be opened here.
    const std::string foreign = "sealed1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    Put(RecipeSettings, "SqlServerPassword", foreign);
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    // A value that cannot be opened reads as an empty password. Writing that empty text back would
    // destroy the stored value, which the next two calls try to bring about.
    EXPECT_EQ(link.GetPassword(), "");
    link.SetServerName("other");  // a save of the group
    link.SetPassword("");         // the setup's empty edit over it
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerPassword"), foreign);
    // Only a password that is not empty replaces the kept value. From then on the new one is
    // sealed and loaded as usual.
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
    // Damaged after the first password was sealed, so the store holds a good value that the next
    // call could spoil.
    kvtest::WriteKeyFile(kMachineKey, "damaged");
    EXPECT_FALSE(link.SetPassword("second"));
    EXPECT_NE(link.PasswordProblem().find("damaged"), std::string::npos) << link.PasswordProblem();
    // The password in memory stays at the old one too. The object and the registry therefore still
    // agree after the failed call.
    EXPECT_EQ(link.GetPassword(), "first");
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerPassword"), stored);
    EXPECT_FALSE(link.SaveSettings()) << "a save cannot seal either";
}

// A deleted key is not made anew behind the stored value's back: the load tells why the
// password is gone, and the value stays stored for a key put back.
TEST(SqlServerManager, ADeletedKeyIsReportedAndNotReplacedByTheLoad)
{
    {
        // The scope ends this link before the key is taken away, so the next one has to load the
        // password from the store.
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        ASSERT_TRUE(link.SetPassword("kept"));
    }
    // The key's bytes are kept so that the very same key can be put back. A new key would not open
    // the stored value.
    const std::string key = rtl::ReadWholeFile(kMachineKey);
    const std::string stored = Stored(RecipeSettings, "SqlServerPassword");
    ASSERT_TRUE(DeleteFile(kMachineKey));
    {
        CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
        EXPECT_EQ(link.GetPassword(), "");
        EXPECT_NE(link.PasswordProblem().find("missing"), std::string::npos)
            << link.PasswordProblem();
        // The load must not create a key. A new one would hide the loss, and the stored password
        // would still not open.
        EXPECT_FALSE(sealed::KeyPresent());
        EXPECT_EQ(Stored(RecipeSettings, "SqlServerPassword"), stored);
    }
    kvtest::WriteKeyFile(kMachineKey, key);
    CSqlServerManager restored(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(restored.GetPassword(), "kept");
    // The problem text is empty again once the password opens, so an empty text can be taken as
    // "no problem".
    EXPECT_EQ(restored.PasswordProblem(), "");
}

// A value in the store never moves where the login (and its password) is saved.
TEST(SqlServerManager, AnEditedRegistryPathDoesNotRedirectTheLaterSaves)
{
    const std::string moved = "\\Software\\Velmarke\\Kavron\\MovedSql";
    Put(RecipeSettings, "RegistryPath", moved);
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    // The path given to the constructor wins over the stored one.
    EXPECT_EQ(link.GetRegistryPath(), CSqlServerManager::RecipeManagementKey);
    // Each setter saves at once, so the registry can be checked while the link still exists.
    link.SetUserName("here");
    EXPECT_EQ(Stored(RecipeSettings, "SqlServerUserName"), "here");
    EXPECT_EQ(Stored(moved + "\\Settings", "SqlServerUserName"), "<none>");
    // The edited path is also put right in the store, not just ignored.
    EXPECT_EQ(Stored(RecipeSettings, "RegistryPath"), CSqlServerManager::RecipeManagementKey);
}

// Each missing part of the login is named; the password is never shown, and nothing reaches the
// library (so no connection text with the password in it either).
TEST(SqlServerManager, WithoutALoginSetTheConnectionIsRefusedSayingWhatIsMissing)
{
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    // Only the password is set. The server is not named as missing below because a fresh key
    // already gives it "(local)".
    link.SetPassword("TopSecret9");
    EXPECT_EQ(link.ConnectDatabase(), CSqlServerManager::NoLogin);
    EXPECT_EQ(link.GetStatusText(),
              "No SQL Server login is set for the recipe management link (ODBC driver, user, "
              "database empty): enter it in the Module Setup before connecting.");
    // An empty SQL text shows that the refusal came before any statement was made.
    EXPECT_EQ(link.GetSqlText(), "");
    link.SetOdbcDriver("FreeTDS");
    link.SetUserName("reader");
    // The text is built anew at each attempt: with the driver and the user now set, only the
    // database is left in the list.
    EXPECT_EQ(link.ConnectDatabase(), CSqlServerManager::NoLogin);
    EXPECT_NE(link.GetStatusText().find("(database empty)"), std::string::npos)
        << link.GetStatusText();
    // The other link names itself in the message. Its server is emptied first, so that this part,
    // which has a default, is listed as well.
    CSqlServerManager slip(CSqlServerManager::BinSlipKey, false);
    slip.SetServerName("");
    EXPECT_EQ(slip.ConnectDatabase(), CSqlServerManager::NoLogin);
    EXPECT_NE(slip.GetStatusText().find("bin slip link (ODBC driver, server, user, database"),
              std::string::npos)
        << slip.GetStatusText();
    EXPECT_EQ(link.GetStatusText().find("TopSecret9"), std::string::npos);
}

// The link's calls go to the library and its answers come back unchanged.
class SqlServerLink : public ::testing::Test {
protected:
    // Skips without a server. Otherwise it creates the DB folder for the recipe file and replaces
    // the link's login with the test server's.
    void SetUp() override
    {
        admin_ = kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
        if (!admin_) GTEST_SKIP() << "no test PostgreSQL server";
        std::filesystem::create_directories("DB");
        kvtest::UseTestServer(link_);
    }
    // Runs after each test, also when an ASSERT ended it early, so no connection is left open to
    // the tables that the next test makes afresh.
    void TearDown() override { link_.DisconnectDatabase(); }
    std::unique_ptr<kvtest::Admin> admin_;
    CSqlServerManager link_{CSqlServerManager::RecipeManagementKey, true};
};

TEST_F(SqlServerLink, TheRecipeOfADeviceComesIntoTheRecipeFileFromTheTableOfTheMachineKind)
{
    // The device is put into the Taper table only, for machine MC01. The three lookups below
    // differ from this row in the machine, in the table, and in nothing.
    ASSERT_TRUE(
        admin_->Exec("INSERT INTO Taper (DeviceName, ControlFile, TapeDeviceName, "
                     "ProductNo, TapeGrouping, MCResult1, ReelType, ReelQty, Leader, "
                     "Trailer, SizeType, MachineID) VALUES ('DEV-T', '#T1', 'TAPE-T', "
                     "'P-7', 'G7', 3, 'R13', 3000, 10, 20, 'L', 'MC01')"))
        << admin_->Error();
    ASSERT_EQ(link_.ConnectDatabase(), 0) << link_.GetStatusText();
    // The header comes before the lookups, whose result is then read from the same file.
    ASSERT_TRUE(link_.WriteRecipeFileHeader()) << link_.GetStatusText();
    // 3 is the answer when no row matches and 0 when one was found. The right device name is not
    // enough if the machine ID differs.
    EXPECT_EQ(link_.RetrieveDevice(1, "DEV-T", "MC02"), 3) << "no row for this machine";
    // Kind 0 reads the Sorter table, which does not have this device.
    EXPECT_EQ(link_.RetrieveDevice(0, "DEV-T", ""), 3) << "not in the sorter table";
    EXPECT_EQ(link_.RetrieveDevice(1, "DEV-T", "MC01"), 0) << link_.GetStatusText();
    const std::string file = rtl::ReadWholeFile("DB/_DeviceRecipe.txt");
    EXPECT_NE(file.find("DEV-T"), std::string::npos) << file;
    EXPECT_NE(file.find("TAPE-T"), std::string::npos) << file;
}

TEST_F(SqlServerLink, ABinSlipRowIsInsertedAndAWrongPasswordIsRefusedWithoutShowingIt)
{
    // Takes the login as an argument instead of the stored one, so the test can pass a changed
    // copy further down.
    ASSERT_EQ(link_.ConnectWithLogin(link_.Login()), 0) << link_.GetStatusText();
    const BinSlipDllRecord row{"LOT7", "MC01", "G2", "", "BP-1", "25/12/2026 10:30:00",
                               3,      250,    "2"};
    EXPECT_EQ(link_.InsertBinSlipRecord(CSqlServerManager::BinSlipTable, row), 200)
        << link_.GetStatusText();
    link_.DisconnectDatabase();
    // Read through the admin's separate connection after the link has closed, which shows that the
    // row was committed.
    const kvtest::Rows rows = admin_->Query(
        "SELECT LotNo, MachineID, GroupingNo, RejectUnits, HardBin, Quantity, BagNo FROM "
        "BinSlipInfo");
    ASSERT_EQ(rows.size(), 1u);
    // The reject units were passed as an empty text and are stored as NULL, not as an empty
    // string. The numbers come back as text.
    const std::vector<kvtest::Cell> expected = {"LOT7", "MC01", "G2", std::nullopt,
                                                "3",    "250",  "2"};
    EXPECT_EQ(rows[0], expected);

    // A copy of the working login with only the password changed, so nothing else can be the cause
    // of the refusal.
    CSqlServerManager::SQLLoginData wrong = link_.Login();
    wrong.Password = "not-the-Pw42";
    EXPECT_NE(link_.ConnectWithLogin(wrong), 0);
    EXPECT_NE(link_.GetStatusText(), "");
    // Both texts may end up in a log or on the screen, so neither may contain the password that
    // was tried.
    for (const std::string& text : {link_.GetStatusText(), link_.GetSqlText()})
        EXPECT_EQ(text.find("not-the-Pw42"), std::string::npos) << text;
    // After the refused login there is no connection, and the insert has to report a failure
    // instead of 200.
    EXPECT_NE(link_.InsertBinSlipRecord(CSqlServerManager::BinSlipTable, row), 200);
}

TEST(SqlServerManager, DeviceTableByMachineKind)
{
    const struct {
        int kind;
        // Kinds 1 and 2 have tables of their own. Kind 0 and every number without one, here 3, 4
        // and -1, give "Sorter", so a kind out of range still names a real table.
        const char* table;
    } cases[] = {{0, "Sorter"}, {1, "Taper"},  {2, "Hybrid"},
                 {3, "Sorter"}, {4, "Sorter"}, {-1, "Sorter"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSqlServerManager::DeviceTable(c.kind), c.table) << c.kind;
}

TEST(SqlServerManager, TheBinSlipTakesAnEarlierInstallationsLoginOnceIntoItsOwnLink)
{
    // Stands for an earlier installation: the login is in the old key, its password in clear text,
    // and the link's own key has nothing yet.
    Put(CBinSlip::LegacySqlKey, "SqlServerName", "OLDSQL");
    Put(CBinSlip::LegacySqlKey, "SqlServerUserName", "slipper");
    Put(CBinSlip::LegacySqlKey, "SqlServerPassword", "clearOld");
    Put(CBinSlip::LegacySqlKey, "OdbcConnectionString", "SQL Server");
    {
        // Constructing the slip is what moves the login. No other call is needed.
        CBinSlip slip;
        EXPECT_EQ(slip.GetSqlServerName(), "OLDSQL");
        EXPECT_EQ(slip.GetSqlServerUserName(), "slipper");
        EXPECT_EQ(slip.GetSqlServerPassword(), "clearOld");
        EXPECT_EQ(slip.GetOdbcConnectionString(), "SQL Server");
        EXPECT_EQ(slip.GetSqlServerDatabaseName(), "");  // no login ships with the link
    }
    EXPECT_TRUE(sealed::IsSealed(Stored(SlipSettings, "SqlServerPassword")));
    // The clear password is deleted from the old key after the move, so only the sealed copy
    // remains.
    EXPECT_FALSE(Exists(CBinSlip::LegacySqlKey, "SqlServerPassword"));
    // Once moved, the link's own values stand.
    Put(CBinSlip::LegacySqlKey, "SqlServerName", "STALE");
    CBinSlip later;
    later.SetSqlServerName("NEWSQL");
    // "STALE" in the old key is not taken over, because the move happens once. Each new object
    // reads the link's own key, where the changed server name stands next to the password moved
    // earlier.
    EXPECT_EQ(CBinSlip().GetSqlServerName(), "NEWSQL");
    EXPECT_EQ(CBinSlip().GetSqlServerPassword(), "clearOld");
}

}  // namespace
