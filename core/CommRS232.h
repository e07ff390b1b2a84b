#pragma once
#include "platform/rtl/Types.h"
#include "platform/serial/CommTypes.h"
#include "platform/vcl/Classes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace serial {
class SerialPort;
struct ReadResult;
}  // namespace serial

// The serial-port component every serial device link derives from (tester, vision, reel changer,
// unit-ID tester, detape and handheld readers).
//
// The port's reader only waits for received bytes and hands over to the GUI thread; reading,
// parsing and every event run on the GUI thread, and the reader does not look for the next byte
// until the GUI thread has processed the last notice (TriggerDataProcessed). So a port has at most
// one data notice queued, and the links' parsers need no locks. All calls are made on the GUI
// thread.
namespace CommDeviceRS232 {

using serial::COMMTIMEOUTS;
using serial::DCB;

// Flow control laid over the settings record. fcKeep (255, -1 as a signed byte) passed to
// OpenConnection keeps what the settings text set; every device link passes it.
enum EnumFlowControl : std::uint8_t { fcNone = 0, fcXonXoff = 1, fcHardware = 2, fcKeep = 255 };

// The notices of the component's message procedure.
constexpr unsigned WM_USER = 1024;
constexpr unsigned WM_COMM_DATA = WM_USER;       // bytes arrived
constexpr unsigned WM_COMM_ERROR = WM_USER + 1;  // the reader's wait failed; LParam the code

struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

using TCommErrorEvent = std::function<void(vcl::TObject* Sender, long dwErrorCode)>;

class TThreadRS232;

class TCommRS232 : public vcl::TComponent {
public:
    explicit TCommRS232(vcl::TComponent* owner);
    ~TCommRS232() override;  // closes an open connection; no event fires from then on

    // --- published ---
    int PortNumber() const { return FPortNumber; }
    void setPortNumber(int port) { FPortNumber = port; }
    // Size of the input queue asked for at open, also the cap of one read.
    long BufferSizeInput() const { return FBufferSizeInput; }
    void setBufferSizeInput(long size) { FBufferSizeInput = size; }
    // Size of the output queue asked for at open, also the size of one write chunk (both from
    // the next open on).
    long BufferSizeOutput() const { return FBufferSizeOutput; }
    void setBufferSizeOutput(long size) { FBufferSizeOutput = size; }

    vcl::TNotifyEvent OnDataAvailable;
    vcl::TNotifyEvent OnCommTimeout;
    // The code is the line-error flags (CE_) found before a read, or the system error (errno) of
    // a failed read or of the reader's wait.
    TCommErrorEvent OnErrorOccured;

    // --- public ---
    // True between a successful open and the next close; device links test it before use.
    bool Connected() const { return FConnected; }

    // Opens COMn with the settings text ("9600,n,8,1") and flow control, writes the time-outs and
    // the settings, starts the reader and raises DTR. Port 0 fails at once and changes nothing;
    // otherwise PortNumber takes the port, also when the open then fails because the component
    // is open already. Any failure closes the device again and returns false.
    bool OpenConnection(unsigned port, const AnsiString& settings, EnumFlowControl flow);
    // Opens with the held settings (port 0 keeps PortNumber), writing the settings and the
    // time-outs only where they changed since the last open.
    bool OpenConnection(unsigned port);
    // False when not open. Otherwise ends the reader (also one waiting for its notice to be
    // processed), drops DTR, discards both queues and closes the device; true when it closed.
    bool CloseConnection();

    // Each stores the value; while closed it is written at the next open (true unless the text
    // does not parse), while open it is written at once and the result is whether the line took
    // it.
    bool SetCommSettings(const AnsiString& settings);
    bool SetCommSettings(EnumFlowControl flow);
    bool SetCommSettings(const DCB& record);
    bool SetCommSettings(const COMMTIMEOUTS& record);
    const DCB& CommSettings() const { return FDcb; }
    const COMMTIMEOUTS& CommTimeouts() const { return FTimeouts; }

    // Discards the chosen queues in one step; false when closed or refused.
    bool ClearCommBuffer(bool input, bool output);
    // Bytes waiting; 0 when closed or the query fails. The query clears the line-error flags.
    unsigned BytesInInputBuffer();
    unsigned BytesInOutputBuffer();

    // Everything queued, at most BufferSizeInput bytes.
    virtual AnsiString ReadComm();
    // What is queued, at most maxBytes (0: no limit) and BufferSizeInput. Line errors found first
    // fire OnErrorOccured and leave the bytes queued; a short read fires OnCommTimeout. A NUL byte
    // ends the text; the bytes behind it stay queued for the next read.
    AnsiString ReadComm(unsigned long maxBytes, unsigned long& bytesRead);
    // Byte by byte, at most what is queued, up to and including the terminator (found); with
    // cutTerminator it is left out. A terminator that is the first byte read gives "". Bytes
    // behind the terminator stay queued.
    AnsiString ReadComm(unsigned char terminator, bool cutTerminator, bool& found);

    // Chunks of BufferSizeOutput bytes; the result is the bytes written, 0 when closed, for
    // nothing to write or after a failed chunk. A chunk that goes out short within the write
    // time-out fires OnCommTimeout and ends the write.
    unsigned long WriteComm(const unsigned char* buffer, unsigned long length);
    // The whole text, NUL bytes included.
    unsigned long WriteComm(const AnsiString& text);
    // With immediate the byte goes out ahead of queued output (non-zero when taken); otherwise as
    // a one-character text.
    unsigned long WriteComm(char c, bool immediate);

    // Ends a data notice: while bytes remain and fewer than ten notices are nested (counted across
    // every port) it runs TriggerEventOnDataAvailable again, otherwise it lets the reader wait for
    // the next byte. Links that do not call the base TriggerEventOnDataAvailable call it once they
    // have taken what they want; harmless outside a notice.
    void TriggerDataProcessed();

    // The reader's notices: WM_COMM_DATA runs TriggerEventOnDataAvailable, WM_COMM_ERROR
    // TriggerEventOnErrorOccured with LParam; anything else is ignored.
    virtual void WindowMessageProc(TMessage& message);
    // When open: OnDataAvailable, then TriggerDataProcessed. Links override it to parse.
    virtual void TriggerEventOnDataAvailable();
    virtual void TriggerEventOnCommTimeout();
    virtual void TriggerEventOnErrorOccured(long code);

protected:
    bool funcOpenConnection();
    bool funcUpdateCommSettings();
    bool funcCreateCommThread();
    AnsiString funcReadComm(unsigned long maxBytes, unsigned long& bytesRead);

    // The cap of one read: BufferSizeInput, at least 1.
    std::size_t ReadCap() const;
    // The device under the component, for what only the device layer offers (its test hooks).
    serial::SerialPort& Port() { return *FPort; }

    bool FConnected = false;
    int FPortNumber = 1;
    long FBufferSizeInput = 40000;
    long FBufferSizeOutput = 40000;

private:
    // The last steps of both opens: on failure the device is closed again.
    bool FinishOpen(bool ok);
    bool SettingsChanged();
    bool WriteTimeoutsIfPending();
    // Reports what went wrong with a read through the events; false when it took nothing.
    bool ReadSucceeded(const serial::ReadResult& r);

    std::unique_ptr<serial::SerialPort> FPort;
    DCB FDcb;
    COMMTIMEOUTS FTimeouts;
    bool FSettingsPending = false;
    bool FTimeoutsPending = true;
    std::unique_ptr<TThreadRS232> FReader;
};

}  // namespace CommDeviceRS232
