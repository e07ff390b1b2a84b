#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>
#include <memory>

// The trolley values of the bin-barcode settings (HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\BinBarcode"), the part of the variant's bin barcode the trolley
// exchange uses, under the bin barcode's own value names. Side 0 is A, 1 is B. A save writes
// these values only, so the bin barcode's other values stay as they are. The program gives the
// dialog a view of its bin barcode object instead (the accessors are virtual for it), so that the
// dialog and the bin barcode's end of lot work on the same values.
class CBinBarcodeTrolleys {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinBarcode";

    CBinBarcodeTrolleys();  // loads, a missing value written with its default
    virtual ~CBinBarcodeTrolleys() = default;
    virtual bool SaveSettings();

    virtual AnsiString GetTrolleyID(int side) const;
    virtual void SetTrolleyID(int side, const AnsiString& id);  // in memory only
    virtual AnsiString GetPrevLotTrolleyID(int side) const;
    virtual void SetSuccessfulRegisterTrolleyID(bool on);  // saved when it changes
    // A trolley label is wanted: the exchange and the bin scanner are on and this lot's trolleys
    // are not registered yet.
    virtual bool TrolleyScanWanted() const;

    std::array<AnsiString, 2> Trolley, PrevLotTrolley;
    bool SuccessfulRegisterTrolleyID = false;
    bool ActivateTrolleyExchange = false;
    bool ActivateScanner = false;

protected:
    struct NoLoad {};
    // A view of values kept elsewhere: nothing is read or written here.
    explicit CBinBarcodeTrolleys(NoLoad) {}
};

// What the program gives the trolley exchange: the main window's machine type and the bin
// barcode's trolley values.
struct TTrolleyExchangeWiring {
    std::function<int()> MachineType;
    std::function<CBinBarcodeTrolleys*()> Trolleys;
};

// The dialog "Trolley ID Verification": on machines with a side A and a side B (types 1 and 2)
// the operator scans one trolley label per side for the new lot. Side A takes "A1" or "C1",
// side B "B1" or "D1" (the trolley is the code's first letter); the trolley of the side's
// previous lot is refused. Once both sides are registered the registration is saved and the
// dialog closes.
class TfrmTrolleyExchange : public vcl::TForm {
public:
    explicit TfrmTrolleyExchange(vcl::TComponent* owner);
    ~TfrmTrolleyExchange() override;

    static TTrolleyExchangeWiring& Wiring();

    void RegisterTrolleyScan(const AnsiString& code);
    // The main window's handler of a "TR064" label (the code after it): only while the exchange
    // is on, the lot's trolleys are not yet registered and the scanner is on; shows the dialog.
    void TrolleyBarcodeReceived(const AnsiString& code);

    vcl::TLabel *lblPrevious, *lblCurrent, *lblA, *lblB;
    vcl::TEdit *txtEditPrevTrolleyA, *txtEditTrolleyA, *txtEditPrevTrolleyB, *txtEditTrolleyB;

    void FormShow(vcl::TObject* Sender) override;

private:
    bool ScanSide(int side, const AnsiString& code);
    CBinBarcodeTrolleys* Trolleys();

    std::array<bool, 2> registered_{};
    std::unique_ptr<CBinBarcodeTrolleys> own_;  // while the program gives none
};

extern TfrmTrolleyExchange* frmTrolleyExchange;
