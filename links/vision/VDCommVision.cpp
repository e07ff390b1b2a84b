#include "links/vision/VDCommVision.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"

namespace {
constexpr char SOH = 0x01;
constexpr char STX = 0x02;
}  // namespace

TVDCommVision::TVDCommVision(vcl::TComponent* owner) : TCommRS232(owner) {}

bool TVDCommVision::WriteFrame(const AnsiString& body)
{
    AnsiString frame(1, SOH);
    frame += body;
    frame.push_back(STX);
    return WriteComm(frame) == frame.size();
}

void TVDCommVision::StartInspect(EnumCameraList camera)
{
    if (camera <= Camera3) WriteFrame(AnsiString(1, FCommand[camera]));
}

void TVDCommVision::ReInspect(EnumCameraList camera)
{
    if (camera <= Camera3) WriteFrame(AnsiString(1, FCommand[camera + 3]));
}

void TVDCommVision::SendBarcode(const AnsiString& code)
{
    FLotInfoPending = false;
    WriteFrame("Q\\" + code);
}

void TVDCommVision::NotifyCloseLot() { WriteFrame("Y"); }
void TVDCommVision::AcknowledgeTopVisionReceived() { WriteFrame("T"); }
void TVDCommVision::AcknowledgeSideVisionReceived() { WriteFrame("S"); }

bool TVDCommVision::funcAckReceived()
{
    FLotInfoAck = true;
    return true;
}

bool TVDCommVision::SendLotInfo(const AnsiString& information)
{
    FLotInfoAck = false;
    FLotInfoPending = true;
    if (!Connected()) return false;
    rtl::Clock& clock = rtl::CurrentClock();
    for (int attempt = 0; attempt < LotInfoTries; ++attempt) {
        // A line that takes nothing (hung up) takes nothing on the next try either; the port
        // reports the hang-up itself, once.
        if (!WriteFrame("Q" + information)) return false;
        const rtl::MonoTime end = clock.Monotonic() + LotInfoWait;
        for (;;) {
            TriggerDataProcessed();
            if (FLotInfoAck) return true;
            if (!Connected()) return false;
            const rtl::MonoTime now = clock.Monotonic();
            if (now >= end) break;
            clock.SleepUntil(std::min(end, now + LotInfoSlice));
        }
    }
    // Given up: a late "QS" is no answer to it, and taken as one it would report lot information
    // acknowledged after its failure was, in place of the next barcode's acknowledgement.
    FLotInfoPending = false;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Receive side

void TVDCommVision::TriggerEventOnDataAvailable()
{
    CVisionFramer::ReadAll(
        *this, [] { return STX; },
        [this](const AnsiString& piece, bool found) { TakePiece(piece, found); });
}

void TVDCommVision::ReceiveBytes(const AnsiString& bytes)
{
    CVisionFramer::Split(
        bytes, [] { return STX; },
        [this](const AnsiString& piece, bool found) { TakePiece(piece, found); });
}

void TVDCommVision::TakePiece(const AnsiString& piece, bool found)
{
    const CVisionFramer::Result r = FFramer.Take(piece, found);
    if (r.kind == CVisionFramer::Kind::Overflow)
        TriggerEventOnInvalidMsg(r.text);
    else if (r.kind == CVisionFramer::Kind::Message)
        HandleBody(Trim(r.text));  // drops the SOH and blanks or line ends around the body
}

void TVDCommVision::HandleBody(const AnsiString& body)
{
    if (body.size() != 2) {
        TriggerEventOnInvalidMsg(body);
        return;
    }
    const char first = body[0];
    const char second = body[1];
    struct CameraRow {
        char letter;
        EnumCameraList camera;
        char firstCode;
    };
    static constexpr CameraRow cameras[] = {
        {'C', Camera1, '0'}, {'F', Camera2, 'a'}, {'I', Camera3, 'm'}};
    for (const CameraRow& row : cameras) {
        if (first != row.letter) continue;
        if (second == 'P') {
            TriggerEventOnImageGrabbed(row.camera);
        } else if (second >= row.firstCode && second <= row.firstCode + 6) {
            TriggerEventOnCameraResult(row.camera, EnumCameraResult(second - row.firstCode));
        } else {
            TriggerEventOnInvalidMsg(body);
        }
        return;
    }
    if (body == "QS") {
        if (FLotInfoPending) {
            funcAckReceived();
            FLotInfoPending = false;
            TriggerEventOnReceivedLotInfoAck();
        } else {
            TriggerEventOnReceivedBarcodeAck();
        }
    } else if (body == "YS") {
        TriggerEventOnReceivedCloseLotAck();
    } else if (body == "VT") {
        TriggerEventOnReceivedTopVisionOverReject();
    } else if (body == "VS") {
        TriggerEventOnReceivedSideVisionOverReject();
    } else {
        TriggerEventOnInvalidMsg(body);
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void TVDCommVision::TriggerEventOnImageGrabbed(EnumCameraList camera)
{
    if (OnImageGrabbed) OnImageGrabbed(this, camera);
}

void TVDCommVision::TriggerEventOnCameraResult(EnumCameraList camera, EnumCameraResult code)
{
    if (OnCameraResult) OnCameraResult(this, camera, code);
}

void TVDCommVision::TriggerEventOnInvalidMsg(const AnsiString& text)
{
    if (OnInvalidMsg) OnInvalidMsg(this, text);
}

#define VD_NOTIFY(name)                        \
    void TVDCommVision::TriggerEventOn##name() \
    {                                          \
        if (On##name) On##name(this);          \
    }

VD_NOTIFY(ReceivedBarcodeAck)
VD_NOTIFY(ReceivedLotInfoAck)
VD_NOTIFY(ReceivedCloseLotAck)
VD_NOTIFY(ReceivedTopVisionOverReject)
VD_NOTIFY(ReceivedSideVisionOverReject)

#undef VD_NOTIFY
