#pragma once

namespace serial {
class SerialPort;
}

namespace CommDeviceRS232 {

class TCommRS232;

// The reader of one open port, as its component sees it. The waiting itself is the port's: it
// runs one thread per open device that sleeps until bytes arrive, hands a notice to the GUI
// thread and blocks until the notice has been processed (or the port closes). This object is
// that reader's side of the component: while it exists it delivers the reader's notices to the
// component's message procedure, as WM_USER for received bytes and WM_USER + 1 with the error
// code for a failed wait. The component creates it once the port is open and destroys it first
// thing when closing, so nothing the reader still had on its way reaches the component after it.
class TThreadRS232 {
public:
    TThreadRS232(serial::SerialPort& port, TCommRS232& window);
    ~TThreadRS232();
    TThreadRS232(const TThreadRS232&) = delete;
    TThreadRS232& operator=(const TThreadRS232&) = delete;

private:
    serial::SerialPort& FPort;
};

}  // namespace CommDeviceRS232
