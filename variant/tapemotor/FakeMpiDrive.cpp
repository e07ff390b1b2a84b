#include "tapemotor/FakeMpiDrive.h"

#include <cstdio>
#include <cstring>

namespace {

std::string D(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

FakeMpiDrive::FakeMpiDrive()
{
    ErrorTexts = {{0, "No error"},
                  {kPortMissing, "Port does not exist"},
                  {kPortOccupied, "Port is in use"},
                  {kNoUsbDevice, "No USB device found"},
                  {kPortNotOpen, "Port not opened"},
                  {kNoVariable, "Variable not found"},
                  {kBadHandle, "Invalid DCE handle"}};
    const char* names[] = {"TP01", "TP02"};
    for (int port = 0; port < 2; ++port) {
        Drive& d = drives_[port];
        d.hubName = "USB\\Hub" + std::to_string(port + 1) + "\\Port" + std::to_string(port + 3);
        d.ram = {{"X_name[0]", PackName(names[port])}, {"Pt402", 50}, {"Pt403", 50}};
        d.flash = d.ram;
    }
}

double FakeMpiDrive::PackName(const std::string& name)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < name.size(); ++i)
        value |= std::uint32_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return double(std::int32_t(value));
}

void FakeMpiDrive::Unplug(int port) { drives_[port].hubCode = kNoUsbDevice; }

FakeMpiDrive::Drive* FakeMpiDrive::Bound(Handle dce)
{
    const auto h = handles_.find(dce);
    if (h == handles_.end() || h->second < 0) return nullptr;
    const auto d = drives_.find(h->second);
    return d == drives_.end() ? nullptr : &d->second;
}

int FakeMpiDrive::setMFCmode()
{
    Calls.push_back("setMFCmode");
    return 0;
}

int FakeMpiDrive::disAllErrMsgBox(int disable)
{
    Calls.push_back("disAllErrMsgBox " + std::to_string(disable));
    return 0;
}

IMpiDrive::Handle FakeMpiDrive::openDCE(const char* folder, const char* file)
{
    Calls.push_back(std::string("openDCE ") + folder + file);
    handles_[++next_] = -1;
    return next_;
}

int FakeMpiDrive::deleteDCE(Handle dce, int flags)
{
    Calls.push_back("deleteDCE " + std::to_string(flags));
    return handles_.erase(dce) ? 0 : kBadHandle;
}

int FakeMpiDrive::getUsbHubPort(int port, char* name, int size, Handle dce)
{
    Calls.push_back("getUsbHubPort " + std::to_string(port));
    if (!handles_.count(dce)) return kBadHandle;
    const auto d = drives_.find(port);
    if (d == drives_.end()) return kNoUsbDevice;
    if (d->second.hubCode != 0) return d->second.hubCode;
    handles_[dce] = port;
    std::snprintf(name, size_t(size), "%s", d->second.hubName.c_str());
    return 0;
}

int FakeMpiDrive::Connect(Handle dce, Drive* drive)
{
    if (!drive) return handles_.count(dce) ? kPortMissing : kBadHandle;
    if (drive->hubCode == kNoUsbDevice) return kPortMissing;
    if (drive->connectCode != 0) return drive->connectCode;
    drive->open = true;
    return 0;
}

int FakeMpiDrive::setComPar(int port, int a, int kind, int b, int c, int d, int e, int f, int g,
                            int h, int i, Handle dce)
{
    Calls.push_back("setComPar " + std::to_string(port));
    if (!handles_.count(dce)) return kBadHandle;
    // Only the drives' USB link with the parameters the drives take.
    if (kind != 5 || a || b || c || d || e || f || g != 100 || h != 200 || i != 6)
        return kPortMissing;
    const auto drive = drives_.find(port);
    if (drive == drives_.end()) return kPortMissing;
    handles_[dce] = port;
    return Connect(dce, &drive->second);
}

int FakeMpiDrive::openPort(Handle dce)
{
    Drive* drive = Bound(dce);
    Calls.push_back("openPort " + std::to_string(drive ? handles_[dce] : -1));
    return Connect(dce, drive);
}

int FakeMpiDrive::closePort(Handle dce)
{
    Drive* drive = Bound(dce);
    Calls.push_back("closePort " + std::to_string(drive ? handles_[dce] : -1));
    if (!drive) return kBadHandle;
    drive->open = false;
    return 0;
}

int FakeMpiDrive::GetVarN(const char* name, double* value, int, Handle dce)
{
    Drive* drive = Bound(dce);
    Calls.push_back("GetVarN " + std::to_string(drive ? handles_[dce] : -1) + " " + name);
    if (!drive) return kBadHandle;
    if (!drive->open) return kPortNotOpen;
    if (drive->getCode) return drive->getCode;
    const auto v = drive->ram.find(name);
    if (v == drive->ram.end()) return kNoVariable;
    *value = v->second;
    return 0;
}

int FakeMpiDrive::SetVarN(const char* name, double value, int, Handle dce)
{
    Drive* drive = Bound(dce);
    Calls.push_back("SetVarN " + std::to_string(drive ? handles_[dce] : -1) + " " + name + " " +
                    D(value));
    if (!drive) return kBadHandle;
    if (!drive->open) return kPortNotOpen;
    if (drive->setCode) return drive->setCode;
    const auto v = drive->ram.find(name);
    if (v == drive->ram.end()) return kNoVariable;
    v->second = value;
    return 0;
}

int FakeMpiDrive::SendRAMtoFlash(int, Handle dce)
{
    Drive* drive = Bound(dce);
    Calls.push_back("SendRAMtoFlash " + std::to_string(drive ? handles_[dce] : -1));
    if (!drive) return kBadHandle;
    if (!drive->open) return kPortNotOpen;
    if (drive->flashCode) return drive->flashCode;
    drive->flash = drive->ram;
    return 0;
}

int FakeMpiDrive::GetErrorStr(int code, const char*, int, char* text, Handle)
{
    const auto t = ErrorTexts.find(code);
    std::snprintf(text, 200, "%s", t == ErrorTexts.end() ? "Unknown error" : t->second.c_str());
    return 0;
}
