// The tape stations of the variant program bound to the windows that hold them. Every callback
// runs on the GUI thread (the worker's through its synchronised calls) and finds its window
// through the global pointers, so a window not made yet answers "nothing there".
#include "app/TapeStationBinding.h"

#include "app/MainForm.h"
#include "app/MainFormBinding.h"
#include "app/StartLotBinding.h"
#include "app/TesterBinding.h"
#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "model/CFTVarianceCount.h"
#include "model/ControlFile.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "plc/PLCManager.h"
#include "plc/PLCTape.h"
#include "qmhost/QMTCPIP.h"
#include "reports/VarianceCount.h"
#include "sequence/MainThreadHost.h"
#include "ui/lot/StartLot.h"
#include "ui/main/TapePanelSteps.h"
#include "ui/setup/QASampleSteps.h"

#include <exception>

namespace {

// The tester form's station 1 to 12; none for another number.
CTapeStation* TapeStation(int station)
{
    return frmTester && station >= 1 && station <= 12 ? frmTester->TapeStations[station - 1]
                                                      : nullptr;
}

CCFTVarianceCount* VarianceCount()
{
    return TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
}

bool Twin() { return MainWindowMachineType() == 1; }

}  // namespace

void BindTapeStationThread(TMainThreadHost& host)
{
    // The station's counter rule: a count below the last one is a restarted counter, whose units
    // go to the accumulated count; the total is what the count window shows.
    host.TapeStationCounter = [](int station, uint32_t value) {
        CTapeStation* s = TapeStation(station);
        if (!s) return int(value);
        s->SetCounterCurrent(value);
        return int(s->GetTotal());
    };
    host.UpdateScanByIndex = [](int station, uint32_t count) {
        if (CBarcodeGUI* p = frmScanner ? frmScanner->Processor(station) : nullptr)
            p->UpdateScanByIndex(count);
    };
    host.PartialOrFullReelAbortFeature = [] {
        const CQuelmMaster* qm = ProgramQuelmMaster();
        return qm && qm->PartialOrFullReelAbortFeature;
    };
    host.TapeAbortQASampleAutoCut = [] { return ProgramTape()->TapeAbortQASampleAutoCut; };
    host.SetTapeFlag = [](int byte, uint8_t mask, bool on) {
        CPLCTape* tape = ProgramTape();
        if (on)
            tape->SetTapeFlag(byte, mask);
        else
            tape->ClearTapeFlag(byte, mask);
    };
    qasample::BindCycleSteps(host);
}

TQMTapeReportInputs TapeStationReportInputs(int station)
{
    TQMTapeReportInputs in;
    if (station < 1 || station > 6) return in;
    const size_t i = size_t(station - 1);
    if (frmMainForm) {
        in.BauNo = frmMainForm->lblTapeBauNo[i]->Caption();
        in.RequiredQty = frmMainForm->lblTapeQty[i]->Caption();
    }
    if (const TGlobalVariable* g = ProgramSettings())
        in.ScannerOn = tapepanels::ScannerActivated(*g, station);
    if (frmStartLot) {
        const vcl::TCheckBox* box = frmStartLot->OptionBoxes[controlfile::ScanOption];
        in.ScanOption = box && box->Checked();
    }
    if (!frmScanner) return in;
    if (const CBarcodeGUI* p = frmScanner->Processor(station))
        in.ReelLabel = p->GetScannedLabelData();
    // "<taped>,<reel>" from DB12; empty without the block. The scanner window leaves the
    // manager holding the DB12 it read last: a reel reported after the last one, with no other
    // block asked for between, would carry the last reel's count. Each report reads DB12 anew,
    // and what the report asks of the window next shares this read.
    if (CPLCManager* manager = CPLCManager::GetInstance()) manager->Held = false;
    const AnsiString taped = frmScanner->GetTapedInQtyWithReelQty(short(station));
    const size_t comma = taped.find(',');
    if (comma != AnsiString::npos) {
        const int qty = StrToIntDef(taped.substr(0, comma), -1);
        if (qty >= 0) in.TapedQty = unsigned(qty);
    }
    return in;
}

