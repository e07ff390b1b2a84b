#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vcl {
class TRichEdit;
class TPrintDialog;
}  // namespace vcl
class CVisionRejectBinSorter;

// The counts of one side of the machine for the running lot. Sorter bin n is at index n - 1;
// vision-reject bins and their totals at index n (1 to 20).
struct CountSide {
    int InsertionQty = 0;
    int OSRejectQty = 0;
    int ClearBinTurretQty = 0;
    int ClearBinClamperQty = 0;
    std::array<int, 3> VisionRejectQty{};  // top, lead (3D/5S), third (bottom)
    std::array<int, 21> VisionRejectBinQty{};
    int QABinQty = 0;
    std::array<int, 6> PrevTSQty{};  // carried over to the lot, per tape station
    std::array<int, 6> TapeStationQty{};
    std::array<int, 256> SortBinQty{};  // the bin's total less its retest total
    std::array<int, 6> EmptyPocketQty{};
    std::array<int, 6> BOHQty{};
    std::array<int, 6> EOHQty{};
    std::array<int, 6> NextBOHQty{};
    std::array<int, 256> SortBinRetest{};
    int OSRetest = 0;
    int CBTurretRetest = 0;
    int CBClamperRetest = 0;
    std::array<int, 3> VisionRetest{};
    std::array<int, 21> VisionRejectBinRetest{};
    int TotalGoodQty = 0;
    int TotalRejectQty = 0;
    std::array<int, 83> HandlerBinQty{};
    std::array<int, 2> TurretRetestQty{};  // turret, turntable
    std::array<int, 2> TurretRetest{};
    // Vision classes: all, orientation, mark, package, lead reject (top adds incoming, DMC,
    // foreign material). The variant's cycle sets side A's counts; they clear with the lot.
    std::array<int, 5> BottomVisionQty{};
    std::array<int, 8> TopVisionQty{};
    std::array<int, 5> SideVisionQty{};
    std::array<int, 5> Vision3DQty{};
    std::array<int, 5> Vision5SQty{};
    int OrientationVisionQty = 0;
    std::array<int, 5> BottomVisionRetest{};
    std::array<int, 8> TopVisionRetest{};
    std::array<int, 5> SideVisionRetest{};
    std::array<int, 5> Vision3DRetest{};
    std::array<int, 5> Vision5SRetest{};
    int OrientationVisionRetest = 0;
    std::array<int, 8> TopVisionBinAssignment{};
    int QARetest = 0;
};

// Where tape station 1 to 6 is counted: the twin machine (type 1) tapes side B on its stations 3
// and 4 (side 1, indexes 0 and 1); every other station is side A at index station - 1.
struct TTapeCountSlot {
    unsigned side = 0;
    unsigned index = 0;
};
constexpr TTapeCountSlot TapeCountSlot(int station, bool twin)
{
    if (twin && (station == 3 || station == 4)) return {1, unsigned(station - 3)};
    return {0, unsigned(station - 1)};
}

// The input/output count engine: per lot and side (0 A, 1 B) the units that entered the machine
// against every output, with a retest total beside each output that the report takes off the
// input. Persists retest totals, carried tape counts and its settings under RegistryKey (HKLM),
// and writes, prints and saves the ended lot's count report in the layout of the machine type.
// Owned by the count form; used on the GUI thread only (the worker reaches it through
// synchronised calls). Every setter ignores a side, index or kind out of range.
class CCFTVarianceCount {
public:
    static constexpr unsigned Sides = 2;
    static constexpr unsigned TapeStations = 6;
    static constexpr unsigned MaxBins = 256;
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\CFT";
    static constexpr const char* ReportFolder = "Variance\\";
    static constexpr const char* RawDocName = "CFT Variance";

