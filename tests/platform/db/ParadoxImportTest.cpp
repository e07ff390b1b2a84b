#include "tests/platform/db/DbFixture.h"

#include "platform/db/ParadoxFile.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/ParadoxWriter.h"

#include "platform/db/ParadoxImport.h"

#include <gtest/gtest.h>
#include "platform/db/Pxlib.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <variant>

using namespace db;
using namespace dbtest;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Makes sure the file counts as newer than anything imported before.
void Touch(const fs::path& path, int seconds)
{
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Little-endian numbers into a file's bytes, as the Paradox header holds them.
void Put16(std::string& b, size_t at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}

void Put32(std::string& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Opens `table` on "Orvo" expecting the import to fail; the message names the file, the reason
// and that the rows stay.
void ExpectImportRefused(const std::string& table, const std::string& file,
                         const std::string& reason)
{
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(table);
    try {
        t.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(file), std::string::npos) << msg;
        EXPECT_NE(msg.find(reason), std::string::npos) << msg;
        EXPECT_NE(msg.find("keeps its previous rows"), std::string::npos) << msg;
    }
}

std::vector<PxField> SubTypeFields()
{
    std::vector<PxField> f = {{"ChipType", pxfAlpha, 30},
                              {"SubType", pxfAlpha, 30},
                              {"BauNo", pxfAlpha, 10},
                              {"Grouping", pxfAlpha, 55}};
    for (int i = 1; i <= 10; ++i) f.push_back({"MCResult" + std::to_string(i), pxfShort, 2});
    f.push_back({"Priority", pxfShort, 2});
    f.push_back({"ReelType", pxfAlpha, 15});
    return f;
}

std::vector<PxValue> SubTypeRow(const std::string& chip, const std::string& sub,
                                const PxValue& group, const PxValue& reel)
{
    std::vector<PxValue> r = {chip, sub, std::string("B1"), group};
    for (int i = 1; i <= 10; ++i) r.push_back(i == 2 ? PxValue() : PxValue(long(i * 11)));
    r.push_back(3L);
    r.push_back(reel);
    return r;
}

}  // namespace

TEST(ParadoxImport, ANewerFileReplacesTheRowsOnOpen)
{
    CreateSubType();
    {
        TTable t;
        OpenTable(t, "Sub_Type.DB");
        AddSubType(t, "OLD", "OLD", "", "R");
    }
    fs::path file = "DB/SUB_TYPE.DB";  // the host's spelling
    WriteParadox(file, SubTypeFields(), 3,
                 {SubTypeRow("CT\xC9", "Tape \xFC", std::string("G1"), std::string("R7")),
                  SubTypeRow("CT2", "S", PxValue(), std::string("R8"))});
    TTable t;
    OpenTable(t, "Sub_Type.DB");
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_FALSE(t.Locate("ChipType", "OLD"));
    ASSERT_TRUE(t.Locate("ChipType", "CT\xC9"));  // 8-bit text as it was
    EXPECT_EQ(t.FieldByName("SubType")->AsString(), "Tape \xFC");
    EXPECT_EQ(t.FieldByName("Grouping")->AsString(), "G1");
    EXPECT_EQ(t.FieldByName("MCResult1")->AsInteger(), 11);
    EXPECT_TRUE(t.FieldByName("MCResult2")->IsNull());  // a blank field stays blank
    EXPECT_EQ(t.FieldByName("MCResult10")->AsInteger(), 110);
    EXPECT_EQ(t.FieldByName("Priority")->AsInteger(), 3);
    ASSERT_TRUE(t.Locate("ChipType", "CT2"));
    EXPECT_TRUE(t.FieldByName("Grouping")->IsNull());
    // The table keeps its own definition: required fields and the width set here.
    EXPECT_TRUE(t.FieldByName("ReelType")->Required());
    EXPECT_EQ(t.FieldByName("ChipType")->Size(), 100);
}

