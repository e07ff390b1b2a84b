/*
 * Runs the lot start window: it shows the last used selection, takes a new lot, a continued lot or
 * a tape station change, and brings testers, PLC, lot management and host link into line with it.
 * FormShow and FormActivate prepare the window, and the buttons then lead into the step methods,
 * which first call RefreshMachineInfo to pick up links to objects that may have been created
 * later. A new lot passes through control file check, tester upload, saving and registration in
 * that order, and a refusal on the way goes back through the cancel handler. Boxes and uploads
 * keep the message loop running, so the steps take a station::MotionHold and refuse to start
 * inside another step's wait. StartLotMode tells the OK button which kind of work is pending.
 */
#include "ui/lot/StartLot.h"
#include "ui/lot/FCBinSend.h"

#include "core/GlobalVariable.h"
#include "core/LotIdentity.h"
#include "core/StringTable.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetOnline.h"
#include "links/tester/MC300B.h"
#include "links/tester/StatusIndication.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "model/DMChip.h"
#include "model/CodeTable.h"
#include "model/FlexiBin.h"
#include "hostlink/HostFileLink.h"
#include "model/LotManagement.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/LotManager.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/db/DBGrids.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "links/vision/Vision.h"
#include "ui/lot/AliasMapping.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/StartLotRows.h"
#include "ui/setup/ConfirmSelection.h"
#include "ui/setup/SetupLinks.h"

#include <string>

TfrmStartLot* frmStartLot = nullptr;

namespace {

// The table is built on first use rather than at program start, and then lives as long as the
// program.
const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// The clock is read once for both halves. Two readings around midnight could join the old date to
// the new day's time.
AnsiString Stamp()
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now);
}

// The per-site texts of the transmission, as operators and the line logs have always read them.
struct SiteTexts {
    const char* caption;
    const char* failure;
    const char* success;
};
// Indexed by site number minus one, so the rows must stay in tester order and number four, the
// upper bound of the upload loops.
constexpr SiteTexts kSiteTexts[] = {
    {"Test No1 - File Transmisison", " #  Start Lot : Tester 1 - Error in Transmission!",
     " # Start Lot : Tester 1 - Transmission OK!"},
    {"Test No2 - File Transmisison", " # Start Lot : Tester 2 - Error in Transmission!",
     " # Start Lot: Tester 2 - Transmission OK!"},
    {"Test No3 - File Transmisison", " # Start Lot : Tester 3 - Error in Transmission!",
     " # Start Lot : Tester 3 - Transmission OK!"},
    {"Test No4 - File Transmisison", " # Start Lot : Tester 4 - Error in Transmission!",
     " # Start Lot : Tester 4 - Transmission OK!"},
};
// The product directory's program field of each site.
constexpr const char* kSiteFields[] = {"ZU300No1TestFile", "ZU300No2TestFile", "ZU300No1CalFile",
                                       "ZU300No2CalFile"};

// Opens the product table on demand, so a caller need not care whether the window has opened it
// already. Null means there is no data module or no table, and callers treat that like a product
// that was not found.
db::TTable* ProductTable()
{
    if (!clsDMChip || !clsDMChip->dboTableTestCfg) return nullptr;
    db::TTable* t = clsDMChip->dboTableTestCfg.get();
    if (!t->Active()) t->Open();
    return t;
}

bool MasterHostActivated()
{
    return frmTester && frmTester->QuelmMaster && frmTester->QuelmMaster->Activated;
}

}  // namespace

TfrmStartLot::TfrmStartLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmStartLot;
    // Returns an initialiser for an edit field with the given maximum length. The fields are
    // read-only, so their text comes from the program's selections and not from typing. The lambda
    // must be in scope before the included row list, which is compiled in this place.
    auto edit = [](int length) {
        return [length](TEdit& e) {
            e.setMaxLength(length);
            e.setReadOnly(true);
        };
    };
    // The rows are collected in a vector, not passed directly to Build, because the option boxes
    // are appended to them afterwards from their own table.
    std::vector<design::Row<F>> rows{
#include "ui/lot/StartLotRows.def"
    };
    AddOptionBoxRows(rows, OptionBoxes);
    Build(*this,
          FormRow("frmStartLot")
              .Caption("Start Lot")
              .BorderStyle(bsDialog)
              .FormStyle(fsStayOnTop)
              .Position(poScreenCenter)
              .ClientSize(915, 621),
          rows);
    BindTapeStationControls();
}

// Fills in links that are still null and copies the machine's configuration into MachineInfo. It
// can be called any number of times: a link that is already set, for instance one installed from
// outside, is kept, while the configuration values are copied afresh.
void TfrmStartLot::RefreshMachineInfo()
{
    // The forms are made in the program's order, the main window's objects not necessarily first.
    if (StationMain() && !Plc) Plc = StationMain()->PCPLC.get();
    if (StationMain() && !Settings) Settings = StationMain()->GlobalVar.get();
    if (StationMain() && !UserSettings) UserSettings = StationMain()->PLCUserSettings.get();
    if (frmTester && !LotManagement) LotManagement = frmTester->LotManagement;
    if (frmTester && !FlexiBin) FlexiBin = frmTester->FlexiBin;
    // Unlike the links around it, the host side is taken anew on each call, because choosing side
    // A or B changes which one is current.
    if (frmTester && frmTester->LotManager) HostSide = frmTester->LotManager->CurrentSide;
    if (!HistoryLog && StationErrorHistory())
        HistoryLog = [](const AnsiString& line) { StationErrorHistory()->AddLine(line); };
    if (Plc) {
        const bool test[] = {Plc->TestStation1Fitted, Plc->TestStation2Fitted,
                             Plc->TestStation3Fitted, Plc->TestStation4Fitted,
                             Plc->TestStation5Fitted, Plc->TestStation6Fitted};
        const bool vision[] = {Plc->VisionStation1Fitted, Plc->VisionStation2Fitted,
                               Plc->VisionStation3Fitted, Plc->VisionStation4Fitted,
                               Plc->VisionStation5Fitted, Plc->VisionStation6Fitted,
                               Plc->VisionStation7Fitted, Plc->VisionStation8Fitted};
        // The arrays count from 0 while the stations count from 1, so index 0 holds station 1.
        // Without a PLC object the previous values stay.
        for (size_t i = 0; i < 6; ++i) MachineInfo.testStation[i] = test[i];
        for (size_t i = 0; i < 8; ++i) MachineInfo.visionStation[i] = vision[i];
    }
    if (Settings) MachineInfo.testParallelDisable = Settings->TestParallelDisable;
    MachineInfo.ioeot = TTestTCPIP::IOEOT;
    if (StationMain()) {
        MachineInfo.machineType = StationMain()->MachineType;
        MachineInfo.customerID = StationMain()->CustomerID;
    }
}

