// The detape window (the primary's "Detape Information": three readers and detapers, DB38 and
// DB39) bound to the variant program, and what the other owners reach of it.
//
// The main window's tape panel texts of a detape output record are its tape panels' labels. Still
// unbound (bindings/Unbound.def): the detape scanner's label reads, unbound in the primary too.
#include "app/DetapeBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "hostlink/Orvonet.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/HandOver.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "model/LotCombine.h"
#include "model/TapeStation.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCUserSettings.h"
#include "qmhost/QMTCPIP.h"
#include "sequence/MainThreadHost.h"
#include "ui/lot/StartLot.h"
#include "ui/setup/ModuleSetupForm.h"

#include <exception>

namespace {

// A tape panel text of the main window; empty before it exists or for no such station.
AnsiString TapeText(TfrmMainForm::Station TfrmMainForm::*texts, int station)
{
    if (!frmMainForm || station < 1 || station > 6) return AnsiString();
    const vcl::TStaticText* t = (frmMainForm->*texts)[size_t(station - 1)];
    return t ? t->Caption() : AnsiString();
}

TGlobalVariable* Settings() { return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr; }

// The detaped quantity words of DB39, detaper 1 to 3.
constexpr int kDetapedQuantityByte[3] = {44, 46, 48};

}  // namespace

CDetape* ProgramDetaper(int detaper)
{
    if (!frmDetape || detaper < 1 || detaper > 3) return nullptr;
    return frmDetape->objDetape[size_t(detaper - 1)].get();
}

bool DetapeFeatureOn()
{
    const CDetape* d = ProgramDetaper(1);
    return d && d->DetapeActivated;
}

void BindDetapeWindow()
{
    if (!frmDetape) return;
    TDetapeLinks& l = frmDetape->Links;
    if (frmMainForm) {
        l.Plc = frmMainForm->PCPLC.get();
        l.UserSettings = frmMainForm->PLCUserSettings.get();
    }
    l.LotNumber = [] { return Settings() ? Settings()->StartLotNo : AnsiString(" "); };
    l.TapeStationActivated = [](int station) {
        const TGlobalVariable* g = Settings();
        return g && (station == 1 ? g->ActivatedTS1 : station == 2 && g->ActivatedTS2);
    };
    // The main window's tape panel texts of a station.
    l.TapeGroup = [](int station) { return TapeText(&TfrmMainForm::lblTapeGroup, station); };
    l.TapeBauNo = [](int station) { return TapeText(&TfrmMainForm::lblTapeBauNo, station); };
    l.TapeQtyTaped = [](int station) { return TapeText(&TfrmMainForm::lblTapeQtyTaped, station); };
    l.TapeStationTotal = [](int station) -> uint32_t {
        if (!frmTester || station < 1 || station > 12) return 0;
        const CTapeStation* s = frmTester->TapeStations[size_t(station - 1)];
        return s ? s->GetTotal() : 0;
    };
    l.SendToTester1 = [](const std::vector<AnsiString>& pieces) {
        return frmTester && frmTester->Tester1 && frmTester->Tester1->SendPieces(pieces);
    };
    l.StartDetapeAbortReport = [](int detaper) {
        tManageXmtTestResultWtPLC* h = frmTester ? frmTester->ResultThread : nullptr;
        if (!h) return false;
        return detaper == 1   ? h->StartDetape1AbortReport()
               : detaper == 2 ? h->StartDetape2AbortReport()
                              : h->StartDetape3AbortReport();
    };
    l.UserAccessLevel = [] {
        const TGlobalVariable* g = Settings();
        return g && g->PasswordOk ? int(g->AccessLevel) : -1;
    };
    l.SetStatusText = [](const AnsiString& text) {
        if (frmMainForm) frmMainForm->SetProgramMessage(text);
    };
    // The detape files age out with the host file link's own temporary copies.
    l.PurgeDaysText = [] {
        return frmOrvonet && frmOrvonet->editAutoPurge ? frmOrvonet->editAutoPurge->Text()
                                                       : AnsiString();
    };
    frmDetape->Restore();
    if (frmTester && frmTester->ResultThread)
        frmTester->ResultThread->DetapeActivated = DetapeFeatureOn();
    if (frmTester) {
        TTesterFormLinks& t = frmTester->Links;
        t.DetapeTapedRecord = [](int tape) {
            return frmDetape && tape >= 1 && tape <= 2 ? frmDetape->DetapeTapedRecord[tape - 1]
                                                       : AnsiString();
        };
        t.ClearDetapeTapedRecord = [](int tape, const AnsiString& reported) {
            if (frmDetape) frmDetape->ClearDetapeTapedRecord(tape, reported);
        };
        t.DetapeAbortInputs = [](int detaper) {
            TDetapeAbortInputs in;
            const CDetape* d = ProgramDetaper(detaper);
            if (!d) return in;
            const RunningIDRecord& r = d->Current();
            in.Record = {r.LotID, r.DeviceNo, r.ProductNo, r.Grouping, r.TotalReelQty};
            const size_t i = size_t(detaper - 1);
            in.TotalReelQty = frmDetape->txtDetapeTotalReelQty[i]->Text();
            in.DetapedQty = frmDetape->lblDetapeDetapedQty[i]->Caption();
            return in;
        };
    }
}

