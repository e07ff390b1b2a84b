#pragma once
#include <cstdint>

// The calls the program makes of the servo drives' MPI library, and nothing more: each returns 0
// or the library's failure code. Every call but the first four takes the drive configuration's
// handle last. The program reaches the drives only through this interface: on Linux the library
// does not exist, and the tests and the demo use the drive bank of FakeMpiDrive.h.
class IMpiDrive {
public:
    using Handle = std::intptr_t;  // 0: none
    static constexpr int kNoUsbDevice = 131;
    static constexpr int kPortMissing = 2;
    static constexpr int kPortOccupied = 5;

    virtual ~IMpiDrive() = default;

    virtual int setMFCmode() = 0;
    virtual int disAllErrMsgBox(int disable) = 0;
    virtual Handle openDCE(const char* folder, const char* file) = 0;
    virtual int deleteDCE(Handle dce, int flags) = 0;

    virtual int getUsbHubPort(int port, char* name, int size, Handle dce) = 0;
    // Sets the port's communication parameters (kind 5: the drives' USB link) and opens it.
    virtual int setComPar(int port, int a, int kind, int b, int c, int d, int e, int f, int g,
                          int h, int i, Handle dce) = 0;
    virtual int openPort(Handle dce) = 0;
    virtual int closePort(Handle dce) = 0;
    virtual int GetVarN(const char* name, double* value, int axis, Handle dce) = 0;
    virtual int SetVarN(const char* name, double value, int axis, Handle dce) = 0;
    virtual int SendRAMtoFlash(int axis, Handle dce) = 0;
    virtual int GetErrorStr(int code, const char* prefix, int flags, char* text, Handle dce) = 0;
};
