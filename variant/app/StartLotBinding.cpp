// The lot start form of the variant program bound to its parts, once every form exists.
//
// Bound: the main window's PLC link, settings, machine type and close, the tape block (made here,
// ProgramTape(): the variant main window holds none), the six TCP tester links of the
// result exchange with their shared switches and SETVAR mode, the tester form's flexible bins,
// its serial testers' FC bin number and log, the QM-host server's datalog type, the QM host's
// combined datalog and error messages, the SECS/GEM link's activation, control state and tape
// labels, the scanner window's stations, the machine statistics' lot start, the bin barcodes
// and their trolley exchange, the sealing temperatures' set values, the collet and clamper lot
// counters, the product directory of the master data module (its chip types and sub-types in the
// form's grids), the form's own checks of a continued lot's programs and of a control-code restart,
// the dual-lot side dialog; the tape stations' steps (main window labels, count window totals and
// carried reels, scanner log) are app/TapeStationBinding.cpp's. The host file link's steps are
// bound in app/HostLinkBinding.cpp. The control file's aliases and command codes are expanded by
// the alias mapping and the code table, Continue's question is the confirmation dialog's. The main
// window's option tags, lot fields, report parser and lot state are bound with the main window
// (app/MainFormBinding.cpp), the module setup's flags with it (app/ModuleSetupBinding.cpp), the end
// of a lot in app/EndLotBinding.cpp, the detape steps in app/DetapeBinding.cpp, the machine data
// setup's in app/MachineDataSetupBinding.cpp and the high-yield map's reset in
// app/BinDisplayBinding.cpp.
#include "app/StartLotBinding.h"

#include "app/DetapeBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/LotDatalogs.h"
#include "app/MachineLogBinding.h"
#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "app/RemoteLotBinding.h"
#include "app/ScannerBinding.h"
#include "app/SystemSetupBinding.h"
#include "app/TapeStationBinding.h"
#include "app/TesterBinding.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "hostlink/DualLotSelection.h"
#include "dblink/BinBarcode.h"
#include "links/scan/LotHeader.h"
#include "links/tester/MC300B.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "links/vision/Vision.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "model/CodeTable.h"
#include "model/DMChip.h"
#include "model/CreateNewLot.h"
#include "model/DMChip.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/db/DBGrids.h"
#include "plc/PLCUserSettings.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PLCTape.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "reports/MachineData.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemCreateNewLot.h"
#include "secsgem/SecsGemForm.h"
#include "sequence/MainThreadHost.h"
#include "temperature/TemperatureLogForm.h"
#include "ui/lot/AliasMapping.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/setup/ConfirmSelection.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SystemSetupForm.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

std::unique_ptr<CPLCTape> gTape;

TSecsGemTHDataClientTCPIP* SecsGemClient() { return frmSECSGEM ? frmSECSGEM->Client() : nullptr; }

TVisionTCPIP* VisionPc() { return frmVision ? frmVision->VisionTCPIP() : nullptr; }

// The lot start's steps beyond the tape stations: the machine statistics, the bin barcodes and
// their trolley exchange, the sealing temperatures' set values, the collet and clamper lot
// counters.
void BindLotNeighbours(TStartLotFormLinks& l)
{
    l.MachineDataStartLot = [](const AnsiString& lotNo) {
        CMachineData* data = CMachineData::Existing();
        return data && data->OnStartLot(lotNo) != 0;
    };
    l.ResetBinBarcodes = [] {
        CBinBarcode* b = SystemSetupBinBarcode();
        if (b && b->ActivateScanner) b->ResetForNewLot();
    };
    l.ShowTrolleyExchange = [] {
        const CBinBarcode* b = SystemSetupBinBarcode();
        if (b && b->ActivateTrolleyExchange && frmTrolleyExchange && !frmTrolleyExchange->Visible())
            frmTrolleyExchange->Show();
    };
    l.DownloadTapeSetValues = [] {
        if (frmTemperatureLog) frmTemperatureLog->SendActivatedSetValues();
    };
    l.ClearColletLotCounters = [] {
        if (CColletOrClamperActivation* c = ProgramColletOrClamper()) {
            c->ClearAllCounters();
            c->SaveSettings();
        }
    };
}

