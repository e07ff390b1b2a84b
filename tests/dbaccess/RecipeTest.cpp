// The device recipe file through the two exports the lot creation calls: its header, the rows of
// each query form with the file's types and limits, and a retrieval that cannot write its rows,
// which fails and leaves the file as it was.
#include "tests/dbaccess/Fixture.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvtest {
namespace {

using ::testing::HasSubstr;

// Checks the recipe file as the exports build it in two steps: one call replaces the file with
// this header line, then each retrieval appends its rows below. The cases read the whole file back
// and compare it byte for byte, including the carriage returns. A retrieval returns 0 when its
// rows are written, 3 when there is none and 2 on failure, and in the last two cases the file must
// stay as it was. The rows come from the Sorter table that the fixture fills before each case.
const std::string Header =
    "LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,ReelType,"
    "ReelQty,Leader,Trailer,SizeType\r\n";

// Binary mode keeps each carriage return for the comparison. A missing file gives a marker text,
// so that it cannot pass for an empty one.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<no file>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exports are given "DB\\" with a backslash, and the file is still expected in the DB folder
// under the test's home.
std::string RecipeFile() { return Home() + "/DB/_DeviceRecipe.txt"; }

class RecipeTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base must run first, since it provides the tables and the connection that admin()
        // returns.
        DbTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so without
        // this check the inserts would go on with no connection behind admin().
        if (IsSkipped() || HasFatalFailure()) return;
        // The last value is MachineID, which selects rows but is not written to the file. Two rows
        // share DEV-A and differ in machine, the second has NULL for ControlFile and ReelQty, and
        // the third has a quote in its name.
        const char* rows[] = {
            "'DEV-A', 'CF-A1', 'TD-A', 'PN-1', 'TG-1', -1, 'Reel7', 3000, 10, 20, 'S', 'MC1'",
            "'DEV-A', NULL, 'TD-A', 'PN-2', 'TG-2', 0, 'Reel13', NULL, 5, 6, 'L', 'MC2'",
            "'O''Hara', 'CF-O', 'TD-O', 'PN-3', 'TG-3', 2, 'R', 1, 2, 3, 'M', 'MC1'",
        };
        for (const char* row : rows) {
            ASSERT_TRUE(admin().Exec(std::string("INSERT INTO Sorter VALUES (") + row + ")"))
                << admin().Error();
        }
        // The exports do not create this folder themselves; the last case removes it to show what
        // they do then.
        std::filesystem::create_directory(Home() + "/DB");
    }
};

TEST_P(RecipeTest, TheHeaderReplacesWhateverTheFileHeld)
{
    std::ofstream(RecipeFile()) << "1,OLD,LOT,FROM,BEFORE\r\n";
    // The header needs no connection, and disconnecting puts a known text in the status to compare
    // with afterwards.
    Disconnect();
    // Here 1 means success and 0 failure, the reverse of RetrieveDeviceData, where 0 is success.
    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    EXPECT_EQ(FileText(RecipeFile()), Header);
    EXPECT_EQ(Status(), "Database Disconnected") << "the status is not changed";
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(RecipeFile() + ".tmp"));

    // With an empty folder text the file lands directly in the test's home.
    ASSERT_EQ(WriteTextHeaderRecord(""), 1);
    EXPECT_EQ(FileText(Home() + "/_DeviceRecipe.txt"), Header);
}

