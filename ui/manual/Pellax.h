#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace serial {
class SerialPort;
}

// The serial component of the IXE tape-motor link, apart from the device links' TCommRS232. Its
// port opens "COMn" (mapped as every COM port is) or a device path. The manual-mode window
// writes command frames with WriteComm and polls the replies with ReadComm; nothing is read on
// the port's own notices. All calls are made on the GUI thread.
enum TParity { no_parity, odd_parity, even_parity, mark_parity, space_parity };
enum TDataBits { databits4, databits5, databits6, databits7, databits8 };
enum TStopBits { stop1, stop1x5, stop2 };

// The purge flags of PurgeCommPort.
constexpr long PURGE_TXABORT = 0x0001;
constexpr long PURGE_RXABORT = 0x0002;
constexpr long PURGE_TXCLEAR = 0x0004;
constexpr long PURGE_RXCLEAR = 0x0008;

class TPellax : public vcl::TComponent {
public:
    explicit TPellax(vcl::TComponent* owner);
    ~TPellax() override;  // closes an open port

    // --- published ---
    bool Connected() const { return FConnected; }
    AnsiString Port;
    long BaudRate = 9600;
    TParity Parity = no_parity;
    TDataBits DataBits = databits8;
    TStopBits StopBits = stop1;
    long InputQueueSize = 8192;
    long OutputQueueSize = 8192;
    bool CTSFlowCtl = false;
    bool DSRFlowCtl = false;
    bool EnableParity = true;
    bool XOuputFlowCtl = false;
    bool XInputFlowCtl = false;
    char XOnChar = 17;
    char XOffChar = 19;
    int XOnLimit = 150;
    int XOffLimit = 150;
    long TimeoutWriteConstant = 5000;  // ms a write may take in all
    AnsiString Version() const { return "12.12.00"; }
    void setVersion(const AnsiString&) {}
    int State = 2;

    // Line errors found by ReadComm: the CE_ flags and "Read Error".
    std::function<void(vcl::TObject* Sender, int error, const AnsiString& errorstr)>
        OnErrorOccurred;

    // Opens Port, puts the settings on it and raises DTR. False, with the port closed, when it
    // cannot be opened or refuses the settings.
    bool OpenConnection();
    // Puts the properties on the open port; false when the line refuses them.
    bool SetConnection();
    // Closes the port; true.
    bool CloseConnection();
    // Discards the queues the PURGE_ flags name; false when closed or refused.
    bool PurgeCommPort(long flags);
    // Takes at most maximum queued bytes without waiting; 0 when nothing is queued or the port is
    // closed. Line errors fire OnErrorOccurred and the bytes are still read.
    long ReadComm(unsigned char* buffer, long maximum);
    // Writes one byte; false when the port is closed or the line did not take it. Never purges.
    bool WriteCommByte(unsigned char value);
    // Writes the bytes in one go; true only when every byte was taken (false for length <= 0).
    bool WriteComm(const unsigned char* data, long length);

    // Bytes received and not read yet; 0 when closed.
    long QueuedBytes();

    // The device the port opens: "COMn" through the station's port map, else the text itself.
    std::string DevicePath() const;

private:
    std::unique_ptr<serial::SerialPort> FPort;
    bool FConnected = false;
};
