#pragma once
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

#include <functional>

class CTestBinDataLogger;
class CVisionBinDataLogger;

// What the lot start's report retries and lot files reach of the windows that own those reports:
// the main window's network check, the scanner window's reel-scan information and tape-scanner
// logs, the machine data's shift MTBA reports and the two summary-log windows' data loggers. An
// empty entry takes the program's default when the form first needs it (StartLotUploads.cpp).
struct TStartLotReports {
    std::function<int()> CheckNetworkAlive;  // 0 LAN, -1 none, 1 WAN, 2 other
    std::function<bool()> HasPendingReelScanInfoUploads, ReuploadReelScanInfoFiles;
    std::function<bool()> HasPendingScannerLogUploads, ReuploadScannerLogs;
    std::function<AnsiString()> ShiftMtbaUploadPath;
    std::function<bool()> HasPendingShiftMtbaUploads, ReuploadShiftMtbaReports;
    // Whether the Honeywell reader of tape station n (1 to 6) has its port open.
    std::function<bool(int station)> HoneywellPortOpen;
    std::function<void(int station, const AnsiString& lot, TDateTime start,
                       const AnsiString& device, const AnsiString& partNumber)>
        CreateReelScanInfoFile;
    std::function<CTestBinDataLogger*(int testerNo)> TestBinLogger;
    std::function<CVisionBinDataLogger*()> VisionBinLogger;
};

// The steps of a new lot and of Continue that belong to other windows. Each is called when it is
// bound; the program binds those whose owners exist (StartLotSteps.cpp).
struct TStartLotSteps {
#define KV_OWN(name, ...) __VA_ARGS__ name;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/StartLotSteps.def"
#undef KV_HOOK
#undef KV_OWN
};
