// The device-recipe import replacing the chip types, sub-types and reel types.
#include "model/CreateNewLot.h"

#include "tests/support/TestHome.h"
#include "tests/ui/lot/MasterDataSupport.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using kvtest::StoredColumn;

// Each test writes DB/_DeviceRecipe.txt with UseFixture or UseText, runs ImportDeviceRecipe on
// form_ and reads the tables back one column at a time. The constructor leaves one old row in each
// of the three tables, so a successful import must show them gone and a refused one must show them
// untouched.
class DeviceRecipeImport : public kvtest::MasterDataFixture {
protected:
    DeviceRecipeImport()
    {
        // Old master data the import replaces (or keeps when it fails).
        AddChip("OLD-CHIP");
        AddReel("OLD-REEL");
        // The sub-type row names the chip and the reel added just above. The three names must stay
        // the same as those in ExpectOldDataKept.
        AddSubType("OLD-CHIP", "OLD-SUB", "OLD-REEL");
    }
    static void UseFixture(const char* name)
    {
        // The target is relative to the working directory, which must already hold a DB folder.
        // Without overwrite_existing, copy_file throws when a recipe file is already there.
        fs::copy_file(kvtest::SourceDir() + "/tests/ui/fixtures/recipe/" + name,
                      "DB/_DeviceRecipe.txt", fs::copy_options::overwrite_existing);
    }
    static void UseText(const std::string& text)
    {
        // Binary mode keeps the line ends as the test spells them, and opening truncates what an
        // earlier case wrote. The temporary stream closes at the end of the statement, so the file
        // is complete before the import reads it.
        std::ofstream("DB/_DeviceRecipe.txt", std::ios::binary) << text;
    }
    // Whole columns are compared, so a new row stored beside the old one fails here just as a lost
    // old row does.
    static void ExpectOldDataKept()
    {
        EXPECT_EQ(StoredColumn("Chip_Type.DB", "ChipType"), std::vector<std::string>{"OLD-CHIP"});
        EXPECT_EQ(StoredColumn("ReelInfo.DB", "ReelType"), std::vector<std::string>{"OLD-REEL"});
        EXPECT_EQ(StoredColumn("Sub_Type.DB", "SubType"), std::vector<std::string>{"OLD-SUB"});
    }
    // Constructed after the base fixture but before the constructor body, so the form exists
    // before the old rows are added.
    TfrmCreateNewLot form_{nullptr};
};

TEST_F(DeviceRecipeImport, TheLinkHeaderAndOneRowGiveOneRowPerTable)
{
    UseFixture("OneRow.txt");
    ASSERT_TRUE(form_.ImportDeviceRecipe());
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(StoredColumn("Chip_Type.DB", "ChipType"), std::vector<std::string>{"DEV-A"});
    EXPECT_EQ(StoredColumn("Chip_Type.DB", "ControlFile"), std::vector<std::string>{"#AL#T1"});
    for (const char* f :
         {"ZU300No1TestFile", "ZU300No2TestFile", "ZU300No1CalFile", "ZU300No2CalFile"})
        EXPECT_EQ(StoredColumn("Chip_Type.DB", f), std::vector<std::string>{"NA"}) << f;
    EXPECT_EQ(StoredColumn("ReelInfo.DB", "ReelType"), std::vector<std::string>{"R13"});
    EXPECT_EQ(StoredColumn("ReelInfo.DB", "ReelQty"), std::vector<std::string>{"3000"});
    EXPECT_EQ(StoredColumn("ReelInfo.DB", "SizeType"), std::vector<std::string>{"L"});
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "SubType"), std::vector<std::string>{"TAPE-A"});
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "BauNo"), std::vector<std::string>{"P-100"});
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "MCResult1"), std::vector<std::string>{"3"});
    // Only the first result is expected to differ; MCResult2 to MCResult10 must all read 99. The
    // temporary name string lives until the call returns, so its c_str() stays valid.
    for (int n = 2; n <= 10; ++n)
        EXPECT_EQ(StoredColumn("Sub_Type.DB", ("MCResult" + std::to_string(n)).c_str()),
                  std::vector<std::string>{"99"});
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "Priority"), std::vector<std::string>{"0"});
}

// The error names the line in the file (the empty line counts); the old master data stay.
TEST_F(DeviceRecipeImport, AnElevenCharacterProductNumberIsRefusedAndNothingChanges)
{
    UseFixture("LongProductNo.txt");
    EXPECT_FALSE(form_.ImportDeviceRecipe());
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "KAVRON Device Recipe - Import SubType Data");
    EXPECT_EQ(dialogs_.last().text,
              "Unable to INSERT ProductNo information as character Length  is > 10 !\r\n\r\n"
              "LineNo: 3 !\r\n\r\nPlease counter check the line record data before IMPORT again !");
    ExpectOldDataKept();
}

TEST_F(DeviceRecipeImport, ATwentyColumnHeaderIsReadWhole)
{
    UseFixture("TwentyColumns.txt");
    ASSERT_TRUE(form_.ImportDeviceRecipe());
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "Grouping"), std::vector<std::string>{"G9"});
    EXPECT_EQ(StoredColumn("ReelInfo.DB", "SizeType"), std::vector<std::string>{"S"});
    // Counted from 0, 19 is the last position of a twenty-column header.
    EXPECT_EQ(form_.RecipeColumns.SizeType, 19);
}