TEST(ParadoxImport, AnUnchangedFileIsNotImportedAgain)
{
    CreateChipType();
    fs::path file = "DB/CHIP_TYPE.DB";
    std::vector<PxField> fields = {{"ChipType", pxfAlpha, 30}, {"ControlFile", pxfAlpha, 20}};
    WriteParadox(file, fields, 1, {{std::string("A"), std::string("#AL")}});
    {
        TTable t;
        OpenTable(t, "Chip_Type.DB");
        EXPECT_EQ(t.RecordCount(), 1);
        AddChipType(t, "LOCAL", "");
    }
    {
        TTable t;
        OpenTable(t, "Chip_Type.DB");
        EXPECT_EQ(t.RecordCount(), 2);  // the local row stays: same file
    }
    // A query on the table imports too.
    WriteParadox(file, fields, 1,
                 {{std::string("B"), PxValue()}, {std::string("C"), std::string("#BS")}});
    Touch(file, 5);
    TQuery q;
    q.setDatabaseName("Orvo");
    q.SQL()->Add("SELECT ChipType FROM 'Chip_Type.DB' ORDER BY ChipType");
    q.Open();
    EXPECT_EQ(Column(q, "ChipType"), (std::vector<std::string>{"B", "C"}));
}

// A query kept and opened again (the report windows keep theirs) sees each newer copy.
TEST(ParadoxImport, AQueryOpenedAgainImportsTheNewerFile)
{
    fs::path file = "DB/Reopened.DB";
    std::vector<PxField> fields = {{"Code", pxfAlpha, 10}};
    WriteParadox(file, fields, 1, {{std::string("A")}});
    TQuery q;
    q.setDatabaseName("Orvo");
    q.SQL()->Add("SELECT Code FROM Reopened ORDER BY Code");
    q.Open();
    EXPECT_EQ(Column(q, "Code"), (std::vector<std::string>{"A"}));
    q.Close();
    WriteParadox(file, fields, 1, {{std::string("B")}, {std::string("C")}});
    Touch(file, 5);
    q.Open();
    EXPECT_EQ(Column(q, "Code"), (std::vector<std::string>{"B", "C"}));

    TQuery del;
    del.setDatabaseName("Orvo");
    del.SQL()->Add("DELETE FROM Reopened WHERE Code <> 'Z'");
    del.ExecSQL();
    EXPECT_EQ(del.RowsAffected(), 2);
    WriteParadox(file, fields, 1, {{std::string("X")}, {std::string("Y")}, {std::string("Z")}});
    Touch(file, 10);
    del.ExecSQL();  // prepared already: the new copy arrives first
    EXPECT_EQ(del.RowsAffected(), 2);
}

TEST(ParadoxImport, AMissingTableIsCreatedFromTheFile)
{
    // The shift schedule: text, 16-bit numbers and times of day in fields with blanks.
    fs::path file = "DB/shiftsetup.DB";
    WriteParadox(file,
                 {{"Shift", pxfAlpha, 1},
                  {"DayInNo", pxfShort, 2},
                  {"Day", pxfAlpha, 3},
                  {"Start Time", pxfTime, 4},
                  {"End Time", pxfTime, 4}},
                 2,
                 {{std::string("1"), 3L, std::string("Wed"), PxTime(6, 0, 0), PxTime(14, 30, 15)},
                  {std::string("2"), 3L, std::string("Wed"), PxTime(14, 30, 15), PxValue()}});
    TTable t;
    OpenTable(t, "ShiftSetup.db");
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("Start Time")->DataType(), ftTime);
    EXPECT_EQ(t.FieldByName("DayInNo")->DataType(), ftSmallint);
    EXPECT_EQ(t.FieldByName("Day")->Size(), 3);
    t.First();
    EXPECT_EQ(t.FieldByName("Start Time")->AsString(), "06:00:00");
    EXPECT_EQ(t.FieldByName("End Time")->AsString(), "14:30:15");
    t.Next();
    EXPECT_TRUE(t.FieldByName("End Time")->IsNull());
    ASSERT_EQ(t.IndexDefs()->Count(), 1);
    EXPECT_EQ(t.IndexDefs()->Items(0)->Fields(), "Shift;DayInNo");
}

