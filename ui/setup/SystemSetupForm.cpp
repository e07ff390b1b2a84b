#include "ui/setup/SystemSetupForm.h"

#include "dblink/BinBarcode.h"
#include "model/RegistryRecord.h"
#include "platform/vcl/Design.h"

TfrmSystemSetupForm* frmSystemSetupForm = nullptr;

TfrmSystemSetupForm::TfrmSystemSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmSystemSetupForm").Caption("System Setup"));
    AnsiString printer, printer2;
    CRegistryRecord(CBinBarcode::RegistryKey)
        .String("PrinterName", printer)
        .String("PrinterName2", printer2)
        .Load();
    BinBarcode = std::make_unique<CBinBarcode>(printer, printer2);
}

TfrmSystemSetupForm::~TfrmSystemSetupForm() = default;
