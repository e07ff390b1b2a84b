#pragma once

// The data-file names the modules share. Each set belongs to the modules that use it: the host
// file link (chip-type and sub-type tables it looks for and copies, and its restart marker), the
// lot management (the three tables it looks for and copies) and the bin slip (its database table
// and its three grouping files). The values never change.
namespace datafiles {

// The chip-type and sub-type Paradox tables, each with its primary index and validity file.
struct ChipAndSubTypeTables {
    static constexpr const char* ChipTypeTable = "CHIP_TYPE.DB";
    static constexpr const char* ChipTypeIndex = "CHIP_TYPE.PX";
    static constexpr const char* ChipTypeValidity = "CHIP_TYPE.VAL";
    static constexpr const char* SubTypeTable = "SUB_TYPE.DB";
    static constexpr const char* SubTypeIndex = "SUB_TYPE.PX";
    static constexpr const char* SubTypeValidity = "SUB_TYPE.VAL";
};

// Host file link.
struct HostLinkTables : ChipAndSubTypeTables {
    static constexpr const char* RestartMarker = "restart.cmd";
};

// Lot management.
struct LotTables : ChipAndSubTypeTables {
    static constexpr const char* ReelInfoTable = "REELINFO.DB";
    static constexpr const char* ReelInfoIndex = "REELINFO.PX";
    static constexpr const char* ReelInfoValidity = "REELINFO.VAL";
};

// Bin slip.
struct BinSlipNames {
    static constexpr const char* BinSlipTable = "BinSlipInfo";
    static constexpr const char* RejectedBinFile = "rejected_bin_no.txt";
    static constexpr const char* GroupingNameFile = "grouping_name.txt";
    static constexpr const char* BinGroupingFile = "BinGrouping.txt";
};

}  // namespace datafiles
