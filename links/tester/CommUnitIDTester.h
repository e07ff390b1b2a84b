#pragma once
#include "core/CommRS232.h"
#include "links/tester/UnitIDReplyFramer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

using TUnitIDMessageEvent = std::function<void(vcl::TObject* Sender, const AnsiString& vString)>;

// The serial link to the unit-ID tester, and the unit-ID shift register that carries each unit's
// identifier from the top-vision position to the test position as the turret indexes.
//
// Identifiers go out as the text and a CR; the tester's replies are NUL-ended texts, raised
// trimmed through OnReceivedData on the GUI thread. Settings live in HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\UnitIDTesterRsComm".
//
// Threads. Reception, the port's opening, reset and close and the setters run on the GUI thread.
// The result hand-over thread calls ShiftUnitIDData, GetUnitIDInfo and SendUnitIDInfo from its
// own thread, and reads Activated, VisionBarcodeInspectionActivated and TestPosition:
// - the register's slots are guarded by one lock, so a shift, a store, a read or an emptying each
//   sees and leaves whole identifiers;
// - a send and the port's open, reset and close take the port lock, so a send never writes to a
//   descriptor the GUI thread is opening or closing; reading the port (GUI thread) and writing it
//   (hand-over thread) at the same time is safe in the serial layer;
// - the settings another thread reads are atomics.
// Events are raised on the GUI thread only: a send that times out on another thread reports it
// through its result alone.
class TCommUnitIDTester : public CommDeviceRS232::TCommRS232 {
public:
    static constexpr int Slots = 41;  // turret positions 0 to 40
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\UnitIDTesterRsComm";

    // The defaults, then Load; the register starts empty.
    explicit TCommUnitIDTester(vcl::TComponent* owner);
    // Save, then the base's close.
    ~TCommUnitIDTester() override;

    // Read-or-create of every setting; false when the registry fails, the members then keep
    // their values.
    bool Load();
    // All ten settings; false when the registry fails.
    bool Save();

    // Store only: the system setup calls Save after them.
    void SetComPort(unsigned value) { ComPort = value; }
    void SetBaudRate(const AnsiString& value) { BaudRate = value; }
    void SetDataBits(const AnsiString& value) { DataBits = value; }
    void SetParity(unsigned value) { Parity = value; }
    void SetStopBits(const AnsiString& value) { StopBits = value; }
    void SetActivated(bool value) { Activated = value; }
    // Store and Save when the value differs.
    void SetTopVisionPosition(unsigned short value);
    void SetTestPosition(unsigned short value);
    void SetLastPositionInDriveStation(unsigned short value);
    void SetVisionBarcodeInspectionActivated(bool value);

    // "N", "O", "E", "M", "S" for 0 to 4; any other index "N".
    static AnsiString GetParity(int index);

    // COM(ComPort + 1) with "BaudRate,parity letter,DataBits,StopBits", keeping the flow control.
    bool OpenComPort();
    bool CloseComPort();
    // Purges both of the driver's queues.
    bool ResetComm();
    // The port's own open and close, under the port lock.
    bool OpenConnection(unsigned port, const AnsiString& settings,
                        CommDeviceRS232::EnumFlowControl flow);
    bool CloseConnection();

    // Writes id and a CR, no pause and no answer awaited. True only when every byte went out: an
    // identifier cut short is a failed send, not a sent one. Safe from any thread.
    bool SendUnitIDInfo(const AnsiString& id);

    // Empties every slot.
    void InitialiseUnitIDDataArray();
    // One turret index: slot n takes slot n-1's identifier for n from LastPositionInDriveStation
    // (at most 40) down to 1, then slot 0 is emptied; slots above are not touched.
    void ShiftUnitIDData();
    // Positions above 40 name no slot: a store there is dropped and a read gives "".
    void SetUnitIDInfo(unsigned short position, const AnsiString& id);
    AnsiString GetUnitIDInfo(unsigned short position) const;

    void TriggerEventOnReceivedData(const AnsiString& text);
    void TriggerEventOnInvalidMsg(const AnsiString& text);
    // Every complete reply waiting is taken in the one notice, then the notice is ended.
    void TriggerEventOnDataAvailable() override;
    // Only on the GUI thread (see the class comment).
    void TriggerEventOnCommTimeout() override;

    // The text of the reply not yet complete.
    const AnsiString& PendingReply() const { return FReceiveBuffer.Pending(); }

    // --- settings ---
    unsigned ComPort = 6;  // 0-based: COM7
    AnsiString BaudRate = "38400";
    AnsiString DataBits = "8";
    unsigned Parity = 0;  // 0 to 4: N, O, E, M, S
    AnsiString StopBits = "1";
    std::atomic<bool> Activated{false};
    std::atomic<bool> VisionBarcodeInspectionActivated{false};
    std::atomic<unsigned short> TopVisionPosition{9};
    std::atomic<unsigned short> TestPosition{18};
    std::atomic<unsigned short> LastPositionInDriveStation{24};

    // Sender, the trimmed reply. The receive path raises only OnReceivedData.
    TUnitIDMessageEvent OnInvalidMsg;
    TUnitIDMessageEvent OnReceivedData;

private:
    void SetAndSave(std::atomic<unsigned short>& member, unsigned short value);

    CUnitIDReplyFramer FReceiveBuffer;
    std::mutex FPortLock;
    mutable std::mutex FUnitIDLock;
    std::array<AnsiString, Slots> FUnitIDInfo;
};
