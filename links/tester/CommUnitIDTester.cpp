#include "links/tester/CommUnitIDTester.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/vcl/Threads.h"

#include <algorithm>

using namespace CommDeviceRS232;

namespace {

// The settings as the registry holds them; Load takes them over only once all were read.
struct Settings {
    bool Activated;
    int ComPort;
    AnsiString BaudRate, DataBits;
    int Parity;
    AnsiString StopBits;
    std::uint16_t TopVisionPosition, TestPosition, LastPositionInDriveStation;
    bool VisionBarcodeInspectionActivated;
};

using registry::Missing;

// Each read when stored, otherwise created from the link's current value.
const registry::Rows<Settings>& SettingsRows()
{
    using S = Settings;
    static const registry::Rows<S> rows = {
        {"Activated", &S::Activated, Missing::WriteMember},
        {"ComPort", &S::ComPort, Missing::WriteMember},
        {"BaudRate", &S::BaudRate, Missing::WriteMember},
        {"DataBits", &S::DataBits, Missing::WriteMember},
        {"Parity", &S::Parity, Missing::WriteMember},
        {"StopBits", &S::StopBits, Missing::WriteMember},
        {"TopVisionPosition", &S::TopVisionPosition, Missing::WriteMember},
        {"TestPosition", &S::TestPosition, Missing::WriteMember},
        {"LastPositionInDriveStation", &S::LastPositionInDriveStation, Missing::WriteMember},
        {"VisionBarcodeInspectionActivated", &S::VisionBarcodeInspectionActivated,
         Missing::WriteMember},
    };
    return rows;
}

// The link's settings now.
Settings Current(const TCommUnitIDTester& t)
{
    return Settings{t.Activated,
                    int(t.ComPort),
                    t.BaudRate,
                    t.DataBits,
                    int(t.Parity),
                    t.StopBits,
                    t.TopVisionPosition,
                    t.TestPosition,
                    t.LastPositionInDriveStation,
                    t.VisionBarcodeInspectionActivated};
}

}  // namespace

TCommUnitIDTester::TCommUnitIDTester(vcl::TComponent* owner) : TCommRS232(owner)
{
    Load();
    InitialiseUnitIDDataArray();
}

TCommUnitIDTester::~TCommUnitIDTester()
{
    Save();
    CloseConnection();
}

bool TCommUnitIDTester::Load()
{
    Settings s = Current(*this);
    const bool ok = registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [&s](TRegistry& reg) {
        registry::LoadRows(reg, s, SettingsRows());
    });
    if (!ok) return false;
    Activated = s.Activated;
    ComPort = unsigned(s.ComPort);
    BaudRate = s.BaudRate;
    DataBits = s.DataBits;
    Parity = unsigned(s.Parity);
    StopBits = s.StopBits;
    TopVisionPosition = s.TopVisionPosition;
    TestPosition = s.TestPosition;
    LastPositionInDriveStation = s.LastPositionInDriveStation;
    VisionBarcodeInspectionActivated = s.VisionBarcodeInspectionActivated;
    return true;
}

bool TCommUnitIDTester::Save()
{
    const Settings s = Current(*this);
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey,
                             [&s](TRegistry& reg) { registry::SaveRows(reg, s, SettingsRows()); });
}

void TCommUnitIDTester::SetAndSave(std::atomic<unsigned short>& member, unsigned short value)
{
    if (member == value) return;
    member = value;
    Save();
}

void TCommUnitIDTester::SetTopVisionPosition(unsigned short value)
{
    SetAndSave(TopVisionPosition, value);
}

void TCommUnitIDTester::SetTestPosition(unsigned short value) { SetAndSave(TestPosition, value); }

void TCommUnitIDTester::SetLastPositionInDriveStation(unsigned short value)
{
    SetAndSave(LastPositionInDriveStation, value);
}

void TCommUnitIDTester::SetVisionBarcodeInspectionActivated(bool value)
{
    if (VisionBarcodeInspectionActivated == value) return;
    VisionBarcodeInspectionActivated = value;
    Save();
}