// Four rows give three chips, one reel and two sub-types. Rows 1 and 2 share D1 and R1; row 2 also
// carries two fields more than the header names, which must be ignored. Row 3 ends after its
// grouping and row 4 is empty after the control file, so each adds only its chip. The chips are
// expected in sorted order, the apostrophe before the digits, not in file order.
TEST_F(DeviceRecipeImport, RowsShareChipAndReelAndShortRowsReadEmpty)
{
    // No LineNo column: another column stands first.
    UseText(
        "Seq,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,ReelType,"
        "ReelQty,Leader,Trailer,SizeType\n"
        "1,D1,#AL,T1,P1,G,,R1,10,1,1,S\n"
        "2,D1,#AL,T2,P1,G,2,R1,10,1,1,S,extra,more\n"
        "3,D2,#BS,,P1,G\n"
        "4,D'3 OR 1=1,#AL,,,,,,,,,\n");
    // The message operand is evaluated only on failure, and the count check keeps last() from
    // being asked of an empty list.
    ASSERT_TRUE(form_.ImportDeviceRecipe()) << (dialogs_.count() ? dialogs_.last().text : "");
    // Values are bound: a quote is part of the name.
    EXPECT_EQ(StoredColumn("Chip_Type.DB", "ChipType"),
              (std::vector<std::string>{"D'3 OR 1=1", "D1", "D2"}));
    EXPECT_EQ(StoredColumn("ReelInfo.DB", "ReelType"), std::vector<std::string>{"R1"});
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "SubType"), (std::vector<std::string>{"T1", "T2"}));
    // Row 1 leaves MCResult1 empty, which is stored as 0; row 2 gives 2.
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "MCResult1"), (std::vector<std::string>{"0", "2"}));
}

TEST_F(DeviceRecipeImport, BadHeadersAndMissingFilesChangeNothing)
{
    struct Case {
        const char* text;  // nullptr: no file
        // Only the beginning of the first box's text; the rest is not compared.
        const char* firstBox;
    };
    // The third header has all the names but puts DeviceName at position 0, and the fourth lacks
    // ReelType. A missing name is also reported as column 0, so both are refused with the same
    // text.
    const Case cases[] = {
        {nullptr, "No comma delimited exist in this file !"},
        {"", "No comma delimited exist in this file !"},
        {"DeviceName,LineNo,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,ReelType,"
         "ReelQty,Leader,Trailer,SizeType\n",
         "Column information should not be 0"},
        {"LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,ReelQty,"
         "Leader,Trailer,SizeType\n",
         "Column information should not be 0"},
    };
    for (const Case& c : cases) {
        dialogs_.clear();
        // Removing a file that is not there is no error, so the first pass is fine. It makes the
        // nullptr case meet no file at all, while the empty text still creates a file of zero
        // bytes.
        fs::remove("DB/_DeviceRecipe.txt");
        if (c.text) UseText(c.text);
        EXPECT_FALSE(form_.ImportDeviceRecipe());
        ASSERT_EQ(dialogs_.count(), 2u);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(dialogs_.boxes()[0].text.rfind(c.firstBox, 0), 0u) << dialogs_.boxes()[0].text;
        EXPECT_EQ(dialogs_.boxes()[1].caption, "Import Data - Header Data");
        ExpectOldDataKept();
    }
    // The boxes still belong to the last case, the header without ReelType. A case added after it
    // would break this check.
    EXPECT_NE(dialogs_.boxes()[0].text.find("Reel Type Column No: 0\r\n"), std::string::npos);
}

// A value outside the 16-bit range is refused with the value and the range, never stored
// wrapped.
TEST_F(DeviceRecipeImport, AReelQuantityOutOfRangeIsRefused)
{
    // 70000 does not fit in 16 bits; wrapped it would be 70000 - 65536 = 4464, a plausible
    // quantity that nobody would notice.
    UseText(
        "LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,"
        "ReelType,ReelQty,Leader,Trailer,SizeType\n1,D,#AL,T,P,G,1,R,70000,1,1,S\n");
    EXPECT_FALSE(form_.ImportDeviceRecipe());
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Import Data - ReelType");
    EXPECT_EQ(dialogs_.last().text,
              "Unable to INSERT ReelQty information as '70000' is outside the range of a small "
              "integer (-32768 to 32767) !\r\n\r\nLineNo: 1 !\r\n\r\nPlease counter check the "
              "line record data before IMPORT again !");
    ExpectOldDataKept();
}

