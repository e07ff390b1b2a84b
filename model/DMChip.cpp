/*
 * Sets up the module's local tables and everything that gives access to them. Tables() describes
 * the layouts, and CreateMissingTables turns them into files before the constructor builds
 * connections, views and data sources on them. Views are tied to a connection or to the alias by
 * name, not by pointer, so the names have to match. The module owns connections, views and the
 * query through unique_ptr, while the data sources belong to it as child components; that split
 * sets the order of the destructor. ReopenMasterTables closes and opens part of the same objects
 * without making new ones.
 */
#include "model/DMChip.h"

// The constructor does not set this pointer; it stays null until the creator of the module assigns
// it.
TclsDMChip* clsDMChip = nullptr;

const char* const TclsDMChip::StartLotSql =
    "SELECT DISTINCT S.ChipType, S.SubType, S.BauNo, S.Grouping, S.MCResult1, S.MCResult2, "
    "S.MCResult3, S.MCResult4, S.MCResult5, S.MCResult6, S.MCResult7, S.MCResult8, S.MCResult9, "
    "S.MCResult10, S.Priority, S.ReelType, R.ReelQty, R.Leader, R.Trailer, R.SizeType "
    "FROM Sub_Type S, ReelInfo R WHERE S.ReelType = R.ReelType ORDER BY S.ChipType";

const char* const TclsDMChip::SubTypesOfChipTypeSql =
    "SELECT S.ChipType, S.BauNo, S.Grouping, S.MCResult1, S.MCResult2, S.MCResult3, "
    "S.MCResult4, S.MCResult5, S.MCResult6, S.MCResult7, S.MCResult8, S.MCResult9, "
    "S.MCResult10, S.ReelType, S.SubType, R.Leader, R.Trailer, R.ReelQty, S.Priority, R.SizeType "
    "FROM Sub_Type S, ReelInfo R WHERE S.ReelType = R.ReelType AND S.ChipType = :ChipType "
    "ORDER BY S.SubType";

