#include "tests/platform/db/DbFixture.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>
#include "platform/db/Pxlib.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <variant>

using namespace db;
using namespace dbtest;
namespace fs = std::filesystem;

namespace {

struct PxField {
    std::string name;
    char type;
    int len;
};
// Null, text, integer-like (short, long, logical, date, time, autoinc) or double-like.
using PxValue = std::variant<std::monostate, std::string, long, double>;

constexpr long kDateShift = 693594;  // Paradox day numbers count from 0001-01-01

long PxDate(TDateTime d) { return long(d) + kDateShift; }

long PxTime(int h, int m, int s) { return ((h * 60L + m) * 60L + s) * 1000L; }

double PxTimestamp(TDateTime d) { return (d + kDateShift) * 86400000.0; }

// Writes a Paradox table the way the host's copies come: fields, key field count, rows.
void WriteParadox(const fs::path& path, const std::vector<PxField>& fields, int keyFields,
                  const std::vector<std::vector<PxValue>>& rows)
{
    fs::create_directories(path.parent_path());
    pxdoc_t* doc = PX_new();
    ASSERT_NE(doc, nullptr);
    auto* defs =
        static_cast<pxfield_t*>(doc->malloc(doc, fields.size() * sizeof(pxfield_t), "fields"));
    for (size_t i = 0; i < fields.size(); ++i) {
        defs[i].px_fname = PX_strdup(doc, fields[i].name.c_str());
        defs[i].px_ftype = fields[i].type;
        defs[i].px_flen = fields[i].len;
        defs[i].px_fdc = 0;
    }
    ASSERT_EQ(PX_create_file(doc, defs, int(fields.size()), path.c_str(),
                             keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB),
              0);
    if (keyFields > 0) PX_set_value(doc, "numprimkeys", float(keyFields));
    std::vector<char> rec(size_t(PX_get_recordsize(doc)));
    for (const auto& row : rows) {
        std::fill(rec.begin(), rec.end(), 0);  // all-zero bytes: a blank field
        char* p = rec.data();
        for (size_t i = 0; i < fields.size(); ++i) {
            const PxField& f = fields[i];
            const PxValue& v = row[i];
            if (std::holds_alternative<std::string>(v)) {
                std::string s = std::get<std::string>(v);
                PX_put_data_alpha(doc, p, f.len, s.data());
            } else if (std::holds_alternative<long>(v)) {
                long n = std::get<long>(v);
                if (f.type == pxfShort) {
                    PX_put_data_short(doc, p, f.len, short(n));
                } else if (f.type == pxfLogical) {
                    PX_put_data_byte(doc, p, f.len, char(n));
                } else {
                    PX_put_data_long(doc, p, f.len, int(n));
                }
            } else if (std::holds_alternative<double>(v)) {
                PX_put_data_double(doc, p, f.len, std::get<double>(v));
            }
            p += f.len;
        }
        ASSERT_GE(PX_put_record(doc, rec.data()), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

// Makes sure the file counts as newer than anything imported before.
void Touch(const fs::path& path, int seconds)
{
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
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