TEST_P(RecipeTest, EachQueryFormWritesItsRowsNumberedFromOne)
{
    Connect();
    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    // Form 1 selects by device and, when one is given, by machine, so MC2 leaves only the second
    // row. Its NULL ControlFile becomes an empty field and its NULL ReelQty becomes 0.
    ASSERT_EQ(RetrieveDeviceData(1, "DEV-A", "MC2", "Sorter"), 0) << Status();
    EXPECT_EQ(Status(), "SQL_SUCCESS") << "a retrieval that writes its rows keeps the status";
    EXPECT_EQ(FileText(RecipeFile()), Header + "1,DEV-A,,TD-A,PN-2,TG-2,0,Reel13,0,5,6,L\r\n");

    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    // An empty machine drops that condition and both DEV-A rows match. They may come in either
    // order, so the text is kept as found for the append check below.
    ASSERT_EQ(RetrieveDeviceData(1, "DEV-A", "", "Sorter"), 0) << Status();
    const std::string devA = FileText(RecipeFile());
    EXPECT_THAT(
        devA, ::testing::AnyOf(Header + "1,DEV-A,CF-A1,TD-A,PN-1,TG-1,-1,Reel7,3000,10,20,S\r\n"
                                        "2,DEV-A,,TD-A,PN-2,TG-2,0,Reel13,0,5,6,L\r\n",
                               Header + "1,DEV-A,,TD-A,PN-2,TG-2,0,Reel13,0,5,6,L\r\n"
                                        "2,DEV-A,CF-A1,TD-A,PN-1,TG-1,-1,Reel7,3000,10,20,S\r\n"));

    // A second retrieval without a new header appends, numbering from 1 again.
    ASSERT_EQ(RetrieveDeviceData(1, "O'Hara", "MC1", "Sorter"), 0) << Status();
    EXPECT_EQ(FileText(RecipeFile()), devA + "1,O'Hara,CF-O,TD-O,PN-3,TG-3,2,R,1,2,3,M\r\n");

    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    // Form 0 reads the whole table and uses neither key, so all three rows come back although no
    // device is called "ignored".
    ASSERT_EQ(RetrieveDeviceData(0, "ignored", "ignored", "Sorter"), 0) << Status();
    std::istringstream lines(FileText(RecipeFile()));
    std::vector<std::string> numbers;
    // Two characters a line are enough: "Li" from the header, then each row's number and comma.
    // This checks the numbering without depending on the order of the rows.
    for (std::string line; std::getline(lines, line);) numbers.push_back(line.substr(0, 2));
    EXPECT_EQ(numbers, (std::vector<std::string>{"Li", "1,", "2,", "3,"}));
}

TEST_P(RecipeTest, TextsAreCutToTheirLimitsAndNumbersThatDoNotFitAreZero)
{
    // Each text is longer than its limit: 250 characters are cut to 199, 120 to 99, 25 to 19, 40
    // to 29, and LONG to LON. Of the numbers, 40000 is above the 16-bit maximum of 32767 and
    // becomes 0, while -32768 and 32767 are the two ends of the range and are kept.
    const std::string device250(250, 'd');
    ASSERT_TRUE(admin().Exec("INSERT INTO Sorter VALUES ('" + device250 + "', '" +
                             std::string(120, 'c') + "', 'T', '" + std::string(25, 'p') +
                             "', 'G', 7, '" + std::string(40, 'r') +
                             "', 40000, -32768, 32767, "
                             "'LONG', 'MC1')"));
    Connect();
    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    // The key is passed at its full 250 characters and still finds the row, so the limit applies
    // to what is written and not to the search.
    ASSERT_EQ(RetrieveDeviceData(1, device250.c_str(), "", "Sorter"), 0) << Status();
    EXPECT_EQ(FileText(RecipeFile()), Header + "1," + std::string(199, 'd') + "," +
                                          std::string(99, 'c') + ",T," + std::string(19, 'p') +
                                          ",G,7," + std::string(29, 'r') +
                                          ",0,-32768,32767,LON\r\n");
}

TEST_P(RecipeTest, NoRowGivesThreeWithTheQueryAndLeavesTheFile)
{
    Connect();
    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    // DEV-A exists but not with machine MC9, so both conditions must hold. The status shows that
    // this form also selects MachineID, which the forms without a machine leave out.
    EXPECT_EQ(RetrieveDeviceData(1, "DEV-A", "MC9", "Sorter"), 3);
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: No record found with this query (SELECT "
              "DeviceName, ControlFile, TapeDeviceName, ProductNo, TapeGrouping, "
              "MCResult1, ReelType, ReelQty, Leader, Trailer, SizeType, MachineID FROM "
              "Sorter WHERE DeviceName = ? AND MachineID = ?)");
    EXPECT_EQ(RetrieveDeviceData(1, "NONE", "", "Taper"), 3);
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: No record found with this query (SELECT "
              "DeviceName, ControlFile, TapeDeviceName, ProductNo, TapeGrouping, "
              "MCResult1, ReelType, ReelQty, Leader, Trailer, SizeType FROM Taper WHERE "
              "DeviceName = ?)");
    EXPECT_EQ(RetrieveDeviceData(0, "", "", "Hybrid"), 3);
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: No record found with this query (SELECT "
              "DeviceName, ControlFile, TapeDeviceName, ProductNo, TapeGrouping, "
              "MCResult1, ReelType, ReelQty, Leader, Trailer, SizeType FROM Hybrid)");
    EXPECT_EQ(FileText(RecipeFile()), Header);
    // The string still holds what Connect put there, with the password masked.
    EXPECT_EQ(Sql(), "Driver={" + login().driver + "};Server=" + login().server + ";Database=" +
                         login().database + ";UID=" + login().user + ";PWD=********;")
        << "the recipe calls leave the SQL string alone";

    // A refused statement gives 2, so a caller can tell it from a query that merely finds nothing.
    EXPECT_EQ(RetrieveDeviceData(1, "DEV-A", "", "NoSuchTable"), 2);
    EXPECT_THAT(Status(), HasSubstr(pg() ? "relation \"nosuchtable\" does not exist"
                                         : "no such table: NoSuchTable"));
}

