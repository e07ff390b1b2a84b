#pragma once
#include "core/CommRS232.h"
#include "links/scan/ScanLineFramer.h"

#include <functional>

// One detape label reader's serial link: the trigger and aimer commands, and the reader's
// LF-ended replies sorted as a label (holds "|"), a failed read (holds "NoRead") or anything
// else. Port settings under HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\DetapeScanner\<id>".
// The detape window owns three. GUI thread only.
class TCommDetapeScanner : public CommDeviceRS232::TCommRS232 {
public:
    using TTextEvent = std::function<void(vcl::TObject* Sender, AnsiString text)>;
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\DetapeScanner";

    explicit TCommDetapeScanner(vcl::TComponent* owner);

    unsigned DetapeScannerID = 0;
    int ComPort = 10;  // zero-based: COM(index + 1)
    AnsiString BaudRate = "19200";
    AnsiString DataBits = "8";
    unsigned Parity = 0;
    AnsiString StopBits = "1";
    bool Activated = false;

    TTextEvent OnInvalidMsg;
    TTextEvent OnReceivedData;
    TTextEvent OnReceivedNoReadData;

    bool LoadFromRegistry();
    bool SaveToRegistry();
    void SetDetapeScannerComPort(unsigned index) { ComPort = int(index); }
    void SetDetapeScannerBaudRate(const AnsiString& v) { BaudRate = v; }
    void SetDetapeScannerDataBits(const AnsiString& v) { DataBits = v; }
    void SetDetapeScannerParity(unsigned v) { Parity = v; }
    void SetDetapeScannerStopBits(const AnsiString& v) { StopBits = v; }
    void SetActivated(bool on) { Activated = on; }

    // Written only while the port is open; no reply is awaited.
    void TriggerToScan();
    void TriggerAimerOn();
    void TriggerAimerOff();

    const std::string& PendingReply() const { return framer_.Buffer(); }
    // One reply as the line gives it (LF cut off): trimmed, sorted, fired.
    void HandleReply(const std::string& reply);
    void TriggerEventOnDataAvailable() override;

protected:
    virtual void TriggerEventOnInvalidMsg(const AnsiString& text);
    virtual void TriggerEventOnReceivedData(const AnsiString& text);
    virtual void TriggerEventOnReceivedNoReadData(const AnsiString& text);

private:
    void Command(const char* text);
    CScanLineFramer framer_;
};
