#include "core/ThreadRS232.h"

#include "core/CommRS232.h"
#include "platform/serial/SerialPort.h"

namespace CommDeviceRS232 {

TThreadRS232::TThreadRS232(serial::SerialPort& port, TCommRS232& window) : FPort(port)
{
    // The notices arrive on the GUI thread already; they become the component's messages.
    FPort.SetOnDataAvailable([&window] {
        TMessage message;
        message.Msg = WM_COMM_DATA;
        message.WParam = static_cast<std::uintptr_t>(window.PortNumber());
        window.WindowMessageProc(message);
    });
    FPort.SetOnReaderError([&window](int code) {
        TMessage message;
        message.Msg = WM_COMM_ERROR;
        message.WParam = static_cast<std::uintptr_t>(window.PortNumber());
        message.LParam = code;
        window.WindowMessageProc(message);
    });
}

TThreadRS232::~TThreadRS232()
{
    FPort.SetOnDataAvailable(nullptr);
    FPort.SetOnReaderError(nullptr);
}

}  // namespace CommDeviceRS232
