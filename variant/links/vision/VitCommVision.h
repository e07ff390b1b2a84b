#pragma once
#include "core/CommRS232.h"
#include "links/vision/VisionFramer.h"

#include <chrono>
#include <cstddef>
#include <functional>

// The serial link to a Vitrox vision PC, variant build: lot commands as short ASCII frames
// ("<NEW,LOT7,0,0>"), the vision's replies and the lot summary between SOH and STX, one event
// per message. Its lot commands wait for their answer: each returns once the vision said OK (true)
// or NG (false), or when the wait ran out (false; a command's time-out also fires OnCommTimeout).
// No log of its own, no unit IDs, yield limits or barcode inspection.
//
// A wait keeps the GUI running: it lets the message loop deal with what is queued (the port's
// data notices among it) and measures its time on the program's clock. A lot command asked for
// while one waits, from a handler run by that loop, is refused at once with false and the status
// text below; the waiting command is never entered twice. Everything runs on the GUI thread.
class TVitCommVision : public CommDeviceRS232::TCommRS232 {
public:
    using TStatusEvent = std::function<void(vcl::TObject* Sender, bool vSuccess)>;
    using TStringEvent = std::function<void(vcl::TObject* Sender, const AnsiString& vString)>;

    static constexpr std::size_t MaxReceiveBuffer = 64 * 1024;
    // A command waits 20 times 500 ms (10 s), the summary 20 times 1000 ms (20 s).
    static constexpr int WaitRounds = 20;
    static constexpr std::chrono::milliseconds CommandRound{500};
    static constexpr std::chrono::milliseconds SummaryRound{1000};
    // How long one look at the message loop lets the thread rest while nothing came.
    static constexpr std::chrono::milliseconds PollStep{5};
    static constexpr const char* BusyText = "Vision is busy with another command, please wait.";

    // The expected reply.
    enum : unsigned char { ExpectNone = 0, ExpectCommand = 1, ExpectEndLot = 2, ExpectSummary = 3 };

    explicit TVitCommVision(vcl::TComponent* owner);
    ~TVitCommVision() override;

    // --- published ---
    TStatusEvent OnReceivedLoadFileStatus;
    TStatusEvent OnReceivedRunStatus;
    TStatusEvent OnReceivedStopStatus;
    TStatusEvent OnReceivedNewLotStatus;
    TStatusEvent OnReceivedEndLotStatus;
    TStringEvent OnInvalidMsg;
    TStringEvent OnReceivedSummary;

    // --- commands that wait: false when the port is closed (nothing sent), on NG, on time-out
    // and while another command waits ---
    bool LoadFile(const AnsiString& recipe);
    bool NewLot(const AnsiString& lot);
    bool NewLotWithOperatorID(const AnsiString& lot, const AnsiString& operatorId);
    bool EndLot();
    // Sends nothing: waits for the summary the vision sends after its end lot.
    bool GetSummary();
    // --- commands that do not wait ---
    void Run();
    void Stop();

    // A text that can go into a frame field as it is: no frame character ('<', '>', ','), no
    // "@" (it splits lot and operator) and no control byte.
    static bool IsSafeField(const AnsiString& text);

    bool funcAckReceived(bool ok);
    bool AckOk() const { return FAckOk; }
    bool AckNg() const { return FAckNg; }
    unsigned char ExpectedReply() const { return FExpected; }
    bool Waiting() const { return FWaiting; }
    // The text of the last refusal of a command asked for during a wait ("" before any).
    const AnsiString& StatusText() const { return FStatusText; }
    const AnsiString& ReceiveBuffer() const { return FFramer.Buffer(); }

    void TriggerEventOnDataAvailable() override;

    // The receive steps on bytes already read, as the port hands them over (tests and the fuzz
    // target drive the parser through it).
    void ReceiveBytes(const AnsiString& bytes);
    // The receive state a command leaves, for driving the parser without a port: command is the
    // frame whose answer the link waits for ("" none, "summary" for GetSummary).
    void SetExpectedReply(unsigned char expected, const AnsiString& command = AnsiString());
    // The word of the reply the command waiting wants ("NEWRP"; "" when none waits).
    const AnsiString& AwaitedReply() const { return FAwaited; }

    // What one look at the message loop does while a command waits (default: the application's
    // ProcessMessages). Tests replace it to act in the middle of a wait.
    std::function<void()> PumpMessages;

protected:
    virtual void TriggerEventOnReceivedLoadFileStatus(bool ok);
    virtual void TriggerEventOnReceivedRunStatus(bool ok);
    virtual void TriggerEventOnReceivedStopStatus(bool ok);
    virtual void TriggerEventOnReceivedNewLotStatus(bool ok);
    virtual void TriggerEventOnReceivedEndLotStatus(bool ok);
    virtual void TriggerEventOnInvalidMsg(const AnsiString& s);
    virtual void TriggerEventOnReceivedSummary(const AnsiString& s);

private:
    bool Command(const AnsiString& frame, unsigned char expected);
    // Starts the wait for the reply named word, after what was queued before it was read.
    void Await(const AnsiString& word);
    // True when a command may start; otherwise keeps the refusal's status text.
    bool MayStart();
    // Up to WaitRounds rounds of `round` each; true when an acknowledgement came.
    bool WaitForAck(std::chrono::milliseconds round);
    void Pump();
    void ResetAcks();
    void TakePiece(const AnsiString& piece, bool found);
    void HandleMessage(const AnsiString& message);
    void HandleFrame(const AnsiString& frame);
    void Status(bool ok, void (TVitCommVision::*trigger)(bool));
    unsigned char Terminator() const { return FExpected == ExpectSummary ? 0x02 : '>'; }

    CVisionFramer FFramer{MaxReceiveBuffer};
    unsigned char FExpected = ExpectNone;
    bool FAckOk = false;
    bool FAckNg = false;
    bool FWaiting = false;
    AnsiString FAwaited;  // the reply the command waiting wants ("" none)
    AnsiString FStatusText;
};
