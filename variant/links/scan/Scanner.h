#pragma once
#include "links/scan/ScannerWindow.h"

#include <array>
#include <functional>

class CPLCDataBlock;
class CPLCManager;
class TGlobalVariable;

// What the scanner window reaches beyond itself; each part may be empty (no lot number, no
// required quantity, the main window never closing, the purge after 30 days).
struct TScannerFormLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/scan/ScannerFormLinks.def"
#undef KV_HOOK
};

// The variant's scanner window, "Scanner Diagnostic": the shared window and its six tape
// stations without a reel changer, reel-scan files, uploads or a per-line log file. It keeps the
// accepted reel label of each station ("Tape<n>BPLData" under HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\TapeStation\", product number, lot ID and batch number separated by
// commas), writes one line per aborted reel into "TapeStationLog\<lot>.txt" with the soft PLC's
// DB12 counts, answers a station's taped quantity and copies the window to "ScannerLog/<lot>.RTF"
// at lot end. GUI thread only; the hand-over thread writes the tape log through a synchronised
// call.
class TfrmScanner : public TScannerWindow {
public:
    static constexpr const char* TapeStationLogFolder = "TapeStationLog\\";
    static constexpr const char* TapeStationKey = "\\Software\\Velmarke\\Kavron\\TapeStation\\";
    static constexpr const char* NoDB12Line =
        "Return TapedInQty With ReelQty: Unable to initialise DB12 for Tape Station Report Feature";

    // The shared window, the tape-station log folder (a box when it cannot be made) and the six
    // label texts from the registry.
    explicit TfrmScanner(vcl::TComponent* owner);
    ~TfrmScanner() override;

    TScannerFormLinks Links;

    // Opens the station's reader and builds its processor as the shared window does; a Microscan
    // station always scans by quantity ("ScanRate", expiry 15), a Honeywell one only while the
    // timer scan interval is off, and takes no read time-out or error limit from the settings.
    bool SetupTapeStationScanner(int station, const TapeStationSetup& setup);

    bool LoadTapeStationData();
    bool SaveTapeStationData();
    // A different text is stored and all six saved; an equal one writes nothing.
    void SetTapeLabelData(int station, const AnsiString& text);
    void SetTape1LabelData(const AnsiString& text) { SetTapeLabelData(1, text); }
    void SetTape2LabelData(const AnsiString& text) { SetTapeLabelData(2, text); }
    void SetTape3LabelData(const AnsiString& text) { SetTapeLabelData(3, text); }
    void SetTape4LabelData(const AnsiString& text) { SetTapeLabelData(4, text); }
    void SetTape5LabelData(const AnsiString& text) { SetTapeLabelData(5, text); }
    void SetTape6LabelData(const AnsiString& text) { SetTapeLabelData(6, text); }
    AnsiString TapeLabelData(int station) const;
    // Empties the six texts in memory; the registry keeps them until the next change.
    void ClearTapeLabelData();

    // "<taped>,<reel>" from DB12 (the taped quantity before the comma, the reel quantity word
    // after it); empty for a station outside 1 to 6 or without DB12. Switches the PLC manager's
    // hold mode on for good, so calls in a row share one read.
    AnsiString GetTapedInQtyWithReelQty(short station);
    AnsiString BuildTapeStationLogLine(unsigned station);
    // The station's line at the end of the lot's tape-station log; lines already there are
    // never lost (a file that cannot be read is not written).
    void WriteTapeStationLog(short station);
    // The "*.txt" files of "TapeStationLog\" as old as the host file link's purge days, deleted;
    // with 0 days (or fewer) none.
    void PurgeTapeStationLog();
    // Every file of "ScannerLog\" as old as the host file link's purge days, deleted; the same
    // rule for 0 days.
    void PurgeScannerLog();
    // The window's lines to "ScannerLog/<lot>.RTF"; false (with a line in the window) when the
    // lot number names no file or the file cannot be written.
    bool LogCopy();

    // "9600,e,7,1" from the settings of tape scanner n.
    AnsiString BuildTapeScannerCommSettings(int station);
    void BuildTapeScanner1CommSettings() { BuildTapeScannerCommSettings(1); }
    void BuildTapeScanner2CommSettings() { BuildTapeScannerCommSettings(2); }
    void BuildTapeScanner3CommSettings() { BuildTapeScannerCommSettings(3); }
    void BuildTapeScanner4CommSettings() { BuildTapeScannerCommSettings(4); }
    void BuildTapeScanner5CommSettings() { BuildTapeScannerCommSettings(5); }
    void BuildTapeScanner6CommSettings() { BuildTapeScannerCommSettings(6); }
    std::array<AnsiString, 6> TapeScannerCommSettings;

    // Freed while the main window closes, minimised otherwise.
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void LogRefusedScanRate(int station, int rate);

private:
    AnsiString LotNumber() const;
    int PurgeDays() const;
    void AddWindowLine(const AnsiString& line);
    bool EnsureTapeStationLogFolder();

    std::array<AnsiString, 6> labelData_;
    AnsiString registryKey_;
    CPLCManager* plcManager_ = nullptr;
    CPLCDataBlock* db12_ = nullptr;
};

extern TfrmScanner* frmScanner;
