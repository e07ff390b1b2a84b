#pragma once
#include "tapemotor/MpiDrive.h"

#include <map>
#include <string>
#include <vector>

// A bank of servo drives behind the MPI calls, for the tests and for the program on a PC without
// the drive library: one drive per MPI port with its hub port, its name variable "X_name[0]",
// its torque limits "Pt402" and "Pt403" (working memory and flash) and the codes each call is
// scripted to return. A call on a port that is not open, on a variable the drive has not, or with
// a handle the bank did not give, fails as the library would (kPortNotOpen, kNoVariable,
// kBadHandle). Every call is recorded ("setComPar 0", "SetVarN 1 Pt402 55", ...).
class FakeMpiDrive : public IMpiDrive {
public:
    static constexpr int kPortNotOpen = 20;
    static constexpr int kNoVariable = 21;
    static constexpr int kBadHandle = 22;

    struct Drive {
        int hubCode = 0;  // getUsbHubPort: 0 found, 131 no USB device, or a failure code
        std::string hubName;
        int connectCode = 0;  // setComPar and openPort
        int getCode = 0, setCode = 0, flashCode = 0;
        std::map<std::string, double> ram, flash;
        bool open = false;
    };

    // Drives "TP01" on port 0 and "TP02" on port 1, each at 50 %.
    FakeMpiDrive();

    // The name variable's value for a 4-character name, the first character in the lowest byte.
    static double PackName(const std::string& name);
    Drive& Port(int port) { return drives_[port]; }
    // Port `port` without a USB device.
    void Unplug(int port);
    // The library's text of a code ("No error", "Port does not exist", ...).
    std::map<int, std::string> ErrorTexts;
    std::vector<std::string> Calls;

    int setMFCmode() override;
    int disAllErrMsgBox(int disable) override;
    Handle openDCE(const char* folder, const char* file) override;
    int deleteDCE(Handle dce, int flags) override;
    int getUsbHubPort(int port, char* name, int size, Handle dce) override;
    int setComPar(int port, int a, int kind, int b, int c, int d, int e, int f, int g, int h, int i,
                  Handle dce) override;
    int openPort(Handle dce) override;
    int closePort(Handle dce) override;
    int GetVarN(const char* name, double* value, int axis, Handle dce) override;
    int SetVarN(const char* name, double value, int axis, Handle dce) override;
    int SendRAMtoFlash(int axis, Handle dce) override;
    int GetErrorStr(int code, const char* prefix, int flags, char* text, Handle dce) override;

private:
    // The drive that a handle was bound to by getUsbHubPort or setComPar; nullptr for none.
    Drive* Bound(Handle dce);
    int Connect(Handle dce, Drive* drive);
    std::map<int, Drive> drives_;
    std::map<Handle, int> handles_;  // handle -> port, -1 while not bound
    Handle next_ = 100;
};