// The vision window's serial lot starts by kind.
bool VisionNewLot(TVisionNewLot which, const AnsiString& lot, const AnsiString& recipe)
{
    if (!frmVision) return false;
    switch (which) {
        case TVisionNewLot::Single:
            return frmVision->StartNewLot(lot, recipe);
        case TVisionNewLot::SingleRemote:
            return frmVision->StartNewLotRemote(lot, recipe);
        case TVisionNewLot::SideA:
            return frmVision->StartNewLotVisionA(lot, recipe);
        case TVisionNewLot::SideB:
            return frmVision->StartNewLotVisionB(lot, recipe);
        case TVisionNewLot::SideARemote:
            return frmVision->StartNewLotVisionARemote(lot, recipe);
        case TVisionNewLot::SideBRemote:
            return frmVision->StartNewLotVisionBRemote(lot, recipe);
    }
    return false;
}

// The product directory's chip types as the lot start shows them: no cached change of another
// window is read, the filter of the new-lot dialog is off, and the rows are read afresh.
void RefreshProductTables()
{
    if (!clsDMChip) return;
    clsDMChip->dboDBProductDirectory->setTransIsolation(db::tiDirtyRead);
    clsDMChip->dboDataSourceTestCfg->setEnabled(true);
    db::TTable& chips = *clsDMChip->dboTableTestCfg;
    if (!chips.Active()) return;
    try {
        chips.setFiltered(false);
        chips.Refresh();
        chips.setCachedUpdates(true);
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(AnsiString("The product directory cannot be read: ") + e.what(),
                                 "Start Lot", vcl::MB_OK | vcl::MB_ICONERROR);
    }
}

bool ChipTypeInDirectory(const AnsiString& chipType)
{
    if (!clsDMChip) return false;
    db::TTable& chips = *clsDMChip->dboTableTestCfg;
    try {
        if (!chips.Active()) chips.Open();
        chips.setFiltered(false);
        chips.Refresh();
        return chips.Locate("ChipType", chipType);
    } catch (const std::exception&) {
        return false;
    }
}

// The chip types and sub-types open for the form's grids; the grids browse, never edit. False,
// after its box, when either table cannot be read.
bool OpenProductDirectory()
{
    if (!clsDMChip) return false;
    bool opened = true;
    try {
        clsDMChip->dboDBProductDirectory->setConnected(true);
        for (db::TTable* t : {clsDMChip->dboTableTestCfg.get(), clsDMChip->dboTableSubType.get()})
            if (!t->Active()) t->Open();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(AnsiString("The product directory cannot be opened: ") + e.what(),
                                 "Start Lot", vcl::MB_OK | vcl::MB_ICONERROR);
        opened = false;
    }
    clsDMChip->dboDataSourceTestCfg->setAutoEdit(false);
    return opened;
}

void CloseProductDirectory()
{
    if (!clsDMChip) return;
    for (db::TTable* t : {clsDMChip->dboTableTestCfg.get(), clsDMChip->dboTableSubType.get()})
        if (t->Active()) t->Close();
    clsDMChip->dboDataSourceTestCfg->setAutoEdit(false);
    clsDMChip->dboDSSubType->setAutoEdit(false);
}

// The sub-types of the chip type in the form, with their reels; the chip type is a bound value.
void QuerySubTypes()
{
    if (!clsDMChip || !frmStartLot) return;
    db::TQuery& query = *clsDMChip->dboQueryStartLot;
    try {
        query.Close();
        query.SQL()->Clear();
        query.SQL()->Add(TclsDMChip::SubTypesOfChipTypeSql);
        query.ParamByName("ChipType")->setAsString(frmStartLot->txtEditChipType->Text());
        query.Open();
    } catch (const std::exception& e) {
        // The sub-types only show; a master-data table that cannot be read leaves the grid empty.
        frmStartLot->paMessage->setCaption(AnsiString("Sub-types not shown: ") + e.what());
    }
}

void BindProductDirectory(TfrmStartLot& form)
{
    TStartLotFormLinks& l = form.Links;
    l.RefreshProductTables = RefreshProductTables;
    l.ChipTypeInDirectory = ChipTypeInDirectory;
    l.OpenProductDirectory = OpenProductDirectory;
    l.CloseProductDirectory = CloseProductDirectory;
    l.QuerySubTypes = QuerySubTypes;
    if (!clsDMChip) return;
    form.grdDBGridChipType->setDataSource(clsDMChip->dboDataSourceTestCfg);
    form.grdDBGridSubType->setDataSource(clsDMChip->dboDSStartLot);
    if (frmViewBinSetting)
        frmViewBinSetting->MCResult9999 = [] {
            return frmStartLot && frmStartLot->Links.MCResult9999 &&
                   frmStartLot->Links.MCResult9999();
        };
}

CFlexiBin* FlexiBin() { return frmTester ? frmTester->FlexiBin : nullptr; }

