#pragma once
#include "core/CommRS232.h"
#include "links/vision/VisionFramer.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace vcl {
class TTimer;
}

// The serial link to a Vitrox vision PC: lot commands as short ASCII frames ("<NEW,LOT7,0,0>"),
// the vision's replies and unsolicited messages (unit IDs, yield-limit triggers, the lot summary
// between SOH and STX), one event per message, and a reply timer that reports a missing answer as
// a time-out on its 121st tick. Everything runs on the GUI thread.
//
// Frames carry no escaping: callers refuse texts that could break one (IsSafeField) before they
// send. The receive buffer is capped; a peer that never sends a terminator costs one invalid
// message, and the link takes up again after the next terminator.
class TVitCommVision : public CommDeviceRS232::TCommRS232 {
public:
    using TStatusEvent = std::function<void(vcl::TObject* Sender, bool vSuccess)>;
    using TStringEvent = std::function<void(vcl::TObject* Sender, const AnsiString& vString)>;

    static constexpr std::size_t MaxReceiveBuffer = 64 * 1024;
    static constexpr unsigned ReplyTickMs = 500;
    static constexpr long ReplyTimeMs = 60000;

    explicit TVitCommVision(vcl::TComponent* owner);
    ~TVitCommVision() override;

    // --- published ---
    AnsiString LogDirectory() const { return GetLogDirectory(); }
    void setLogDirectory(const AnsiString& dir) { SetLogDirectory(dir); }

    TStatusEvent OnReceivedLoadFileStatus;
    TStatusEvent OnReceivedRunStatus;
    TStatusEvent OnReceivedStopStatus;
    TStatusEvent OnReceivedNewLotStatus;
    TStatusEvent OnReceivedEndLotStatus;
    TStringEvent OnInvalidMsg;
    TStringEvent OnReceivedSummary;
    TStringEvent OnReceivedUnitID;
    TStringEvent OnReceivedYieldLimit;
    TStatusEvent OnReceivedBarcodeInspectionStatus;
    TStringEvent OnReceivedLoadRecipePrefixMismatchStatus;

    // --- commands: false when the port is closed (nothing sent, no timer) ---
    bool LoadFile(const AnsiString& file);
    bool LoadFileWithEndPrefix(const AnsiString& file, const AnsiString& endPrefix);
    bool NewLot(const AnsiString& lot);
    bool NewLotWithOperatorID(const AnsiString& lot, const AnsiString& operatorId);
    bool EndLot();
    bool RequestBarcodeInspection();
    // Sends nothing: prepares the link to read the summary the vision sends after its end lot.
    bool GetSummary();
    void Run();
    void Stop();

    // A text that can go into a frame field as it is: no frame character ('<', '>', ','), no
    // "@" (it splits lot and operator) and no control byte.
    static bool IsSafeField(const AnsiString& text);

    bool funcAckReceived(bool ok);
    bool AckOk() const { return FAckOk; }
    bool AckNg() const { return FAckNg; }
    bool SummaryMode() const { return FSummaryMode; }
    bool ReplyTimerEnabled() const;
    const AnsiString& ExpectedEndPrefix() const { return FExpectedEndPrefix; }
    const AnsiString& ReceiveBuffer() const { return FFramer.Buffer(); }

    void SetLogDirectory(const AnsiString& dir);
    AnsiString GetLogDirectory() const { return FCommLogDirectory; }
    void AppendVisionLog(const AnsiString& text);
    void CreateFolder(const AnsiString& dir);
    void WriteLog(const AnsiString& dir, const AnsiString& text);
    const AnsiString& LastLogText() const { return FLastLogText; }

    void TimerInitialise();
    // One tick of the reply timer (the timer calls it every 500 ms while armed). It never blocks:
    // the tick re-reads what is queued and looks at the two acknowledgements.
    void timerWaitRespondTimer(vcl::TObject* Sender);

    void TriggerEventOnDataAvailable() override;

    // The receive steps on bytes already read, as the port hands them over (tests and the fuzz
    // target drive the parser through it).
    void ReceiveBytes(const AnsiString& bytes);
    // The receive state a command leaves, for driving the parser without a port.
    // command is the frame whose answer the link waits for ("" none, "summary" for GetSummary).
    void SetReceiveState(const AnsiString& expectedEndPrefix, bool summaryMode,
                         const AnsiString& command = AnsiString());
    // The word of the reply the command waiting wants ("NEWRP"; "" when none waits).
    const AnsiString& AwaitedReply() const { return FAwaited; }

protected:
    virtual void TriggerEventOnReceivedLoadFileStatus(bool ok);
    virtual void TriggerEventOnReceivedRunStatus(bool ok);
    virtual void TriggerEventOnReceivedStopStatus(bool ok);
    virtual void TriggerEventOnReceivedNewLotStatus(bool ok);
    virtual void TriggerEventOnReceivedEndLotStatus(bool ok);
    virtual void TriggerEventOnInvalidMsg(const AnsiString& s);
    virtual void TriggerEventOnReceivedSummary(const AnsiString& s);
    virtual void TriggerEventOnReceivedUnitID(const AnsiString& s);
    virtual void TriggerEventOnReceivedYieldLimit(const AnsiString& s);
    virtual void TriggerEventOnReceivedBarcodeInspectionStatus(bool ok);
    virtual void TriggerEventOnReceivedLoadRecipePrefixMismatchStatus(const AnsiString& s);

private:
    bool SendCommand(const AnsiString& frame);
    // Starts the wait for the reply named word, after what was queued before it was read.
    void Await(const AnsiString& word);
    // Whether a reply (named word) answers the command waiting; a reply that does not is logged
    // as discarded and raises nothing.
    bool Answers(const AnsiString& word, const AnsiString& message);
    void ResetAcks();
    // Takes one piece of a read: text before the terminator, found when the terminator came.
    void TakePiece(const AnsiString& piece, bool found);
    void HandleMessage(const AnsiString& message);
    void HandleFrame(const AnsiString& frame);
    void HandleLoadReply(const AnsiString& frame, const AnsiString& status);
    void Status(bool ok, void (TVitCommVision::*trigger)(bool));
    unsigned char Terminator() const { return FSummaryMode ? 0x02 : '>'; }

    CVisionFramer FFramer{MaxReceiveBuffer};
    bool FSummaryMode = false;
    bool FAckOk = false;
    bool FAckNg = false;
    AnsiString FExpectedEndPrefix;
    AnsiString FAwaited;  // the reply the command waiting wants ("" none)
    std::unique_ptr<vcl::TTimer> FReplyTimer;
    long FRemainingReplyMs = 0;
    AnsiString FLogDirectory, FCommLogDirectory, FLastLogText;
};
