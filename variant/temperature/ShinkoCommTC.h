#pragma once
#include "core/CommRS232.h"
#include "platform/net/ReceiveFaults.h"

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace vcl {
class TTimer;
}

// The serial link to the six sealing-temperature controllers of the tape stations (one line,
// station n answering to address n): set values and limits out, present values in. Settings and
// the last present values live in HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\ShinkoTempController".
//
// A command is sent, then waited for in up to five cycles of 1000 ms. The wait does not hold the
// GUI thread: commands are queued and run one after the other by a state machine on a GUI timer
// (time read from rtl::CurrentClock()), each command's outcome handed to its completion. A reply
// completes the waiting command only when it is of the kind that command asks for, from the
// address it was sent to, for the item a read asks for, and its checksum is right; only such a
// reply reaches the events. Any other (none waiting, given up, another address or item, no reply
// at all) is dropped: the first of a run is told (an invalid one through OnInvalidMsg, the others
// in the application log), the rest counted until a command is answered. After a time-out the next
// command waits one cycle more before it purges the line and is sent, so a controller that answers
// just too late is not taken for the next one. Everything runs on the GUI thread.
class TShinkoCommTC : public CommDeviceRS232::TCommRS232 {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\ShinkoTempController";
    static constexpr int Stations = 6;
    static constexpr int WaitCycles = 5;
    static constexpr int CycleMs = 1000;

    using TSetResponseEvent =
        std::function<void(vcl::TObject* Sender, bool vSuccess, int vSlaveAddress)>;
    using TDataResponseEvent = std::function<void(vcl::TObject* Sender, bool vSuccess,
                                                  int vSlaveAddress, const AnsiString& vDataValue)>;
    using TInvalidEvent = std::function<void(vcl::TObject* Sender, const AnsiString& vString)>;
    // A command's outcome: true when it was acknowledged.
    using TCommandDone = std::function<void(bool ok)>;

    explicit TShinkoCommTC(vcl::TComponent* owner);
    ~TShinkoCommTC() override;

    // --- published ---
    TSetResponseEvent OnReceivedSetResponseMsg;
    TDataResponseEvent OnReceivedGetResponseMsg;
    TDataResponseEvent OnReceivedErrorMsg;
    TInvalidEvent OnInvalidMsg;

    unsigned ComPort = 8;  // 0-based: COM9
    AnsiString BaudRate = "19200";
    AnsiString DataBits = "8";
    unsigned Parity = 0;  // 0 to 4: N, O, E, M, S
    AnsiString StopBits = "1";
    bool Activate = false;
    // Index 0 is station 1.
    std::array<int, Stations> SetValue{1800, 1800, 1800, 1800, 1800, 1800};
    std::array<int, Stations> HighLimitValue{2000, 2000, 2000, 2000, 2000, 2000};
    std::array<int, Stations> LowLimitValue{1600, 1600, 1600, 1600, 1600, 1600};
    std::array<int, Stations> PresentValue{};

    // Read-or-create of every value in order; false at the first registry failure.
    bool LoadFromRegistry();
    bool SaveToRegistry();

    // Store only (the system setup saves after them). Stations outside 1 to 6 are ignored.
    void SetComPort(unsigned v) { ComPort = v; }
    void SetBaudRate(const AnsiString& v) { BaudRate = v; }
    void SetDataBits(const AnsiString& v) { DataBits = v; }
    void SetParity(unsigned v) { Parity = v; }
    void SetStopBits(const AnsiString& v) { StopBits = v; }
    void SetActivated(bool v) { Activate = v; }
    void SetTapeValue(int station, int v);
    void SetTapeHighLimitValue(int station, int v);
    void SetTapeLowLimitValue(int station, int v);
    // Stores and saves the whole key, only when the value changes.
    void SetTapePresentValue(int station, int v);

    // "N", "O", "E", "M", "S" for 0 to 4; anything else "N".
    static AnsiString ParityLetter(unsigned parity);
    // COM(ComPort + 1) with "BaudRate,parity letter,DataBits,StopBits", flow control kept.
    bool OpenControllerPort();

    // Queue a command; done runs once with its outcome (at once, before the call returns, when
    // it is refused or the port is closed at its turn). The frames are sent as given.
    void SetDataValueCommand(int address, const AnsiString& item, const AnsiString& data,
                             const AnsiString& checksum, TCommandDone done = {});
    void RetrieveDataValueCommand(int address, const AnsiString& item, const AnsiString& checksum,
                                  TCommandDone done = {});

    // The station's stored value for the item ("0001" SV, "0003" high, "0004" low), sent with
    // its checksum. Refused without sending anything (done(false)) when the station is not 1 to
    // 6, when its value or a limit lies outside 0 to 9999, or when its low limit is not below its
    // high limit.
    void SendTapeValue(int station, const char* item, TCommandDone done = {});
    // Asks the station for its present value (item "0100").
    void ReadTapePresentValue(int station, TCommandDone done = {});
    // Why SendTapeValue would refuse the station now; "" when it would not.
    std::string ValueRefusal(int station) const;

    // True while a command is sent or waited for, or queued.
    bool Busy() const { return FCurrent != nullptr || !FQueue.empty(); }

    // The reply parser: every complete reply queued is taken, then the notice is ended.
    void TriggerEventOnDataAvailable() override;
    virtual void TriggerEventOnReceivedSetResponseMsg(bool vSuccess, int vSlaveAddress);
    virtual void TriggerEventOnReceivedGetResponseMsg(bool vSuccess, int vSlaveAddress,
                                                      const AnsiString& vDataValue);
    virtual void TriggerEventOnReceivedErrorMsg(bool vSuccess, int vSlaveAddress,
                                                const AnsiString& vDataValue);
    virtual void TriggerEventOnInvalidMsg(const AnsiString& vString);

    // The state machine's step, run by its timer; the tests' fake clock moves it through here
    // too. Harmless when idle.
    void Poll();

    const AnsiString& PendingReply() const { return FPending; }

private:
    struct Command {
        std::string frame;
        int address = 0;
        bool read = false;
        TCommandDone done;
        std::string item;  // a read's data item, which its answer carries
    };
    enum class Phase { Guard, Waiting };

    void Enqueue(Command command);
    void StartNext();
    void Send();
    void Finish(bool ok);
    // Parses what is queued without ending a notice (the wait cycles' own look at the line).
    void ParseWaiting();
    void HandleReply(const std::string& reply);
    // A reply that answers no command waiting (none asked, given up, another item) or that is
    // no reply: the first of a run is told, the rest counted until a command is answered.
    void Unasked(const std::string& text, bool invalid);

    net::CReceiveFaults FFaults;
    AnsiString FPending;
    std::deque<Command> FQueue;
    std::unique_ptr<Command> FCurrent;
    Phase FPhase = Phase::Waiting;
    std::chrono::steady_clock::time_point FCycleEnd{};
    int FCycle = 0;
    bool FAcknowledged = false;
    bool FRefused = false;
    bool FGuardNext = false;
    bool FInPoll = false;
    vcl::TTimer* FTimer = nullptr;
};