namespace {

constexpr const char* kAlias = "Orvo";

// Widths follow what the system accepts and writes, not the narrower stored widths of old
// tables: a chip type of up to 100 characters (the product directory box and the recipe import),
// control codes of up to 50, sub-type names of up to 50; the password field holds a hash.
struct FieldSpec {
    // nullptr for a numbered column, whose name GeneratedName works out from its position in the
    // list.
    const char* name;
    db::TFieldType type;
    int size;
    bool required;
};

struct TableSpec {
    const char* name;
    std::vector<FieldSpec> fields;
    const char* key;  // nullptr: no key
};

// The order of the fields matters beyond the layout, because GeneratedName counts positions. A
// field added or moved ahead of the unnamed ones shifts their names unless its offsets change as
// well.
std::vector<TableSpec> Tables()
{
    using namespace db;
    std::vector<FieldSpec> subType = {{"ChipType", ftString, 100, true},
                                      {"SubType", ftString, 50, true},
                                      {"BauNo", ftString, 10, false},
                                      {"Grouping", ftString, 55, false}};
    // Positions 4 to 13, which become MCResult1 to MCResult10.
    for (int n = 1; n <= 10; ++n) subType.push_back({nullptr, ftSmallint, 0, false});
    subType.push_back({"Priority", ftSmallint, 0, false});
    subType.push_back({"ReelType", ftString, 15, true});
    std::vector<FieldSpec> lotInfo = {{"StaffID", ftString, 8, true},
                                      {"TimeStamp", ftDateTime, 0, true},
                                      {"LotNo", ftString, 20, true},
                                      {"ChipType", ftString, 100, true}};
    // Six pairs of BAU number and group at positions 4 to 15; the ID after them takes position 16.
    for (int n = 1; n <= 6; ++n) {
        lotInfo.push_back({nullptr, ftString, 10, false});
        lotInfo.push_back({nullptr, ftString, 5, false});
    }
    lotInfo.push_back({"ID", ftString, 5, false});
    // Runs from 0 to 20 inclusive, so there are 21 counts, at positions 17 to 37.
    for (int n = 0; n <= 20; ++n) lotInfo.push_back({nullptr, ftInteger, 0, false});
    lotInfo.push_back({"GT20", ftInteger, 0, false});
    lotInfo.push_back({"Total", ftInteger, 0, false});
    return {
        {"Chip_Type.DB",
         {{"ChipType", ftString, 100, false},
          {"ControlFile", ftString, 50, false},
          {"ZU300No1TestFile", ftString, 100, false},
          {"ZU300No2TestFile", ftString, 100, false},
          {"ZU300No1CalFile", ftString, 100, false},
          {"ZU300No2CalFile", ftString, 100, false}},
         "ChipType"},
        {"Sub_Type.DB", subType, "ChipType;SubType;BauNo"},
        {"ReelInfo.DB",
         {{"ReelType", ftString, 15, true},
          {"ReelQty", ftSmallint, 0, true},
          {"Leader", ftSmallint, 0, true},
          {"Trailer", ftSmallint, 0, true},
          {"SizeType", ftString, 1, true}},
         "ReelType"},
        {"BinDef.db", {{"BinNo", ftSmallint, 0, true}, {"BinNoTag", ftString, 3, true}}, "BinNo"},
        {"shiftsetup.db",
         {{"Shift", ftString, 1, true},
          {"DayInNo", ftSmallint, 0, true},
          {"Day", ftString, 3, true},
          {"Start Time", ftTime, 0, true},
          {"End Time", ftTime, 0, true}},
         "Shift;DayInNo"},
        {"lotinfo.DB", lotInfo, nullptr},
        // The main window makes the same layout when it needs the user table first.
        {"access.DB",
         {{"Staff ID", ftString, 20, true},
          {"Name", ftString, 40, false},
          {"Access Level", ftSmallint, 0, false},
          {"Password", ftString, 255, false}},
         "Staff ID"},
    };
}

// Names the column at a position of the field list. In Sub_Type position 4 gives MCResult1 and 13
// gives MCResult10; in lotinfo position 5 gives Tape1Group and 17 gives Bin0. Any table other than
// Sub_Type is treated as lotinfo, so a third table with unnamed fields needs its own branch.
AnsiString GeneratedName(const char* table, size_t index)
{
    const AnsiString t = table;
    if (t == "Sub_Type.DB") return "MCResult" + std::to_string(index - 3);
    // lotinfo: the tape stations' BAU numbers and groups, then the bin counts.
    static const char* const tape[] = {"Tape1BAUNo", "Tape1Group", "Tape2BauNo", "Tape2Group",
                                       "Tape3BauNo", "Tape3Group", "Tape4BauNo", "Tape4Group",
                                       "Tape5BauNo", "Tape5Group", "Tape6BauNo", "Tape6Group"};
    if (index >= 4 && index < 16) return tape[index - 4];
    return "Bin" + std::to_string(index - 17);
}

// Returns the connection set up but not opened.
std::unique_ptr<db::TDatabase> Connection(const char* name, bool loginPrompt)
{
    auto d = std::make_unique<db::TDatabase>();
    d->setDatabaseName(name);
    d->setAliasName(kAlias);
    d->setLoginPrompt(loginPrompt);
    return d;
}

// The view is returned closed. Without an index field list it keeps the table's default order.
std::unique_ptr<db::TTable> View(const char* database, const char* table, const char* index)
{
    auto t = std::make_unique<db::TTable>();
    t->setDatabaseName(database);
    t->setTableName(table);
    if (index) t->setIndexFieldNames(index);
    return t;
}

vcl::TDataSource* Source(vcl::TComponent* owner, const char* name, db::TDataSet* data,
                         bool enabled = true)
{
    // The owner frees the source, so callers keep a plain pointer and must not delete it.
    auto* source = new vcl::TDataSource(owner);
    source->setName(name);
    source->setDataSet(data);
    // Typing in a bound control does not put the table into edit mode; an editor has to start the
    // edit itself.
    source->setAutoEdit(false);
    source->setEnabled(enabled);
    return source;
}

}  // namespace