// Turns the control file text into machine options and hands them out to settings, FlexiBin, the
// form's boxes, the PLC and the host sides. Aliases are expanded before command codes, so an alias
// may itself contain command codes. Each receiver is tested for null, which lets the form work
// before the other windows exist.
void TfrmStartLot::ParseControlFile(const AnsiString& codes)
{
    using namespace controlfile;
    AnsiString expanded = codes;
    if (frmAliasMapping) frmAliasMapping->ExpandAliases(expanded);
    if (frmCodeTable) frmCodeTable->ExpandCommandCodes(expanded);
    RefreshMachineInfo();
    // The earlier result goes into the decoding along with the new text, and MachineInfo must be
    // current by then, which is why the refresh comes just before.
    parsed_ = Decode(expanded, MachineInfo, parsed_);
    const Options& o = parsed_;

    if (Settings) {
        // These options are optional values: when the decoding leaves one unset, the setting keeps
        // what it had and is not switched off.
        if (o.activateTester1) Settings->ActivateTesterNo1 = *o.activateTester1;
        if (o.activateTester2) Settings->ActivateTesterNo2 = *o.activateTester2;
    }
    if (frmTester && frmTester->FlexiBin) {
        if (o.flexiBin) frmTester->FlexiBin->SetActivated(*o.flexiBin);
        if (o.flexiBinRS232) frmTester->FlexiBin->SetRS232TestResultActivated(*o.flexiBinRS232);
    }
    // The barcode inspection box is left out on purpose of the loop, so parsing a control file
    // never changes its check mark.
    for (const BoxRow& row : Boxes())
        if (row.box != BarcodeInspection) OptionBoxes[row.box]->setChecked(o.box[row.box]);
    txtPackageType->setText(o.package);
    ParallelTestMarker = o.parallelMarker;
    SplitTestMarker = o.splitMarker;
    if (frmLimitSetting) frmLimitSetting->AlertActive = o.box[AlertOption];
    if (Plc) PublishControlFileOptions(*Plc, o);
    if (frmTester && frmTester->LotManager) {
        // Maps a tester number to its link. Any number outside 1 to 4 gives null, and the side is
        // then set with a null link together with that number.
        const auto link = [](int tester) -> TMC300B* {
            switch (tester) {
                case 1:
                    return frmTester->Tester1;
                case 2:
                    return frmTester->Tester2;
                case 3:
                    return frmTester->Tester3;
                case 4:
                    return frmTester->Tester4;
                default:
                    return nullptr;
            }
        };
        if (COrvoNet* side = frmTester->LotManager->SideA) {
            side->SetTester1(link(o.side1Testers[0]), o.side1Testers[0]);
            side->SetTester2(link(o.side1Testers[1]), o.side1Testers[1]);
        }
        // Side B gets its testers on machine type 1 alone; on other types its links are left
        // untouched.
        if (COrvoNet* side = frmTester->LotManager->SideB; side && MachineInfo.machineType == 1) {
            side->SetTester1(link(o.side2Testers[0]), o.side2Testers[0]);
            side->SetTester2(link(o.side2Testers[1]), o.side2Testers[1]);
        }
    }
    AppendPusherDownLog(o.pusherDownLine);
    ApplyTcpTesterSetup();
}

// Adds one line to the day's log file. The file is read whole, extended in memory and written back
// in one atomic step, so a failed write leaves the earlier lines in place. The name comes from the
// date, as in 2024_03_05.RTF, so a new file begins each day.
void TfrmStartLot::AppendPusherDownLog(const AnsiString& text)
{
    const AnsiString folder = StationMain() ? StationMain()->PusherDownDegLogFolder
                                            : AnsiString("MachineLog\\PusherDownDeg\\");
    const TDateTime now = rtl::SystemClock::Instance().Now();
    const AnsiString path = folder + FormatDateTime("yyyy_mm_dd", now) + ".RTF";
    const AnsiString line = FormatDateTime("yyyy/mm/dd hh:nn:ss AM/PM", now) + "@# : " + text;
    try {
        ForceDirectories(folder);
        std::string body = FileExists(path) ? rtl::ReadWholeFile(path) : std::string();
        // A last line without its line end, for example after an edit by hand, is closed first so
        // that the new entry does not run on from it.
        if (!body.empty() && body.back() != '\n') body += "\r\n";
        rtl::WriteFileAtomic(path, body + line + "\r\n");
        pusherLogFailed_ = false;
    } catch (const std::exception& e) {
        // A failure is told once and then kept quiet until a write succeeds, which resets the flag
        // above. Otherwise each parse of a control file would raise the same message again.
        if (pusherLogFailed_) return;
        pusherLogFailed_ = true;
        const AnsiString msg = "Pusher-down log " + path + " not written: " + e.what();
        if (StationErrors())
            StationErrors()->PostProgramError(msg);
        else
            vcl::Dialogs::MessageBox(msg, "Start Lot", vcl::MB_OK);
    }
}

void TfrmStartLot::DisableLotButtons()
{
    for (vcl::TButton* b :
         {btnChangeStation, btnContinueLot, btnNewLot, btnEndLot, btnCancel, btnOK, btnClose})
        b->setEnabled(false);
}

// Starts from everything disabled, so that while a selection is pending OK and Cancel are the sole
// ways forward.
void TfrmStartLot::EnableSelectionButtons()
{
    DisableLotButtons();
    btnCancel->setEnabled(true);
    btnOK->setEnabled(true);
}

// Sets the buttons for the idle window. With lot management active its own run permission decides
// about Continue and End Lot; without it the host side's permission does, and New Lot is closed
// while the master host is activated. OK and Cancel end up disabled because no selection is
// pending.
void TfrmStartLot::SetButtonsByLotState()
{
    RefreshMachineInfo();
    const CLotManagement* lots = LotManagement;
    const bool master = MasterHostActivated();
    if (lots && lots->ActivateLotManagement) {
        btnNewLot->setEnabled(true);
        btnContinueLot->setEnabled(lots->AllowMachineToRun);
        btnEndLot->setEnabled(lots->AllowMachineToRun);
    } else {
        const bool run = HostSide && HostSide->AllowMachineToRun;
        btnNewLot->setEnabled(!master);
        btnContinueLot->setEnabled(run);
        btnEndLot->setEnabled(run);
    }
    btnChangeStation->setEnabled(true);
    btnClose->setEnabled(true);
    btnCancel->setEnabled(false);
    btnOK->setEnabled(false);
}

