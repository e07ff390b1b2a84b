/*
 * Connects forms that do not know each other, by handing them pointers and callbacks once they
 * have been created. Each part is skipped when its form is missing, so BindTapeProgramLinks has to
 * run after the forms exist. The raw pointers given to the QA result form stay owned by the main
 * form. The handheld scanner is opened last, from the settings in the registry.
 */
#include "ui/main/TapeProgramBindings.h"

#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/QAResultForm.h"
#include "model/RegistryRecord.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "ui/main/MainForm.h"
#include "ui/main/PrintBin.h"
#include "ui/setup/SystemSetupForm.h"

namespace {

const char* ParityLetter(int parity)
{
    static const char* const letters[5] = {"N", "O", "E", "M", "S"};
    // Parity is an index into the letters: 2 gives "E". A stored value outside 0 to 4 falls back
    // to "N".
    return parity >= 0 && parity < 5 ? letters[parity] : "N";
}

// The handheld page's port settings, opened when the scanner is switched on.
void OpenHandheldScanner(TfrmMainForm& main, const CBinBarcode& barcode)
{
    if (!barcode.ActivateScanner || !main.HandheldScanner) return;
    int port = 0, parity = 0;
    AnsiString baud = "19200", dataBits = "8", stopBits = "1";
    CRegistryRecord(CBinBarcode::RegistryKey)
        .Integer("ComPort", port)
        .String("BaudRate", baud)
        .Integer("Parity", parity)
        .String("DataBits", dataBits)
        .String("StopBits", stopBits)
        .Load();
    // With the initial values above this reads "19200,N,8,1".
    const AnsiString settings = baud + "," + ParityLetter(parity) + "," + dataBits + "," + stopBits;
    bool open = false;
    try {
        // The stored port counts from 0 and the connection from 1, so a stored 0 opens port 1.
        open = main.HandheldScanner->OpenConnection(unsigned(port + 1), settings,
                                                    CommDeviceRS232::fcKeep);
    } catch (const std::exception&) {
        open = false;
    }
    if (!open)
        vcl::Dialogs::MessageBox("Cannot connect to Bin Handheld Scanner !", "Handheld Scanner",
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace

void BindTapeProgramLinks()
{
    if (frmQAResultForm && frmMainForm) {
        TQAResultLinks& l = frmQAResultForm->Links;
        l.Plc = frmMainForm->PCPLC.get();
        l.Tape = frmMainForm->PLCTape.get();
        l.Settings = frmMainForm->GlobalVar.get();
        // The callbacks look up frmMainForm at each call instead of capturing it, so they do
        // nothing once it is null.
        l.SetTapedQtyLabel = [](int station, const AnsiString& text) {
            if (frmMainForm && station >= 1 && station <= 6)
                if (auto* label = frmMainForm->lblTapeQtyTaped[size_t(station - 1)])
                    label->setCaption(text);
        };
        l.AutoRun = [](vcl::TObject* sender) {
            if (frmMainForm) frmMainForm->btnAutoRunClick(sender);
        };
    }
    if (frmMainForm) {
        frmMainForm->BinScanLinks = ProgramBinScanLinks();
        frmMainForm->BindBinScans();
        CBinBarcode* barcode = frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
        // A list source that is already set is left in place.
        if (TfrmPrintBin && barcode && !TfrmPrintBin->PendingBinList)
            TfrmPrintBin->PendingBinList = [] {
                // Finds the setup form anew at each call and returns a copy, empty when the form
                // or its barcode object is gone.
                std::vector<AnsiString> lines;
                const CBinBarcode* b =
                    frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
                if (b)
                    for (int i = 0; i < b->PendingBinList.Count(); ++i)
                        lines.push_back(b->PendingBinList.Strings(i));
                return lines;
            };
        if (barcode) OpenHandheldScanner(*frmMainForm, *barcode);
    }
}
