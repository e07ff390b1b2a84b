#pragma once
#include "core/CommRS232.h"
#include "links/scan/ScanLineFramer.h"

#include <functional>

// The handheld bin-container reader's serial link: each CR-ended scan is trimmed, sorted by its
// prefix and handed to the one event of its kind with the rest of the text. Nothing is sent to
// the reader. The main window owns one, HandheldScanner; the system setup opens its port. GUI
// thread only.
class TCommHandheldScanner : public CommDeviceRS232::TCommRS232 {
public:
    using TScanEvent = std::function<void(vcl::TObject* Sender, AnsiString vString)>;
    explicit TCommHandheldScanner(vcl::TComponent* owner);

    TScanEvent OnBinBarcodeRcv;
    TScanEvent OnBinBBarcodeRcv;
    TScanEvent OnBinCBarcodeRcv;
    TScanEvent OnBinDBarcodeRcv;
    TScanEvent OnBinHBarcodeRcv;
    TScanEvent OnBinRABarcodeRcv;
    TScanEvent OnBinRBBarcodeRcv;
    TScanEvent OnBinRCBarcodeRcv;
    TScanEvent OnBinRDBarcodeRcv;
    TScanEvent OnPlasticBarcodeRcv;
    TScanEvent OnInvalidMsg;
    TScanEvent On64TrolleyBarcodeRcv;
    TScanEvent OnBinMBarcodeRcv;
    TScanEvent OnBinSBarcodeRcv;
    TScanEvent OnBinVBarcodeRcv;

    const std::string& PendingScan() const { return framer_.Buffer(); }
    // One complete scan as the line gives it (terminator cut off): trimmed, sorted, fired.
    void HandleScan(const std::string& scan);

    void TriggerEventOnDataAvailable() override;

protected:
    virtual void TriggerEventOnBinBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinBBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinCBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinDBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinHBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinRABarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinRBBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinRCBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinRDBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnPlasticBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnInvalidMsg(const AnsiString& text);
    virtual void TriggerEventOn64TrolleyBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinMBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinSBarcodeRcv(const AnsiString& text);
    virtual void TriggerEventOnBinVBarcodeRcv(const AnsiString& text);

private:
    void Fire(const TScanEvent& event, const AnsiString& text);
    CScanLineFramer framer_;
};
