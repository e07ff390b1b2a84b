#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class CBinBarcode;
class CBinSorter;
class CHandlerBinSorter;
class CCFTVarianceCount;
class CHighYieldBinSorter;
class COrvoNet;
class COtherRejectBinSorter;
class CPLCHYBDB;
class CQuelmMaster;
class CVisionRejectBinSorter;
class IQMHostLink;

// What the end of a lot reaches beyond the lot start form: the QM host and its lot dialog, the
// host-link sides, the vision window, the data loggers, the bin model, the bin display's
// previous-sorter list, the machine data and the logs. The program binds it once every form
// exists (BindEndLotLinks, EndLotBindings.cpp); a test binds what it watches. An unbound part
// is a step skipped: nothing is sent and nothing is shown for it.
struct TEndLotLinks {
    // ---- QM master host ----
    CQuelmMaster* QuelmMaster = nullptr;
    // Shows the QM lot dialog modally; false when it closed without a confirmed choice, else
    // combine tells whether Combine Lot was confirmed.
    std::function<bool(bool& combine)> ShowLotCombine;
    // The open QM-host tester link of side A (Tester1, else Tester2) or B (Tester3, else
    // Tester4) not kept for test results only; null when none qualifies.
    std::function<IQMHostLink*(bool sideB)> ChooseQMHostLink;
    // Sends the lot's end-of-lot summary to the master host; false when it did not go out.
    std::function<bool()> MasterHostEndLotSummary;
    // Detape station 1 is activated; its end-of-lot summary written, copied for the host link
    // and sent to the QM host between ESC "D3" and ESC "D4".
    std::function<bool()> DetapeActivated;
    std::function<bool()> WriteEndLotDetapeSummary, CopyDetapeSummaryToHost,
        SendDetapeSummaryToQMHost;
    // ESC "LE" to the QM-host link of Tester1 (else Tester2) or Tester3 (else Tester4); false
    // when no such link is open.
    std::function<bool(bool sideB)> SendQMPrerunEndLot;
    std::function<void(const AnsiString&)> PostProgramError;
    // Milliseconds the GUI waits between two QM-host commands.
    std::function<void(int ms)> Pause;

    // ---- Host file link and dual lot ----
    COrvoNet* HostSide1 = nullptr;
    COrvoNet* HostSide2 = nullptr;
    std::function<bool()> DualLotActive;
    // The host file link's closed files go up once the lot is closed; a restart the host asked
    // for during the lot follows when the machine stands (TfrmOrvonet).
    std::function<void()> UploadHostDataFiles;

    // ---- Bin model and counts ----
    CPLCHYBDB* HighYield = nullptr;
    CBinSorter* BinSorter = nullptr;
    CHighYieldBinSorter* HighYieldSorter = nullptr;
    COtherRejectBinSorter* OtherRejectSorter = nullptr;
    CVisionRejectBinSorter* VisionRejectSorter = nullptr;
    CCFTVarianceCount* VarianceCount = nullptr;
    std::function<bool()> BinSlipActivated;
    // The bin barcode object of the system setup window: the bins still to be scanned after
    // the lot, and the "Bin Required Scanning" dialog shown modally while any is listed.
    CBinBarcode* BinBarcode = nullptr;
    std::function<void()> ShowBinScanList;
    // The handler bins, whose module names the machine data's lot end reports.
    CHandlerBinSorter* HandlerSorter = nullptr;
    std::function<bool()> DebugMode;  // CBase "DebugMode_OnOff"
    std::function<int()> TwinSplit;   // bins per sorter of the twin machine (count engine)

    // ---- Reports ----
    // Fills a template's report variables; unbound, the lines stay as written.
    std::function<std::vector<AnsiString>(const std::vector<AnsiString>&)> ParseTemplate;
    // The main window's lot number field.
    std::function<AnsiString()> ReportLotNo;
    // Offers a written report for printing.
    std::function<void(const AnsiString& file)> OfferReportPrint;
    // The bin display's previous-sorter list.
    std::function<void()> ClearPrevBinSorter;
    std::function<void(const AnsiString& line)> AddPrevBinSorterLine;
    std::function<void(const AnsiString& name, unsigned quantity, bool plain)> AddPrevBinSorterBin;
    std::function<void(const AnsiString& name, unsigned quantity)> AddPrevBinSorterNamed;
    std::function<void()> SavePrevBinSorter;

    // ---- Vision, loggers, testers ----
    std::function<void(const AnsiString& lot)> VisionEndLot;
    std::function<void(const AnsiString& lot)> Vision2EndLot;
    std::function<void(const AnsiString& a, const AnsiString& b)> VisionEndLotBoth;
    std::function<void(const AnsiString&)> VisionLog;
    // The create-new-lot dialog's recipe mode: 0 "Production", 1 "SPC/CAL".
    std::function<int()> RecipeMode;
    std::function<bool()> UnitIDTesterActivated;
    std::function<void()> SwitchOffBarcodeInspection;
    std::function<void()> CloseTcpTestDatalogs;
    std::function<void()> EndTestBinDataLoggers;
    std::function<void()> EndVisionBinDataLogger;
    std::function<void()> EndReelScanInfoFiles;

    // ---- Logs and purges ----
    std::function<void(const AnsiString&)> SaveDailyErrorLine;
    std::function<void(const AnsiString&)> UploadScannerLog;
    std::function<void()> PurgeOldFiles;
    // The SPC daily log (the main window's RTF log in "MachineLog\SPCFeature\").
    std::function<void(const AnsiString&)> SpcLog;
    std::function<AnsiString()> StaffID, OperatorName;
    // The PLC link's SPC-lot flag.
    std::function<void(bool)> SetSpcLotActive;
};

// The tester form's answers to the QM host's "NP", "RR" and "PB" reach the lot start form.
class TfrmTester;
void BindStartLotHostLinks(TfrmTester& tester);

namespace endlot {

// The sorter label of bin n in the end-lot lists: "A"/"B" + number on the two-drawer machines,
// else the number.
AnsiString BinLabel(int machineType, int n, int twinSplit);

// Whether name matches a Windows file mask of "*" and "?", without regard to case.
bool MatchesMask(const AnsiString& name, const AnsiString& mask);

// With the bin barcode scanner activated: every bin still holding units joins the bin barcode
// object's scan list, the machine may not run until they are scanned, and a non-empty list is
// shown. Nothing without the scanner or without the object.
void ListPendingBinScans(const TEndLotLinks& links, int machineType);

// The module names of the handler bins 1 to 82 to the machine data, when the handler-bin
// sorter is activated.
void PublishHandlerBinModuleNames(const TEndLotLinks& links);

// Deletes the plain files of the working folder that match mask; the names deleted.
std::vector<AnsiString> DeleteWorkingFiles(const AnsiString& mask);

}  // namespace endlot
