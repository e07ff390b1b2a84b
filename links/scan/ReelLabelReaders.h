#pragma once
#include "core/Observer.h"
#include "links/scan/FixedScannerPort.h"
#include "links/scan/ReelReplyFramer.h"
#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vcl {
class TObject;
class TTimer;
}  // namespace vcl

// A tape station's reel-label reader as the scan processor drives it. Readers notify their
// observers with "OnDataAvailable", "OnNoRead", "OnCommError" and "OnCommTimeout".
class IBarcodeScanner : public IObservable {
public:
    ~IBarcodeScanner() override = default;
    virtual bool IsOpen() const = 0;
    virtual bool Enable(bool on) = 0;
    virtual bool SetTriggerMode(bool on) = 0;
    virtual bool Trigger(std::uint16_t readTimeoutSeconds) = 0;
    virtual bool StopTrigger() = 0;
    virtual bool CheckStatus() = 0;
    virtual bool QueryReadTimeout() = 0;
    virtual bool SetReadTimeout(std::uint16_t seconds) = 0;
};

// A pair of events a status or menu request waits on: acknowledged or not. Signalled by the
// reader thread; the wait runs on the requesting thread and reads its time on the reader's
// clock, so a test's fake clock decides when it gives up.
class CReplyEvents {
public:
    void Reset();
    void Signal(bool ok);
    // 1 acknowledged, -1 not acknowledged, 0 nothing within the limit. serveGui: on the GUI
    // thread, the GUI's events are served while the wait runs.
    int Wait(rtl::Clock& clock, std::chrono::milliseconds limit, bool serveGui = false);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int state_ = 0;
};

// Both serial readers: the port's callbacks, the receive buffer and the clock.
class CSerialReelReader : public IBarcodeScanner, public velmarke::CCommRS232 {
public:
    // A status or menu request waits this long for its reply (60 passes of 50 ms).
    static constexpr std::chrono::milliseconds kReplyWait{3000};

    TObserverList& GetObservers() override { return observers_; }
    bool IsOpen() const override { return velmarke::CCommRS232::IsOpen(); }
    velmarke::CCommRS232& GetCommPort() { return *this; }

    void SetClock(rtl::Clock& clock) { clock_ = &clock; }
    AnsiString ReceiveBuffer() const;

protected:
    explicit CSerialReelReader(bool honeywell) : framer_(honeywell) {}
    void OnDataAvailable() override;
    void OnError(std::uint32_t code) override;
    void OnTimeout() override;

    virtual char Terminator() const { return '\n'; }
    virtual void Replied(const ReelReply& reply) = 0;
    // Writes the request and waits for either event; a reply that does not come raises
    // "OnCommTimeout".
    bool Request(CReplyEvents& events, const AnsiString& request);
    bool Send(const AnsiString& text) { return Write(text) > 0; }

    rtl::Clock* clock_ = &rtl::SystemClock::Instance();

private:
    TObserverList observers_;
    mutable std::mutex bufferMutex_;
    CReelReplyFramer framer_;
};

class CScannerMicroscan : public CSerialReelReader {
public:
    static constexpr char kTriggerChar = 29;

    CScannerMicroscan() : CSerialReelReader(false) {}
    ~CScannerMicroscan() override;

    bool Enable(bool on) override { return Send(on ? "<H>" : "<I>"); }
    bool SetTriggerMode(bool on) override { return Send(on ? "<KE>" : "<KF>"); }
    bool Trigger(std::uint16_t) override { return TriggerWith(kTriggerChar); }
    bool StopTrigger() override { return true; }
    bool CheckStatus() override { return Request(status_, "<#a>"); }
    bool QueryReadTimeout() override { return true; }
    bool SetReadTimeout(std::uint16_t) override { return true; }

    // "<", the character, ">": how the shared reader triggers its own read.
    bool TriggerWith(char triggerChar);
    void SignalStatusReply(bool ok) { status_.Signal(ok); }

protected:
    void Replied(const ReelReply& reply) override;

private:
    CReplyEvents status_;
};

class CScannerHoneyWell : public CSerialReelReader {
public:
    CScannerHoneyWell();
    ~CScannerHoneyWell() override;

    bool Enable(bool) override { return true; }
    bool SetTriggerMode(bool) override { return true; }
    bool Trigger(std::uint16_t readTimeoutSeconds) override;
    bool StopTrigger() override;
    bool CheckStatus() override { return true; }
    bool QueryReadTimeout() override;
    bool SetReadTimeout(std::uint16_t seconds) override;

    void SignalMenuReply(bool ok) { menu_.Signal(ok); }

    // 0 a read was triggered, 1 the trigger was stopped, 2 a menu request waits for its reply.
    std::uint8_t CommandState() const { return commandState_; }
    // The no-read timer's tick (GUI thread, each second while a countdown runs).
    void OnNoReadTimer(vcl::TObject* sender);
    bool CountdownRunning() const;
    vcl::TTimer* NoReadTimer() const { return timer_.get(); }

protected:
    char Terminator() const override { return commandState_ == 2 ? '.' : '\n'; }
    void Replied(const ReelReply& reply) override;

private:
    bool MenuRequest(const AnsiString& body);
    // The timer lives on the GUI thread; every thread asks for it to run or stop through here.
    void SwitchTimer(bool on);
    void StopCountdown();

    std::atomic<std::uint8_t> commandState_{0};
    CReplyEvents menu_;
    std::unique_ptr<vcl::TTimer> timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable std::mutex countdownMutex_;
    bool countdownRunning_ = false;
    std::uint16_t noReadCountdown_ = 0;
};

// A second reader on a station's Microscan with a trigger character of its own, so a second
// label layout can be read by the same device. It passes the shared reader's notices on.
class CSharedMicroscanQM : public IBarcodeScanner, public IObserver {
public:
    static constexpr char kTriggerChar = '~';

    explicit CSharedMicroscanQM(CScannerMicroscan& shared);
    ~CSharedMicroscanQM() override;

    TObserverList& GetObservers() override { return observers_; }
    bool IsOpen() const override { return shared_.IsOpen(); }
    bool Enable(bool) override { return true; }
    bool SetTriggerMode(bool) override { return true; }
    bool Trigger(std::uint16_t) override { return shared_.TriggerWith(kTriggerChar); }
    bool StopTrigger() override { return true; }
    bool CheckStatus() override { return true; }
    bool QueryReadTimeout() override { return true; }
    bool SetReadTimeout(std::uint16_t) override { return true; }

    void Update(IObservable* sender, const AnsiString& topic, Variant value) override;

private:
    TObserverList observers_;
    CScannerMicroscan& shared_;
};
