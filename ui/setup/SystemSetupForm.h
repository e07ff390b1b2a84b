#pragma once
#include "platform/vcl/Forms.h"

#include <memory>

class CBinBarcode;

// The system setup window. Created once at start-up and kept for the whole run. So far it is the
// form itself and the bin-barcode object it owns, made from its handheld page's printer names
// (registry "Software\Velmarke\Kavron\BinBarcode", "PrinterName" and "PrinterName2").
class TfrmSystemSetupForm : public vcl::TForm {
public:
    explicit TfrmSystemSetupForm(vcl::TComponent* owner);
    ~TfrmSystemSetupForm() override;

    std::unique_ptr<CBinBarcode> BinBarcode;
};

extern TfrmSystemSetupForm* frmSystemSetupForm;
