#pragma once
#include "links/scan/ProcessBarcode.h"
#include "platform/rtl/Clock.h"

#include <functional>

class CPLCUserSettings;
class CStringTable;
class TPCPLC;
namespace vcl {
class TPanel;
class TSpeedButton;
class TRichEdit;
class TStaticText;
}  // namespace vcl

// What a tape station's scan logic reaches beyond its own controls: the scanner window's log
// file and reel records, the error window and the settings it reads. The scanner window fills it.
struct TapeStationLinks {
    std::function<void(const AnsiString&)> AddLogLine;        // top of the lot's scanner log
    std::function<void(const AnsiString&)> PostProgramError;  // the error window
    std::function<void()> ShowScannerWindow;                  // maximised when it is minimised
    std::function<bool()> DebugChecked;                       // "Debug Check" ticked
    std::function<void(int station, const AnsiString& serial, const AnsiString& label,
                       TDateTime when)>
        AppendReelScanRecord;
    std::function<bool()> AnyLifespanLimitReached;
    bool Honeywell = false;  // "TapeScannerType" 2 and above: the DO layout's fields
    int AbortMode = 0;       // "TapeAbortScanFail"
    bool ReelScanInfoActivated = false;
    bool LogEndReelTime = false;
    int CustomerID = 0;
    bool AdvancedLifespanCounter = false;
    AnsiString AutoAbortMessage = "Auto abort reel due to 3 times scan label error!";
    // The message table the station's lines and boxes take their texts from; may be absent.
    const CStringTable* Messages = nullptr;
    // Where an accepted reel label goes (PublishTapeLabel): the scanner window's label data of
    // the station, the SECS/GEM link's while it is activated, and with the master host's
    // "ForceNewTapeReelScan" the station's DB52 new-reel bit (160.0 to 160.5).
    std::function<void(int station, const AnsiString& label)> StoreTapeLabel;
    std::function<bool()> SecsGemActivated;
    std::function<void(int station, const AnsiString& label)> SecsGemTapeLabel;
    std::function<bool()> ForceNewTapeReelScan;
    std::function<CPLCUserSettings*()> UserSettings;  // DB52, once it exists
};

// The scan processor of one tape station as the running machine uses it: each outcome becomes a
// scanner-log line, the tape panel's colour and scan button, boxes, error-window posts, the PLC
// link's stop request and, after too many faults on a reel, its abort. Every reaction runs on
// the GUI thread (a hook on another thread waits for it there), one station at a time.
class CBarcodeGUI : public CProcessBarcode {
public:
    CBarcodeGUI(IBarcodeScanner* reader, IBarcodeLabel* label, TPCPLC* plc, int station,
                vcl::TPanel* panel, vcl::TSpeedButton* button, vcl::TRichEdit* log,
                vcl::TStaticText* tapedQty, TapeStationLinks links);

    void ResetDisplay();
    void SetClock(rtl::Clock& clock) { clock_ = &clock; }

    // An accepted label of station 1 to 6 to the links' label stores (any other does nothing).
    void PublishTapeLabel(int station, const AnsiString& label);
    // The label's fields as the lines show them, for the reader kind.
    static AnsiString LabelFields(const AnsiString& text, bool honeywell);

protected:
    void OnSwitchScanningSet(int id) override;
    void OnCommError(unsigned code) override;
    void OnCommTimeout() override;
    void OnScannerTimeout() override;
    void OnScanStarted() override;
    void OnScanStopped() override;
    void OnLabelScanned(bool rearm) override;
    void OnGoodMatch() override;
    void OnLabelStringMismatch() override;
    void OnLabelMismatch() override;
    void OnLabelDuplicate() override;
    void OnInvalidLabel() override;
    void OnDebugText(const AnsiString& trace) override;
    void OnPartNumberData(const AnsiString& text) override;
    void OnReadTimeOutData(const AnsiString& text) override;
    void OnScanningExpired() override;
    void OnMaximumErrorCount() override;
    void OnNewReelLabel() override;
    void OnMaxErrorCountAllowableUponTapeBplError(std::uint16_t limit) override;

private:
    void OnGui(const std::function<void()>& reaction);
    AnsiString Stamp() const;
    AnsiString Station() const;
    AnsiString TapedQty() const;
    AnsiString ScannedText() const;
    void AddLine(const AnsiString& line);
    void ReportScanFault(const AnsiString& line, const AnsiString& faultText);
    void PostStationError(const AnsiString& text);
    void Fault(const AnsiString& line, const AnsiString& faultText, const AnsiString& error);
    void LabelFault(const char* title, const AnsiString& faultText, const AnsiString& error);
    void AutoAbort(const AnsiString& box, const AnsiString& line);
    void AbortTapeReel();
    void Idle();

    TPCPLC* plc_;
    int station_;
    vcl::TPanel* panel_;
    vcl::TSpeedButton* button_;
    vcl::TRichEdit* log_;
    vcl::TStaticText* tapedQty_;
    TapeStationLinks links_;
    rtl::Clock* clock_ = &rtl::SystemClock::Instance();
};