void TclsDMChip::CreateMissingTables()
{
    for (const TableSpec& spec : Tables()) {
        db::TTable t;
        t.setDatabaseName(kAlias);
        t.setTableName(spec.name);
        // Only existence is tested, so a change to a layout in Tables() does not reach machines
        // that already have the table.
        if (t.Exists()) continue;
        for (size_t i = 0; i < spec.fields.size(); ++i) {
            const FieldSpec& f = spec.fields[i];
            t.FieldDefs()->Add(f.name ? AnsiString(f.name) : GeneratedName(spec.name, i), f.type,
                               f.size, f.required);
        }
        // The primary index of a Paradox table has no name, hence the empty string. lotinfo has no
        // key, so several rows may carry the same lot number.
        if (spec.key) t.IndexDefs()->Add("", spec.key, {db::ixPrimary, db::ixUnique});
        // A second unique index keeps two bins from sharing a tag, whatever the case: "A1" and
        // "a1" collide.
        if (AnsiString(spec.name) == "BinDef.db")
            t.IndexDefs()->Add("BinNoTagIndex", "BinNoTag", {db::ixUnique, db::ixCaseInsensitive});
        t.CreateTable();
    }
}

TclsDMChip::TclsDMChip(vcl::TComponent* owner) : vcl::TComponent(owner)
{
    setName("clsDMChip");
    // Runs before any view is made, so that on a new machine the views find their tables.
    CreateMissingTables();

    dboDBProductDirectory = Connection("DNProductDirectory", true);
    // Local Paradox tables support transactions only at this isolation level.
    dboDBProductDirectory->setTransIsolation(db::tiDirtyRead);
    dboTableTestCfg = View("DNProductDirectory", "Chip_Type.DB", "ChipType");
    dboTableTestCfg->setFilterOptions({db::foCaseInsensitive});
    dboDataSourceTestCfg = Source(this, "dboDataSourceTestCfg", dboTableTestCfg.get());
    dboTableSubType = View("DNProductDirectory", "Sub_Type.DB", "ChipType");
    // Makes the sub-type view a detail of the chip-type view: it shows just the sub-types of the
    // current chip type. The link needs the view ordered by ChipType, the first field of the
    // Sub_Type key.
    dboTableSubType->setMasterSource(dboDataSourceTestCfg);
    dboTableSubType->setMasterFields("ChipType");
    dboDSSubType = Source(this, "dboDSSubType", dboTableSubType.get());

    dboQueryStartLot = std::make_unique<db::TQuery>();
    dboQueryStartLot->setDatabaseName("ORVO");
    // Edits stay in the query's cache until they are applied, and are not written row by row.
    dboQueryStartLot->setCachedUpdates(true);
    dboQueryStartLot->setRequestLive(true);
    dboQueryStartLot->SQL()->Add(StartLotSql);
    dboDSStartLot = Source(this, "dboDSStartLot", dboQueryStartLot.get());

    dboTableLotInfo = View(kAlias, "lotinfo.DB", nullptr);
    dboDBBinDefination = Connection("DNBinDefination", false);
    dboTableBinDefination = View("DNBinDefination", "BinDef.db", "BinNo");
    // Starts disabled, so controls bound to it show nothing from the view until the source is
    // enabled.
    dboDSBinDefination =
        Source(this, "dboDSBinDefination", dboTableBinDefination.get(), /*enabled=*/false);
    dboTableLotCtrl = View(kAlias, "Lotinfo.DB", nullptr);
    dboDSLotCtrl = Source(this, "dboDSLotCtrl", dboTableLotCtrl.get());
    // A third view of the lot table with its own cursor, so a lookup here does not move the record
    // of the other two.
    dboTableCheckLotInfo = View(kAlias, "lotinfo.DB", nullptr);
    dboTableCheckLotInfo->setReadOnly(true);
    dboTableVarifyPassword = View(kAlias, "access.DB", "Staff ID");

    dboDBReelInfoSetup = Connection("DBNReelInfoSetup", false);
    dboDBReelInfoSetup->setTransIsolation(db::tiDirtyRead);
    // This view is on the alias and not on the DBNReelInfoSetup connection made above, so closing
    // that connection does not close it. ReopenMasterTables therefore handles both.
    dboTableReelInfoSetup = View(kAlias, "ReelInfo.DB", "ReelType");
    dboDSReelInfoSetup =
        Source(this, "dboDSReelInfoSetup", dboTableReelInfoSetup.get(), /*enabled=*/false);
    dboDBShiftSetup = Connection("DBNShiftSetup", false);
    dboDBShiftSetup->setTransIsolation(db::tiDirtyRead);
    dboTableShiftSetup = View(kAlias, "shiftsetup.db", "Shift;DayInNo");
    dboDataSourceShiftSetup = Source(this, "dboDataSourceShiftSetup", dboTableShiftSetup.get());

    dboTableReelInfo = View(kAlias, "ReelInfo.DB", "ReelType");
    dboDSReelInfo = Source(this, "dboDSReelInfo", dboTableReelInfo.get(), /*enabled=*/false);
    dboTableBinNoList = View(kAlias, "BinDef.DB", "BinNo");
    dboDSBinNoList = Source(this, "dboDSBinNoList", dboTableBinNoList.get());
    dboTableSysPassword = View(kAlias, "access.DB", "Staff ID");
    dboDSSysPassword = Source(this, "dboDSSysPassword", dboTableSysPassword.get());

    // A failure to reach the alias here is a start-up failure.
    dboDBProductDirectory->Open();
}

