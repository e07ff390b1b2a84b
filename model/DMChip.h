#pragma once
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/db/DB.h"

#include <memory>

// The data module of the local master-data tables on the alias "Orvo": the product directory,
// its sub-chip types, reel information, bin definitions, the shift schedule, lot information and
// the user table, with their connections, data sources and the start-lot query. Created once at
// start-up, among the first, and kept for the whole run. It has no logic beyond making the
// tables a new machine lacks and closing its connections at the end; the editors and the lot
// start open and close the views themselves.
class TclsDMChip : public vcl::TComponent {
public:
    explicit TclsDMChip(vcl::TComponent* owner);
    ~TclsDMChip() override;

    // Creates every table of the module that the alias folder does not hold yet, in the layout
    // its users expect. Existing tables are left as they are.
    static void CreateMissingTables();

    // The start-lot query as the module defines it: the sub-types joined with their reels (a
    // sub-type whose reel type has no row is left out), ordered by chip type.
    static const char* const StartLotSql;
    // The lot start's sub-types of one chip type (the parameter ":ChipType", a bound value) joined
    // with their reels, ordered by sub-type.
    static const char* const SubTypesOfChipTypeSql;

    // Closes the product directory (chip types, sub-types) and the reel information and opens
    // them again, so master data copied or imported into the alias folder is what they show: a
    // Paradox file there is read only when its table opens.
    void ReopenMasterTables();

    std::unique_ptr<db::TDatabase> dboDBProductDirectory;
    std::unique_ptr<db::TTable> dboTableTestCfg;
    vcl::TDataSource* dboDataSourceTestCfg;
    std::unique_ptr<db::TTable> dboTableSubType;
    vcl::TDataSource* dboDSSubType;
    std::unique_ptr<db::TQuery> dboQueryStartLot;
    vcl::TDataSource* dboDSStartLot;
    std::unique_ptr<db::TTable> dboTableLotInfo;
    std::unique_ptr<db::TDatabase> dboDBBinDefination;
    std::unique_ptr<db::TTable> dboTableBinDefination;
    vcl::TDataSource* dboDSBinDefination;
    std::unique_ptr<db::TTable> dboTableLotCtrl;
    vcl::TDataSource* dboDSLotCtrl;
    std::unique_ptr<db::TTable> dboTableCheckLotInfo;
    std::unique_ptr<db::TTable> dboTableVarifyPassword;
    std::unique_ptr<db::TDatabase> dboDBReelInfoSetup;
    std::unique_ptr<db::TTable> dboTableReelInfoSetup;
    vcl::TDataSource* dboDSReelInfoSetup;
    std::unique_ptr<db::TDatabase> dboDBShiftSetup;
    std::unique_ptr<db::TTable> dboTableShiftSetup;
    vcl::TDataSource* dboDataSourceShiftSetup;
    std::unique_ptr<db::TTable> dboTableReelInfo;
    vcl::TDataSource* dboDSReelInfo;
    std::unique_ptr<db::TTable> dboTableBinNoList;
    vcl::TDataSource* dboDSBinNoList;
    std::unique_ptr<db::TTable> dboTableSysPassword;
    vcl::TDataSource* dboDSSysPassword;
};

extern TclsDMChip* clsDMChip;
