/*
 * Sends requests to the reel changer over the serial link and holds the caller until the matching
 * reply or the time-out. Each Trigger request method builds a payload and passes it to Request,
 * which notes the awaited kind in waiting_, writes the frame and polls. Incoming data reaches
 * TriggerEventOnDataAvailable, where the framer collects a reply and Answers checks it against
 * waiting_. An accepted reply signals ack_, which ends the polling, and then raises its event, so
 * a handler can run before the request call returns.
 */
#include "links/scan/CommARC.h"

#include "platform/vcl/Forms.h"

#include <string>

TCommARC::TCommARC(vcl::TComponent* owner) : CommDeviceRS232::TCommRS232(owner) {}

namespace {

bool SafeFrameText(const AnsiString& text)
{
    // The cast keeps bytes above 127 from being taken for control characters where char is signed.
    for (char c : text)
        if (c == ';' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

}  // namespace

// The changer's replies carry nothing of the request they answer but their kind: a request given
// up is forgotten, and what is already queued (a late reply to it) is read and refused before the
// next request goes out, so that it is not taken as that request's answer.
bool TCommARC::Request(ArcReplyKind kind, const AnsiString& payload)
{
    waiting_.reset();
    TriggerDataProcessed();
    // Clears an earlier signal before the frame goes out; cleared after the write, it could wipe
    // the answer itself.
    ack_.Reset();
    if (!Connected()) return false;
    waiting_ = kind;
    WriteComm("\x1b" + payload + "\r\n");
    for (int pass = 0; pass < kPasses; ++pass) {
        TriggerDataProcessed();  // a reply already queued is parsed now: this loop holds the GUI
        // 0 means no answer yet; a positive value is a good reply and a negative one a refusal,
        // which ends the wait at once.
        const int answer = ack_.Wait(*clock_, kPass);
        if (answer != 0) return answer > 0;
    }
    // Forgotten before the time-out is reported, so a reply that comes later is refused.
    waiting_.reset();
    TriggerEventOnCommTimeout();
    return false;
}

bool TCommARC::Answers(ArcReplyKind kind)
{
    // An empty waiting_ equals no kind, so a second reply to the same request is refused. A reply
    // of another kind leaves the request waiting.
    if (waiting_ != kind) return false;
    waiting_.reset();
    return true;
}

bool TCommARC::TriggerNewReel(const AnsiString& text, unsigned leader, unsigned trailer)
{
    if (!SafeFrameText(text)) {
        vcl::Application->MessageBox("The reel text \"" + text +
                                         "\" holds a \";\" or a control character and is not "
                                         "sent to the reel changer.",
                                     "ARC New Reel", vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    return Request(ArcReplyKind::NewReel,
                   text + ";" + std::to_string(leader) + ";" + std::to_string(trailer));
}

bool TCommARC::TriggerEndReel() { return Request(ArcReplyKind::EndReel, "EndReel"); }

bool TCommARC::TriggerBarcodeRequest(const AnsiString& text)
{
    // True says only that a text came; the text itself goes to OnReceivedBarcode.
    return Request(ArcReplyKind::Barcode, text + ";BarcodeInfo?");
}

bool TCommARC::TriggerSummaryRequest(const AnsiString& text)
{
    return Request(ArcReplyKind::Summary, text + ";Summary?");
}

bool TCommARC::funcAckReceived(bool ok)
{
    ack_.Signal(ok);
    return true;
}

void TCommARC::TriggerEventOnDataAvailable()
{
    CommDeviceRS232::TCommRS232::TriggerEventOnDataAvailable();
    bool found = false;
    const AnsiString piece = ReadComm(0, true, found);
    const auto reply = framer_.Take(piece, found);
    if (!reply) return;
    const ArcReply r = CArcReplyFramer::Classify(*reply);
    // An unreadable reply skips Answers and is reported below, while the request goes on waiting.
    if (r.kind != ArcReplyKind::Invalid && !Answers(r.kind)) {
        TriggerEventOnInvalidMsg("ARC reply to no request waiting for it refused: " + *reply);
        return;
    }
    switch (r.kind) {
        case ArcReplyKind::NewReel:
            funcAckReceived(r.ok);
            TriggerEventOnReceivedNewReelStatus(r.ok);
            break;
        case ArcReplyKind::EndReel:
            funcAckReceived(r.ok);
            TriggerEventOnReceivedEndReelStatus(r.ok);
            break;
        case ArcReplyKind::Barcode:
            // The text is the answer: the request's wait ends with it.
            funcAckReceived(true);
            TriggerEventOnReceivedBarcode(r.value);
            break;
        case ArcReplyKind::Summary:
            funcAckReceived(true);
            TriggerEventOnReceivedSummary(r.value);
            break;
        case ArcReplyKind::Invalid:
            TriggerEventOnInvalidMsg(r.value);
            break;
    }
}

void TCommARC::TriggerEventOnReceivedNewReelStatus(bool ok)
{
    // Calling an empty std::function throws, so an event without a handler is passed over, here
    // and in the methods below.
    if (OnReceivedNewReelStatus) OnReceivedNewReelStatus(this, ok);
}

void TCommARC::TriggerEventOnReceivedEndReelStatus(bool ok)
{
    if (OnReceivedEndReelStatus) OnReceivedEndReelStatus(this, ok);
}

void TCommARC::TriggerEventOnReceivedSummary(const AnsiString& text)
{
    if (OnReceivedSummary) OnReceivedSummary(this, text);
}

void TCommARC::TriggerEventOnReceivedBarcode(const AnsiString& text)
{
    if (OnReceivedBarcode) OnReceivedBarcode(this, text);
}

void TCommARC::TriggerEventOnInvalidMsg(const AnsiString& text)
{
    if (OnInvalidMsg) OnInvalidMsg(this, text);
}
