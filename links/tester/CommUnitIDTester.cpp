#include "links/tester/CommUnitIDTester.h"

#include "plc/RegistryValues.h"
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
    Settings s{Activated,
               int(ComPort),
               BaudRate,
               DataBits,
               int(Parity),
               StopBits,
               TopVisionPosition,
               TestPosition,
               LastPositionInDriveStation,
               VisionBarcodeInspectionActivated};
    const bool ok = plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [&s](TRegistry& reg) {
        plcreg::ReadOrCreate(reg, "Activated", s.Activated);
        plcreg::ReadOrCreate(reg, "ComPort", s.ComPort);
        plcreg::ReadOrCreate(reg, "BaudRate", s.BaudRate);
        plcreg::ReadOrCreate(reg, "DataBits", s.DataBits);
        plcreg::ReadOrCreate(reg, "Parity", s.Parity);
        plcreg::ReadOrCreate(reg, "StopBits", s.StopBits);
        plcreg::ReadOrCreate(reg, "TopVisionPosition", s.TopVisionPosition);
        plcreg::ReadOrCreate(reg, "TestPosition", s.TestPosition);
        plcreg::ReadOrCreate(reg, "LastPositionInDriveStation", s.LastPositionInDriveStation);
        plcreg::ReadOrCreate(reg, "VisionBarcodeInspectionActivated",
                             s.VisionBarcodeInspectionActivated);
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
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activated", Activated);
        reg.WriteInteger("ComPort", int(ComPort));
        reg.WriteString("BaudRate", BaudRate);
        reg.WriteString("DataBits", DataBits);
        reg.WriteInteger("Parity", int(Parity));
        reg.WriteString("StopBits", StopBits);
        reg.WriteInteger("TopVisionPosition", TopVisionPosition);
        reg.WriteInteger("TestPosition", TestPosition);
        reg.WriteInteger("LastPositionInDriveStation", LastPositionInDriveStation);
        reg.WriteBool("VisionBarcodeInspectionActivated", VisionBarcodeInspectionActivated);
    });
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
