#pragma once
#include "core/CommRS232.h"
#include "links/vision/VisionFramer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

enum EnumCameraList : std::uint8_t { Camera1 = 0, Camera2 = 1, Camera3 = 2 };
enum EnumCameraResult : std::uint8_t {
    FailCode0 = 0,
    FailCode1,
    FailCode2,
    FailCode3,
    FailCode4,
    FailCode5,
    FailCode6,
};

// The serial link to a Visdynamic vision controller: frames of SOH, a body and STX both ways.
// Received two-character bodies report camera results, grabbed images, acknowledgements and
// over-reject alarms; the lot information is the one request sent with retries. Everything runs
// on the GUI thread.
//
// The lot information's wait reads the port between short slices, so an acknowledgement that
// comes at once ends it after one frame; the acknowledgement also ends the lot information's
// pending state, so a later "QS" answers a barcode. The receive buffer is capped as the Vitrox
// link's is.
class TVDCommVision : public CommDeviceRS232::TCommRS232 {
public:
    using TCameraEvent = std::function<void(vcl::TObject* Sender, EnumCameraList vCameraID)>;
    using TCameraResultEvent = std::function<void(vcl::TObject* Sender, EnumCameraList vCameraID,
                                                  EnumCameraResult vFailCode)>;
    using TStringEvent = std::function<void(vcl::TObject* Sender, const AnsiString& vString)>;

    static constexpr std::size_t MaxReceiveBuffer = 64 * 1024;
    static constexpr int LotInfoTries = 10;
    static constexpr std::chrono::milliseconds LotInfoWait{3000};
    static constexpr std::chrono::milliseconds LotInfoSlice{10};

    explicit TVDCommVision(vcl::TComponent* owner);

    TCameraEvent OnImageGrabbed;
    TCameraResultEvent OnCameraResult;
    TStringEvent OnInvalidMsg;
    vcl::TNotifyEvent OnReceivedBarcodeAck;
    vcl::TNotifyEvent OnReceivedLotInfoAck;
    vcl::TNotifyEvent OnReceivedCloseLotAck;
    vcl::TNotifyEvent OnReceivedTopVisionOverReject;
    vcl::TNotifyEvent OnReceivedSideVisionOverReject;

    void StartInspect(EnumCameraList camera);
    void ReInspect(EnumCameraList camera);
    void SendBarcode(const AnsiString& code);
    // True once the controller acknowledged; false on a closed port, a line that takes no byte
    // (the port reports the hang-up once) or after ten unanswered tries.
    bool SendLotInfo(const AnsiString& information);
    void NotifyCloseLot();
    void AcknowledgeTopVisionReceived();
    void AcknowledgeSideVisionReceived();
    bool funcAckReceived();

    bool LotInfoPending() const { return FLotInfoPending; }
    bool LotInfoAcknowledged() const { return FLotInfoAck; }

    void TriggerEventOnDataAvailable() override;
    // The receive steps on bytes already read (tests and the fuzz target).
    void ReceiveBytes(const AnsiString& bytes);

protected:
    virtual void TriggerEventOnImageGrabbed(EnumCameraList camera);
    virtual void TriggerEventOnCameraResult(EnumCameraList camera, EnumCameraResult code);
    virtual void TriggerEventOnInvalidMsg(const AnsiString& text);
    virtual void TriggerEventOnReceivedBarcodeAck();
    virtual void TriggerEventOnReceivedLotInfoAck();
    virtual void TriggerEventOnReceivedCloseLotAck();
    virtual void TriggerEventOnReceivedTopVisionOverReject();
    virtual void TriggerEventOnReceivedSideVisionOverReject();

private:
    bool WriteFrame(const AnsiString& body);
    void TakePiece(const AnsiString& piece, bool found);
    void HandleBody(const AnsiString& body);

    const char FCommand[6] = {'A', 'D', 'G', 'B', 'E', 'H'};
    bool FLotInfoPending = false;
    CVisionFramer FFramer{MaxReceiveBuffer};
    bool FLotInfoAck = false;
};