void BindDetapeMainThread(TMainThreadHost& host)
{
    host.DetapeActivated = DetapeFeatureOn;
    // The soft PLC's count of each detaper: a count below the last means the PLC started again.
    host.DetapeCounter = [](int detaper, uint32_t value) -> uint32_t {
        CDetape* d = ProgramDetaper(detaper);
        if (!d) return value;
        d->SetCurrentCounter(value);
        frmDetape->lblDetapeDetapedQty[size_t(detaper - 1)]->setCaption(
            IntToStr(d->DetapeCurrentCounter));
        return uint32_t(d->DetapeCurrentCounter);
    };
}

void BindDetapeExchange(TExchangeLinks& l)
{
    // The thread hands the tape's DB53 words as detaper, running ID, abort flag, tape, taped
    // quantity, splice number; the window takes them in its own order.
    l.ProcessDetapeInfo = [](int detaper, int runningId, int abort, int tape, int quantity,
                             int splice) {
        if (frmDetape)
            frmDetape->ProcessDetapeInfo(detaper, runningId, splice, quantity, tape, abort);
    };
    l.ReadDetapeQuantity = [](int detaper) {
        if (!frmDetape || detaper < 1 || detaper > 3 || !frmDetape->blockDB39->Read()) return 0;
        try {
            return int(frmDetape->blockDB39->GetDataWord(kDetapedQuantityByte[detaper - 1]));
        } catch (const std::exception&) {
            return 0;  // a DB39 shorter than the word: nothing detaped to record
        }
    };
    l.WriteDetapeInputRecord = [](int detaper, int quantity) {
        CDetape* d = ProgramDetaper(detaper);
        if (!d) return;
        const RunningIDRecord& r = d->Current();
        d->WriteDetapeInputRecord(int16_t(detaper), r.LotID, r.Grouping, IntToStr(quantity),
                                  r.TotalReelQty);
    };
    l.SerialDetapeTapeReport = [](int tape) {
        if (frmTester) frmTester->SendDetapeTapeReport(tape);
    };
    l.SendDetapeAbortReport = [](int detaper) {
        if (frmTester) frmTester->SendDetapeAbortReport(detaper);
    };
}

void BindDetapeQM(TQMLinks& l)
{
    l.DetapeActivated = DetapeFeatureOn;
    l.DetapeSummary = [] { return frmDetape ? frmDetape->DetapeLotSummary : AnsiString(); };
}

void BindDetapeStartLot(TStartLotFormLinks& l)
{
    l.DetapeActivated = DetapeFeatureOn;
    l.DetapeStartNewLot = [] {
        if (frmDetape) frmDetape->StartNewLot();
    };
    l.PurgeDetapeFiles = [] {
        if (frmDetape) frmDetape->PurgeDetapeFiles();
    };
    l.WriteEndLotDetapeSummary = [] { return frmDetape && frmDetape->WriteEndLotDetapeSummary(); };
    l.CopyDetapeSummaryToHost = [] { return frmDetape && frmDetape->CopyDetapeSummaryToOrvonet(); };
    // The summary goes in pieces over the tester link the end lot talks to the QM host through.
    l.SendDetapeSummaryToQMHost = [](IQMHostLink* link) {
        auto* tester = dynamic_cast<TMC300B*>(link);
        return frmDetape && tester &&
               tester->SendPieces(TfrmDetape::QMPieces(frmDetape->DetapeLotSummary));
    };
}

void BindDetapeLotCombine(TLotCombineLinks& l) { l.DetapeActivated = DetapeFeatureOn; }

void BindDetapeModuleSetup(TModuleSetupFormLinks& l) { l.Detape = ProgramDetaper(1); }