// A file taken once (the user table's clear passwords): its protected field is stored as the
// protection gives it and the file is removed once its rows are in, so neither a copy on disk nor
// a later touch brings the clear value back. A protection that refuses a value fails the import:
// the table keeps its rows and the file stays where it was put.
TEST(ParadoxImport, AFileTakenOnceIsStoredProtectedAndRemoved)
{
    TakeParadoxFileOnce("Staff_Once", "Secret", [](const AnsiString& v) -> AnsiString {
        if (v == "refused") throw EDatabaseError("cannot protect");
        return "#" + v;
    });
    const std::vector<PxField> fields = {{"Staff", pxfAlpha, 9}, {"Secret", pxfAlpha, 9}};
    const fs::path file = "DB/staff_once.DB";
    WriteParadox(file, fields, 1,
                 {{std::string("S1"), std::string("abc")}, {std::string("S2"), PxValue()}});
    {
        TTable t;
        OpenTable(t, "Staff_Once.DB");
        ASSERT_EQ(t.RecordCount(), 2);
        ASSERT_TRUE(t.Locate("Staff", "S1"));
        EXPECT_EQ(t.FieldByName("Secret")->AsString(), "#abc");
        ASSERT_TRUE(t.Locate("Staff", "S2"));
        EXPECT_TRUE(t.FieldByName("Secret")->IsNull()) << "a blank stays blank";
    }
    EXPECT_FALSE(fs::exists(file)) << "the clear values stay on disk";

    WriteParadox(
        file, fields, 1,
        {{std::string("S1"), std::string("new")}, {std::string("S3"), std::string("refused")}});
    Touch(file, 5);
    ExpectImportRefused("Staff_Once.DB", "staff_once.DB", "cannot protect");
    EXPECT_TRUE(fs::exists(file));
    TTable t;
    OpenTable(t, "Staff_Once.DB");
    EXPECT_EQ(t.RecordCount(), 2);
    ASSERT_TRUE(t.Locate("Staff", "S1"));
    EXPECT_EQ(t.FieldByName("Secret")->AsString(), "#abc");
}

TEST(ParadoxImport, EveryFieldTypeConverts)
{
    TDateTime day = EncodeDate(2024, 3, 5);
    WriteParadox("DB/alltypes.db",
                 {{"Name", pxfAlpha, 12},
                  {"Small", pxfShort, 2},
                  {"Long", pxfLong, 4},
                  {"Num", pxfNumber, 8},
                  {"Money", pxfCurrency, 8},
                  {"Flag", pxfLogical, 1},
                  {"Day", pxfDate, 4},
                  {"At", pxfTime, 4},
                  {"Stamp", pxfTimestamp, 8},
                  {"No", pxfAutoInc, 4}},
                 1,
                 {{std::string("first"), -5L, 70000L, 2.5, 12.25, 1L, PxDate(day),
                   PxTime(10, 30, 0), PxTimestamp(day + 0.4375), 1L},
                  {std::string("second"), PxValue(), PxValue(), PxValue(), PxValue(), 0L, PxValue(),
                   PxValue(), PxValue(), 2L}});
    TTable t;
    OpenTable(t, "AllTypes");
    ASSERT_EQ(t.RecordCount(), 2);
    struct Case {
        const char* field;
        TFieldType type;
        const char* first;
    } cases[] = {{"Name", ftString, "first"},
                 {"Small", ftSmallint, "-5"},
                 {"Long", ftInteger, "70000"},
                 {"Num", ftFloat, "2.5"},
                 {"Money", ftFloat, "12.25"},
                 {"Flag", ftBoolean, "True"},
                 {"Day", ftDate, "05/03/2024"},
                 {"At", ftTime, "10:30:00"},
                 {"Stamp", ftDateTime, "05/03/2024 10:30:00"},
                 {"No", ftAutoInc, "1"}};
    t.First();
    for (const Case& c : cases) {
        EXPECT_EQ(t.FieldByName(c.field)->DataType(), c.type) << c.field;
        EXPECT_EQ(t.FieldByName(c.field)->AsString(), c.first) << c.field;
    }
    t.Next();
    EXPECT_TRUE(t.FieldByName("Long")->IsNull());
    EXPECT_TRUE(t.FieldByName("Stamp")->IsNull());
    EXPECT_FALSE(t.FieldByName("Flag")->IsNull());
    EXPECT_FALSE(t.FieldByName("Flag")->AsBoolean());
}

