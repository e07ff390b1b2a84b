#pragma once
#include "links/scan/CommARC.h"
#include "links/scan/ScannerWindow.h"
#include "links/scan/TapeStationScanners.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGlobalVariable;

// The scanner window, "Scanner Diagnostic". Created once at start-up and kept for the whole run:
// it owns every tape station's readers and scan processor, shows the scanner log (newest line
// first) and writes the same lines into the lot's scanner log file.
class TfrmScanner : public TScannerWindow, public ITapeStationScanners {
public:
    explicit TfrmScanner(vcl::TComponent* owner);
    ~TfrmScanner() override;

    // Opens the station's reader and builds its processor, switched off until the tape reel
    // setup enables it. False when the port does not open (the station then has no processor).
    bool SetupTapeStationScanner(int station, const TapeStationSetup& setup);
    void TriggerTapeStationScan(unsigned station, int tapedCount) override;
    void UpdateScanByIndex(int station, unsigned tapedQty) override;
    // Opens CommARC1 with the reel changer's settings, its flow control as the settings text has
    // it. A port text that is no "COMn" raises EConvertError.
    bool OpenReelChangerPort(const AnsiString& port, int baud, int dataBits, int parity,
                             int stopBits);
    void CommARC1ReceivedNewReelStatus(vcl::TObject* sender, bool success);
    void CommARC1CommTimeout(vcl::TObject* sender);
    void CommARC1InvalidMsg(vcl::TObject* sender, const AnsiString& text);
    // The reel changer's "Info Available Signal", an output of the soft PLC: raised around the
    // new-reel frame, dropped by the changer's answer or time-out. The byte text and bit index
    // come from the module setup's ARC page (unbound: no bit is touched); a byte text that is no
    // number raises EConvertError, a bit outside 0 to 7 writes the byte back unchanged.
    void SetArcInfoAvailableBit() { WriteArcInfoAvailableBit(true); }
    void ClearArcInfoAvailableBit() { WriteArcInfoAvailableBit(false); }
    std::function<std::pair<AnsiString, int>()> ArcInfoAvailableOutput;
    TPCPLC* Plc = nullptr;
    void AddLogLine(const AnsiString& line);
    // A scan rate the station's processor refused: the log says the old timing stays.
    void LogRefusedScanRate(int station, int rate);

    // The lot whose scanner log takes the lines: "StartLotNo" and "TimeStampStartLot".
    std::function<std::pair<AnsiString, AnsiString>()> CurrentLot;
    // "ScannerLog/<lot>_<time>.RTF", the lot number made safe as a file name.
    AnsiString ScannerLogFile() const;

    // The window's lines are emptied at each lot start.
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    // The lot start's part: the window emptied and stored, then the lot's first line.
    void StartLotLog(const AnsiString& line);
    void LogCopy() {}

    bool IsReaderPortOpen(int station, bool honeywell) const override
    {
        return TScannerWindow::IsReaderPortOpen(station, honeywell);
    }
    bool HasReelLabelProcess(int station) const override
    {
        return TScannerWindow::HasReelLabelProcess(station);
    }
    bool TriggerManualScan(int station, unsigned tapedQty) override
    {
        return TScannerWindow::TriggerManualScan(station, tapedQty);
    }
    bool TriggerManualScanWithRequiredQty(int station, unsigned tapedQty, int requiredQty) override
    {
        return TScannerWindow::TriggerManualScanWithRequiredQty(station, tapedQty, requiredQty);
    }
    bool GetMatchLabelGroup(int station, AnsiString& group) const override
    {
        return TScannerWindow::GetMatchLabelGroup(station, group);
    }