void TclsDMChip::ReopenMasterTables()
{
    dboDBProductDirectory->Close();
    dboTableTestCfg->Close();
    dboTableSubType->Close();
    dboDBReelInfoSetup->Close();
    dboTableReelInfoSetup->Close();
    // The reel editor's own view is reopened only when it was open.
    const bool reelView = dboTableReelInfo->Active();
    dboTableReelInfo->Close();
    dboDBProductDirectory->Open();
    dboDBReelInfoSetup->Open();
    // The connections are open again by now, and the chip types open before the sub-types that
    // follow them as detail.
    dboTableTestCfg->Open();
    dboTableSubType->Open();
    dboTableReelInfoSetup->Open();
    if (reelView) dboTableReelInfo->Open();
    // Takes back AutoEdit where an editor had turned it on, so the reopened data is not changed by
    // mere typing.
    for (vcl::TDataSource* s : {dboDataSourceTestCfg, dboDSSubType, dboDSReelInfoSetup})
        s->setAutoEdit(false);
}

// The data sources (children) let go of their views before the views go; the query is closed and
// the product directory disconnected, which closes the chip-type and sub-type views.
TclsDMChip::~TclsDMChip()
{
    // The views are members and are destroyed before the base class frees the child data sources.
    // Without this step the sources would for a while point to views that are gone.
    for (vcl::TDataSource* s :
         {dboDSSubType, dboDataSourceTestCfg, dboDSStartLot, dboDSBinDefination, dboDSLotCtrl,
          dboDSReelInfoSetup, dboDataSourceShiftSetup, dboDSReelInfo, dboDSBinNoList,
          dboDSSysPassword})
        s->setDataSet(nullptr);
    // The sub-type view also refers back to a data source as its master, so this link is cut as
    // well.
    dboTableSubType->setMasterSource(nullptr);
    dboQueryStartLot->Close();
    dboDBProductDirectory->Close();
}