// Field names come from outside: they stay names, whatever they hold.
TEST(ParadoxImport, FieldNamesFromTheFileAreNeverStatementText)
{
    const std::string hostile = "A\"B'C;--";
    WriteParadox("DB/Odd.DB", {{"Key", pxfShort, 2}, {hostile, pxfAlpha, 5}}, 1,
                 {{1L, std::string("x'y")}});
    TTable t;
    OpenTable(t, "Odd");
    ASSERT_EQ(t.FieldCount(), 2);
    EXPECT_EQ(t.Fields(1)->FieldName(), hostile);
    EXPECT_EQ(t.FieldByName(hostile)->AsString(), "x'y");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Odd").AsInt(), 1);
}

// A damaged copy, or rows the table refuses, leave the table as it was and say so once.
TEST(ParadoxImport, AFailedImportKeepsTheOldRowsAndIsReported)
{
    CreateSubType();
    fs::path file = "DB/Sub_Type.db";
    WriteParadox(file, SubTypeFields(), 3, {SubTypeRow("KEEP", "S", PxValue(), std::string("R"))});
    {
        TTable t;
        OpenTable(t, "Sub_Type.DB");
        ASSERT_EQ(t.RecordCount(), 1);
    }
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Damage {
        const char* what;
        std::function<void()> make;
    } damages[] = {
        {"truncated copy",
         [&] {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             out.write(good.data(), std::streamsize(good.size() / 2));
         }},
        {"garbage",
         [&] {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 4096; ++i) out.put(char(i * 37));
         }},
        {"empty file", [&] { std::ofstream out(file, std::ios::binary | std::ios::trunc); }},
        {"required field blank",
         [&] {
             WriteParadox(file, SubTypeFields(), 3, {SubTypeRow("NEW", "S", PxValue(), PxValue())});
         }},
        {"key twice",
         [&] {
             WriteParadox(file, SubTypeFields(), 3,
                          {SubTypeRow("NEW", "S", PxValue(), std::string("R")),
                           SubTypeRow("NEW", "S", PxValue(), std::string("R"))});
         }},
    };
    int shift = 10;
    for (const Damage& d : damages) {
        d.make();
        Touch(file, shift += 10);
        TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Sub_Type.DB");
        try {
            t.Open();
            ADD_FAILURE() << d.what << ": no error";
        } catch (const EDatabaseError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("Sub_Type.db"), std::string::npos) << d.what << ": " << msg;
            EXPECT_NE(msg.find("keeps its previous rows"), std::string::npos)
                << d.what << ": " << msg;
        }
        // Opening again works on the old rows: the same file is not tried twice.
        t.Open();
        EXPECT_EQ(Column(t, "ChipType"), (std::vector<std::string>{"KEEP"})) << d.what;
    }
}

// A failed import is not told once and then forgotten: each later run of the program hears of it
// at its first open of the table (the rows stay the old ones), until a newer copy imports.
TEST(ParadoxImport, AFailedImportIsToldAgainAtEveryRunUntilACopyImports)
{
    CreateSubType();
    {
        TTable t;
        OpenTable(t, "Sub_Type.DB");
        AddSubType(t, "KEEP", "S", "", "R");
    }
    const fs::path file = "DB/Sub_Type.db";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 4096; ++i) out.put(char(i * 37));
    }
    Touch(file, 10);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        db::detail::ForgetImportFailureReportsForTests();  // the program started again
        ExpectImportRefused("Sub_Type.DB", "Sub_Type.db", "");
        TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Sub_Type.DB");
        t.Open();  // later opens of the same run work on the old rows
        EXPECT_EQ(Column(t, "ChipType"), (std::vector<std::string>{"KEEP"}));
    }
    WriteParadox(file, SubTypeFields(), 3, {SubTypeRow("NEW", "S", PxValue(), std::string("R"))});
    Touch(file, 20);
    db::detail::ForgetImportFailureReportsForTests();
    {
        TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Sub_Type.DB");
        t.Open();
        EXPECT_EQ(Column(t, "ChipType"), (std::vector<std::string>{"NEW"}));
    }
    db::detail::ForgetImportFailureReportsForTests();
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Sub_Type.DB");
    EXPECT_NO_THROW(t.Open()) << "an import that succeeded is not told again";
}