// Empties the working copy of the stations' products and bins. The arrays are used from index 1,
// so station 3 is element 3. Each of the ten bin slots gets 9999 or 99, depending on what the
// MCResult9999 hook answers; with no hook it is 99.
void TfrmStartLot::ResetStations()
{
    for (size_t s = 1; s <= 8; ++s) {
        StationBauNo[s].clear();
        StationGroup[s].clear();
        StationQty[s].clear();
        StationReelQty[s] = 0;
        for (size_t slot = 1; slot <= 10; ++slot)
            StationMCResult[s][slot] = int16_t(MCResult9999 && MCResult9999() ? 9999 : 99);
    }
    if (!Settings) return;
    const int leaders[] = {Settings->Tape1LeaderSet, Settings->Tape2LeaderSet,
                           Settings->Tape3LeaderSet, Settings->Tape4LeaderSet,
                           Settings->Tape5LeaderSet, Settings->Tape6LeaderSet};
    const int trailers[] = {Settings->Tape1TrailerSet, Settings->Tape2TrailerSet,
                            Settings->Tape3TrailerSet, Settings->Tape4TrailerSet,
                            Settings->Tape5TrailerSet, Settings->Tape6TrailerSet};
    // Eight stations are cleared above but six have leader and trailer settings. The local arrays
    // count from 0, hence the minus one.
    for (size_t s = 1; s <= 6; ++s) {
        StationLeader[s] = leaders[s - 1];
        StationTrailer[s] = trailers[s - 1];
    }
}

void TfrmStartLot::LoadLastUsedLot()
{
    if (!Settings) return;
    txtEditChipType->setText(Settings->ChipType);
    txtEditControlFile->setText(Settings->ControlFile);
    txtEditLotStTesterNo1TestFile->setText(Settings->MC1TestFile);
    txtEditLotStTesterNo2TestFile->setText(Settings->MC2TestFile);
    txtEditLotStTesterNo1CalFile->setText(Settings->MC1CalFile);
    txtEditLotStTesterNo2CalFile->setText(Settings->MC2CalFile);
}

// Asks for the side when two lots can run at once. True means the window may go on, which includes
// the single-lot case, where the side text is emptied. False means the operator gave no side.
bool TfrmStartLot::ChooseLotSide()
{
    CLotManager* manager = frmTester ? frmTester->LotManager : nullptr;
    if (!manager || !manager->IsDualLotActive()) {
        SideText.clear();
        return true;
    }
    TfrmDualLotSelection* dialog = frmDualLotSelection;
    if (!dialog) return true;
    dialog->LotManager = manager;
    setup::ShowModalWithin(*dialog, *this);
    if (dialog->Cancelled || !dialog->Selected) {
        setCaption("User Cancel Selection");
        // The caller stops its preparation after a cancel, and FormClose refuses while this button
        // is disabled, so it is enabled here to leave a way out.
        btnClose->setEnabled(true);
        return false;
    }
    // The lot's side decides its tape stations, its host-link side and its DB52 lot bit.
    SideText = dialog->SelectedSide;
    setCaption("Start Lot - Side " + SideText);
    manager->SelectSide(SideText);
    // SelectSide changes the manager's current side, so the form's own pointer has to be taken
    // again after it.
    HostSide = manager->CurrentSide;
    return true;
}

// Requests stop and alarm, then reads the yield counts from the PLC. The result tells whether the
// read worked; with no PLC there is nothing to read and it counts as success. An exception becomes
// false, so callers need not catch anything.
bool TfrmStartLot::HoldAndReadYield()
{
    if (!Plc) return true;
    Plc->StopRequest = true;
    Plc->AlarmRequest = true;
    try {
        return MachineInfo.machineType == 4 ? Plc->ReadYieldData256Quiet()
                                            : Plc->ReadYieldDataQuiet();
    } catch (const std::exception&) {
        return false;
    }
}

// Prepares the window each time it is shown. The side comes first because it decides the host side
// that the later steps look at. Product tables are opened here and closed again in FormClose, and
// nothing after the side choice runs when the operator cancels it.
void TfrmStartLot::FormShow(vcl::TObject*)
{
    RunFlag = false;
    RefreshMachineInfo();
    if (!ChooseLotSide()) return;
    // Each of the window's steps writes its first records moments after the window opens, while
    // the worker may still be handing over the machine's last units: the counts the soft PLC
    // holds now are on disk first, so that a power cut after any such record gives the lot back
    // every unit counted before it. A read that fails changes nothing; each step reads again.
    (void)HoldAndReadYield();
    OpenProductTables();
    btnContinueLot->setEnabled(true);
    btnNewLot->setEnabled(!MasterHostActivated());
    btnClose->setEnabled(true);
    btnCancel->setEnabled(false);
    btnOK->setEnabled(false);
    TapeClearAllowed = false;
    LockSelection();
    ShowTapeStationStates();
    ResetStations();
    // This sets the buttons from the lot state and overrides the simple states given above. The
    // lot management correction below must come after it, or Continue and End Lot could be enabled
    // again with no lot running.
    SetButtonsByLotState();
    CLotManagement* lots = LotManagement;
    if (lots && lots->ActivateLotManagement) {
        if (!lots->IsLotRunning) {
            btnContinueLot->setEnabled(false);
            btnEndLot->setEnabled(false);
        }
        // Summaries a lost server left waiting go now; old summaries and logs go with each opening.
        lots->UploadLotSummaries();
        lots->PurgeOldFiles();
    } else {
        // The hooks in Steps are bound before the first one is used; a hook that is still empty is
        // skipped.
        BindSteps();
        if (Steps.UploadAndCheckHostPrograms) Steps.UploadAndCheckHostPrograms();
    }
    paMessage->setCaption("");
}

// Activation also happens when the window gets the focus back. While RunFlag is set the method
// returns early, so that a selection in progress is not replaced by the last used lot and the
// cleared-station marks are not lost.
void TfrmStartLot::FormActivate(vcl::TObject*)
{
    CloseWithoutConfirm = false;
    RefreshMachineInfo();
    ShowGridTitles();
    if (RunFlag) return;
    LoadLastUsedLot();
    QuerySubTypes();
    StationCleared.fill(false);
    ParseControlFile(txtEditControlFile->Text());
}

// A close has to pass three tests: the Close button is enabled, no other step holds the machine,
// and the operator confirms. CloseWithoutConfirm skips the last two for a close that follows a
// completed step. Each refusal sets caNone and returns before the product tables are closed.
void TfrmStartLot::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (!btnClose->Enabled()) {
        Action = vcl::caNone;
        return;
    }
    // An end lot run from here waits with the message loop running and its buttons left as they
    // were: the operator's close meanwhile would close the product tables and free the lot
    // buttons under it. The program's own close at a step's end is the step's.
    if (!CloseWithoutConfirm && station::RefuseMotion("Start Lot - Close")) {
        Action = vcl::caNone;
        return;
    }
    if (!CloseWithoutConfirm &&
        vcl::Dialogs::MessageDlg("Close Start Lot Form without actions ?", vcl::mtConfirmation,
                                 vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes) {
        Action = vcl::caNone;
        return;
    }
    CloseProductTables();
    LockSelection();
    btnCancel->setEnabled(false);
    btnOK->setEnabled(false);
    btnContinueLot->setEnabled(true);
    btnNewLot->setEnabled(!MasterHostActivated());
    btnClose->setEnabled(true);
    // The form is hidden and not destroyed, so the same object and its fields serve the next
    // opening.
    setModalResult(vcl::mrYes);
    Action = vcl::caHide;
}

void TfrmStartLot::btnCloseClick(vcl::TObject*)
{
    RunFlag = false;
    Close();
}