AnsiString TCommUnitIDTester::GetParity(int index)
{
    static const char* const letters[] = {"N", "O", "E", "M", "S"};
    return index >= 0 && index < 5 ? letters[index] : "N";
}

bool TCommUnitIDTester::OpenComPort()
{
    return OpenConnection(ComPort + 1,
                          BaudRate + "," + GetParity(int(Parity)) + "," + DataBits + "," + StopBits,
                          fcKeep);
}

bool TCommUnitIDTester::CloseComPort() { return CloseConnection(); }

bool TCommUnitIDTester::OpenConnection(unsigned port, const AnsiString& settings,
                                       EnumFlowControl flow)
{
    std::lock_guard<std::mutex> lock(FPortLock);
    FReceiveBuffer.Clear();
    return TCommRS232::OpenConnection(port, settings, flow);
}

bool TCommUnitIDTester::CloseConnection()
{
    std::lock_guard<std::mutex> lock(FPortLock);
    return TCommRS232::CloseConnection();
}

bool TCommUnitIDTester::ResetComm()
{
    std::lock_guard<std::mutex> lock(FPortLock);
    return ClearCommBuffer(true, true);
}

bool TCommUnitIDTester::SendUnitIDInfo(const AnsiString& id)
{
    const AnsiString frame = id + '\r';
    std::lock_guard<std::mutex> lock(FPortLock);
    return WriteComm(frame) == frame.size();
}

void TCommUnitIDTester::InitialiseUnitIDDataArray()
{
    std::lock_guard<std::mutex> lock(FUnitIDLock);
    for (auto& slot : FUnitIDInfo) slot.clear();
}

void TCommUnitIDTester::ShiftUnitIDData()
{
    const int last = std::min<int>(LastPositionInDriveStation, Slots - 1);
    std::lock_guard<std::mutex> lock(FUnitIDLock);
    for (int n = last; n >= 1; --n) FUnitIDInfo[size_t(n)] = std::move(FUnitIDInfo[size_t(n - 1)]);
    FUnitIDInfo[0].clear();
}

void TCommUnitIDTester::SetUnitIDInfo(unsigned short position, const AnsiString& id)
{
    if (position >= Slots) return;
    std::lock_guard<std::mutex> lock(FUnitIDLock);
    FUnitIDInfo[position] = id;
}

AnsiString TCommUnitIDTester::GetUnitIDInfo(unsigned short position) const
{
    if (position >= Slots) return "";
    std::lock_guard<std::mutex> lock(FUnitIDLock);
    return FUnitIDInfo[position];
}

void TCommUnitIDTester::TriggerEventOnReceivedData(const AnsiString& text)
{
    if (OnReceivedData) OnReceivedData(this, text);
}

void TCommUnitIDTester::TriggerEventOnInvalidMsg(const AnsiString& text)
{
    if (OnInvalidMsg) OnInvalidMsg(this, text);
}

void TCommUnitIDTester::TriggerEventOnDataAvailable()
{
    if (!Connected()) return;
    if (OnDataAvailable) OnDataAvailable(this);
    // Replies that came together are all taken now: a reply left queued behind another would
    // otherwise wait for the tester's next byte.
    for (;;) {
        bool found = false;
        const AnsiString piece = ReadComm(static_cast<unsigned char>(0), true, found);
        if (!Connected()) return;  // a handler closed the port
        const CUnitIDReplyFramer::Result r = FReceiveBuffer.Take(piece, found);
        if (r.Kind == CUnitIDReplyFramer::rkMessage)
            TriggerEventOnReceivedData(r.Text);
        else if (r.Kind == CUnitIDReplyFramer::rkOverlong)
            TriggerEventOnInvalidMsg(r.Text);
        if (!found || !Connected()) break;
    }
    TriggerDataProcessed();
}

void TCommUnitIDTester::TriggerEventOnCommTimeout()
{
    if (vcl::IsGuiThread()) TCommRS232::TriggerEventOnCommTimeout();
}
