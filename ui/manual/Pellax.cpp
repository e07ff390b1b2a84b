#include "ui/manual/Pellax.h"

#include "platform/serial/ComDevice.h"
#include "platform/serial/SerialPort.h"

#include <cctype>
#include <cstring>

TPellax::TPellax(vcl::TComponent* owner)
    : vcl::TComponent(owner), FPort(std::make_unique<serial::SerialPort>())
{
}

TPellax::~TPellax()
{
    State = 1;
    if (FConnected) CloseConnection();
}

std::string TPellax::DevicePath() const
{
    const std::string& p = Port;
    if (p.size() > 3 && (p[0] == 'C' || p[0] == 'c') && (p[1] == 'O' || p[1] == 'o') &&
        (p[2] == 'M' || p[2] == 'm')) {
        unsigned n = 0;
        for (std::size_t i = 3; i < p.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(p[i])) || n > 1000) return "";
            n = n * 10 + unsigned(p[i] - '0');
        }
        return n >= 1 ? serial::ComDevice(n) : "";
    }
    return p;
}

bool TPellax::OpenConnection()
{
    if (FConnected) return true;
    const std::string device = DevicePath();
    if (device.empty()) return false;
    FPort->SetQueueSizes(std::size_t(InputQueueSize > 0 ? InputQueueSize : 8192),
                         std::size_t(OutputQueueSize > 0 ? OutputQueueSize : 8192));
    if (!FPort->OpenDevice(device)) return false;
    serial::COMMTIMEOUTS t;
    t.WriteTotalTimeoutConstant =
        std::uint32_t(TimeoutWriteConstant > 0 ? TimeoutWriteConstant : 0);
    FPort->SetCommTimeouts(t);
    if (!SetConnection()) {
        FPort->Close();
        return false;
    }
    FConnected = true;
    FPort->SetDTR(true);
    return true;
}

bool TPellax::SetConnection()
{
    if (!FPort->IsOpen()) return false;
    serial::DCB dcb;
    FPort->GetCommState(dcb);
    dcb.BaudRate = std::uint32_t(BaudRate);
    dcb.ByteSize = std::uint8_t(DataBits + 4);
    dcb.Parity = std::uint8_t(Parity);
    dcb.StopBits = std::uint8_t(StopBits);
    dcb.fBinary = true;
    dcb.fParity = EnableParity;
    dcb.fOutxCtsFlow = CTSFlowCtl;
    dcb.fRtsControl = CTSFlowCtl ? serial::RTS_CONTROL_HANDSHAKE : serial::RTS_CONTROL_ENABLE;
    dcb.fOutxDsrFlow = DSRFlowCtl;
    dcb.fDtrControl = DSRFlowCtl ? serial::DTR_CONTROL_HANDSHAKE : serial::DTR_CONTROL_ENABLE;
    dcb.fOutX = XOuputFlowCtl;
    dcb.fInX = XInputFlowCtl;
    dcb.XonChar = XOnChar;
    dcb.XoffChar = XOffChar;
    dcb.XonLim = std::uint16_t(XOnLimit);
    dcb.XoffLim = std::uint16_t(XOffLimit);
    return FPort->SetCommState(dcb);
}

bool TPellax::CloseConnection()
{
    FConnected = false;
    if (FPort->IsOpen()) FPort->Close();
    return true;
}

bool TPellax::PurgeCommPort(long flags)
{
    if (!FConnected) return false;
    return FPort->Purge((flags & (PURGE_RXABORT | PURGE_RXCLEAR)) != 0,
                        (flags & (PURGE_TXABORT | PURGE_TXCLEAR)) != 0);
}

long TPellax::ReadComm(unsigned char* buffer, long maximum)
{
    if (!FConnected || !buffer || maximum <= 0) return 0;
    const serial::CommStatus status = FPort->QueryStatus();
    if (status.errors != 0 && OnErrorOccurred)
        OnErrorOccurred(this, int(status.errors), "Read Error");
    if (status.inQueue == 0) return 0;
    const serial::ReadResult r = FPort->ReadCounted(std::size_t(maximum));
    std::size_t n = std::min<std::size_t>(r.text.size(), std::size_t(maximum));
    std::memcpy(buffer, r.text.data(), n);
    // A NUL byte ends the text of a counted read but is a byte of the reply all the same.
    if (n < std::size_t(maximum) && r.consumed > n) buffer[n++] = 0;
    return long(n);
}

long TPellax::QueuedBytes() { return FConnected ? long(FPort->QueryStatus().inQueue) : 0; }

bool TPellax::WriteCommByte(unsigned char value) { return WriteComm(&value, 1); }

bool TPellax::WriteComm(const unsigned char* data, long length)
{
    if (!FConnected || !data || length <= 0) return false;
    const serial::WriteResult r = FPort->Write(data, std::size_t(length));
    return r.error == 0 && !r.timedOut && r.written == std::size_t(length);
}