// Withdraws a pending selection and brings back the last used lot. The steps of this form call it
// with the form itself as Sender, which lets them through the hold they have taken; a button click
// carries another sender and is refused during a hold.
void TfrmStartLot::btnCancelClick(vcl::TObject* Sender)
{
    // The operator's Cancel inside a lot step's wait would give back the new lot's number and
    // reload the last lot under the step still making it; a step's own cancel comes from the
    // window itself.
    if (Sender != this && station::RefuseMotion("Start Lot")) return;
    // The number is given back before the last lot is loaded over the fields that describe the new
    // one.
    GiveBackNewLot();
    RunFlag = false;
    LockSelection();
    SetButtonsByLotState();
    TapeClearAllowed = false;
    ShowTapeStationStates();
    LoadLastUsedLot();
    ParseControlFile(txtEditControlFile->Text());
    SetButtonsByLotState();
    paMessage->setCaption("CANCEL Button clicked");
}

// Maps a site number to its program field: 1 and 2 are the test files of testers 1 and 2, 3 and 4
// their calibration files. The order matches kSiteFields, and callers must pass 1 to 4 because the
// index is site minus one.
vcl::TEdit* TfrmStartLot::SiteEdit(int site) const
{
    vcl::TEdit* edits[] = {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                           txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile};
    return edits[site - 1];
}

bool TfrmStartLot::ReadProgramField(int site, const AnsiString& value, bool readable)
{
    if (readable) {
        SiteEdit(site)->setText(value);
        return true;
    }
    // The field is emptied on failure, so a program left from the product shown before cannot be
    // taken for this one's.
    SiteEdit(site)->setText("");
    if (quiet_) return false;
    Box(Messages().GetMsgTestFileExtractError(std::to_string(site)),
        "Start Lot - Test" + std::to_string(site) + " FileData");
    return false;
}

bool TfrmStartLot::LookUpChipType() { return LookUp(Prompt::Shown); }

// Finds the selected chip type in the product table and fills the four program fields from its
// row. It stops at the first unreadable field, so earlier fields may already show the new product
// when false comes back.
bool TfrmStartLot::LookUp(Prompt prompt)
{
    // The choice is kept in a member because ReadProgramField reads it too, and it stays in force
    // after this call returns.
    quiet_ = prompt == Prompt::Quiet;
    const AnsiString chip = txtEditChipType->Text();
    if (chip.empty()) {
        if (!quiet_) Box(Messages().GetMsgChipTypeNotSelected(), "Start Lot - ChipType Selection");
        return false;
    }
    db::TTable* t = ProductTable();
    if (!t || !t->Locate("ChipType", chip)) {
        if (!quiet_) Box(Messages().GetMsgChipTypeNotFound(), "Start Lot - Chiptype Finding");
        return false;
    }
    // Sites 1, 3, 2, 4: the order the directory's fields have always been read in.
    for (int site : {1, 3, 2, 4}) {
        // A null field differs from an empty one here: null is reported as unreadable, while an
        // empty text is accepted. Site 3 reads index 2, the calibration file of tester 1.
        const db::TField* f = t->FieldByName(kSiteFields[site - 1]);
        if (!ReadProgramField(site, f->AsString(), !f->IsNull())) return false;
    }
    return true;
}

// With no settings object all four entries are false, so the upload loops skip every tester.
std::array<bool, 4> TfrmStartLot::ActiveTesters() const
{
    if (!Settings) return {};
    return {Settings->ActivateTesterNo1, Settings->ActivateTesterNo2, Settings->ActivateTesterNo3,
            Settings->ActivateTesterNo4};
}

// Completes the tester links and the two line logs before an upload. Slots and hooks that are
// already filled are kept, so a link set earlier is not replaced.
void TfrmStartLot::BindLinks()
{
    RefreshMachineInfo();
    if (frmTester)
        for (size_t i = 0; i < 4; ++i)
            if (!Testers[i])
                Testers[i] = std::array{frmTester->Tester1, frmTester->Tester2, frmTester->Tester3,
                                        frmTester->Tester4}[i];
    if (!OnlineLog && TfrmOrvonetOnline)
        OnlineLog = [](const AnsiString& line) { TfrmOrvonetOnline->AddLogLine(line); };
    if (!TesterLog && frmTester)
        TesterLog = [](const AnsiString& line) {
            frmTester->txtRETester->Lines()->Insert(0, line);
        };
}

// Sends the current FlexiBin number to one tester and reports the result. Both FlexiBin and the
// tester's link are used without a test, so callers make sure of them first.
bool TfrmStartLot::SendFCBin(int tester)
{
    const int result = Testers[size_t(tester - 1)]->SendFCBin(FlexiBin->FCBinNo);
    return startlot::TellFCBinSent(tester, FlexiBin->FCBinNo, result, Stamp(), TesterLog);
}

// Uploads the selected programs to the active testers one after another and ends at the first
// failure; testers before it have then already taken theirs. If only testers 1 and 3 are active,
// sites 2 and 4 are passed over without a message.
bool TfrmStartLot::TransmitTestPrograms()
{
    if (!LookUpChipType()) return false;
    BindLinks();
    const std::array<bool, 4> active = ActiveTesters();
    const CFlexiBin* flexi = FlexiBin;
    for (int site = 1; site <= 4; ++site) {
        if (!active[size_t(site - 1)]) continue;
        const SiteTexts& texts = kSiteTexts[site - 1];
        TMC300B* tester = Testers[size_t(site - 1)];
        // A tester that is active but has no link counts as a failed transmission, not as one to
        // skip.
        const bool sent =
            tester && tester->TestProgramUpload(SiteEdit(site)->Text(), txtEditChipType->Text());
        if (!sent) {
            Box(Messages().GetMsgTransmissionError(), texts.caption);
            if (OnlineLog) OnlineLog(Stamp() + texts.failure);
            return false;
        }
        Box(Messages().GetMsgTransmissionOK(), texts.caption);
        if (OnlineLog) OnlineLog(Stamp() + texts.success);
        // The bin number goes to testers 1 and 2 alone, and just when FlexiBin is activated.
        if (site > 2 || !flexi || !flexi->Activated) continue;
        if (!SendFCBin(site)) return false;
    }
    return true;
}

