#include "tests/platform/db/DbFixture.h"

#include <tuple>

using namespace db;

namespace dbtest {

namespace {

void Create(const std::string& name,
            const std::vector<std::tuple<std::string, TFieldType, int, bool>>& fields,
            const std::string& key,
            const std::vector<std::tuple<std::string, std::string, TIndexOptions>>& indexes = {})
{
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(name);
    for (const auto& [n, type, size, req] : fields) t.FieldDefs()->Add(n, type, size, req);
    if (!key.empty()) t.IndexDefs()->Add("", key, {ixPrimary, ixUnique});
    for (const auto& [n, f, o] : indexes) t.IndexDefs()->Add(n, f, o);
    t.CreateTable();
}

}  // namespace

void CreateChipType()
{
    Create("Chip_Type.DB",
           {{"ChipType", ftString, 100, false},
            {"ControlFile", ftString, 50, false},
            {"ZU300No1TestFile", ftString, 100, false},
            {"ZU300No2TestFile", ftString, 100, false},
            {"ZU300No1CalFile", ftString, 100, false},
            {"ZU300No2CalFile", ftString, 100, false}},
           "ChipType");
}

void CreateSubType()
{
    std::vector<std::tuple<std::string, TFieldType, int, bool>> f = {
        {"ChipType", ftString, 100, true},
        {"SubType", ftString, 50, true},
        {"BauNo", ftString, 10, false},
        {"Grouping", ftString, 55, false}};
    for (int i = 1; i <= 10; ++i)
        f.emplace_back("MCResult" + std::to_string(i), ftSmallint, 0, false);
    f.emplace_back("Priority", ftSmallint, 0, false);
    f.emplace_back("ReelType", ftString, 15, true);
    Create("Sub_Type.DB", f, "ChipType;SubType;BauNo");
}

void CreateReelInfo()
{
    Create("ReelInfo.DB",
           {{"ReelType", ftString, 15, true},
            {"ReelQty", ftSmallint, 0, true},
            {"Leader", ftSmallint, 0, true},
            {"Trailer", ftSmallint, 0, true},
            {"SizeType", ftString, 1, true}},
           "ReelType");
}

void CreateBinDef()
{
    Create("BinDef.db", {{"BinNo", ftSmallint, 0, true}, {"BinNoTag", ftString, 3, true}}, "BinNo",
           {{"BinNoTagIndex", "BinNoTag", {ixUnique, ixCaseInsensitive}}});
}

void CreateShiftSetup()
{
    Create("shiftsetup.db",
           {{"Shift", ftString, 1, true},
            {"DayInNo", ftSmallint, 0, true},
            {"Day", ftString, 3, true},
            {"Start Time", ftTime, 0, true},
            {"End Time", ftTime, 0, true}},
           "Shift;DayInNo");
}

void CreateErrorLog()
{
    Create("ErrorLog.DB",
           {{"ID", ftAutoInc, 0, false},
            {"ErrorNo", ftSmallint, 0, false},
            {"StartTime", ftDateTime, 0, false},
            {"StartTimeTS", ftFloat, 0, false},
            {"EndTime", ftDateTime, 0, false},
            {"EndTimeTS", ftFloat, 0, false},
            {"ErrorType", ftSmallint, 0, false},
            {"ErrorState", ftSmallint, 0, false},
            {"Ignored", ftBoolean, 0, false},
            {"Duration", ftFloat, 0, false},
            {"ColletNo", ftSmallint, 0, false},
            {"LotNo", ftString, 20, false},
            {"ScratchStart", ftDateTime, 0, false},
            {"ScratchEnd", ftDateTime, 0, false},
            {"ScratchDuration", ftFloat, 0, false}},
           "ID");
}

void CreateError()
{
    Create("Error.DB",
           {{"ErrorNo", ftSmallint, 0, true},
            {"Category", ftString, 30, false},
            {"Description", ftString, 100, false}},
           "ErrorNo");
}

void OpenTable(TTable& t, const std::string& name)
{
    t.setDatabaseName("Orvo");
    t.setTableName(name);
    t.Open();
}

void AddChipType(TTable& t, const std::string& chipType, const std::string& controlFile)
{
    t.Append();
    t.FieldByName("ChipType")->setAsString(chipType);
    t.FieldByName("ControlFile")->setAsString(controlFile);
    t.Post();
}

void AddSubType(TTable& t, const std::string& chipType, const std::string& subType,
                const std::string& bauNo, const std::string& reelType)
{
    t.Append();
    t.FieldByName("ChipType")->setAsString(chipType);
    t.FieldByName("SubType")->setAsString(subType);
    t.FieldByName("BauNo")->setAsString(bauNo);
    t.FieldByName("ReelType")->setAsString(reelType);
    for (int i = 1; i <= 10; ++i) t.FieldByName("MCResult" + std::to_string(i))->setAsInteger(99);
    t.FieldByName("Priority")->setAsInteger(0);
    t.Post();
}

void AddReel(TTable& t, const std::string& reelType, int qty)
{
    t.Append();
    t.FieldByName("ReelType")->setAsString(reelType);
    t.FieldByName("ReelQty")->setAsInteger(qty);
    t.FieldByName("Leader")->setAsInteger(10);
    t.FieldByName("Trailer")->setAsInteger(20);
    t.FieldByName("SizeType")->setAsString("S");
    t.Post();
}

void AddBin(TTable& t, int binNo, const std::string& tag)
{
    t.Append();
    t.FieldByName("BinNo")->setAsInteger(binNo);
    t.FieldByName("BinNoTag")->setAsString(tag);
    t.Post();
}

void OpenBinDef(TTable& t, const std::vector<std::pair<int, std::string>>& bins)
{
    CreateBinDef();
    OpenTable(t, "BinDef.db");
    for (const auto& [no, tag] : bins) AddBin(t, no, tag);
}

std::vector<std::string> Column(TDataSet& ds, const std::string& field)
{
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field)->AsString());
    return out;
}

void Exec(const std::string& sql)
{
    TQuery q;
    q.setDatabaseName("ORVO");
    q.SQL()->Add(sql);
    q.ExecSQL();
}

Variant Scalar(const std::string& sql)
{
    TQuery q;
    q.setDatabaseName("ORVO");
    q.SQL()->Add(sql);
    q.Open();
    return q.Fields(0)->Value();
}

}  // namespace dbtest