// The tester form's flexible bins and QM-host server, as the control code sets them, and the
// bins' reset at a new lot: the host's location map and the bins' sent bin-full notices (the
// high-yield map is the bin display's, ResetHighYieldMap).
void BindTesterOptions(TStartLotFormLinks& l)
{
    l.SetFlexiBinActivated = [](bool on) {
        if (CFlexiBin* f = FlexiBin()) f->SetActivated(on);
    };
    l.SetFlexiBinRS232TestResult = [](bool on) {
        if (CFlexiBin* f = FlexiBin()) f->SetRS232TestResultActivated(on);
    };
    l.ResetBinAssignments = [] {
        CFlexiBin* f = FlexiBin();
        if (!f) return;
        if (f->SorterActivated) f->ClearLocationMap();
        if (f->SmartBinActivated) f->ClearSendBinFullReachCommands();
    };
    l.SetHostDatalogType = [](int index) {
        if (frmTester && frmTester->TcpServer) frmTester->TcpServer->SetDATALogType(index);
    };
    // The FC bin number over a serial tester link; a tester the form has not made answers as a
    // closed port.
    l.SendTesterFCBin = [](int tester, int bin) {
        TMC300B* link = frmTester ? frmTester->TesterLink(tester) : nullptr;
        return link ? link->SendFCBin(bin) : 1;
    };
    l.TesterLogLine = [](const AnsiString& line) {
        if (frmTester) frmTester->InsertTrimmedLogLine(line);
    };
}

}  // namespace

CPLCTape* ProgramTape()
{
    if (!gTape) gTape = std::make_unique<CPLCTape>();
    return gTape.get();
}

namespace {

// The lot header dialog's OK fills the lot start's header: staff ID, time stamp and lot number.
void BindLotHeader()
{
    if (!frmLotHeader) return;
    TLotHeaderLinks& l = frmLotHeader->Links;
    if (frmMainForm) l.Settings = frmMainForm->GlobalVariable.get();
    if (clsDMChip) l.LotInfo = clsDMChip->dboTableCheckLotInfo.get();
    l.SetLotHeader = [](const AnsiString& staff, const AnsiString& stamp, const AnsiString& lot) {
        if (!frmStartLot) return;
        frmStartLot->LotStaffID = staff;
        frmStartLot->LotTimeStamp = stamp;
        frmStartLot->LotNo = lot;
    };
}

}  // namespace