    // Creates the report folder when missing, loads the settings and retest totals (writing the
    // defaults of what is missing) and clears both rich edits. The rich edits, the print dialog
    // and the sorter are not owned.
    explicit CCFTVarianceCount(uint8_t machineType = 0, vcl::TRichEdit* reportEditA = nullptr,
                               vcl::TRichEdit* reportEditB = nullptr,
                               vcl::TPrintDialog* printDialog = nullptr,
                               CVisionRejectBinSorter* sorter = nullptr);
    ~CCFTVarianceCount();
    CCFTVarianceCount(const CCFTVarianceCount&) = delete;
    CCFTVarianceCount& operator=(const CCFTVarianceCount&) = delete;

    // ---- settings ----
    bool ActivateCFT = false;
    bool PrintReport = true;
    int NoOfBinInR61Report = 64;  // bins of the one-sorter reports (types 0, 3, 4)
    int& ReportBinCount = NoOfBinInR61Report;
    int NoOfBinPerTwinRVSorter = 64;  // per side, type 1
    int NoOfBinPerR61ABSorter = 128;  // both drawers, type 2
    int NoOfBinPerRV71Sorter = 64;    // kept for the setup; no report reads it
    const int BinsInType5Report = 256;

    bool LoadSettings();
    // False on a registry failure, with no message.
    bool SaveSettings();
    void LoadTopVisionBinAssignment();
    void SetActivateCFT(bool on) { ActivateCFT = on; }
    void SetPrintReport(bool on) { PrintReport = on; }
    void SetReportBinCount(int count) { NoOfBinInR61Report = count; }
    void SetNoOfBinPerTwinRVSorter(int count) { NoOfBinPerTwinRVSorter = count; }
    void SetNoOfBinPerR61ABSorter(int count) { NoOfBinPerR61ABSorter = count; }
    void SetNoOfBinPerRV71Sorter(int count) { NoOfBinPerRV71Sorter = count; }

    // ---- counts the worker cycle hands over ----
    void SetInsertionQty(unsigned side, int qty);
    void SetOSRejectQty(unsigned side, int qty);
    void SetClearBinTurretQty(unsigned side, int qty);
    void SetClearBinClamperQty(unsigned side, int qty);
    void SetQABinQty(unsigned side, int qty);
    void SetVisionRejectQty(unsigned side, uint8_t kind, int qty);     // kind 0 to 2
    void SetVisionRejectBinQty(unsigned side, unsigned bin, int qty);  // bin 1 to 20
    void SetTurretRetestQty(unsigned side, uint8_t kind, int qty);     // 0 turret, 1 turntable
    void SetTapeStationQty(unsigned side, unsigned station, int qty);  // station 0 to 5
    void SetEmptyPocketQty(unsigned side, unsigned station, int qty);
    // The station's end-on-hand, and the next lot's beginning-on-hand, both := qty.
    void SetTapeStationEOH(unsigned side, unsigned station, int qty);
    void SetHandlerBinQty(unsigned side, unsigned index, int qty);  // index 0 to 82

    int GetInsertionQty(unsigned side) const;
    int GetOSRejectQty(unsigned side) const;
    int GetClearBinTurretQty(unsigned side) const;
    int GetClearBinClamperQty(unsigned side) const;
    int GetQABinQty(unsigned side) const;
    int GetVisionRejectQty(unsigned side, uint8_t kind) const;
    int GetVisionRejectBinQty(unsigned side, unsigned bin) const;
    int GetTurretRetestQty(unsigned side, uint8_t kind) const;
    int GetEmptyPocketQty(unsigned side, unsigned station) const;
    int GetHandlerBinQty(unsigned side, unsigned index) const;
    // The taped count plus what was carried into the lot; 0 out of range.
    int GetTapeStationTotal(unsigned side, unsigned station) const;
    int GetTapeStationBOH(unsigned side, unsigned station) const;

    // ---- sorter bins (0-based index below BinCount()) ----
    // Stores and returns the bin's output, its total less its retest total; 0 out of range.
    int UpdateSortBinVariance(unsigned side, unsigned index, int total);
    int GetSortBinOutput(unsigned side, unsigned index) const;
    int GetSortBinRetest(unsigned side, unsigned index) const;
    // Adds the bin's output to its retest total, written at once as "BinA"/"BinB" index + 1.
    void RetestSorterBin(unsigned side, unsigned index);
    bool SaveBinRetests();
    unsigned BinCount() const { return binCount_; }

