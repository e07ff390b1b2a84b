/*
 * Fills the vision window's table of callbacks with small functions that find the main window,
 * tester form or error window through their global pointers each time they run. With its target
 * gone, a getter gives null, zero, false or a fixed text, and an action does nothing. The two menu
 * callbacks at the end are different: they are stored in the main window itself, so that window
 * must exist when the binding runs or they stay unset.
 */
#include "app/bindings/VisionProgramBindings.h"

#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/HandOver.h"
#include "links/tester/StatusIndication.h"
#include "links/tester/Tester.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/Vision.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "plc/PCPLC.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

void BindVisionProgramLinks(TfrmVision& form)
{
    TVisionLinks& l = form.Links;
    l.Settings = [] { return frmMainForm ? frmMainForm->GlobalVar.get() : nullptr; };
    l.MachineType = [] { return frmMainForm ? frmMainForm->MachineType.load() : 0; };
    l.CustomerID = [] { return frmMainForm ? frmMainForm->CustomerID.load() : 0; };
    l.HostMachineID = []() -> AnsiString {
        return frmTester && frmTester->OrvoNet1 ? frmTester->OrvoNet1->MachineID
                                                : AnsiString("KAVRON");
    };
    l.StatusDialog = []() -> vcl::TForm* { return frmStatusIndication; };
    // Shared by the unit-ID callbacks below, each holding its own copy; it keeps no link pointer,
    // so every call must allow for null.
    const auto unitId = []() -> TCommUnitIDTester* {
        return frmTester ? frmTester->CommUnitIDTester1 : nullptr;
    };
    l.UnitIDTesterActivated = [unitId] { return unitId() && unitId()->Activated.load(); };
    l.BarcodeInspectionActivated = [unitId] {
        return unitId() && unitId()->VisionBarcodeInspectionActivated.load();
    };
    // The switch is kept in two places, the unit-ID link and the PLC link; each is set on its own,
    // so one being absent does not hold back the other.
    l.SetBarcodeInspectionActivated = [unitId](bool on) {
        if (unitId()) unitId()->SetVisionBarcodeInspectionActivated(on);
        if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->BarcodeInspectionActivated = on;
    };
    l.TopVisionUnitIDReceived = [unitId](const AnsiString& id) {
        // Looks the link up and reads its top vision position only when it runs, not when the ID
        // arrives.
        const auto store = [unitId](const AnsiString& taken) {
            if (TCommUnitIDTester* link = unitId())
                link->SetUnitIDInfo(link->TopVisionPosition, taken);
        };
        // Without a hand-over thread the ID is stored at once, on the caller's thread.
        if (frmTester && frmTester->HandOverThread)
            frmTester->HandOverThread->TakeTopVisionUnitID(id, store);
        else
            store(id);
    };
    l.SetStopRequest = [] {
        if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->StopRequest = true;
    };
    l.PostErrorWithText = [](short no, const AnsiString& text, bool stop) {
        if (frmErrorMsg) frmErrorMsg->PostErrorWithText(no, text, stop);
    };
    l.PostProgramError = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostProgramError(text);
    };

    // The summary-log menu items close the datalogs so that other programs can open them; a
    // logger of a station not in use has none open.
    if (!frmMainForm) return;
    frmMainForm->MenuLinks.CloseTestBinDataLoggers = [] {
        for (int n = 1; n <= 6 && frmTestBinSummaryLog; ++n)
            if (frmTestBinSummaryLog->Logger(n)->Activated())
                frmTestBinSummaryLog->Logger(n)->CloseFile();
    };
    frmMainForm->MenuLinks.CloseVisionBinDataLogger = [] {
        if (frmVisionBinSummaryLog && frmVisionBinSummaryLog->Logger()->Activated())
            frmVisionBinSummaryLog->Logger()->CloseFile();
    };
}