// The continue variant of the upload. It first requires the selection to match the lot being
// continued, and unlike the new lot's it also confirms program verification and may redirect the
// bin number to other testers.
bool TfrmStartLot::TransmitContinueLotPrograms()
{
    if (!CheckContinueLotSelection()) return false;
    BindLinks();
    const std::array<bool, 4> active = ActiveTesters();
    for (int site = 1; site <= 4; ++site) {
        if (!active[size_t(site - 1)]) continue;
        const AnsiString n = std::to_string(site);
        const AnsiString caption = kSiteTexts[site - 1].caption;
        TMC300B* tester = Testers[size_t(site - 1)];
        if (!tester ||
            !tester->TestProgramUpload(SiteEdit(site)->Text(), txtEditChipType->Text())) {
            Box(Messages().GetMsgTransmissionError(), caption);
            if (OnlineLog)
                OnlineLog(Stamp() + " # Start Lot : Tester " + n + " - Error in Transmission!");
            return false;
        }
        Box(Messages().GetMsgProgramVerifiedOK(), "Test No" + n + " - Program Verification");
        Box(Messages().GetMsgTransmissionOK(), caption);
        if (OnlineLog) OnlineLog(Stamp() + " # Start Lot : Tester " + n + " - Transmission OK!");
        if (FlexiBin && FlexiBin->Activated && site <= 2) {
            std::vector<int> receivers{site};
            // For site 2 the result-only options replace the default receiver. With both set the
            // list becomes 1 and 3, and tester 2 itself gets nothing; with neither set it stays at
            // 2.
            if (site == 2 && (FlexiBin->ActivateTester1ForTestResultOnly ||
                              FlexiBin->ActivateTester3ForTestResultOnly)) {
                receivers.clear();
                if (FlexiBin->ActivateTester1ForTestResultOnly) receivers.push_back(1);
                if (FlexiBin->ActivateTester3ForTestResultOnly) receivers.push_back(3);
            }
            // The link is tested here because a redirected receiver, such as tester 3 during the
            // pass for site 2, has not been checked by this pass.
            for (int receiver : receivers)
                if (!Testers[size_t(receiver - 1)] || !SendFCBin(receiver)) return false;
        }
        if (site == 2) RequestFlexiMapIfWanted();
    }
    return true;
}

// The same upload without message boxes, for use where nobody may be there to answer them. Results
// go to the online log alone, and the FlexiBin number is not sent.
bool TfrmStartLot::TransmitTestProgramsQuiet()
{
    if (!LookUp(Prompt::Quiet)) return false;
    BindLinks();
    const std::array<bool, 4> active = ActiveTesters();
    for (int site = 1; site <= 4; ++site) {
        if (!active[size_t(site - 1)]) continue;
        TMC300B* tester = Testers[size_t(site - 1)];
        const bool sent =
            tester && tester->TestProgramUpload(SiteEdit(site)->Text(), txtEditChipType->Text());
        if (OnlineLog)
            OnlineLog(Stamp() +
                      (sent ? kSiteTexts[site - 1].success : kSiteTexts[site - 1].failure));
        if (!sent) return false;
    }
    return true;
}

// Makes sure a continued lot runs on what it was started with. The selection is compared first
// with the last used settings and then with the product table, so a product row edited since the
// lot began is caught as well. The first difference is told in a box and ends the check.
bool TfrmStartLot::CheckContinueLotSelection()
{
    const CStringTable& m = Messages();
    const AnsiString chip = txtEditChipType->Text();
    if (chip.empty()) {
        Box(m.GetMsgChipTypeNotSelected(), "Start Lot - ChipType Selection");
        return false;
    }
    RefreshMachineInfo();
    if (Settings && chip != Settings->ChipType) {
        Box(m.GetMsgContinueLotNewChipType(), "Start Lot - ChipType");
        return false;
    }
    if (Settings && txtEditControlFile->Text() != Settings->ControlFile) {
        Box(m.GetMsgContinueNewControlFile(), "Start Lot - Control File");
        return false;
    }
    // The blanks stand in when there is no settings object; the comparison below is skipped in
    // that case, so they are never compared.
    const AnsiString lastUsed[] = {
        Settings ? Settings->MC1TestFile : "", Settings ? Settings->MC2TestFile : "",
        Settings ? Settings->MC1CalFile : "", Settings ? Settings->MC2CalFile : ""};
    auto caption = [](int site) {
        return "Start Lot - Test" + std::to_string(site) + " Test Program";
    };
    // All four program names are required, including those of testers that are not active.
    for (int site = 1; site <= 4; ++site) {
        const AnsiString text = SiteEdit(site)->Text();
        if (text.empty()) {
            Box(m.GetMsgTestProgramNotSelected(std::to_string(site)), caption(site));
            return false;
        }
        if (Settings && text != lastUsed[site - 1]) {
            Box(m.GetMsgContinueLotNewTestProgram(), caption(site));
            return false;
        }
    }
    db::TTable* t = ProductTable();
    if (!t || !t->Locate("ChipType", chip)) {
        Box(m.GetMsgChipTypeNotFound(), "Start Lot - Locate ChipType");
        return false;
    }
    if (t->FieldByName("ControlFile")->AsString() != txtEditControlFile->Text()) {
        Box(m.GetMsgContinueNewControlFile(), "Start Lot");
        return false;
    }
    ParseControlFile(txtEditControlFile->Text());
    // The four values are read before any is compared, so a missing program is reported ahead of a
    // differing one, whichever site it belongs to.
    AnsiString rowValue[4];
    for (int site = 1; site <= 4; ++site) {
        const db::TField* f = t->FieldByName(kSiteFields[site - 1]);
        if (f->IsNull()) {
            Box(m.GetMsgTestFileExtractError(std::to_string(site)),
                "Start Lot - Test" + std::to_string(site) + " FileData");
            return false;
        }
        rowValue[site - 1] = f->AsString();
    }
    for (int site = 1; site <= 4; ++site)
        if (SiteEdit(site)->Text() != rowValue[site - 1]) {
            Box(m.GetMsgContinueLotNewTestProgram(), caption(site));
            return false;
        }
    return true;
}

namespace {

void History(const std::function<void(const AnsiString&)>& log, const AnsiString& text)
{
    if (log) log(Stamp() + "@# : " + text);
}

}  // namespace

// Decides whether the new control file calls for a restart of the program. True means the exit is
// set and the program fields are loaded, and the caller then skips transmission. False means the
// lot goes on in the usual way.
bool TfrmStartLot::CheckControlFileChange(const AnsiString& codes)
{
    const AnsiString last = Settings ? Settings->ControlFile : AnsiString();
    // Every check starts undecided: an exit request left from an earlier lot start (refused by
    // the main window's close rules) must not skip this lot's transmission and vision transfer.
    ExitAfterStart = false;
    for (const char* command : {"#C1", "#C2"}) {
        // Only the first of the two commands found in the new text is compared, and the loop then
        // ends. With "#C1" new and "#C2" in the last file, the lot leads to an exit; with "#C1" in
        // both, it does not.
        if (!controlfile::Has(codes, command)) continue;
        if (!controlfile::Has(last, command)) {
            vcl::Dialogs::MessageBox(
                "You have make Changes in Control File, Kavron will exit to make change.", "",
                vcl::MB_OK);
            ExitAfterStart = true;
        }
        break;
    }
    if (!ExitAfterStart) return false;
    ParseControlFile(codes);
    db::TTable* t = ProductTable();
    if (!t || !t->Locate("ChipType", txtEditChipType->Text())) {
        // The exit is withdrawn when the product cannot be read, so the caller takes the usual
        // transmission path, and its own lookup decides about the lot.
        ExitAfterStart = false;
        return false;
    }
    for (int site : {1, 3, 2, 4}) {
        const db::TField* f = t->FieldByName(kSiteFields[site - 1]);
        if (!ReadProgramField(site, f->AsString(), !f->IsNull())) {
            ExitAfterStart = false;
            return false;
        }
    }
    return true;
}