    // Reel scan info files, the reel-end taped quantities, the uploads and purges
    // (ReelScanFiles.cpp). Every station's file of a lot is named once, by the lot start:
    // "ReelScanInfo\TapeStation<n>\<lot>_<YYYYMMDDHHMMSS>.txt", the lot number made safe.
    TGlobalVariable* Settings = nullptr;
    static AnsiString ReelScanInfoName(const AnsiString& lotNumber, TDateTime startTime);
    AnsiString ReelScanInfoFile(int station) const;
    bool CreateReelScanInfoFile(int station, const AnsiString& lotNumber,
                                const AnsiString& partNumber, const AnsiString& device,
                                TDateTime startTime);
    // The lot start's files: every activated station with an open Honeywell reader, all under
    // the one name of startTime. The number of files written.
    int CreateReelScanInfoFiles(const AnsiString& lotNumber, const AnsiString& partNumber,
                                const AnsiString& device, TDateTime startTime);
    bool AppendReelScanRecord(int station, const AnsiString& serialNo, const AnsiString& labelText,
                              TDateTime time);
    bool WriteReelTapedQuantity(int station);
    // A reel end's lines a kill cut off, written now (each once); the start-up's.
    void FinishOwedReelEnd();
    bool CloseReelScanInfoFile(int station);
    bool UploadReelScanInfoFile(int station);
    void PurgeReelScanInfoFiles(int station);
    // The lot end of one station's file: closed, uploaded when a server path is set, its old
    // files purged; false when the close or the upload failed.
    bool EndReelScanInfoFile(int station);
    // The lot end of every station the lot start wrote a file for; the number ended cleanly.
    int EndReelScanInfoFiles();
    bool UploadScannerLog();
    void PurgeScannerLogs();
    bool HasPendingReelScanInfoUploads() const;
    bool HasPendingScannerLogUploads() const;
    bool RetryReelScanInfoUploads();
    bool RetryScannerLogUploads();
    bool AddUploadHistory(const AnsiString& folder, const AnsiString& fileName, bool ok);
    void CreateLogFolders();
    // Characters 39 to 41 of a 45-character label, else "XXX".
    static AnsiString ReelLabelSerial(const AnsiString& labelText);
    // True when an upload to the path must not be tried: a network path without a LAN.
    std::function<bool(const AnsiString& serverPath)> NoNetworkFor;
    // The machine data's "RecordPurge" (unbound: 90 days).
    std::function<int()> RecordPurgeDays;
    // The taped count of tape station 1 (DB12 byte 46) and its reel total (required quantity plus
    // the user settings' word 01), each modulo 65536; unbound: no reel end is recorded.
    std::function<std::uint16_t()> TapedQuantity, ReelTotalQuantity;

    TCommARC* CommARC1;

private:
    struct UploadTexts {
        const char* failFolder;
        const char* historyFolder;
        const char* noNetworkCaption;
        const char* failure;
        const char* failureCaption;
        int failureIcon;
    };
    static bool EnsureFolder(const AnsiString& folder);
    static bool CopyToFile(const AnsiString& from, const AnsiString& to);
    // Creates the file when missing, adds the lines at its end; false when it cannot be read or
    // the first write failed (the lines are written once more then).
    static bool AppendLines(const AnsiString& path, const std::vector<AnsiString>& lines);
    // A reel end's line and the size its file had before it.
    struct OwedLine {
        AnsiString file, line;
        std::int64_t sizeBefore = 0;
    };
    static bool WriteOwedLines(std::vector<OwedLine>& owed);
    static bool FinishOwedLines(const std::vector<OwedLine>& owed);
    bool EnsureReelFolders(int station, bool uploadTexts);
    // The stations that keep a reel scan info file: activated, with an open Honeywell reader.
    std::vector<int> ReelScanStations() const;
    bool Upload(const AnsiString& source, const AnsiString& file, const AnsiString& serverPath,
                const UploadTexts& texts);
    bool Retry(const char* failFolder, const char* historyFolder, const AnsiString& serverPath);
    void PurgeFolder(const AnsiString& folder);
    void ReelChangerEvent(const AnsiString& text, int icon);
    // The line, time-stamped, at the top of the window and into the scanner log.
    void ReelChangerLine(const AnsiString& text);
    void WriteArcInfoAvailableBit(bool on);
};

extern TfrmScanner* frmScanner;