// A Paradox header as the fuzzer crafted it: 45-byte records, a 2048-byte header and 40 records
// in a file of 192 bytes, marked as password-protected. pxlib walked its block chain forever.
std::string CraftedHeader()
{
    std::string b(192, '\0');
    Put16(b, 0x00, 45);          // record size
    Put16(b, 0x02, 2048);        // header size
    b[0x05] = 2;                 // 2 KiB blocks
    Put32(b, 0x06, 40);          // records
    Put16(b, 0x0A, 1);           // blocks in use
    Put16(b, 0x0C, 1);           // blocks in the file
    Put16(b, 0x0E, 1);           // first block
    Put16(b, 0x10, 1);           // last block
    Put16(b, 0x21, 2);           // fields
    Put16(b, 0x23, 1);           // key fields
    Put32(b, 0x25, 0x12345678);  // encryption
    b[0x39] = 12;                // Paradox 7
    Put16(b, 0x6A, 1252);        // code page
    b[0x78] = char(pxfAlpha);
    b[0x79] = 41;
    b[0x7A] = char(pxfLong);
    b[0x7B] = 4;
    return b;
}

// A damaged or crafted copy never hangs or crashes the import: it is refused with its reason
// and the table keeps the rows of the last good copy.
TEST(ParadoxImport, ADamagedStructureIsRefusedBeforeItIsRead)
{
    const fs::path file = "DB/Crafted.DB";
    const std::vector<PxField> fields = {{"Name", pxfAlpha, 41}, {"N", pxfLong, 4}};
    std::vector<std::vector<PxValue>> rows;
    for (long i = 1; i <= 100; ++i) rows.push_back({"row" + std::to_string(i), i});
    WriteParadox(file, fields, 1, rows);  // 45 records a block: blocks 1, 2 and 3
    const std::string good = ReadBytes(file);
    ASSERT_EQ(good.size(), 2048u + 3 * 2048);
    {
        TTable t;
        OpenTable(t, "Crafted");
        ASSERT_EQ(t.RecordCount(), 100);
    }
    // One number of the good copy changed: offset, width in bytes, value.
    struct Patch {
        const char* what;
        size_t at;
        int width;
        uint32_t value;
        const char* reason;
    };
    const size_t block1 = 2048, block3 = 2048 + 2 * 2048;
    const Patch patches[] = {
        {"block loop", block3, 2, 1, "runs in a loop"},
        {"block pointing at itself", block1, 2, 1, "runs in a loop"},
        {"next block out of range", block1, 2, 999, "points outside the file"},
        {"first block out of range", 0x0E, 2, 4, "points outside the file"},
        {"zero record size", 0x00, 2, 0, "record size of 0"},
        {"zero block size", 0x05, 1, 0, "no valid block size"},
        {"block claiming more records than it holds", block1 + 4, 2, 30000, "claims more records"},
        {"more records counted than the blocks hold", 0x06, 4, 101,
         "the header counts 101 records, its data blocks hold 100"},
        {"fewer records counted than the blocks hold", 0x06, 4, 99, "the header counts 99 records"},
        {"a number field of another length", 0x78, 1, pxfNumber, "which its type cannot have"},
        {"fields not adding up", 0x79, 1, 40, "do not add up"},
        {"field list beyond the header", 0x21, 2, 2000, "does not fit in the header"},
        {"no fields", 0x21, 2, 0, "no fields"},
        {"an index file", 0x04, 1, 1, "not a Paradox data table"},
        {"password-protected", 0x5C, 4, 7, "password-protected"},
    };
    struct Damage {
        std::string what;
        std::string bytes;
        std::string reason;
    };
    std::string full = CraftedHeader();
    full.resize(2048 + 2048);
    Put16(full, 2048 + 4, 39 * 45);
    std::string bigRecord = good;
    bigRecord[0x05] = 1;
    Put16(bigRecord, 0x00, 1100);
    std::vector<Damage> damages = {
        {"crafted 192 bytes", CraftedHeader(), "shorter than its header (2048 bytes)"},
        {"crafted, full length", full, "password-protected"},
        {"truncated in a block", good.substr(0, 5000), "shorter than its header says"},
        {"header only", good.substr(0, 2048), "shorter than its header says"},
        {"too short for a header", good.substr(0, 40), "too short"},
        {"record larger than a block", bigRecord, "larger than a data block"},
    };
    for (const Patch& p : patches) {
        std::string b = good;
        if (p.width == 1) b[p.at] = char(p.value);
        if (p.width == 2) Put16(b, p.at, p.value);
        if (p.width == 4) Put32(b, p.at, p.value);
        damages.push_back({p.what, b, p.reason});
    }
    int shift = 10;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        WriteBytes(file, d.bytes);
        Touch(file, shift += 10);
        ExpectImportRefused("Crafted", "Crafted.DB", d.reason);
        TTable t;
        OpenTable(t, "Crafted");  // the same file is not tried twice
        EXPECT_EQ(t.RecordCount(), 100);
    }
    // A sound copy after them all is imported.
    rows.resize(77);
    WriteParadox(file, fields, 1, rows);
    Touch(file, shift += 10);
    TTable t;
    OpenTable(t, "Crafted");
    EXPECT_EQ(t.RecordCount(), 77);
    ASSERT_TRUE(t.Locate("Name", "row77"));
    EXPECT_EQ(t.FieldByName("N")->AsInteger(), 77);
}