// Takes a prepared new lot from upload to running. False means the lot did not start. The order
// matters: testers confirm first, then the lot is saved, then registered, and the tape and
// finishing steps follow once the registration has been accepted.
bool TfrmStartLot::RunNewLotSteps(bool chipTypeChosen)
{
    // Nothing of the new lot starts inside another step's wait; its own uploads hold the machine.
    // The new lot that brought it here (its OK's pending uploads, its New Lot) holds it already.
    if (station::MotionHeldBy() != station::kNewLotStep &&
        station::RefuseMotion("Start Lot - New Lot"))
        return false;
    const station::MotionHold motion(station::kNewLotStep);
    RefreshMachineInfo();
    paMessage->setCaption("NEW Lot: Uploading test program");
    if (!CheckControlFileChange(txtEditControlFile->Text())) {
        // With lot management active, or for customer 1, the testers get lot information in place
        // of the plain program upload.
        const bool lotInfo =
            (LotManagement && LotManagement->ActivateLotManagement) || MachineInfo.customerID == 1;
        bool sent = false;
        if (lotInfo) {
            sent = SendAemulusLotInformation();
        } else {
            sent = TransmitTestPrograms();
            if (!sent)
                Box(Messages().GetMsgSelectChipTypeWithTapeData(),
                    "Start Lot - ChipType Selection ");
        }
        if (!sent) {
            History(HistoryLog, "NEW Lot : Uploading test program fail!");
            paMessage->setCaption("NEW Lot: Uploading test program fail");
            // Passing the form as Sender lets the cancel run although this method holds the
            // machine itself.
            btnCancelClick(this);
            return false;
        }
        if (!TakeVerifiedLot(chipTypeChosen ? VisionTransfer::ChipType : VisionTransfer::Standard))
            return false;
    }
    if (!LoadFromScanner) LockSelection();
    SetButtonsByLotState();
    // The identity has to be copied before SaveNewLot overwrites it, since it is what a refused
    // registration puts back.
    const TLotIdentity lastLot = Settings ? TLotIdentity::Of(*Settings) : TLotIdentity();
    SaveNewLot(true);
    if (!RegisterNewLot()) {
        // The refused lot is not shown, nor kept as the last lot.
        if (Settings) lastLot.PutBack(*Settings);
        if (StationMain()) StationMain()->ShowLotIdentity();
        return RefuseUnregisteredLot();
    }
    LotStartTaken();
    RunNewLotTapeSteps();
    LogLotStartedToScanner();
    RunNewLotFinishingSteps();
    SetSideBit();
    if (Steps.StartBinSlipLot) Steps.StartBinSlipLot();
    return true;
}

// Makes the lot known to PLC, tape stations, lot management or host link, and machine data, in
// that order. A refusal before the machine data step returns false, and the caller then restores
// the last lot. The number comes from the settings, which SaveNewLot has just written.
bool TfrmStartLot::RegisterNewLot()
{
    const AnsiString lotNo = Settings ? Settings->StartLotNo : NewLotNo;
    // A lot whose "LN" the PLC refused while it was prepared would count the last lot's
    // insertions and rejects: the command goes again before the lot is the station's, and a
    // second refusal starts no lot.
    if (Plc && NewLotCommandOwed) {
        if (!Plc->SendNewLotCommand()) {
            // "LN" is the clear of the last lot's own counts: told as the bin clear is.
            Box(TPCPLC::LotClearRefusedText(lotNo), "Start Lot - New Lot");
            History(HistoryLog, "NEW Lot : PLC new lot command refused, lot not started! " + lotNo);
            return false;
        }
        // Cleared only after the PLC has taken the command, so a refusal leaves it owed for the
        // next attempt.
        NewLotCommandOwed = false;
    }
    // The tape stations' settings and reel aborts go before the lot is anyone's: refused, the
    // stations would tape the new lot on the last lot's settings and reel count.
    if (!SendNewLotTapeSettings(lotNo)) return false;
    if (LotManagement && LotManagement->ActivateLotManagement) {
        // The last lot's counts leave the PLC before lot management holds the new lot as running:
        // a lot held first and killed before its clear would count the last lot's units, and so
        // would a lot whose clear the PLC refused.
        const int allBins =
            MachineInfo.machineType == 4 || MachineInfo.machineType == 5 ? 257 : 129;
        // Types 4 and 5 pass 257 as the bin count and other types 129. The clear is skipped
        // without a PLC object.
        if (Plc && !Plc->ClearCountsForLotStart("", allBins)) {
            Box(TPCPLC::LotClearRefusedText(lotNo), "Start Lot - New Lot");
            History(HistoryLog,
                    "NEW Lot : PLC bin counters not cleared, lot not started! " + lotNo);
            return false;
        }
        // Two failures are told apart: a record that could not be stored stops the lot, while any
        // other failure is shown and logged and the start goes on.
        if (!LotManagement->StartNewLot(lotNo)) {
            // A lot whose record the settings file does not take would be lost by a kill: it
            // does not start, as the host link's does not.
            if (LotManagement->StartNotStored) {
                Box(CLotManagement::NotStoredText(lotNo), "Start Lot - Lot Management");
                History(HistoryLog, "NEW Lot : Lot management start lot not stored! " + lotNo);
                return false;
            }
            // Told, so a lot running without its summary file is never taken for a started one.
            Box("Lot management could not start lot " + lotNo + " !", "Start Lot - Lot Management");
            History(HistoryLog, "NEW Lot : Lot management start lot fail! " + lotNo);
        }
        for (unsigned n = 1; n <= 6; ++n)
            LotManagement->ChangeTapeStationProduct(SideText, n, StationBauNo[n], StationGroup[n]);
    } else if (HostSide) {
        // Without lot management the side's host link holds the open lot; a lot it refused (its
        // box shown) does not start here either.
        if (frmOrvonet && !RunHostLotStart()) {
            History(HistoryLog, "NEW Lot : Host link start lot fail! " + lotNo);
            return false;
        }
        if (Steps.ReissueRecordOn) Steps.ReissueRecordOn();
    }
    // A failure here is shown and logged but does not stop the lot, which the earlier steps have
    // already registered.
    if (CMachineData* data = CMachineData::Existing(); data && !data->OnStartLot(lotNo)) {
        Box("Failed to transmit Start Lot Command to Machine Statistics",
            "Lot Basis Handler Report");
        History(HistoryLog,
                "Lot Basis Handler Report : Failed to transmit Start Lot Command to Machine "
                "Statistics");
    }
    return true;
}

