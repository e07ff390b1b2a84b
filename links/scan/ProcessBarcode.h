#pragma once
#include "core/Observer.h"
#include "links/scan/BarcodeLabel.h"
#include "links/scan/ReelLabelReaders.h"
#include "platform/rtl/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vcl {
class TTimer;
}

// One reader joined with one label layout: a match label (a clone of the layout) and the
// scanned label. Only the active set passes the reader's notices on to its processor; a label
// whose grouping is "#" asks for the second set instead ("OnCommandSetActive" with 2).
class CScanningSet : public IObserver, public IObservable {
public:
    CScanningSet(IBarcodeScanner* reader, IBarcodeLabel* label);
    ~CScanningSet() override;
    CScanningSet(const CScanningSet&) = delete;
    CScanningSet& operator=(const CScanningSet&) = delete;

    void Update(IObservable* sender, const AnsiString& topic, Variant value) override;
    TObserverList& GetObservers() override { return observers_; }

    std::atomic<bool> IsActive{false};
    IBarcodeScanner* Reader;
    std::unique_ptr<IBarcodeLabel> MatchLabel;
    std::unique_ptr<IBarcodeLabel> ScannedLabel;
    // Held while a label of this set is parsed or compared (reader thread and GUI thread).
    std::mutex* LabelLock = nullptr;

private:
    TObserverList observers_;
};

// One tape station's scan decisions: when its reader is triggered, what a label read means
// against the label the station expects, and the count of faults on the current reel. Every
// outcome is one hook, which the derived class implements.
//
// The flags, the counter and the labels are kept under one lock per station; hooks and reader
// commands are called without it, so a hook may wait for the GUI thread while the GUI thread
// starts or stops a scan of the same station.
class CProcessBarcode : public IObserver {
public:
    CProcessBarcode(IBarcodeScanner* reader, IBarcodeLabel* label);
    ~CProcessBarcode() override;
    CProcessBarcode(const CProcessBarcode&) = delete;
    CProcessBarcode& operator=(const CProcessBarcode&) = delete;

    void Update(IObservable* sender, const AnsiString& topic, Variant value) override;

    void AddScanningSet(IBarcodeScanner* reader, IBarcodeLabel* label);
    CScanningSet* GetActiveScanningSet() const;
    void SetActiveScanSet(int id);
    bool StartScan(bool productionScan);
    bool StopScan();
    bool TriggerScan() { return StartScan(true); }
    bool TriggerManualScan(unsigned tapedQty);
    bool TriggerManualScanWithRequiredQty(unsigned tapedQty, int requiredQty);
    bool RegisterManualScan(unsigned tapedQty);
    void UpdateScanByIndex(unsigned tapedQty);
    void UpdateScanByTapedAndRequiredQty(unsigned tapedQty, int requiredQty);
    bool WaitForScanResult(int milliseconds);
    bool SetScanTiming(unsigned interval, unsigned expire);
    void SetMatchCode(const AnsiString& productNo, const AnsiString& quantity,
                      const AnsiString& grouping, const AnsiString& lotID,
                      const AnsiString& batchNo, const AnsiString& dateCode);
    void ParseMatchCode(const AnsiString& text);
    IBarcodeLabel* GetMatchLabel() const;
    IBarcodeLabel* GetScannedLabel() const;
    // The match code's text, read under the lock.
    AnsiString MatchCodeText() const;
    void SetEnabled(bool on);
    void AbortReel();
    void ResetReelFlags();
    void ResetToFirstScanSet();
    bool SetReadTimeout(std::uint16_t seconds);
    void SetMaxErrorCountAllowableUponTapeBplError(std::uint16_t limit);
    void ClearErrorCount();
    void CountScanError(bool tapeBplError);
    // The variant's one form: every scan error counts alike.
    void CountScanError() { CountScanError(false); }
    void SetScannedLabelData(const AnsiString& text);
    // The last label accepted for the reel (what the reel reports to the QM host carry).
    AnsiString GetScannedLabelData() const;
    bool LoadScanSettings();
    bool SaveScanSettings();

    // Read under the lock.
    bool IsEnabled() const;
    bool Scanning() const;
    bool NewReel() const;
    bool AbortedReel() const;
    bool ProductionScan() const;
    bool CheckSerial() const;
    bool ManualTrigger() const;
    std::uint16_t Errors() const;
    unsigned ScanIntervalQty() const;
    unsigned ScanExpireQty() const;
    unsigned LastScan() const;
    int ActiveSetID() const;
    AnsiString ScannedData() const;
    bool AutoSendNoRead() const;
    void SetAutoSendNOREAD(bool on);
    void SetAllowDuplicateLabel(bool on);
    void SetAllowErrorAbortTape(bool on);
    void SetNewReel(bool on);