    // ---- retests: the output's count goes to its retest total (saved), the count to 0 ----
    void RetestRejectCategory(uint8_t kind,
                              unsigned side);             // 0 O/S, 1 CB turret, 2 CB clamper, 3 QA
    void RetestVisionReject(int8_t kind, unsigned side);  // 0 top, 1 lead, 2 third
    void RetestVisionRejectBin(unsigned bin, unsigned side);  // 1 to 20
    void RetestTurretBin(int8_t kind, unsigned side);         // 0 turret, 1 turntable

    // ---- the vision reject classes (the variant's count form) ----
    // Stations: 0 bottom, 1 top, 2 side, 3 3D, 4 5S, 5 orientation; classes 0 all, 1 orientation,
    // 2 mark, 3 package, 4 lead (top: 5 incoming, 6 DMC or laser mark, 7 foreign material; the
    // orientation vision: 0 only).
    enum VisionStation : uint8_t {
        kBottomVision,
        kTopVision,
        kSideVision,
        k3DVision,
        k5SVision,
        kOrientationVision
    };
    void SetClassRejectQty(unsigned station, unsigned side, unsigned cls, int qty);
    int GetClassRejectQty(unsigned station, unsigned side, unsigned cls) const;
    int GetClassRetest(unsigned station, unsigned side, unsigned cls) const;
    // The class's output count goes to its retest total (saved when it changed), the count to 0.
    void RetestClass(unsigned station, unsigned side, unsigned cls);
    void RetestBottomVisionReject(uint8_t category, unsigned side);
    void RetestTopVisionReject(uint8_t category, unsigned side);
    void RetestSideVisionReject(uint8_t category, unsigned side);
    void Retest3DVisionReject(uint8_t category, unsigned side);
    void Retest5SVisionReject(uint8_t category, unsigned side);
    void RetestOrientationVisionReject(int8_t category, unsigned side);
    // The vision PC's bin that stands for top-vision category 0 to 7 of a side; 0 out of range.
    int GetTopVisionBinAssignment(unsigned side, uint8_t category) const;
    // Stores the value and, when it changed, writes all 16 assignments.
    void SetTopVisionBinAssignment(unsigned side, uint8_t category, int value);

    int GetOSRetest(unsigned side) const;
    int GetCBTurretRetest(unsigned side) const;
    int GetCBClamperRetest(unsigned side) const;
    int GetVisionRetest(unsigned side, uint8_t kind) const;
    int GetVisionRejectBinRetest(unsigned side, unsigned bin) const;
    int GetTurretRetest(unsigned side, uint8_t kind) const;
    int GetQARetest(unsigned side) const;

    // Store the total; when it changed, write the whole group of both sides' values.
    void SetOSRetest(unsigned side, int value);
    void SetCBTurretRetest(unsigned side, int value);
    void SetCBClamperRetest(unsigned side, int value);
    void SetQARetest(unsigned side, int value);
    void SetVisionRetest(unsigned side, uint8_t kind, int value);
    void SetVisionRejectBinRetest(unsigned side, unsigned bin, int value);
    void SetTurretRetest(unsigned side, uint8_t kind, int value);
    void SetBottomVisionRetest(unsigned side, uint8_t kind, int value);
    void SetTopVisionRetest(unsigned side, uint8_t kind, int value);
    void SetSideVisionRetest(unsigned side, uint8_t kind, int value);
    void Set3DVisionRetest(unsigned side, uint8_t kind, int value);
    void Set5SVisionRetest(unsigned side, uint8_t kind, int value);
    void SetOrientationVisionRetest(unsigned side, uint8_t kind, int value);

    // ---- tape-station carry-over ----
    bool AddCarriedTapeStationQty(unsigned side, unsigned station, int qty);
    bool SavePrevTS(unsigned side, unsigned station);
    bool SaveBOH();

