/*
 * Gives the scanner window its pointers and callbacks into the main window, the PLC and the
 * machine data. Settings and Plc are plain pointers taken once, still owned by the main window,
 * while the callbacks look up the main window or the machine data each time they run. Without a
 * main window nothing is bound at all.
 */
#include "app/bindings/ScannerBinding.h"

#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineData.h"
#include "ui/main/MainForm.h"

#include <cstdint>

void BindScannerWindow(TfrmScanner& scanner)
{
    if (!frmMainForm) return;
    scanner.Settings = frmMainForm->GlobalVar.get();
    scanner.Plc = frmMainForm->PCPLC.get();
    scanner.NoNetworkFor = [](const AnsiString& path) {
        // The backslash test comes first, so a local path never starts the network check. A result
        // other than 0 counts as no network.
        return frmMainForm && TfrmMainForm::StartsWithBackslash(path) &&
               frmMainForm->CheckNetworkAlive() != 0;
    };
    scanner.AccessLevel = [] {
        const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
        // -1 means that no password has been accepted or that there are no settings, which keeps
        // it apart from level 0.
        return g && g->PasswordOk ? int(g->AccessLevel) : -1;
    };
    scanner.RecordPurgeDays = [] {
        const CMachineData* data = CMachineData::Existing();
        // 90 days apply while no machine data object exists.
        return data ? int(data->RecordPurge) : 90;
    };
    scanner.TapedQuantity = [] {
        // The constant counts 16-bit words, while DBW addresses count bytes: word 23 starts at
        // byte 46.
        constexpr int kCounterDB = 12, kTapedWord = 23;  // DBW46
        // Starts at 0, so a read that leaves the buffer untouched gives a quantity of 0.
        std::uint16_t taped = 0;
        ::ReadVals('D', kTapedWord, kCounterDB, 1, &taped);
        return taped;
    };
    // The user settings form's word 01 is not on screen yet: the required quantity alone.
    scanner.ReelTotalQuantity = [] {
        int required = 0;
        if (frmMainForm) TryStrToInt(Trim(frmMainForm->lblTapeQty[0]->Caption()), required);
        return std::uint16_t(required);
    };
}
