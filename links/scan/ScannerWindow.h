#pragma once
#include "links/scan/BarcodeGUI.h"
#include "links/scan/ReelLabelReaders.h"
#include "platform/vcl/Forms.h"

#include <array>
#include <functional>
#include <memory>

namespace vcl {
class TButton;
class TCheckBox;
class TRichEdit;
}  // namespace vcl

// What the set-up of one tape station takes from the settings and the main window.
struct TapeStationSetup {
    AnsiString Port;  // "COM3"
    int BaudRate = 9600, DataBits = 4, Parity = 0, StopBits = 0;
    int TapeScannerType = 0;  // 0 and 1 Microscan (the mode), others Honeywell
    bool ActivateARC = false;
    // A Honeywell station scans by the timer's interval instead of the quantity timing.
    bool EnableTimerScanInterval = false;
    int ScanRate = 200;
    std::uint16_t ReadTimeout = 30;
    std::uint16_t MaxLabelErrors = 3;
    TPCPLC* Plc = nullptr;
    vcl::TPanel* Panel = nullptr;
    vcl::TSpeedButton* Button = nullptr;
    vcl::TStaticText* TapedQty = nullptr;
    TapeStationLinks Links;  // DebugChecked and ShowScannerWindow are this window's
};

// What both programs' scanner windows ("Scanner Diagnostic") share: the design (the log text, the
// top panel with Close, Clear Data, Save and the Debug Check box), the six tape stations' readers
// (Microscan, its shared QM second set, Honeywell) with their scan processors, the window's store
// between runs and its buttons. Each program's TfrmScanner adds its own lot files and set-up.
class TScannerWindow : public vcl::TForm {
public:
    explicit TScannerWindow(vcl::TComponent* owner);
    // Stores the window and closes every reader before its processor goes.
    ~TScannerWindow() override;

    CBarcodeGUI* Processor(int station) const;
    void SetClock(rtl::Clock& clock) { clock_ = &clock; }

    // "9600,n,8,1" from the settings; the port number from "COMn" (a text that is no number
    // raises EConvertError).
    static AnsiString BuildPortSettings(int baud, int dataBits, int parity, int stopBits);
    static int PortNumber(const AnsiString& port);

    bool IsReaderPortOpen(int station, bool honeywell) const;
    bool HasReelLabelProcess(int station) const;
    bool TriggerManualScan(int station, unsigned tapedQty);
    bool TriggerManualScanWithRequiredQty(int station, unsigned tapedQty, int requiredQty);
    bool GetMatchLabelGroup(int station, AnsiString& group) const;

    // The window's lines between runs: loaded when shown, stored when the window goes.
    static constexpr const char* RawStoreFile = "TapeScannerRaw.RTF";
    void FormShow(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void btnSaveClick(vcl::TObject* Sender);
    void StoreWindow();
    // The logged-in user's access level, -1 when nobody is logged in (unbound: nobody).
    std::function<int()> AccessLevel;

    vcl::TRichEdit* txtREScanner;
    vcl::TCheckBox* DebugCheckBox;
    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TButton* btnSave;

protected:
    struct StationReaders {
        std::unique_ptr<CScannerMicroscan> Microscan;
        std::unique_ptr<CSharedMicroscanQM> SharedQM;
        std::unique_ptr<CScannerHoneyWell> HoneyWell;
        std::unique_ptr<CBarcodeGUI> Process;
    };
    // Opens the station's reader and builds its processor with the setup's links (the window's
    // debug box and maximising added); nullptr when the station is no 1 to 6 or its port does
    // not open. The caller sets the scan timing and SetReaderMode, then FinishStation.
    CBarcodeGUI* OpenStation(int station, const TapeStationSetup& setup);
    static void SetReaderMode(CBarcodeGUI& process, const TapeStationSetup& setup)
    {
        process.ScannerMode = std::uint8_t(IsMicroscan(setup) ? setup.TapeScannerType : 2);
    }
    // The stored scan settings, and the processor stopped and switched off until the tape reel
    // setup enables it.
    static void FinishStation(CBarcodeGUI& process);
    // Stops every station and closes its readers. A window derived from this one calls it first
    // in its destructor: a reaction the closing serves may log through the derived window, which
    // must then still exist.
    void CloseStations();
    static bool IsMicroscan(const TapeStationSetup& setup)
    {
        return setup.TapeScannerType == 0 || setup.TapeScannerType == 1;
    }

    std::array<StationReaders, 6> stations_;
    rtl::Clock* clock_ = &rtl::SystemClock::Instance();
};
