/*
 * Turns the handheld reader's serial input into one event per recognised scan. Received text goes
 * from TriggerEventOnDataAvailable through framer_ to HandleScan, where the classifier returns a
 * kind and a text. The switch picks the virtual method for that kind, and that method passes its
 * own event to Fire. A new kind therefore needs a case, a method and an event together.
 */
#include "links/scan/CommHandheldScanner.h"

TCommHandheldScanner::TCommHandheldScanner(vcl::TComponent* owner)
    : CommDeviceRS232::TCommRS232(owner)
{
}

// Runs when the port has data. The base class handles the arrival first, then the input is read up
// to a CR; found tells framer_ whether the piece ends a scan.
void TCommHandheldScanner::TriggerEventOnDataAvailable()
{
    CommDeviceRS232::TCommRS232::TriggerEventOnDataAvailable();
    bool found = false;
    const AnsiString piece = ReadComm('\r', true, found);
    // Take yields a scan once its end has arrived. Until then the text waits in framer_, where
    // PendingScan can show it.
    if (const auto scan = framer_.Take(piece, found)) HandleScan(*scan);
}

void TCommHandheldScanner::HandleScan(const std::string& scan)
{
    // The events receive s.text, the classifier's result, not the raw scan.
    const HandheldScan s = ClassifyHandheldScan(CScanLineFramer::Trim(scan));
    using K = HandheldScanKind;
    // There is no default: a kind without a case would leave the switch and fire nothing.
    switch (s.kind) {
        case K::Bin:
            return TriggerEventOnBinBarcodeRcv(s.text);
        case K::BinB:
            return TriggerEventOnBinBBarcodeRcv(s.text);
        case K::BinC:
            return TriggerEventOnBinCBarcodeRcv(s.text);
        case K::BinD:
            return TriggerEventOnBinDBarcodeRcv(s.text);
        case K::BinH:
            return TriggerEventOnBinHBarcodeRcv(s.text);
        case K::BinRA:
            return TriggerEventOnBinRABarcodeRcv(s.text);
        case K::BinRB:
            return TriggerEventOnBinRBBarcodeRcv(s.text);
        case K::BinRC:
            return TriggerEventOnBinRCBarcodeRcv(s.text);
        case K::BinRD:
            return TriggerEventOnBinRDBarcodeRcv(s.text);
        case K::Plastic:
            return TriggerEventOnPlasticBarcodeRcv(s.text);
        case K::Invalid:
            return TriggerEventOnInvalidMsg(s.text);
        case K::Trolley64:
            return TriggerEventOn64TrolleyBarcodeRcv(s.text);
        case K::BinM:
            return TriggerEventOnBinMBarcodeRcv(s.text);
        case K::BinS:
            return TriggerEventOnBinSBarcodeRcv(s.text);
        case K::BinV:
            return TriggerEventOnBinVBarcodeRcv(s.text);
        // A dropped scan ends here with no event, unlike an invalid one, which reaches
        // OnInvalidMsg.
        case K::Dropped:
            return;
    }
}

// The common end of all the event methods. The test matters because calling an unassigned
// std::function throws.
void TCommHandheldScanner::Fire(const TScanEvent& event, const AnsiString& text)
{
    if (event) event(this, text);
}

// clang-format off
void TCommHandheldScanner::TriggerEventOnBinBarcodeRcv(const AnsiString& t) { Fire(OnBinBarcodeRcv, t); }
// These methods are virtual, so a derived class can act on a kind itself; it must call the base
// method if the assigned event is still to fire.
void TCommHandheldScanner::TriggerEventOnBinBBarcodeRcv(const AnsiString& t) { Fire(OnBinBBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinCBarcodeRcv(const AnsiString& t) { Fire(OnBinCBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinDBarcodeRcv(const AnsiString& t) { Fire(OnBinDBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinHBarcodeRcv(const AnsiString& t) { Fire(OnBinHBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinRABarcodeRcv(const AnsiString& t) { Fire(OnBinRABarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinRBBarcodeRcv(const AnsiString& t) { Fire(OnBinRBBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinRCBarcodeRcv(const AnsiString& t) { Fire(OnBinRCBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinRDBarcodeRcv(const AnsiString& t) { Fire(OnBinRDBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnPlasticBarcodeRcv(const AnsiString& t) { Fire(OnPlasticBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnInvalidMsg(const AnsiString& t) { Fire(OnInvalidMsg, t); }
void TCommHandheldScanner::TriggerEventOn64TrolleyBarcodeRcv(const AnsiString& t) { Fire(On64TrolleyBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinMBarcodeRcv(const AnsiString& t) { Fire(OnBinMBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinSBarcodeRcv(const AnsiString& t) { Fire(OnBinSBarcodeRcv, t); }
void TCommHandheldScanner::TriggerEventOnBinVBarcodeRcv(const AnsiString& t) { Fire(OnBinVBarcodeRcv, t); }
// clang-format on
