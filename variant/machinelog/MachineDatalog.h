#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <mutex>

// The machine data log of one drive station (table drive A1, table drive B1 or the turret A1):
// where each module of the station sits (19 position settings under HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\MachineDatalog\<station>") and one record per position 0 to 40 of
// what is known of the unit standing there now. Each index moves every record one position on;
// a transfer copies a table's record into the turret. The records live in memory only.
//
// The settings change on the GUI thread only; the records are written on the GUI thread and on
// the result hand-over thread, so whoever touches them holds Lock (the operations here take it
// themselves).
class CMachineDatalog {
public:
    static constexpr int kPositions = 41;
    static constexpr std::uint16_t kHighestPosition = kPositions - 1;

    // The names the records take when cleared: the vision link's top-vision A and 5S-vision
    // names and the station names of tester links 1 to 6, as those links have them.
    struct Names {
        AnsiString TopVisionA = "TopVisionA";
        AnsiString Vision5S = "5SVision";
        std::array<AnsiString, 6> TesterStations = {"ZT-A1(FT)", "ZT-A2(FC)", "ZT-B1(FT)",
                                                    "ZT-B2(FC)", "ZT-A3(FT)", "ZT-B3(FT)"};
    };
    // Filled by the program from the links; the defaults are the links' own.
    static Names& StationNames();

    struct MCDatalog {
        AnsiString VisionStation;
        AnsiString DeviceDMC;
        std::int16_t VisionDefect = 0;
        AnsiString VisionResult;
        std::array<AnsiString, 3> TestStation;
        std::array<std::int16_t, 3> TestBin{};
        std::array<AnsiString, 3> TestData;
        AnsiString Vision5SStation;
        std::int16_t Vision5SDefect = 0;
        AnsiString Vision5SResult;
    };

    explicit CMachineDatalog(const AnsiString& stationName);
    ~CMachineDatalog();  // saves the settings
    CMachineDatalog(const CMachineDatalog&) = delete;
    CMachineDatalog& operator=(const CMachineDatalog&) = delete;

    // Each false on a registry failure, with no message; the values in memory stay.
    bool LoadSettings();
    bool SaveSettings();

    // A setter given a new value stores it and saves all 19; the current value changes nothing.
    void SetTopVisionPosition(std::uint16_t v);
    void SetTopVisionRejectBinPosition(std::uint16_t v);
    void SetTopVisionRejectBin2Position(std::uint16_t v);
    void SetVision2DOrOSPosition(std::uint16_t v);
    void SetVision2DOrOSRejectBinPosition(std::uint16_t v);
    void SetTester1Position(std::uint16_t v);
    void SetTester2Position(std::uint16_t v);
    void SetTester3Position(std::uint16_t v);
    void SetTransferIn1Position(std::uint16_t v);
    void SetTransferIn2Position(std::uint16_t v);
    void SetTransferOutPosition(std::uint16_t v);
    void SetTransferOut2Position(std::uint16_t v);
    void SetSorterBinPosition(std::uint16_t v);
    void Set5SVisionPosition(std::uint16_t v);
    void Set5SVisionRejectPosition(std::uint16_t v);
    void SetTape1Position(std::uint16_t v);
    void SetTape2Position(std::uint16_t v);
    void SetClearBinPosition(std::uint16_t v);
    // The records end at position 40: a higher value is refused (false), the setting unchanged.
    bool SetLastPositionInDriveStation(std::uint16_t v);

    // Clears the records of positions 0 to the last position, both included.
    void ClearRecords();
    // One index: records 0 to last - 1 move to 1 to last, the old last one is dropped, record 0
    // is cleared.
    void ShiftRecords();
    // The turret takes a table's unit at a transfer-in: side A from table A1's "TransferOut
    // Position" to the turret's "TransferIn1Position" (tester links 1, 2 and 5), side B from
    // table B1's "TransferOut2Position" to "TransferIn2Position" (links 3, 4 and 6). The turret's
    // 5S fields stay. False, with nothing copied, when either position lies outside the records.
    bool TransferIn(const CMachineDatalog& table, int side);

    // The results the links store into the record of the unit standing at `position`, each
    // under Lock, so a result never lands half in a record that an index moves or another link
    // writes. A defect code or bin that no 16-bit number holds goes in as 0. False, with nothing
    // stored, for a position outside the records.
    // A TCP tester's bin and reply as test 0, 1 or 2 of the unit (another test: false).
    bool StoreTestResult(int position, int test, int bin, const AnsiString& reply);
    // A top vision's station name, the unit's DMC, its defect code and result.
    bool StoreTopVisionResult(int position, const AnsiString& station, const AnsiString& unitID,
                              int defect, const AnsiString& result);
    // The 5S vision's station name, defect code and result; the top vision's fields stay.
    bool StoreVision5SResult(int position, const AnsiString& station, int defect,
                             const AnsiString& result);

    // A stored last position above 40 (the registry is edited by hand) stops at 40.
    std::uint16_t LastPosition() const;

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\MachineDatalog";
    const AnsiString StationName;

    std::uint16_t TopVisionPosition = 0, TopVisionRejectBinPosition = 0,
                  TopVisionRejectBin2Position = 0, Vision2DOrOSPosition = 0,
                  Vision2DOrOSRejectBinPosition = 0, Tester1Position = 0, Tester2Position = 0,
                  Tester3Position = 0, TransferIn1Position = 0, TransferIn2Position = 0,
                  TransferOutPosition = 0, TransferOut2Position = 0, SorterBinPosition = 0,
                  Vision5SPosition = 0, Vision5SRejectPosition = 0, Tape1Position = 0,
                  Tape2Position = 0, ClearBinPosition = 0, LastPositionInDriveStation = 0;

    std::array<MCDatalog, kPositions> Records;
    mutable std::recursive_mutex Lock;

    static void Clear(MCDatalog& record);

private:
    void Store(std::uint16_t& member, std::uint16_t v);
};