// The reader a fuzzer drives takes any bytes and only ever returns or raises.
TEST(ParadoxImport, TheReaderTakesBytesAndRaisesForDamage)
{
    EXPECT_THROW(detail::ParseParadoxTable(""), EDatabaseError);
    EXPECT_THROW(detail::ParseParadoxTable(CraftedHeader()), EDatabaseError);
    WriteParadox("DB/Bytes.DB", {{"Name", pxfAlpha, 8}}, 0,
                 {{std::string("x")}, {std::string("y")}});
    const detail::ParadoxTable px = detail::ParseParadoxTable(ReadBytes("DB/Bytes.DB"));
    ASSERT_EQ(px.rows.size(), 2u);
    EXPECT_EQ(px.rows[1][0], Variant("y"));
    EXPECT_EQ(detail::ReadParadoxFile("DB/Bytes.DB").rows.size(), 2u);
    EXPECT_THROW(detail::ReadParadoxFile("DB/NoSuch.DB"), EDatabaseError);
    ASSERT_EQ(mkfifo("DB/Pipe.DB", 0600), 0);
    EXPECT_THROW(detail::ReadParadoxFile("DB/Pipe.DB"), EDatabaseError);  // and returns at once
}

// A DOS table (code page 437) converts into the program's code page; a box-drawing character,
// which that code page lacks, becomes "?" and is reported with its record and field.
TEST(ParadoxImport, CharactersTheProgramsCodePageLacksBecomeQuestionMarks)
{
    const fs::path file = "DB/DosText.DB";
    WriteParadox(file, {{"Key", pxfShort, 2}, {"Name", pxfAlpha, 12}, {"Note", pxfAlpha, 12}}, 1,
                 {{1L, std::string("caf\x82"), std::string("plain")},
                  {2L,
                   std::string("a\xC4\xC4"
                               "b"),
                   std::string("\xB3x")},
                  {3L, std::string("ok"), PxValue()}});
    std::string b = ReadBytes(file);
    Put16(b, 0x6A, 437);
    WriteBytes(file, b);
    testing::internal::CaptureStderr();
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("DosText");
    EXPECT_NO_THROW(t.Open());
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(t.Active());
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(Column(t, "Name"), (std::vector<std::string>{"caf\xE9", "a??b", "ok"}));
    EXPECT_EQ(Column(t, "Note"), (std::vector<std::string>{"plain", "?x", ""}));
    EXPECT_NE(log.find("DosText.DB"), std::string::npos) << log;
    EXPECT_NE(log.find("record 2, field 'Name'"), std::string::npos) << log;
    EXPECT_NE(log.find("record 2, field 'Note'"), std::string::npos) << log;
    EXPECT_EQ(log.find("record 1"), std::string::npos) << log;  // é is in both code pages
}
