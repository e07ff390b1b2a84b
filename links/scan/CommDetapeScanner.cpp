/*
 * Drives one detape label reader over its serial port and keeps its port settings in the registry.
 * Incoming bytes pass from TriggerEventOnDataAvailable through framer_ to HandleReply, which
 * classifies the trimmed text and calls one of three event methods. Commands go the other way
 * through Command and do not touch the receive path.
 */
#include "links/scan/CommDetapeScanner.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"

namespace {

// One list of names serves both Load and Save, so a setting added here is read and written under
// the same name. DetapeScannerID is the last part of the key and must be set before either call.
CRegistryRecord Values(TCommDetapeScanner& s)
{
    CRegistryRecord r(AnsiString(TCommDetapeScanner::RegistryKey) + "\\" +
                      IntToStr(s.DetapeScannerID));
    r.Bool("ActivateDetapeScanner", s.Activated)
        .Integer("DetapeScannerComPort", s.ComPort)
        .String("DetapeScannerBaudRate", s.BaudRate)
        .String("DetapeScannerDataBits", s.DataBits)
        .Integer("DetapeScannerParity", s.Parity)
        .String("DetapeScannerStopBits", s.StopBits);
    return r;
}

}  // namespace

TCommDetapeScanner::TCommDetapeScanner(vcl::TComponent* owner) : CommDeviceRS232::TCommRS232(owner)
{
}

bool TCommDetapeScanner::LoadFromRegistry() { return Values(*this).Load(); }

bool TCommDetapeScanner::SaveToRegistry() { return Values(*this).Save(); }

void TCommDetapeScanner::Command(const char* text)
{
    // With the port closed the command is dropped without any notice to the caller.
    if (Connected()) WriteComm(AnsiString(text) + "\r\n");
}

void TCommDetapeScanner::TriggerToScan() { Command("||>TRIGGER ON"); }

void TCommDetapeScanner::TriggerAimerOn() { Command("||>SET LIGHT.AIMER 1"); }

void TCommDetapeScanner::TriggerAimerOff() { Command("||>SET LIGHT.AIMER 0"); }

void TCommDetapeScanner::TriggerEventOnDataAvailable()
{
    CommDeviceRS232::TCommRS232::TriggerEventOnDataAvailable();
    bool found = false;
    const AnsiString piece = ReadComm('\n', true, found);
    // A piece that came without its LF stays in framer_, so a reply split over several arrivals is
    // handled once, when its end is in.
    if (const auto reply = framer_.Take(piece, found)) HandleReply(*reply);
}

void TCommDetapeScanner::HandleReply(const std::string& reply)
{
    const std::string text = CScanLineFramer::Trim(reply);
    switch (ClassifyDetapeReply(text)) {
        case DetapeReplyKind::NoRead:
            return TriggerEventOnReceivedNoReadData(text);
        case DetapeReplyKind::Label:
            return TriggerEventOnReceivedData(text);
        case DetapeReplyKind::Invalid:
            return TriggerEventOnInvalidMsg(text);
    }
}

void TCommDetapeScanner::TriggerEventOnInvalidMsg(const AnsiString& text)
{
    // Calling an empty std::function throws, so an event nobody has assigned is skipped.
    if (OnInvalidMsg) OnInvalidMsg(this, text);
}

void TCommDetapeScanner::TriggerEventOnReceivedData(const AnsiString& text)
{
    if (OnReceivedData) OnReceivedData(this, text);
}

void TCommDetapeScanner::TriggerEventOnReceivedNoReadData(const AnsiString& text)
{
    if (OnReceivedNoReadData) OnReceivedNoReadData(this, text);
}