void BindStartLot()
{
    BindLotHeader();
    if (!frmStartLot) return;
    TStartLotFormLinks& l = frmStartLot->Links;
    BindHostLotAnnouncements(l, QmHostLink);
    if (frmMainForm) {
        l.Plc = frmMainForm->PCPLC.get();
        l.Settings = frmMainForm->GlobalVariable.get();
    }
    l.Tape = ProgramTape();
    l.MachineType = ProgramMachineType;
    l.ExpandAliases = [](AnsiString& codes) {
        if (frmAliasMapping) frmAliasMapping->ExpandAliases(codes);
    };
    l.ExpandCommandCodes = [](AnsiString& codes) {
        if (frmCodeTable) frmCodeTable->ExpandCommandCodes(codes);
    };
    l.ConfirmSelection = TfrmConfirmSelection::Confirm;
    l.SetYieldAlert = [](bool on) {
        if (frmLimitSetting) frmLimitSetting->AlertActive = on;
    };
    l.ResetAlertBaselines = [] {
        if (frmLimitSetting) frmLimitSetting->ResetAlertBaselines();
    };
    l.TcpTesterTableOn = [] {
        return TTestTCPIP::IOEOT.load() || TTestTCPIP::ActivateTesterFullTcpIpFeature.load();
    };
    // Shared by the six links; each keeps it under its own key, so a change is saved by each.
    l.SetSETVARType = [](int index) {
        if (TTestTCPIP::SETVARType == index) return;
        TTestTCPIP::SETVARType = index;
        for (int n = 1; n <= 6; ++n)
            if (TTestTCPIP* tester = ExchangeTester(n)) tester->SaveToRegistry();
    };
    BindTesterOptions(l);
    l.SetCombineDatalogType = [](int index) {
        if (QmCombineDatalogLink()) QmCombineDatalogLink()->SetTestDatalogType(index);
    };
    l.SetTesterLinkEnabled = [](int link, bool enabled) {
        TTestTCPIP* tester = ExchangeTester(link);
        if (!tester) return;
        if (enabled)
            tester->Enable();
        else
            tester->Disable();
    };
    l.QMActivated = [] { return QmHostLink() && QmHostLink()->Activate.load(); };
    l.SendQMErrorMsg = [](const AnsiString& type, const AnsiString& code, const AnsiString& text) {
        if (QmHostLink()) QmHostLink()->SendErrorMsg(type, code, text);
    };
    l.SecsGemActivated = [] { return SecsGemClient() && SecsGemClient()->Activate.load(); };
    l.SecsGemControlState = [] { return SecsGemClient() ? SecsGemClient()->ControlState : 0; };
    l.SecsGemLotQty = [] {
        return SecsGemClient() ? SecsGemClient()->StartingLotQty() : AnsiString();
    };
    l.ClearSecsGemTapeLabel = [](int station) {
        TSecsGemTHDataClientTCPIP* c = SecsGemClient();
        if (c && c->Activate) c->SetTapeLabelData(station, "");
    };
    l.QMMasterActivated = [] {
        const CQuelmMaster* qm = ProgramQuelmMaster();
        return qm && qm->Activated;
    };
    l.ForceNewTapeReelScan = [] {
        const CQuelmMaster* qm = ProgramQuelmMaster();
        return qm && qm->ForceNewTapeReelScan;
    };
    // The station's reel-scanned bit, DB52.DBX160.(n-1): its reel must be scanned again.
    l.ClearReelScannedBit = [](int station) {
        CPLCUserSettings* db52 = ExchangeUserSettings();
        if (!db52 || station < 1 || station > 6) return;
        constexpr int kReelScannedGroup = 10;
        db52->SetHandshakeBit(kReelScannedGroup, std::uint8_t(1u << (station - 1)), false);
        db52->WriteUserSettings();
    };
    BindScannerStartLot(l);
    BindDetapeStartLot(l);
    BindProductDirectory(*frmStartLot);
    // The form's own checks of a continued lot's programs and of a restart its codes ask for.
    l.UploadTestProgramsForContinue = [] {
        return frmStartLot && frmStartLot->UploadTestProgramsForContinue();
    };
    l.CheckControlFileRestart = [](const AnsiString& codes) {
        return frmStartLot && frmStartLot->CheckControlFileRestart(codes);
    };
    // The program's normal end, as the main window's own close runs it.
    l.CloseMainForm = [] {
        if (frmMainForm) frmMainForm->Close();
    };
    l.ShowDualLotSelection = [] {
        if (!frmDualLotSelection) return AnsiString();
        // Shown from the lot start: held by its level while the lot start is held.
        if (frmStartLot)
            setup::ShowModalWithin(*frmDualLotSelection, *frmStartLot);
        else
            frmDualLotSelection->ShowModal();
        return frmDualLotSelection->Selected ? frmDualLotSelection->SelectedSide : AnsiString();
    };
    BindTapeStationStartLot(l);
    BindLotNeighbours(l);

    // The new lots, the completion on OK and the host-driven lots.
    l.ChipTypeRecord = ReadChipTypeRecord;
    l.StartLinkDatalogs = [](const AnsiString& timeStamp, const AnsiString& lotNo) {
        TLotDatalogLinks links;
        for (int n = 1; n <= 6; ++n) links.testers[size_t(n - 1)] = ExchangeTester(n);
        links.combine = QmCombineDatalogLink();
        links.qm = QmHostLink();
        links.secsGem = SecsGemClient();
        links.vision = VisionPc();
        StartLotLinkDatalogs(links, timeStamp, lotNo);
    };
    // Continue's handshake: the side chosen for the lot, none while the dual-lot manager is not
    // made (side A's bit).
    l.LotStartHandshake = [] {
        if (frmStartLot)
            frmStartLot->LotStartHandshakeOfSide(
                frmStartLot->Links.DualLotSide ? frmStartLot->Links.DualLotSide() : AnsiString());
    };
    // The lot's programs to the activated serial testers 1 to 4, with each tester's transmission
    // box for the operator; none activated: nothing to send. A continued program asks for the
    // host's full bin map once tester 2 has its program, before testers 3 and 4 take theirs.
    l.UploadTestProgramsOfEdits = [](bool withBoxes, bool requestBinMap) {
        const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
        if (!frmStartLot || !g) return false;
        TfrmStartLot& f = *frmStartLot;
        const bool active[] = {g->ActivateTesterNo1, g->ActivateTesterNo2, g->ActivateTesterNo3,
                               g->ActivateTesterNo4};
        TMC300B* const testers[] = {
            frmTester ? frmTester->Tester1 : nullptr, frmTester ? frmTester->Tester2 : nullptr,
            frmTester ? frmTester->Tester3 : nullptr, frmTester ? frmTester->Tester4 : nullptr};
        const vcl::TEdit* const programs[] = {
            f.txtEditLotStTesterNo1TestFile, f.txtEditLotStTesterNo2TestFile,
            f.txtEditLotStTesterNo1CalFile, f.txtEditLotStTesterNo2CalFile};
        for (size_t i = 0; i < 4; ++i) {
            if (!active[i]) continue;
            const bool sent = testers[i] && testers[i]->TestProgramUpload(
                                                programs[i]->Text(), f.txtEditChipType->Text());
            // Each tester's transmission in the host file link's online log, as it went.
            if (f.Links.HostLinkLogLine) {
                const TDateTime now = rtl::CurrentClock().Now();
                f.Links.HostLinkLogLine(
                    DateToStr(now) + " " + TimeToStr(now) + " # Start Lot : Tester " +
                    std::to_string(i + 1) +
                    (sent ? " - Transmission OK!" : " - Error in Transmission!"));
            }
            if (withBoxes) {
                const CStringTable messages;
                vcl::Dialogs::MessageBox(
                    sent ? messages.GetMsgTransmissionOK() : messages.GetMsgTransmissionError(),
                    "Test No" + std::to_string(i + 1) + " - File Transmisison", vcl::MB_OK);
            }
            if (!sent) return false;
            if (i == 1 && requestBinMap) f.RequestFullBinMapIfWanted();
        }
        return true;
    };
    l.SendQMFullBinMapRequest = [] {
        if (QmHostLink()) QmHostLink()->SendRemoteFullBinMapRequest();
    };
    l.RequestTester2FullBinMap = [] {
        TMC300B* tester = frmTester ? frmTester->Tester2 : nullptr;
        if (!tester) return;
        tester->AckRemoteControlCmd("EQ", "RMF");
        if (frmTester->DiagnosticsMode)
            frmTester->InsertTrimmedLogLine(
                "Tester2: Requested RMF since previously not assigned.");
    };
    l.ScannerLoad = [] { return frmCreateNewLot && frmCreateNewLot->LoadFromScanner; };
    l.VisionNewLot = VisionNewLot;
    l.VisionNewLotBoth = [](const AnsiString& lotA, const AnsiString& recipeA,
                            const AnsiString& lotB, const AnsiString& recipeB) {
        return frmVision && frmVision->StartNewLotBothVisions(lotA, recipeA, lotB, recipeB);
    };
    l.VisionPcConnected = [] { return VisionPc() && VisionPc()->ConnectVision(); };
    l.VisionNewLotOverTcp = [](const AnsiString& lot, const AnsiString& product,
                               const AnsiString& chipType) {
        return frmVision && frmVision->NewLotTcp(lot, product, chipType);
    };
    l.SendSecsGemEvent101 = [] {
        if (TSecsGemTHDataClientTCPIP* c = SecsGemClient()) c->SendEventReport101();
    };
    l.ShowSecsGemNewLotDialog = [] {
        if (!frmSecsGEMCreateNewLot) return;
        if (frmStartLot)
            setup::ShowModalWithin(*frmSecsGEMCreateNewLot, *frmStartLot);
        else
            frmSecsGEMCreateNewLot->ShowModal();
    };
    // The QM host's "NP" and "RR" on the serial tester links.
    if (frmTester) {
        frmTester->Links.RemoteNewLot = [](const AnsiString& chip, const AnsiString& lot,
                                           const AnsiString& side) {
            return frmStartLot ? frmStartLot->RemoteNewLot(chip, lot, side, "", "", "")
                               : TfrmStartLot::kRemoteLotFailed;
        };
        frmTester->Links.RemoteLotRunning = [](const AnsiString& lot) {
            return frmStartLot && frmStartLot->HostLotRunning(lot);
        };
        frmTester->Links.RemoteReRegisterChipType = [](const AnsiString& chip,
                                                       const AnsiString& side) {
            return frmStartLot ? frmStartLot->RemoteReRegisterChipType(chip, side)
                               : TfrmStartLot::kRemoteLotFailed;
        };
    }
    if (frmCreateNewLot)
        frmCreateNewLot->Links.FilterChipTypes = [](const AnsiString& filter) {
            if (frmStartLot) frmStartLot->ChipTypeFilter = filter;
        };
}

void BindStartLotThreadHooks(TMainThreadHost& host)
{
    host.LotActive = [] { return frmStartLot && frmStartLot->LotActive(); };
}

AnsiString StartLotPackageType()
{
    return frmStartLot && frmStartLot->txtPackageType ? frmStartLot->txtPackageType->Text()
                                                      : AnsiString();
}