// Sends the settings of the cleared tape stations. An installed hook takes over the whole job and
// is called for each marked station; it reports no refusal, so that path returns true. Without the
// hook the form's own sending may refuse the lot.
bool TfrmStartLot::SendNewLotTapeSettings(const AnsiString& lotNo)
{
    BindSteps();
    if (Steps.SendClearedTapeSettings) {
        for (int n = 1; n <= 6; ++n)
            if (StationCleared[size_t(n)]) Steps.SendClearedTapeSettings(n);
        StationCleared.fill(false);
        return true;
    }
    const int refused = SendClearedTapeSettings(false);
    if (refused == 0) return true;
    // The sign of the result tells two kinds of refusal apart and its size names the station: -3
    // is passed on as station 3 with true, and 3 as station 3 with false.
    Box(TPCPLC::TapeStationRefusedText(lotNo, refused < 0 ? -refused : refused, refused < 0),
        "Start Lot - New Lot");
    History(HistoryLog, "NEW Lot : PLC tape station settings refused, lot not started! " + lotNo);
    return false;
}

// Clears up after a registration that failed. The held mark is set before the cancel because the
// cancel calls GiveBackNewLot, and the caption is written after it because the cancel sets one of
// its own.
bool TfrmStartLot::RefuseUnregisteredLot()
{
    NewLotNumberHeld = true;
    btnCancelClick(this);
    if (Plc) Plc->StopRequest = true;
    paMessage->setCaption("NEW Lot: Lot not started");
    return false;
}

// Marks the lot's side in the PLC user settings and writes them out. Any side text other than "B"
// counts as side A, including the empty text of a machine without dual lots.
void TfrmStartLot::SetSideBit()
{
    if (!UserSettings) return;
    if (SideText == "B")
        UserSettings->SetHandshakeBit(db52::LotActiveSideB, true);
    else
        UserSettings->SetHandshakeBit(db52::LotActiveSideA, true);
    UserSettings->WriteUserSettings();
}

// Resumes the last lot in stages: permission, confirmation, tester check or upload, PLC command,
// then lot management or host link. The machine's permission to run is given back in the last
// stage, so a refusal before it leaves the lot not running.
void TfrmStartLot::btnContinueLotClick(vcl::TObject*)
{
    // A continue inside an end lot's or a bag label's wait would reopen a lot being closed, or
    // run its own upload's wait inside the print's; while it runs, it holds the machine itself.
    if (station::RefuseMotion("Start Lot - Continue Lot")) return;
    const station::MotionHold motion("continue lot");
    RefreshMachineInfo();
    const CStringTable& m = Messages();
    paMessage->setCaption("CONTINUE Lot");
    const bool lotManagement = LotManagement && LotManagement->ActivateLotManagement;
    if (!lotManagement) {
        if (!HostSide || !HostSide->IsContinueReelAllowed()) {
            Box(m.GetMsgContinueLotDisabled(), "Start Lot - Lot Disabled");
            return;
        }
    }
    StartLotMode = 3;
    // The buttons stay off during the waits, so each way out below this line has to call
    // SetButtonsByLotState or the window could not be used or closed.
    DisableLotButtons();
    if (!TfrmConfirmSelection::Confirm(m.GetMsgConfirmContinueLotSelection())) {
        paMessage->setCaption("CONTINUE Lot cancel by user");
        Box(m.GetMsgContinueLotFailed(), "Start Lot");
        SetButtonsByLotState();
        return;
    }
    if (Settings) {
        Settings->TimeStampContinueLot = FormatDateTime("YYYYMMDD hh:mm:ss ampm", Now());
        // Set to false before the upload and to true after it has succeeded, so a failed or
        // interrupted continue leaves the program marked as not verified.
        Settings->TestProgramVerified = false;
    }
    paMessage->setCaption("CONTINUE Lot: Uploading test program");
    RequestContinueBarcodeInspection();
    const bool ok = lotManagement ? CanContinueLot() : TransmitContinueLotPrograms();
    if (!ok) {
        paMessage->setCaption("CONTINUE Lot fail. Uploading test program fail");
        SetButtonsByLotState();
        return;
    }
    paMessage->setCaption("CONTINUE Lot: Uploading test program successful");
    if (Settings) Settings->TestProgramVerified = true;
    if (Plc) {
        Plc->CheckManualModeAllowed();
        // A continue the PLC did not take leaves the lot as it stood: not running.
        if (!Plc->SendContinueLotCommand()) {
            Plc->StopRequest = true;
            paMessage->setCaption("CONTINUE Lot fail. PLC continue lot command refused");
            SetButtonsByLotState();
            return;
        }
    }
    ParseControlFile(txtEditControlFile->Text());
    if (lotManagement) {
        LotManagement->ContinueLot();
        ContinueTapeStationProducts();
    } else if (HostSide) {
        // The permission is set before the save so that the stored state already shows the lot as
        // allowed to run.
        HostSide->AllowMachineToRun = true;
        HostSide->SaveSettings(false);
        RunHostLotContinue();
    }
    paMessage->setCaption("CONTINUE Lot: Completed successfully");
    SetSideBit();
    CloseWithoutConfirm = true;
    SetButtonsByLotState();
}

// Carries out what is pending: mode 1 is a tape station change and mode 2 a new lot. Other modes,
// such as 3 for a continued lot, merely refresh the buttons, although the bin slip grouping is
// reloaded in each case.
void TfrmStartLot::btnOKClick(vcl::TObject*)
{
    // Both of OK's steps reach the machine (a station change's tape settings, a new lot's pending
    // uploads and bin slip grouping): inside another step's wait neither runs.
    if (station::RefuseMotion("Start Lot")) return;
    BindSteps();
    if (Steps.ReloadBinSlipGrouping) Steps.ReloadBinSlipGrouping();
    if (StartLotMode == 1) {
        // Its box waits with the message loop running: OK pressed again would send the cleared
        // stations twice, and End Lot would end the lot under the change.
        const station::MotionHold motion("tape station change");
        LockSelection();
        TapeClearAllowed = false;
        SetButtonsByLotState();
        Box("You have made changes to Tape Station", "Start Lot - Tape Station");
        CarryTapedUnitsAndPublish();
        if (Settings) {
            // The settings are stored before the stations are sent, so the change remains on disk
            // even if the PLC refuses a station.
            Settings->SaveDefaultSettings();
            Settings->SaveLastUseData();
        }
        if (const int refused = SendClearedTapeSettings(true); refused > 0)
            Box(Messages().GetMsgSendFailed(),
                "Start Lot - Tape Station " + std::to_string(refused));
        StationCleared.fill(false);
    } else if (StartLotMode == 2) {
        paMessage->setCaption("NEW Lot: User click OK button");
        // The pending uploads and the reel setup wait with the message loop running: a lot step
        // pressed there (End Lot, Continue Lot, OK again) would run inside the new lot.
        const station::MotionHold motion(station::kNewLotStep);
        // A step that fails returns before the exit check at the end, so a lot that did not start
        // does not close the program from here.
        if (!RunNewLotPreparation() || !RunNewLotSteps()) return;
        RunFlag = false;
        CloseWithoutConfirm = true;
    }
    SetButtonsByLotState();
    CloseProgramIfRequested();
}