// A small-integer value that is no whole number is refused with its field and the value, as an
// out-of-range one is, never stored as 0; the old master data stay. (An empty value is a NULL
// column of the link's query and stays 0.)
TEST_F(DeviceRecipeImport, ASmallIntegerThatIsNoNumberIsRefusedWithItsName)
{
    const std::string header =
        "LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,"
        "ReelType,ReelQty,Leader,Trailer,SizeType\n";
    // Reel fields are reported under the ReelType caption and MCResult1 under the sub-type one.
    // The last value is both too large and not a number, and the expected text is the one for not
    // a number, so the form of a value is judged before its range.
    const struct {
        const char* row;
        const char* caption;
        const char* first;
    } cases[] = {
        {"1,D,#AL,T,P,G,1,R,12a,1,1,L", "Import Data - ReelType",
         "Unable to INSERT ReelQty information as '12a' is not a whole number !"},
        {"1,D,#AL,T,P,G,1,R,3000,1 2,1,L", "Import Data - ReelType",
         "Unable to INSERT Leader information as '1 2' is not a whole number !"},
        {"1,D,#AL,T,P,G,1,R,3000,1,-,L", "Import Data - ReelType",
         "Unable to INSERT Trailer information as '-' is not a whole number !"},
        {"1,D,#AL,T,P,G,0x10,R,3000,1,1,L", "KAVRON Device Recipe - Import SubType Data",
         "Unable to INSERT MCResult1 information as '0x10' is not a whole number !"},
        {"1,D,#AL,T,P,G,99999999999x,R,3000,1,1,L", "KAVRON Device Recipe - Import SubType Data",
         "Unable to INSERT MCResult1 information as '99999999999x' is not a whole number !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The box count is compared with 1 in each pass, so the boxes of the previous case must go
        // first.
        dialogs_.clear();
        UseText(header + c.row + "\n");
        EXPECT_FALSE(form_.ImportDeviceRecipe());
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, c.caption);
        EXPECT_EQ(dialogs_.last().text,
                  std::string(c.first) +
                      "\r\n\r\nLineNo: 1 !\r\n\r\nPlease counter check the line record data "
                      "before IMPORT again !");
        ExpectOldDataKept();
    }
}

// A value its table cannot hold as it stands (the engine would cut it to the field's width) or
// an empty value the sub-type needs is refused with the field, its length and the width; the
// old master data stay.
TEST_F(DeviceRecipeImport, AValueWiderThanItsFieldOrAMissingNeededValueIsRefused)
{
    const std::string header =
        "LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,"
        "ReelType,ReelQty,Leader,Trailer,SizeType\n";
    // Eighty characters against a width of 50, giving "(80) is > 50" in the expected text.
    const std::string control80(80, 'C');
    // The row is a std::string because one case is joined with control80 at run time. In the
    // second case the blank before L counts, so the length is 2 and the value is refused rather
    // than trimmed.
    const struct {
        std::string row;
        const char* caption;
        const char* first;
    } cases[] = {
        {"1,D,#AL,T,P,G,1,R,3000,1,1,LARGE", "Import Data - ReelType",
         "Unable to INSERT SizeType information as character length (5) is > 1 !"},
        {"1,D,#AL,T,P,G,1,R,3000,1,1, L", "Import Data - ReelType",
         "Unable to INSERT SizeType information as character length (2) is > 1 !"},
        {"1,D," + control80 + ",T,P,G,1,R,3000,1,1,L",
         "KAVRON Device Recipe - Import ChipType Data",
         "Unable to INSERT ControlFile information as character length (80) is > 50 !"},
        {"1,,#AL,T,P,G,1,R,3000,1,1,L", "KAVRON Device Recipe - Import SubType Data",
         "Unable to INSERT TapeDeviceName information as DeviceName is empty !"},
        {"1,D,#AL,T,P,G,1,,3000,1,1,L", "KAVRON Device Recipe - Import SubType Data",
         "Unable to INSERT TapeDeviceName information as ReelType is empty !"},
        {"1,D,#AL,T,P,G,40000,R,3000,1,1,L", "KAVRON Device Recipe - Import SubType Data",
         "Unable to INSERT MCResult1 information as '40000' is outside the range of a small "
         "integer (-32768 to 32767) !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        dialogs_.clear();
        UseText(header + "1,OK,#AL,T0,P0,G0,1,R0,3000,1,1,L\n\n" + c.row + "\n");
        EXPECT_FALSE(form_.ImportDeviceRecipe());
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, c.caption);
        EXPECT_EQ(dialogs_.last().text,
                  std::string(c.first) +
                      "\r\n\r\nLineNo: 3 !\r\n\r\nPlease counter check the line record data "
                      "before IMPORT again !");
        ExpectOldDataKept();
    }
}

// No rows is a valid import, not a failure: the old rows are still replaced, here by nothing.
TEST_F(DeviceRecipeImport, AFileWithOnlyTheHeaderEmptiesTheTables)
{
    // The header ends in CR LF, so a carriage return follows SizeType, the last name, and must not
    // keep it from being recognised.
    UseText(
        "LineNo,DeviceName,ControlFile,TapeDeviceName,ProductNo,TapeGrouping,MCResult1,"
        "ReelType,ReelQty,Leader,Trailer,SizeType\r\n");
    EXPECT_TRUE(form_.ImportDeviceRecipe());
    EXPECT_TRUE(StoredColumn("Chip_Type.DB", "ChipType").empty());
    EXPECT_TRUE(StoredColumn("Sub_Type.DB", "SubType").empty());
}

}  // namespace