void BindTapeStationStartLot(TStartLotFormLinks& l)
{
    // Each station's chosen reel on the main window's panel (a station without one blank), and
    // into the last-use values the lot start saves next.
    l.UpdateMainFormTapeLabels = [] {
        if (!frmStartLot || !frmMainForm) return;
        const TfrmStartLot& f = *frmStartLot;
        TfrmMainForm& m = *frmMainForm;
        for (size_t n = 1; n <= 6; ++n) {
            const size_t i = n - 1;
            const bool reel = !f.TapeBauNo[n].empty();
            m.lblTapeBauNo[i]->setCaption(reel ? f.TapeBauNo[n] : AnsiString());
            m.lblTapeGroup[i]->setCaption(reel ? f.TapeGroup[n] : AnsiString());
            m.lblTapeQty[i]->setCaption(reel ? f.TapeQty[n] : AnsiString());
            if (!reel) m.lblTapeQtyTaped[i]->setCaption("");
        }
        if (TGlobalVariable* g = ProgramSettings())
            tapepanels::StoreLastUse(m.TapePanelTexts(), *g);
    };
    l.ShowTapeStationTotals = [] {
        if (TfrmVarianceCount) TfrmVarianceCount->ShowTapeStationTotals(Twin());
    };
    // A station whose product changed books the reel taped so far as its previous reel.
    l.BookPreviousReels = [](const TfrmStartLot& form) {
        CCFTVarianceCount* count = VarianceCount();
        if (!count) return;
        const bool twin = Twin();
        for (int n = 1; n <= 6; ++n) {
            const CTapeStation* tape = TapeStation(n);
            if (!tape || (tape->ProductNumber == form.TapeBauNo[size_t(n)] &&
                          tape->ProductGroup == form.TapeGroup[size_t(n)]))
                continue;
            const TTapeCountSlot slot = TapeCountSlot(n, twin);
            count->AddCarriedTapeStationQty(slot.side, slot.index, int(tape->GetTotal()));
        }
    };
    l.VarianceCountingOn = [] {
        const CCFTVarianceCount* count = VarianceCount();
        return count && count->ActivateCFT;
    };
    // A reel below the required quantity the main window shows (0 when that is no number) is
    // carried into the continued lot with its current count; a full one carries nothing.
    l.CarryOverTapeReels = [] {
        CCFTVarianceCount* count = VarianceCount();
        if (!count || !frmMainForm) return;
        const bool twin = Twin();
        for (int n = 1; n <= 6; ++n) {
            const int required =
                StrToIntDef(Trim(frmMainForm->lblTapeQty[size_t(n - 1)]->Caption()), 0);
            const CTapeStation* tape = TapeStation(n);
            const int taped = tape ? int(tape->CounterCurrent) : 0;
            const TTapeCountSlot slot = TapeCountSlot(n, twin);
            count->SetTapeStationEOH(slot.side, slot.index, taped < required ? taped : 0);
        }
    };
    // False only when printing is on and the report did not reach the printer.
    l.GenerateVarianceReport = [](bool clearCarried) {
        CCFTVarianceCount* count = VarianceCount();
        if (!count) return true;
        bool printed = true;
        count->GenerateVarianceReport(clearCarried, printed, nullptr);
        return !count->PrintReport || printed;
    };
    // Each station starts the continued lot with the reel it carried.
    l.StartWithCarriedReels = [] {
        CCFTVarianceCount* count = VarianceCount();
        if (!count) return;
        for (unsigned side = 0; side < CCFTVarianceCount::Sides; ++side)
            for (unsigned i = 0; i < CCFTVarianceCount::TapeStations; ++i)
                count->SetTapeStationQty(side, i, count->GetTapeStationBOH(side, i));
    };
    // The scanner log starts afresh with the lot's device line; the emptied log is kept as
    // "TapeScannerRaw.RTF".
    l.ResetScannerLog = [](const AnsiString& chipType, bool clearBpl) {
        if (!frmScanner) return;
        auto* lines = frmScanner->txtREScanner->Lines();
        lines->Clear();
        try {
            lines->SaveToFile("TapeScannerRaw.RTF");
        } catch (const std::exception&) {
            // a diagnostic copy: a lot start never stops for it
        }
        lines->Insert(0,
                      DateTimeToStr(rtl::CurrentClock().Now()) + " @# : Device Type: " + chipType);
        if (clearBpl) frmScanner->ClearTapeLabelData();
    };
}