TEST_P(RecipeTest, ARowThatWouldShiftTheFieldsFailsAndLeavesTheFileAsItWas)
{
    ASSERT_TRUE(
        admin().Exec("INSERT INTO Sorter VALUES ('DEV-C', 'CF', 'TD', 'PN', 'TG,2', 1, "
                     "'R', 1, 2, 3, 'S', 'MC1')"));
    ASSERT_TRUE(
        admin().Exec("INSERT INTO Sorter VALUES ('DEV-D', 'CF', 'TD', 'PN', 'TG', 1, "
                     "'R', 1, 2, 3, 'S', 'MC1')"));
    // SQLite spells the function char and PostgreSQL chr. The first statement fails on PostgreSQL,
    // and the second then stores the same line feed.
    ASSERT_TRUE(admin().Exec("UPDATE Sorter SET ReelType = 'line' || char(10) || 'break' "
                             "WHERE DeviceName = 'DEV-D'") ||
                admin().Exec("UPDATE Sorter SET ReelType = 'line' || chr(10) || 'break' "
                             "WHERE DeviceName = 'DEV-D'"));
    Connect();
    ASSERT_EQ(WriteTextHeaderRecord("DB\\"), 1);
    // A good row is written first, so the comparison shows that a failed retrieval keeps earlier
    // rows and not just the header.
    ASSERT_EQ(RetrieveDeviceData(1, "DEV-A", "MC1", "Sorter"), 0);
    const std::string before = FileText(RecipeFile());
    EXPECT_EQ(RetrieveDeviceData(1, "DEV-C", "", "Sorter"), 2);
    EXPECT_EQ(Status(),
              "Caption: Device Recipe Text File Action, Message: Error in writing recipe "
              "data in device recipe text file ! Row 1: its TapeGrouping holds a comma "
              "or a line break.");
    EXPECT_EQ(FileText(RecipeFile()), before);
    // A line break would split the record in two, so it is refused like the comma, and the message
    // names the column that holds it.
    EXPECT_EQ(RetrieveDeviceData(1, "DEV-D", "", "Sorter"), 2);
    EXPECT_THAT(Status(), HasSubstr("Row 1: its ReelType holds a comma or a line break."));
    EXPECT_EQ(FileText(RecipeFile()), before);
}

TEST_P(RecipeTest, WithoutTheFolderNeitherTheHeaderNorTheRowsAreWrittenAndBothSaySo)
{
    std::filesystem::remove_all(Home() + "/DB");
    Connect();
    // With the folder gone the header call returns its failure value, 0.
    EXPECT_EQ(WriteTextHeaderRecord("DB\\"), 0);
    EXPECT_EQ(Status(),
              "Caption: Device Recipe Text File Action, Message: Error while creating or "
              "open the device recipe text file !");
    // The retrieval finds its rows but cannot store them, so it returns 2 and not 3. Its text adds
    // the first row that was not written, which sets it apart from the header's message.
    EXPECT_EQ(RetrieveDeviceData(1, "DEV-A", "", "Sorter"), 2);
    EXPECT_EQ(Status(),
              "Caption: Device Recipe Text File Action, Message: Error while creating or "
              "open the device recipe text file ! Row 1 and the rows after it were not "
              "written.");
    EXPECT_FALSE(std::filesystem::exists(Home() + "/DB"));
}

// The cases take the server as a parameter, so it is this line that makes each run once on
// PostgreSQL and once on SQLite.
KV_DB_SERVERS(RecipeTest);

}  // namespace
}  // namespace kvtest
