#pragma once
// The database-access library: plain C functions over ODBC through which the station reaches the
// factory's SQL Server database. One call opens the connection, one closes it, each other call
// runs one fixed kind of statement and returns a result code; what happened, the statement sent
// and the rows a query collected are read afterwards with the three getters.
//
// The library keeps one connection and one set of texts for the whole process and takes no lock:
// callers serialise their calls (one thread at a time) and copy a getter's text before their next
// call, since any call other than a getter may change it. Texts are zero-terminated 8-bit strings;
// no argument may be a null pointer. The library keeps no pointer of the caller's after a call.
//
// Result codes: ConnectToDatabase 0 (connected) to 8; RetrieveDeviceData 0 (rows written) to 3;
// every other operation 200 (done), 101 (no statement: no open connection), 102 (refused by the
// driver or the server, ran with a warning, touched no row, or a table name that is not a plain
// identifier), 103 (a query found no row).

#if defined(__GNUC__)
#define QUINDLE_API __attribute__((visibility("default")))
#else
#define QUINDLE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// One bin-slip row, read only during InsertBinSlipDataIntoBinSlipInfo.
struct BinSlipDllRecord {
    const char* LotNo;
    const char* MachineID;
    const char* GroupingNo;
    const char* RejectUnits;  // empty: stored as NULL
    const char* BasePart;
    const char* TimeCreated;  // day/month/year[ time]
    int HardBin;              // -1: stored as NULL
    int Quantity;
    const char* BagNo;
};

// One IC-package grouping row; Udt, LastUpdateEmpName and LastUpdateEmpID empty are stored as NULL.
struct FullGroupingDllRecord {
    const char* DominantPartNo;
    const char* BasePart;
    const char* Grouping;
    const char* FullGrouping;
    const char* Cdt;
    const char* CreateEmpName;
    const char* CreateEmpNo;
    const char* Udt;
    const char* LastUpdateEmpName;
    const char* LastUpdateEmpID;
};

// One detape lot-information row; PartNo, DateCode and Category empty are stored as NULL.
struct DetapeLotInfoDllRecord {
    const char* RunID;
    const char* LotNo;
    const char* PartNo;
    const char* BasePart;
    const char* Grouping;
    const char* DateCode;
    int TotalReelQty;
    const char* DetapeLotNo;
    int DetapeQty;
    const char* DetapeGrouping;
    const char* Cdt;
    const char* OperatorName;
    const char* Line;
    const char* MachineName;
    const char* Category;
};

// One detape reel of a lot-information row; LotNo and Category empty are stored as NULL.
struct DetapeLotInfoDetailDllRecord {
    const char* DetapeLotNo;
    const char* LotInfo_RunID;
    const char* ReelSN;
    const char* LotNo;
    const char* LabelData;
    const char* ScanTime;
    const char* Category;
};

QUINDLE_API int ConnectToDatabase(const char* driver, const char* server, const char* user,
                                  const char* password, const char* database);
QUINDLE_API void Disconnect(void);
QUINDLE_API const char* GetStatusMessage(void);
QUINDLE_API const char* GetSQLString(void);
QUINDLE_API const char* GetOutputString(void);

// Starts the device recipe file "<prefix>_DeviceRecipe.txt" with its header line; 1 when done.
QUINDLE_API unsigned char WriteTextHeaderRecord(const char* prefix);
// Appends the recipe rows of the device (and machine, when machineIdFlag is non-zero and the
// machine ID is not empty) to the recipe file: 0 rows written, 1 no statement, 2 not executed, a
// refused table name or a row that cannot be written, 3 no row.
QUINDLE_API int RetrieveDeviceData(unsigned char machineIdFlag, const char* deviceName,
                                   const char* machineId, const char* table);

QUINDLE_API int SelectDuplicateLotNoFromBinSlipInfo(const char* table, const char* lotNo);
QUINDLE_API int DeleteDuplicateLotNoDataFromBinSlipInfo(const char* table, int id);
QUINDLE_API int InsertBinSlipDataIntoBinSlipInfo(const char* table,
                                                 const struct BinSlipDllRecord* record);
// Whether the slip's row is stored: the ids of the rows equal to the record in each of the nine
// columns the insert writes (RejectUnits and HardBin NULL where the insert stores NULL), one
// "<n>,<id>" line each in the output string; 200 found, 103 none. A TimeCreated the insert would
// refuse is refused alike (102).
QUINDLE_API int SelectBinSlipDataFromBinSlipInfo(const char* table,
                                                 const struct BinSlipDllRecord* record);

QUINDLE_API int RetrieveLotDataFromWorkOrder(const char* table, const char* lotNo);
QUINDLE_API int RetrieveDominantPartFromSalesOrder(const char* table, const char* salesOrderNo);
QUINDLE_API int RetrieveDominantPartFromProductionPlanning(const char* table, const char* ppsNo);
QUINDLE_API int RetrieveFGPartNoFromWaferTicket(const char* table, const char* lotNo);
QUINDLE_API int RetrieveFullGroupingFromICPackage(const char* table, const char* dominantPartNo);
QUINDLE_API int RetrieveUserDataFromUserInfo(const char* table, const char* empId);

QUINDLE_API int InsertFullGroupingDataIntoICPackage(const char* table,
                                                    const struct FullGroupingDllRecord* record);
QUINDLE_API int InsertLotInfoDataIntoDetapeLotInfo(const char* table,
                                                   const struct DetapeLotInfoDllRecord* record);
QUINDLE_API int InsertLotInfoDetailDataIntoDetapeLotInfoDetails(
    const char* table, const struct DetapeLotInfoDetailDllRecord* record);

#ifdef __cplusplus
}
#endif
