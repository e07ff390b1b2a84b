#pragma once
#include "core/CommRS232.h"
#include "links/scan/ArcReplyFramer.h"
#include "links/scan/ReelLabelReaders.h"
#include "platform/rtl/Clock.h"

#include <functional>
#include <optional>

// The serial link to the automated reel changer: four requests, each one frame ESC payload CR LF
// that then waits for the changer's reply of its kind, and the parser of its NUL-ended replies. A
// reply that answers no request waiting (one given up at its time-out, or of another kind) is
// refused through OnInvalidMsg and raises no event of its kind. GUI thread.
class TCommARC : public CommDeviceRS232::TCommRS232 {
public:
    explicit TCommARC(vcl::TComponent* owner);

    // Text, leader and trailer go out as "text;leader;trailer". A text holding ";" or a control
    // byte would change the frame: it is refused with a box and nothing is sent.
    bool TriggerNewReel(const AnsiString& text, unsigned leader, unsigned trailer);
    bool TriggerEndReel();
    bool TriggerBarcodeRequest(const AnsiString& text);
    bool TriggerSummaryRequest(const AnsiString& text);
    bool funcAckReceived(bool ok);

    void SetClock(rtl::Clock& clock) { clock_ = &clock; }
    const std::string& PendingReply() const { return framer_.Buffer(); }

    std::function<void(vcl::TObject*, bool)> OnReceivedNewReelStatus;
    std::function<void(vcl::TObject*, bool)> OnReceivedEndReelStatus;
    std::function<void(vcl::TObject*, AnsiString)> OnReceivedSummary;
    std::function<void(vcl::TObject*, AnsiString)> OnReceivedBarcode;
    std::function<void(vcl::TObject*, AnsiString)> OnInvalidMsg;

    // 20 waits of 500 ms.
    static constexpr int kPasses = 20;
    static constexpr std::chrono::milliseconds kPass{500};

protected:
    void TriggerEventOnDataAvailable() override;
    virtual void TriggerEventOnReceivedNewReelStatus(bool ok);
    virtual void TriggerEventOnReceivedEndReelStatus(bool ok);
    virtual void TriggerEventOnReceivedSummary(const AnsiString& text);
    virtual void TriggerEventOnReceivedBarcode(const AnsiString& text);
    virtual void TriggerEventOnInvalidMsg(const AnsiString& text);

private:
    bool Request(ArcReplyKind kind, const AnsiString& payload);
    // Whether the reply answers the request waiting, which it then ends.
    bool Answers(ArcReplyKind kind);

    CArcReplyFramer framer_;
    CReplyEvents ack_;
    std::optional<ArcReplyKind> waiting_;  // the kind of reply the request waiting for one wants
    rtl::Clock* clock_ = &rtl::SystemClock::Instance();
};
