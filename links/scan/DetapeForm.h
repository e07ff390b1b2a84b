#pragma once
#include "links/scan/CommDetapeScanner.h"
#include "links/scan/Detape.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CPLCDataBlock;
class CPLCUserSettings;
class TPCPLC;

// What the detape window reaches outside itself; bound by the program once every window exists.
// A missing one makes the window skip what needs it (a missing tape-station switch reads "off").
struct TDetapeLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/scan/DetapeLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// "Detape Information": the three detape readers and detapers, DB38 (program to soft PLC) and
// DB39 (soft PLC to program), the reel scan's checks, the diagnostic log, the detape reports'
// output records and taped lists, the lot start reset and the lot's detape summary. Created once
// at start-up and kept for the whole run. GUI thread only.
class TfrmDetape : public vcl::TForm {
public:
    static constexpr int kLogLines = 300;

    explicit TfrmDetape(vcl::TComponent* owner);
    ~TfrmDetape() override;

    // ---- controls ----
    std::array<vcl::TGroupBox*, 3> grpDetape{};
    std::array<vcl::TSpeedButton*, 3> btnDetapeScanner{};
    std::array<vcl::TStaticText*, 3> lblDetapeRunningID{}, lblDetapeProductNo{},
        lblDetapeGrouping{}, lblDetapeDetapedQty{};
    std::array<vcl::TEdit*, 3> txtDetapeLotID{}, txtDetapeDeviceNo{}, txtDetapeTotalReelQty{},
        txtDetapeTotalPartialReel{};
    std::array<vcl::TButton*, 3> btnAbortDetape{}, btnDetapeScannerAimerOn{},
        btnDetapeScannerAimerOff{};
    vcl::TButton* btnClose = nullptr;
    vcl::TButton* btnClear = nullptr;
    vcl::TPageControl* ctlDetapeScanner = nullptr;
    vcl::TTabSheet* tsDiagnosticLog = nullptr;
    vcl::TRichEdit* txtREDetapeScanner = nullptr;

    // ---- state ----
    std::array<std::unique_ptr<TCommDetapeScanner>, 3> DetapeScanner;
    std::array<std::unique_ptr<CDetape>, 3> objDetape;
    std::unique_ptr<CPLCDataBlock> blockDB38;
    std::unique_ptr<CPLCDataBlock> blockDB39;
    bool LogChanged = false;
    AnsiString DetapeLotSummary;
    // Index 0 = tape station 1. Entries: the input reel's lot ID, ";", a quantity, "|".
    AnsiString DetapeTapedRecord[2];
    TDetapeLinks Links;

    // ---- what others call ----
    // The detaper's reader on COM(index + 1) with its own settings text.
    bool OpenDetapeScannerPort(int detaper);
    static AnsiString ParityLetter(unsigned parity);
    void AddLogLine(const AnsiString& tag, const AnsiString& text);
    void RefreshDetapeDisplay();
    bool WriteDetapeReelToPLC(int16_t detaper);
    bool ClearDetapeReelInPLC(int16_t detaper);
    bool ReelLoaded(int detaper) const;
    // The creation steps that need the lot number and the soft PLC: the running-ID tables from
    // the lot's input logs, DB38 and DB39 read, the splice limits into DB38, the group colours.
    // The program runs it once its links are bound (the constructor restores the taped lists).
    void Restore();
    // Restore's transfers: DB38 and DB39 read, the splice limits into DB38. A start beside a soft
    // PLC that answers nothing owes them (plcstartup). True when all were taken.
    bool SendStartUp();

    void ProcessDetapeInfo(int detapeID, int runningID, int spliceNo, int tapedQty, int tape,
                           int abortStatus);
    void AppendDetapeTapedRecord(short station, const AnsiString& line);
    AnsiString LoadDetapeTapedRecord(short station);
    // Drops the entries a settled report held (`reported`, the list it was made from) from the
    // front of the station's list; reels added since stay for the next report.
    void ClearDetapeTapedRecord(int station, const AnsiString& reported);
    void StartNewLot();
    int WriteEndLotDetapeSummary();
    int CopyDetapeSummaryToOrvonet();
    bool SendToQMHost(const AnsiString& text);
    void PurgeDetapeFiles();
    // The pieces SendToQMHost writes: the whole text up to 4095 characters, else 4096 at a time.
    static std::vector<AnsiString> QMPieces(const AnsiString& text);

    static AnsiString DetapeTapedFile(int station);
    static AnsiString SummaryFile(const AnsiString& lotStartTime, const AnsiString& lot);

    // ---- handlers ----
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    // Reader d's events (1 to 3).
    void ReceivedData(int detaper, const AnsiString& text);
    void ReceivedNoReadData(int detaper, const AnsiString& text);
    void InvalidMsg(int detaper, const AnsiString& text);
    void ErrorOccured(int detaper, long code);
    void CommTimeout(int detaper);
    void btnDetapeScannerClick(vcl::TObject* Sender);
    void btnDetapeScannerAimerOnClick(vcl::TObject* Sender);
    void btnDetapeScannerAimerOffClick(vcl::TObject* Sender);
    void btnAbortDetapeClick(vcl::TObject* Sender);

private:
    int DetaperOf(vcl::TObject* sender) const;
    AnsiString LotNumber() const;
    void SetReelLoaded(int detaper, bool on);
    void ColourGroup(int detaper);
    void AppendOutput(const AnsiString& file, const AnsiString& line, const char* tag);
    void SaveLog();
};

extern TfrmDetape* frmDetape;
