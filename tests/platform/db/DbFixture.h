#pragma once
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <string>
#include <vector>

// The master-data tables of the product directory as a small fixture on the alias "Orvo":
// Chip_Type (key ChipType), Sub_Type (key ChipType;SubType;BauNo), ReelInfo (all fields
// required), BinDef (key BinNo, unique case-insensitive tag index), shiftsetup (time fields
// with blanks in their names) and the error log pair ErrorLog/Error.
namespace dbtest {

void CreateChipType();
void CreateSubType();
void CreateReelInfo();
void CreateBinDef();
void CreateShiftSetup();
void CreateErrorLog();
void CreateError();

// Creates BinDef and opens it on `t` with the bins given.
void OpenBinDef(db::TTable& t, const std::vector<std::pair<int, std::string>>& bins = {});

// Opens `name` on "Orvo" (any spelling of the file name works).
void OpenTable(db::TTable& t, const std::string& name);

void AddChipType(db::TTable& t, const std::string& chipType, const std::string& controlFile);
void AddSubType(db::TTable& t, const std::string& chipType, const std::string& subType,
                const std::string& bauNo, const std::string& reelType);
void AddReel(db::TTable& t, const std::string& reelType, int qty);
void AddBin(db::TTable& t, int binNo, const std::string& tag);

// Values of one field over the rows, from the first row on (moves the cursor).
std::vector<std::string> Column(db::TDataSet& ds, const std::string& field);

// Runs a statement on "ORVO" (no parameters).
void Exec(const std::string& sql);
// The single value of a one-row query.
db::Variant Scalar(const std::string& sql);

}  // namespace dbtest