    void ResetLotCounts();

    // ---- the end-of-lot report ----
    void SetEndLotInfo(const AnsiString& machineId, const AnsiString& chipType,
                       const AnsiString& lotNo);
    // The ended lot's counts and report header (after SetEndLotInfo), kept in the registry
    // until the report run: a program that stops between the end of a lot and the next lot's
    // start still writes the ended lot's report from them. False on a registry failure.
    bool KeepEndedLotCounts();
    void SetLastEndLotNo(const AnsiString& lotNo);
    void SetStartLotDate(const AnsiString& date);
    // Writes, prints and saves the ended lot's report, then clears the lot's counts, makes the
    // next lot's on-hand the stations' beginning-on-hand and persists both. `printed` becomes
    // true when the report job went to the printer, false when the printer refused it, and
    // stays as it was when nothing was printed. A report that cannot be written, printed or
    // saved is told in a box; the counts are reset all the same.
    void GenerateVarianceReport(bool clearStationCounts, bool& printed,
                                CVisionRejectBinSorter* sorter);
    // The end-of-lot caller's part: runs the report with `printed` set beforehand and, when
    // printing is on and the report did not reach a printer, shows message 1347.
    void RunEndOfLotReport(bool clearStationCounts, CVisionRejectBinSorter* sorter);
    void PrepareReportTotals();
    // Reloads the last lot's saved report(s) and prints them; false when there is no last lot
    // number or no report file.
    bool ReprintVarianceReport(bool& printed);

    // The layouts, called by GenerateVarianceReport after PrepareReportTotals.
    void WriteR61Report(bool& printed, CVisionRejectBinSorter* sorter);
    void WriteTwinRVReport(bool& printed, CVisionRejectBinSorter* sorter);
    void WriteR61ABReport(bool& printed, CVisionRejectBinSorter* sorter);
    void GenerateRV71Report(bool& printed, CVisionRejectBinSorter* sorter);
    void WriteRP85Report(bool& printed, CVisionRejectBinSorter* sorter);
    void WriteRP85DuplicateABReport(bool& printed, CVisionRejectBinSorter* sorter);

    // ---- fields the report and its callers read ----
    uint8_t MachineType;
    CVisionRejectBinSorter* VisionRejectSorter;
    vcl::TRichEdit* ReportEditA;
    vcl::TRichEdit* ReportEditB;
    vcl::TPrintDialog* PrintDialog;
    AnsiString LastEndLotNo;
    AnsiString ChipType;
    AnsiString StartLotDate;
    AnsiString EndLotDate;
    AnsiString MachineId;
    std::array<CountSide, Sides> Side{};

private:
    void ResetSide(unsigned side);
    // The counts KeepEndedLotCounts left for LastEndLotNo, over the lot counts; the retest,
    // carry-over and on-hand totals stay as their own values stored them.
    void RestoreEndedLotCounts();
    static void ForgetEndedLotCounts();
    // The lines of one report layout; side is the twin machine's side.
    std::vector<AnsiString> OneSortedReport(CVisionRejectBinSorter* sorter) const;
    std::vector<AnsiString> TwinSideReport(unsigned side, CVisionRejectBinSorter* sorter) const;
    std::vector<AnsiString> RV71Report(CVisionRejectBinSorter* sorter) const;
    // Puts the lines in the edit, prints (once for all the chosen reports) and saves.
    struct Report {
        vcl::TRichEdit* edit;
        std::vector<AnsiString> lines;
        AnsiString suffix;  // "", "_A" or "_B"
    };
    void PrintAndSave(std::vector<Report> reports, bool& printed);
    // The print dialog, the printer probe and the report jobs; sets printed as told above.
    void PrintReports(const std::vector<std::pair<vcl::TRichEdit*, AnsiString>>& jobs,
                      bool& printed);
    AnsiString ReportPath(const AnsiString& suffix) const;

    unsigned binCount_;
};