    // ---- Variant build only: the timed rescan ----
    // A rescan opens a 60 s window for a good match; the next rescan follows 90 s after a good
    // match or after the reel passes its scan window. Both timers tick every 100 ms on the GUI
    // thread and measure time on rtl::CurrentClock(), so a late tick shortens no window.
    static constexpr std::chrono::milliseconds RescanWindow{60000};
    static constexpr std::chrono::milliseconds RescanDelay{90000};
    static constexpr unsigned RescanTickMs = 100;
    // The rescan switch: set, a good match arms the next rescan delay and an expired delay starts
    // the rescan. Off, an armed delay runs out and stops without a scan. No setting sets it yet.
    bool RescanEnabled = false;
    // A manual scan; only when it starts, the 60 s window opens.
    void StartRescan();
    // While the reel is past its scan window: the 90 s delay starts.
    void ArmRescanTimer();
    void OnScanWindowTimer();
    void OnRescanTimer();
    bool ScanWindowOpen() const;
    bool RescanWaiting() const;

    static constexpr unsigned ScanWindowQty = 5;
    // 0 Microscan, 1 Microscan with a status check before each scan, 2 Honeywell.
    std::atomic<std::uint8_t> ScannerMode{0};
    AnsiString RegistryKey;
    // Pause between the Microscan's set-up commands; tests make it 0.
    std::chrono::milliseconds CommandPause{100};

protected:
    virtual void OnSwitchScanningSet(int id) = 0;
    virtual void OnCommError(unsigned code) = 0;
    virtual void OnCommTimeout() = 0;
    virtual void OnScannerTimeout() = 0;
    virtual void OnScanStarted() = 0;
    virtual void OnScanStopped() = 0;
    virtual void OnLabelScanned(bool rearm) = 0;
    virtual void OnGoodMatch() = 0;
    virtual void OnLabelStringMismatch() = 0;
    virtual void OnLabelMismatch() = 0;
    virtual void OnLabelDuplicate() = 0;
    virtual void OnInvalidLabel() = 0;
    virtual void OnDebugText(const AnsiString& trace) = 0;
    virtual void OnPartNumberData(const AnsiString& text) = 0;
    virtual void OnReadTimeOutData(const AnsiString& text) = 0;
    virtual void OnScanningExpired() = 0;
    virtual void OnMaximumErrorCount() = 0;
    virtual void OnNewReelLabel() = 0;
    virtual void OnMaxErrorCountAllowableUponTapeBplError(std::uint16_t limit) = 0;

private:
    void Append(const AnsiString& text);
    void Trace();
    void EvaluateLabel(const AnsiString& text);
    void SetScanResult();
    // Read once a later set took the station: a label the first set switches on (its grouping
    // mark "#"), that is the reel's first read again. No reel's label has that mark, and the
    // station keeps the later set until the next reel's setup, so it is dropped: judged in the
    // later set's layout it would count an invalid label against a reel read right.
    bool RepeatsTheSwitch(const AnsiString& text);

    mutable std::mutex mutex_;  // every member below
    std::mutex labelMutex_;     // the sets' labels
    std::vector<std::unique_ptr<CScanningSet>> ScanningSets;
    std::condition_variable scanResultChanged_;
    bool scanResult_ = false;
    AnsiString DebugString;
    int ActiveScanSetID = 1;
    bool Enabled = true;
    bool AllowDuplicateLabel = false;
    bool AllowErrorAbortTape = true;
    bool IsScanning = false;
    bool IsNewReel = false;
    bool IsAbortReel = false;
    bool IsProductionScan = true;
    bool IsCheckSerial = true;
    bool IsManualTrigger = false;
    bool AutoSendNOREAD = true;
    bool IsTriggerStopped = true;
    // The scan was ended by the reader's no-read: a label the reader still sends belongs to it
    // and is dropped until the next scan starts, as the no-read already counted the scan.
    bool endedUnread_ = false;
    // The label that ended the last scan: the reader's repeat of it while no scan runs belongs
    // to that scan, already judged, and is dropped (judged again it would count a duplicate or
    // clear the station's count).
    AnsiString takenLabel_;
    unsigned ScanInterval = 200;
    unsigned ScanExpire = 15;
    unsigned LastScanQty = 0;
    std::uint16_t ErrorCount = 0;
    std::uint16_t ReadTimeout = 0;
    std::uint16_t MaxErrorCountAllowableUponTapeBplError = 3;
    AnsiString ScannedLabelData;
    // The timed rescan's state (variant build only).
    bool goodMatch_ = true;
    bool rescanDue_ = false;
    rtl::MonoTime scanWindowEnd_{};
    rtl::MonoTime rescanAt_{};
    std::unique_ptr<vcl::TTimer> scanWindowTimer_;
    std::unique_ptr<vcl::TTimer> rescanTimer_;
    void StartRescanDelay();
};
