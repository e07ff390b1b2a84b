/*
 * Opens, configures, reads and writes one serial port, and turns its reader's notices into events.
 * The line settings and the time-outs are two held records, each with a pending flag: a change
 * made while closed only marks its record, and the next open writes it to the device. An open goes
 * from device to settings to reader, and FConnected turns true last. After that a notice passes
 * through WindowMessageProc to a trigger method, whose handler fetches the bytes with ReadComm.
 * FConnected gates the reads, writes and events here.
 */
#include "core/CommRS232.h"

#include "core/ThreadRS232.h"
#include "platform/serial/ModeString.h"
#include "platform/serial/SerialPort.h"

#include <algorithm>

namespace CommDeviceRS232 {
namespace {

// Zero and negative sizes become 1, so a negative long never turns into a huge unsigned size and a
// read's cap is never 0.
std::size_t QueueSize(long size) { return size > 0 ? static_cast<std::size_t>(size) : 1; }

}  // namespace

TCommRS232::TCommRS232(vcl::TComponent* owner)
    : vcl::TComponent(owner), FPort(std::make_unique<serial::SerialPort>())
{
    FDcb.DCBlength = 28;
    FDcb.fBinary = true;
    FDcb.fParity = true;
    FDcb.fDsrSensitivity = false;
    FDcb.fTXContinueOnXoff = false;
    FDcb.fErrorChar = true;
    FDcb.fNull = false;
    FDcb.fAbortOnError = true;
    FDcb.wReserved = 0;
    FDcb.XonLim = 150;
    FDcb.XoffLim = 150;
    FDcb.XonChar = '0';
    FDcb.XoffChar = '0';
    FDcb.ErrorChar = '~';
    SetCommSettings("9600,n,8,1");
    SetCommSettings(fcNone);
    // The first open reads the port's own state over this record unless a setting changes first.
    FSettingsPending = false;

    // Milliseconds. By the Win32 meaning of these fields a total is multiplier times bytes plus
    // constant: a write of 100 bytes gets 25 * 100 + 5000 = 7500 ms.
    FTimeouts.ReadIntervalTimeout = 25;
    FTimeouts.ReadTotalTimeoutMultiplier = 30;
    FTimeouts.ReadTotalTimeoutConstant = 1000;
    FTimeouts.WriteTotalTimeoutMultiplier = 25;
    FTimeouts.WriteTotalTimeoutConstant = 5000;
    FTimeoutsPending = true;
}

TCommRS232::~TCommRS232()
{
    if (FConnected) CloseConnection();
}

bool TCommRS232::OpenConnection(unsigned port, const AnsiString& settings, EnumFlowControl flow)
{
    if (port == 0) return false;
    FPortNumber = static_cast<int>(port);
    // Returns without FinishOpen: the call also fails when a connection is already open, and
    // FinishOpen(false) would close that live port.
    if (!funcOpenConnection()) return false;
    // The order matters. The flow bits are laid over what the text set, and since FConnected is
    // still false both calls only store, so the line is configured by the single
    // funcUpdateCommSettings. The reader comes last and starts on a configured port.
    return FinishOpen(SetCommSettings(settings) && (flow == fcKeep || SetCommSettings(flow)) &&
                      WriteTimeoutsIfPending() && funcUpdateCommSettings() &&
                      funcCreateCommThread());
}

bool TCommRS232::OpenConnection(unsigned port)
{
    if (port != 0) FPortNumber = static_cast<int>(port);
    if (!funcOpenConnection()) return false;
    // With no settings pending, funcOpenConnection has just filled FDcb from the device, so there
    // is nothing to write back.
    return FinishOpen((!FSettingsPending || funcUpdateCommSettings()) && WriteTimeoutsIfPending() &&
                      funcCreateCommThread());
}

bool TCommRS232::FinishOpen(bool ok)
{
    if (!ok) {
        FReader.reset();
        FPort->Close();
        return false;
    }
    FPort->SetDTR(true);
    // Set only after every step succeeded; until then the trigger methods drop whatever reaches
    // them.
    FConnected = true;
    return true;
}

bool TCommRS232::CloseConnection()
{
    if (!FConnected) return false;
    // Cleared first, so a notice handled during or after the close fires no event and a second
    // close returns false.
    FConnected = false;
    // The reader's notices go nowhere from here on; the port's close then ends the reader in
    // either of its waits, drops DTR and discards both queues before it closes the device.
    FReader.reset();
    return FPort->Close();
}

bool TCommRS232::funcOpenConnection()
{
    if (FConnected || FPortNumber < 1) return false;
    FPort->SetQueueSizes(QueueSize(FBufferSizeInput), QueueSize(FBufferSizeOutput));
    if (!FPort->Open(static_cast<unsigned>(FPortNumber))) return false;
    // Pending settings must survive the open, so the device's own state is read over FDcb only
    // when none wait. The time-outs below follow the same rule.
    if (!FSettingsPending && !FPort->GetCommState(FDcb)) {
        FPort->Close();
        return false;
    }
    if (!FTimeoutsPending) FTimeouts = FPort->GetCommTimeouts();
    return true;
}

bool TCommRS232::funcUpdateCommSettings()
{
    // A refused write leaves the pending flag set, so the next open tries the same record again.
    if (!FPort->SetCommState(FDcb)) return false;
    FSettingsPending = false;
    return true;
}

bool TCommRS232::funcCreateCommThread()
{
    // The reader refers to the port. FReader is declared after FPort, so it is also destroyed
    // before it.
    FReader = std::make_unique<TThreadRS232>(*FPort, *this);
    return true;
}

bool TCommRS232::WriteTimeoutsIfPending()
{
    // Writing them at an open leaves them pending: until they are set on an open port, every
    // open writes them again.
    if (FTimeoutsPending) FPort->SetCommTimeouts(FTimeouts);
    return true;
}

bool TCommRS232::SettingsChanged()
{
    // Marked before the write, so that only a successful funcUpdateCommSettings clears it.
    FSettingsPending = true;
    return FConnected ? funcUpdateCommSettings() : true;
}

bool TCommRS232::SetCommSettings(const AnsiString& settings)
{
    if (!serial::BuildCommDCB(settings, FDcb)) return false;
    return SettingsChanged();
}

bool TCommRS232::SetCommSettings(EnumFlowControl flow)
{
    // The other bits of the record stay as they are.
    struct FlowBits {
        bool outxCts, outxDsr, outX, inX;
        std::uint8_t dtr, rts;
    };
    static const FlowBits kNone{
        false, false, false, false, serial::DTR_CONTROL_ENABLE, serial::RTS_CONTROL_ENABLE};
    static const FlowBits kXonXoff{
        false, false, true, true, serial::DTR_CONTROL_ENABLE, serial::RTS_CONTROL_ENABLE};
    static const FlowBits kHardware{
        true, true, false, false, serial::DTR_CONTROL_HANDSHAKE, serial::RTS_CONTROL_HANDSHAKE};
    // Any value but fcXonXoff and fcHardware selects kNone, fcKeep included, which is why
    // OpenConnection tests for fcKeep before calling.
    const FlowBits& bits = flow == fcXonXoff ? kXonXoff : flow == fcHardware ? kHardware : kNone;
    FDcb.fOutxCtsFlow = bits.outxCts;
    FDcb.fOutxDsrFlow = bits.outxDsr;
    FDcb.fDtrControl = bits.dtr;
    FDcb.fOutX = bits.outX;
    FDcb.fInX = bits.inX;
    FDcb.fRtsControl = bits.rts;
    return SettingsChanged();
}

bool TCommRS232::SetCommSettings(const DCB& record)
{
    FDcb = record;
    return SettingsChanged();
}

bool TCommRS232::SetCommSettings(const COMMTIMEOUTS& record)
{
    FTimeouts = record;
    FTimeoutsPending = true;
    if (FConnected) {
        FPort->SetCommTimeouts(FTimeouts);
        FTimeoutsPending = false;
    }
    return true;
}

bool TCommRS232::ClearCommBuffer(bool input, bool output)
{
    return FConnected && FPort->Purge(input, output);
}

unsigned TCommRS232::BytesInInputBuffer()
{
    if (!FConnected) return 0;
    const serial::CommStatus st = FPort->QueryStatus();
    return st.ok ? static_cast<unsigned>(st.inQueue) : 0;
}

unsigned TCommRS232::BytesInOutputBuffer()
{
    if (!FConnected) return 0;
    const serial::CommStatus st = FPort->QueryStatus();
    return st.ok ? static_cast<unsigned>(st.outQueue) : 0;
}

std::size_t TCommRS232::ReadCap() const { return QueueSize(FBufferSizeInput); }

AnsiString TCommRS232::ReadComm()
{
    unsigned long bytesRead = 0;
    return funcReadComm(0, bytesRead);
}

AnsiString TCommRS232::ReadComm(unsigned long maxBytes, unsigned long& bytesRead)
{
    return funcReadComm(maxBytes, bytesRead);
}

bool TCommRS232::ReadSucceeded(const serial::ReadResult& r)
{
    // Line errors take precedence over a system error when both are set. A time-out still counts
    // as success: its event fires first, then the caller gets the bytes that did arrive.
    if (r.lineErrors || r.error) {
        // Line errors found before the read (the bytes stay queued), or a failed read.
        TriggerEventOnErrorOccured(r.lineErrors ? static_cast<long>(r.lineErrors) : r.error);
        return false;
    }
    if (r.timedOut) TriggerEventOnCommTimeout();
    return true;
}

AnsiString TCommRS232::funcReadComm(unsigned long maxBytes, unsigned long& bytesRead)
{
    bytesRead = 0;
    if (!FConnected) return "";
    // With the default input size of 40000, a maxBytes of 0 gives 40000, 100 gives 100 and 50000
    // gives 40000.
    const std::size_t cap = maxBytes ? std::min<std::size_t>(maxBytes, ReadCap()) : ReadCap();
    serial::ReadResult r = FPort->ReadCounted(cap);
    if (!ReadSucceeded(r)) return "";
    // This is the port's count of consumed bytes, not the length of the text, so callers should
    // not assume the two agree.
    bytesRead = static_cast<unsigned long>(r.consumed);
    // A member of a local is not moved implicitly on return; without std::move the text would be
    // copied.
    return std::move(r.text);
}

AnsiString TCommRS232::ReadComm(unsigned char terminator, bool cutTerminator, bool& found)
{
    // Cleared up front, so a closed port or a failed read never leaves the caller's old value
    // standing.
    found = false;
    if (!FConnected) return "";
    serial::ReadResult r = FPort->ReadUntil(terminator, cutTerminator);
    if (!ReadSucceeded(r)) return "";
    found = r.found;
    return std::move(r.text);
}

unsigned long TCommRS232::WriteComm(const unsigned char* buffer, unsigned long length)
{
    if (!FConnected || length == 0) return 0;
    const serial::WriteResult r = FPort->Write(buffer, length);
    if (r.error) return 0;
    // A timed-out write still returns its partial count, so callers compare the result with
    // length.
    if (r.timedOut) TriggerEventOnCommTimeout();
    return static_cast<unsigned long>(r.written);
}

unsigned long TCommRS232::WriteComm(const AnsiString& text)
{
    return WriteComm(reinterpret_cast<const unsigned char*>(text.data()),
                     static_cast<unsigned long>(text.size()));
}

unsigned long TCommRS232::WriteComm(char c, bool immediate)
{
    if (!FConnected) return 0;
    if (immediate) return FPort->TransmitCommChar(c) ? 1 : 0;
    return WriteComm(AnsiString(1, c));
}

void TCommRS232::TriggerDataProcessed()
{
    // The nesting count across every port and the reader's release are the port's.
    if (FConnected) FPort->DataProcessed();
}

void TCommRS232::WindowMessageProc(TMessage& message)
{
    // Both triggers are virtual, so a derived link's override receives the notice.
    if (message.Msg == WM_COMM_DATA)
        TriggerEventOnDataAvailable();
    else if (message.Msg == WM_COMM_ERROR)
        TriggerEventOnErrorOccured(static_cast<long>(message.LParam));
}

void TCommRS232::TriggerEventOnDataAvailable()
{
    if (!FConnected) return;
    if (OnDataAvailable) OnDataAvailable(this);
    // The handler may have closed the port; TriggerDataProcessed tests FConnected again and then
    // does nothing.
    TriggerDataProcessed();
}

void TCommRS232::TriggerEventOnCommTimeout()
{
    if (FConnected && OnCommTimeout) OnCommTimeout(this);
}

void TCommRS232::TriggerEventOnErrorOccured(long code)
{
    if (FConnected && OnErrorOccured) OnErrorOccured(this, code);
}

}  // namespace CommDeviceRS232