// Does nothing unless the control file check asked for an exit. Stop and alarm are requested
// first, so the machine has been told to halt before the main window closes.
void TfrmStartLot::CloseProgramIfRequested()
{
    if (!ExitAfterStart) return;
    if (Plc) {
        Plc->StopRequest = true;
        Plc->AlarmRequest = true;
    }
    if (StationMain()) StationMain()->CloseMainWindow();
}

// Ends the lot on one tester. Numbers outside 1 to 3 are ignored. With autolink on, the control
// file must also name the tester, so with "#T1" and "#T3" in it a call for tester 2 sends nothing.
void TfrmStartLot::SendEndLotToTester(int tester)
{
    if (tester < 1 || tester > 3) return;
    BindLinks();
    const std::array<bool, 4> active = ActiveTesters();
    const bool autolink = LotManagement && LotManagement->ActivateMultiTesterIpcAutolink;
    const char* codes[] = {"#T1", "#T2", "#T3"};
    if (autolink && !controlfile::Has(txtEditControlFile->Text(), codes[tester - 1])) return;
    if (active[size_t(tester - 1)] && Testers[size_t(tester - 1)])
        Testers[size_t(tester - 1)]->EndLot();
}

// Ends the lot just on testers marked as having taken it. The mark is removed after sending, so a
// second call does not end the same lot twice.
void TfrmStartLot::SendEndLotToStartedTesters()
{
    const std::array<bool, 4> active = ActiveTesters();
    for (size_t i = 0; i < 3; ++i)
        if (LotInfoSentToTester[i] && active[i] && Testers[i]) {
            Testers[i]->EndLot();
            LotInfoSentToTester[i] = false;
        }
}

// Reads the product's programs and, with lot management active, gives the lot to testers 1 to 3
// and waits for each to acknowledge. Without lot management it succeeds once the four fields are
// read. A tester that fails undoes the whole pass.
bool TfrmStartLot::SendAemulusLotInformation()
{
    BindLinks();
    if (txtEditChipType->Text().empty()) {
        Box("DeviceName is empty on selection !", "Start Lot - DeviceName Selection");
        return false;
    }
    db::TTable* t = ProductTable();
    if (!t || !t->Locate("ChipType", txtEditChipType->Text())) {
        Box("Unable to find DeviceName, please ensure DeviceName is available in TH recipe !",
            "Start Lot - DeviceName Finding");
        return false;
    }
    // An earlier quiet lookup may have left message boxes off, so they are turned on again for
    // this operator step.
    quiet_ = false;
    for (int site : {1, 3, 2, 4}) {
        const db::TField* f = t->FieldByName(kSiteFields[site - 1]);
        if (!ReadProgramField(site, f->AsString(), !f->IsNull())) return false;
    }
    if (!LotManagement || !LotManagement->ActivateLotManagement) return true;

    // Marks from an earlier lot are dropped before the first send, or a failure now would end the
    // lot on testers that have not yet taken this one.
    LotInfoSentToTester.fill(false);
    const bool autolink = LotManagement->ActivateMultiTesterIpcAutolink;
    // The setting is in seconds and the wait takes milliseconds: 30 becomes 30000.
    const int timeoutMs = int(LotManagement->TesterAutolinkTimeOut) * 1000;
    const std::array<bool, 4> active = ActiveTesters();
    // The default wait is installed only if none has been set, and it then stays for later lots.
    // It answers false when there is no status window to show.
    if (!AwaitLotAcknowledgement)
        AwaitLotAcknowledgement = [](int tester, int timeout) {
            if (!frmStatusIndication) return false;
            const AnsiString n = std::to_string(tester);
            const AnsiString caption = "Tester" + n + " - Aemulus RS232 Communication ";
            const AnsiString message =
                "Sending lot information to tester " + n + ", wait for tester acknowledgement...";
            // The tester window's wait closes the box on the tester's acknowledgement and offers
            // Cancel on a refusal or when the time-out has run down.
            if (frmTester) {
                frmTester->BeginTesterAcknowledgeWait(timeout, caption, message);
                frmTester->StartAcknowledgeTimer();
            } else {
                frmStatusIndication->setCaption(caption);
                frmStatusIndication->lblMessage->setCaption(message);
            }
            return frmStatusIndication->ShowModal() == vcl::mrOk;
        };
    // Every way out of a failed pass withdraws the lot from the testers that already took it,
    // so no tester is left running a lot the station never started.
    auto fail = [this](int tester) {
        // The failing tester carries no mark yet, because marks are set after the acknowledgement,
        // so it is ended separately. A zero means nothing was sent to the current tester and only
        // the earlier ones are withdrawn.
        if (tester) SendEndLotToTester(tester);
        SendEndLotToStartedTesters();
        return false;
    };
    const char* codes[] = {"#T1", "#T2", "#T3"};
    for (int n = 1; n <= 3; ++n) {
        const AnsiString num = std::to_string(n);
        const AnsiString caption = "Test No" + num + " - File Transmisison";
        // Under autolink the control file chooses the testers, and a chosen one whose port is not
        // active stops the lot. Without autolink the active ports choose, and an inactive tester
        // is just skipped.
        if (autolink) {
            if (!controlfile::Has(txtEditControlFile->Text(), codes[n - 1])) continue;
            if (!active[size_t(n - 1)]) {
                vcl::Dialogs::MessageBox("Please check TH Tester" + num +
                                             " RS232 com port activation and connectivty before "
                                             "start new lot !",
                                         caption, vcl::MB_OK | vcl::MB_ICONERROR);
                return fail(0);
            }
        } else if (!active[size_t(n - 1)]) {
            continue;
        }
        TMC300B* tester = Testers[size_t(n - 1)];
        if (!tester || tester->TesterType != 4) {
            Box("Wrong tester type ! Please select tester type as AE !",
                "Test No" + num + " - Tester Type");
            return fail(0);
        }
        if (!tester->LotInformationUpload(AemulusLotInfo, autolink)) {
            vcl::Dialogs::MessageBox(
                "Unable to send lot information to tester via TH RS232 com port !\r\nPlease check "
                "TH Tester" +
                    num +
                    " RS232 com port activation and connectivty before start new "
                    "lot !",
                caption, vcl::MB_OK | vcl::MB_ICONERROR);
            return fail(n);
        }
        if (!AwaitLotAcknowledgement(n, timeoutMs)) {
            vcl::Dialogs::MessageBox(
                "Error in transmitting data to tester !\r\nPlease ensure TH, Tester com port "
                "connectivity is workable !\r\nPlease ensure test recipe is available before "
                "start new lot process !",
                caption, vcl::MB_OK | vcl::MB_ICONERROR);
            return fail(n);
        }
        // From here on a later failure in the loop also ends the lot on this tester.
        LotInfoSentToTester[size_t(n - 1)] = true;
        if (!autolink) Box(Messages().GetMsgTransmissionOK(), caption);
    }
    return true;
}
