// What both programs' machine data setup windows share: the design rows of their pages (the
// high-yield limit and any other control of one program only are that program's own rows), the
// window's registry group, the feeder options, the Tube/Bin page's store and the copy of the
// pages into the settings object, "Consecutive EmptyPkt" under the PLC link's option lock.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "plc/PCPLC.h"
#include "plc/Retest.h"
#include "plc/StartUpOwed.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/MachineDataSettings.h"

#include <vector>

namespace {

using mdsettings::Messages;

// The design names of the tube labels "No. 1 :" .. "No. 24 :"; a window of fewer tubes has the
// first of them.
const char* const kTubeLabels[24] = {
    "Label2",  "Label3",  "Label4",  "Label5",  "Label6",  "Label7",  "Label8",  "Label9",
    "Label10", "Label11", "Label14", "Label15", "Label16", "Label17", "Label18", "Label20",
    "Label22", "Label24", "Label25", "Label26", "Label28", "Label29", "Label30", "Label31"};
// AddSharedRows and FindSharedControls index kTubeLabels with each tube number below kTubes, so a
// window with more tubes than names would read past the end of the table; this stops the build
// instead.
static_assert(TfrmMachineDataSetup::kTubes <= 24);

// Indexed by station number minus one. The array takes its size from kStations, so if that
// constant grew without new texts here, the added entries would be null pointers passed on as
// captions.
const char* const kTapePageCaptions[TfrmMachineDataSetup::kStations] = {
    "Tape No. 1", "Tape No. 2", "Tape No.3", "Tape No.4", "Tape No.5", "Tape No.6"};

}  // namespace

// Appends to the caller's vector without clearing it, so a program's own rows can stand in the
// same list. The rows are descriptions that BuildWindow hands to Build, and each names its parent
// as a string in In(), so renaming a group or page means changing the In() of everything placed
// inside it.
void TfrmMachineDataSetup::AddSharedRows(std::vector<vcl::design::Row<TfrmMachineDataSetup>>& rows)
{
    using namespace vcl;
    using F = TfrmMachineDataSetup;

    // The pages end at 420 of the form's 466 pixels of client height, which leaves a strip for the
    // three form buttons at 428 to 458.
    rows.push_back(VCL_ROW(ctlMachineSetup).Bounds(0, 0, 640, 420));
    // Takes the row by value so that it can be adjusted and moved into the vector. It is a generic
    // lambda because the page rows differ in type from one macro use to the next.
    const auto page = [&](auto row, const char* caption) {
        rows.push_back(std::move(row.In("ctlMachineSetup").Caption(caption)));
    };

    // Clamps
    page(VCL_ROW(ctlTabClampsActive), "Clamps");
    rows.push_back(VCL_ROW_OF(TLabel, "lblClampTitle")
                       .In("ctlTabClampsActive")
                       .Caption("Activate/ Deactivate Clamper At Main Turner I - MainTurner II "
                                "will be affected too ")
                       .Bounds(8, 8, 600, 18));
    rows.push_back(VCL_ROW_OF(TLabel, "lblClampNote")
                       .In("ctlTabClampsActive")
                       .Caption("Note: the changes will only take effect after reference the "
                                "servo motors.")
                       .Bounds(8, 30, 600, 18));
    // Four pairs of headings, 150 pixels apart, to match the columns of the clamp boxes below.
    // With five boxes to a column they head up to 20 clamps.
    for (int c = 0; c < 4; ++c) {
        const AnsiString n = IntToStr(c + 1);
        rows.push_back(VCL_ROW_OF(TLabel, ("lblClampPos" + n).c_str())
                           .In("ctlTabClampsActive")
                           .Caption("Clamp Pos. ")
                           .Bounds(8 + 150 * c, 56, 70, 18));
        rows.push_back(VCL_ROW_OF(TLabel, ("lblClampActive" + n).c_str())
                           .In("ctlTabClampsActive")
                           .Caption("Active")
                           .Bounds(84 + 150 * c, 56, 50, 18));
    }
    rows.push_back(VCL_ROWS(ChkBoxClamp, "ChkBoxClamp#Active", 1, kClamps)
                       .In("ctlTabClampsActive")
                       .Init([](TCheckBox& b, int n) {
                           // Fills downwards, five to a column. Clamp 7 gives column 6 / 5 = 1 and
                           // row 6 % 5 = 1, so it stands at 158, 106. The same 150 pixel step is
                           // used by the headings, so the two must change together.
                           const int column = (n - 1) / 5, row = (n - 1) % 5;
                           b.SetBounds(8 + 150 * column, 80 + 26 * row, 120, 20);
                           // Numbers below 10 get a second space after the dot, to take the place
                           // of the missing digit.
                           b.setCaption(n < 10 ? "No.  " + IntToStr(n) + " :"
                                               : "No." + IntToStr(n) + " :");
                           // Odd numbers can be ticked by the operator and even ones start
                           // disabled. A disabled box still takes part in loading and saving:
                           // ShowSettingsAtMaking sets its tick and ApplyPagesToSettings copies it
                           // back.
                           b.setEnabled(n % 2 == 1);
                       }));

    // Tape No. 1 .. 6
    for (int s = 1; s <= kStations; ++s) {
        // The station number becomes part of each control name on the page, and FindSharedControls
        // puts the same names together again to look the controls up. A change of spelling here
        // has to be made there too.
        const AnsiString n = IntToStr(s);
        const AnsiString tab = "ctlTabTapeNo" + n;
        rows.push_back(VCL_ROW_OF(TTabSheet, tab.c_str())
                           .In("ctlMachineSetup")
                           .Caption(kTapePageCaptions[s - 1]));
        const AnsiString reel = "grpReelInformation" + n, bins = "grpTapeBinAssignment" + n;
        rows.push_back(VCL_ROW_OF(TGroupBox, reel.c_str())
                           .In(tab)
                           .Caption("Reel Information")
                           .Bounds(8, 8, 280, 140));
        rows.push_back(VCL_ROW_OF(TLabel, ("lblReelDescription" + n).c_str())
                           .In(reel)
                           .Caption("Description")
                           .Bounds(8, 20, 100, 18));
        rows.push_back(VCL_ROW_OF(TLabel, ("lblReelQuantity" + n).c_str())
                           .In(reel)
                           .Caption("Quantity")
                           .Bounds(150, 20, 100, 18));
        const char* labels[3] = {"Tape Size :", "Leader :", "Trailer :"};
        // Runs parallel to the labels above: the same index picks the caption and the name ending.
        // Station 3 with r = 2 gives "Trailer :" beside txtMEditTape3TrailerSet.
        const char* edits[3] = {"SizeSet", "LeaderSet", "TrailerSet"};
        for (int r = 0; r < 3; ++r) {
            rows.push_back(VCL_ROW_OF(TLabel, ("lblTape" + n + edits[r]).c_str())
                               .In(reel)
                               .Caption(labels[r])
                               .Bounds(8, 46 + 28 * r, 100, 18));
            // The edit stands two pixels above its label's top, so the text lines up with the
            // taller box.
            rows.push_back(VCL_ROW_OF(TMaskEdit, ("txtMEditTape" + n + edits[r]).c_str())
                               .In(reel)
                               .Bounds(150, 44 + 28 * r, 80, 22)
                               .Init([r](TMaskEdit& e) {
                                   // In a VCL mask each 9 is an optional digit, the 0 in the
                                   // second field leaves mask literals out of Text, and the last
                                   // field is the blank character. The tape size therefore holds
                                   // up to four digits, leader and trailer up to three.
                                   e.setEditMask(r == 0 ? "9999;0; " : "999;0; ");
                                   // Read-only stops typing but not setText, so the code can still
                                   // fill the edit from the settings while it is locked.
                                   e.setReadOnly(true);
                               }));
        }
        rows.push_back(VCL_ROW_OF(TGroupBox, bins.c_str())
                           .In(tab)
                           .Caption("Tape Bin Assignment")
                           .Bounds(300, 8, 300, 330));
        rows.push_back(VCL_ROW_OF(TLabel, ("lblTapeTesterBin" + n).c_str())
                           .In(bins)
                           .Caption("Tester Bin No.")
                           .Bounds(120, 20, 100, 18));
        // One label and one edit per bin, 28 pixels apart; bin 4 has its edit at 42 + 28 * 3 =
        // 126. The name carries both numbers, so station 2, bin 3 is txtMETape2MCResult3.
        for (int b = 1; b <= kTapeBins; ++b) {
            const AnsiString m = IntToStr(b);
            rows.push_back(VCL_ROW_OF(TLabel, ("lblTape" + n + "Bin" + m).c_str())
                               .In(bins)
                               .Caption("No. " + m + " :")
                               .Bounds(8, 44 + 28 * (b - 1), 100, 18));
            rows.push_back(VCL_ROW_OF(TMaskEdit, ("txtMETape" + n + "MCResult" + m).c_str())
                               .In(bins)
                               .Bounds(120, 42 + 28 * (b - 1), 80, 22)
                               .Init([](TMaskEdit& e) {
                                   e.setEditMask("9999;0; ");
                                   e.setReadOnly(true);
                               }));
        }
    }

    // Tube/Bin
    page(VCL_ROW(ctlTabTube).Tag(kTubeBinLevel), "Tube/Bin");
    rows.push_back(VCL_ROW(lblTubeLimit)
                       .In("ctlTabTube")
                       .Caption("Tube/ Non Sorter Bin Limit")
                       .Bounds(8, 12, 180, 18));
    // The mask limits the length and not the value: 9999 fits into it, so the range named in the
    // hint has to be checked on its own. Here the blank character is 0, so unfilled places show as
    // zeros.
    rows.push_back(VCL_ROW(meTubeLimit)
                       .In("ctlTabTube")
                       .Bounds(190, 8, 60, 22)
                       .Hint("Tube Limit (1 to 2000)")
                       .ShowHint(true)
                       .Init([](TMaskEdit& e) { e.setEditMask("9999;1;0"); }));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpTubeBinAssignment")
                       .In("ctlTabTube")
                       .Caption("Tube/Bin Bin Assignment")
                       .Bounds(8, 40, 620, 340));
    for (int c = 0; c < 3; ++c)
        rows.push_back(VCL_ROW_OF(TLabel, ("lblTubeTesterBin" + IntToStr(c + 1)).c_str())
                           .In("grpTubeBinAssignment")
                           .Caption("Tester Bin No.")
                           .Bounds(90 + 200 * c, 18, 100, 18));
    // Eight tubes to a column, in three columns under the three headings, which is room for the 24
    // names of the table.
    for (int t = 0; t < kTubes; ++t) {
        const int column = t / 8, row = t % 8;
        // The name comes from the table because the design numbers have gaps: the eleventh tube, t
        // = 10, is "Label14", although its caption reads "No. 11 :".
        rows.push_back(VCL_ROW_OF(TLabel, kTubeLabels[t])
                           .In("grpTubeBinAssignment")
                           .Caption("No. " + IntToStr(t + 1) + " :")
                           .Bounds(8 + 200 * column, 44 + 36 * row, 70, 18));
    }
    rows.push_back(VCL_ROWS(meTubeBinNo, "meTube#BinNo", 1, kTubes)
                       .In("grpTubeBinAssignment")
                       .Init([](TMaskEdit& e, int n) {
                           // Here n counts from 1 where the label loop counts from 0, hence the n
                           // - 1. Tube 10 gives column 1, row 1 and an edit at 290, 76, next to
                           // its label at 208, 80.
                           const int column = (n - 1) / 8, row = (n - 1) % 8;
                           e.SetBounds(90 + 200 * column, 40 + 36 * row, 60, 22);
                           e.setEditMask("9999;1;0");
                           // Sets the starting state; SetTubeBinEditsReadOnly changes it later.
                           // While an edit is locked, meTubeBinNoEnter tells the operator that a
                           // password is needed.
                           e.setReadOnly(kTubeEditsLocked);
                       })
                       .OnEnter(&F::meTubeBinNoEnter));

    page(VCL_ROW(ctlTabTape8), "Tape No.8");

    // Bin Sorter
    page(VCL_ROW(ctlTabBinSorter), "Bin Sorter");
    rows.push_back(VCL_ROW_OF(TLabel, "lblMaximumLimit")
                       .In("ctlTabBinSorter")
                       .Caption("Maximum Limit : 32000")
                       .Bounds(8, 8, 200, 18));
    rows.push_back(
        VCL_ROW_OF(TGroupBox, "grpBinSorterLimit").In("ctlTabBinSorter").Bounds(8, 32, 300, 60));
    rows.push_back(VCL_ROW(lblSetting)
                       .In("grpBinSorterLimit")
                       .Caption("Bin Sorter Limit")
                       .Bounds(8, 24, 140, 18));
    // Five digits are needed for a limit up to 32000. As on the Tube/Bin page the mask does not
    // keep the range, since 99999 fits as well.
    rows.push_back(VCL_ROW(meBinLimit)
                       .In("grpBinSorterLimit")
                       .Bounds(160, 20, 70, 22)
                       .Hint("Set Bin Container Limit (1 to 32000)")
                       .ShowHint(true)
                       .Init([](TMaskEdit& e) { e.setEditMask("99999;1;0"); }));
    // Activate Tape Stations
    page(VCL_ROW(ctlTabActivate), "Activate Tape Stations");
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpActivateTapeStations")
                       .In("ctlTabActivate")
                       .Caption("Activate / De-activate Tape Stations")
                       .Bounds(8, 8, 260, 200));
    // No click handler is given here: FindSharedControls attaches one per box, because the handler
    // needs the station number. The boxes start disabled, and their ticks are set from the
    // settings when the window is made.
    rows.push_back(
        VCL_ROWS(chkTS, "chkTS#", 1, kStations)
            .In("grpActivateTapeStations")
            .Caption("Tape Station No #")
            .Enabled(false)
            .Init([](TCheckBox& b, int n) { b.SetBounds(12, 24 + 28 * (n - 1), 200, 20); }));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpDefaultReelInformation")
                       .In("ctlTabActivate")
                       .Caption("Reel Information")
                       .Bounds(280, 8, 300, 150));
    rows.push_back(VCL_ROW_OF(TLabel, "lblDefaultDescription")
                       .In("grpDefaultReelInformation")
                       .Caption("Description")
                       .Bounds(8, 20, 100, 18));
    rows.push_back(VCL_ROW_OF(TLabel, "lblDefaultQuantity")
                       .In("grpDefaultReelInformation")
                       .Caption("Quantity")
                       .Bounds(150, 20, 100, 18));
    rows.push_back(VCL_ROW(lblDefaultLeader)
                       .In("grpDefaultReelInformation")
                       .Caption("Default Leader :")
                       .Bounds(8, 46, 120, 18));
    // Three digits, the same as the leader edits of the tape pages, so a default fits into them.
    rows.push_back(VCL_ROW(txtMEDefaultLeader)
                       .In("grpDefaultReelInformation")
                       .Bounds(150, 44, 60, 22)
                       .Init([](TMaskEdit& e) { e.setEditMask("999;0; "); }));
    rows.push_back(VCL_ROW(lblDefaultTrailer)
                       .In("grpDefaultReelInformation")
                       .Caption("Default Trailer :")
                       .Bounds(8, 74, 120, 18));
    rows.push_back(VCL_ROW(txtMEDefaultTrailer)
                       .In("grpDefaultReelInformation")
                       .Bounds(150, 72, 60, 22)
                       .Init([](TMaskEdit& e) { e.setEditMask("999;0; "); }));
    rows.push_back(VCL_ROW(chkTapeConEmptyPocket)
                       .In("grpDefaultReelInformation")
                       .Caption("Consecutive EmptyPkt")
                       .Bounds(8, 104, 200, 20));

    // Retest Feature
    page(VCL_ROW(ctlTabRetest), "Retest Feature");
    rows.push_back(VCL_ROW_OF(TLabel, "lblRetestNote")
                       .In("ctlTabRetest")
                       .Caption("This feature can measured up to about 60,000 units.")
                       .Bounds(8, 8, 400, 18));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpRetestFeature")
                       .In("ctlTabRetest")
                       .Caption("Retest Feature")
                       .Bounds(8, 32, 280, 170));
    rows.push_back(VCL_ROW_OF(TLabel, "lblSelectRetestBin")
                       .In("grpRetestFeature")
                       .Caption("Select Bin No for re-Test")
                       .Bounds(8, 20, 200, 18));
    rows.push_back(VCL_ROW_OF(TLabel, "lbl1stBin")
                       .In("grpRetestFeature")
                       .Caption("1st Bin No")
                       .Bounds(8, 48, 80, 18));
    rows.push_back(VCL_ROW_OF(TLabel, "lbl2ndBin")
                       .In("grpRetestFeature")
                       .Caption("2nd Bin No")
                       .Bounds(8, 78, 80, 18));
    // Shared by both boxes. The drop-down list style rules out free text, and because the entries
    // run from 0 to 20 without gaps, the index of an entry equals its bin number.
    const auto bins = [](TComboBox& c) {
        c.setStyle(csDropDownList);
        for (int b = 0; b <= 20; ++b) c.Items()->Add(IntToStr(b));
    };
    rows.push_back(VCL_ROW(cmbBin1)
                       .In("grpRetestFeature")
                       .Bounds(100, 44, 60, 22)
                       .Init(bins)
                       .OnClick(&F::cmbBin1Click));
    rows.push_back(VCL_ROW(cmbBin2)
                       .In("grpRetestFeature")
                       .Bounds(100, 74, 60, 22)
                       .Init(bins)
                       .OnClick(&F::cmbBin2Click));
    rows.push_back(VCL_ROW(chkActivateRetest)
                       .In("grpRetestFeature")
                       .Caption("Activate Retest")
                       .Bounds(8, 106, 150, 20)
                       .OnClick(&F::chkActivateRetestClick));
    rows.push_back(VCL_ROW(btnRetest)
                       .In("grpRetestFeature")
                       .Caption("Download")
                       .Bounds(170, 130, 90, 28)
                       .OnClick(&F::btnRetestClick));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpRetestRateMonitoring")
                       .In("ctlTabRetest")
                       .Caption("Retest Rate Monitoring")
                       .Bounds(300, 32, 320, 170));
    rows.push_back(VCL_ROW_OF(TLabel, "lblRatePercent")
                       .In("grpRetestRateMonitoring")
                       .Caption("%")
                       .Bounds(200, 20, 40, 18));
    rows.push_back(VCL_ROW_OF(TLabel, "lblRateQuantity")
                       .In("grpRetestRateMonitoring")
                       .Caption("Quantity")
                       .Bounds(100, 20, 80, 18));
    rows.push_back(VCL_ROW_OF(TLabel, "lblRetestPercentageAlarm")
                       .In("grpRetestRateMonitoring")
                       .Caption("Retest Percentage Alarm")
                       .Bounds(8, 136, 160, 18));
    // The five read-out labels differ in their place alone: the quantity column starts at 100, the
    // percentage column at 200. They show "0" until something sets them.
    const auto monitor = [&](auto row, int left, int top) {
        rows.push_back(
            std::move(row.In("grpRetestRateMonitoring").Caption("0").Bounds(left, top, 80, 20)));
    };
    monitor(VCL_ROW(lbl1stBinNo), 100, 44);
    monitor(VCL_ROW(lbl2ndBinNo), 100, 72);
    monitor(VCL_ROW(lblTotal), 100, 100);
    monitor(VCL_ROW(lbl1stBinNoRate), 200, 44);
    monitor(VCL_ROW(lbl2ndBinNoRate), 200, 72);
    // This is a label on a white ground, so nothing can be typed into it; the double-click is the
    // one input its row connects.
    rows.push_back(VCL_ROW(lblRetestRateLimit)
                       .In("grpRetestRateMonitoring")
                       .Caption("0.000")
                       .Color(clWhite)
                       .Bounds(200, 134, 80, 20)
                       .OnDblClick(&F::lblRetestRateLimitDblClick));
    // This tick holds when there is no retest feature object; otherwise ShowSettingsAtMaking
    // replaces it with the object's own switch.
    rows.push_back(VCL_ROW(chkRetestMechanical)
                       .In("ctlTabRetest")
                       .Caption("Retest with Mechanical")
                       .Bounds(8, 214, 200, 20)
                       .Init([](TCheckBox& b) { b.setChecked(true); }));
    rows.push_back(VCL_ROW_OF(TLabel, "lblRetestQty")
                       .In("ctlTabRetest")
                       .Caption("Retest Qty (0 to disable)")
                       .Bounds(8, 244, 160, 18));
    // A plain edit without a mask, so it can hold text that is not a number. SaveRetestFeature
    // leaves the stored quantity alone in that case.
    rows.push_back(VCL_ROW(editRetestQty).In("ctlTabRetest").Caption("0").Bounds(170, 240, 60, 22));

    // QA Sampling
    page(VCL_ROW(ctlTabQASampling), "QA Sampling");
    rows.push_back(VCL_ROW_OF(TLabel, "lblQASamplingSize")
                       .In("ctlTabQASampling")
                       .Caption("QA Sampling Size")
                       .Bounds(8, 12, 120, 18));
    rows.push_back(
        VCL_ROW(txtQASamplingSize).In("ctlTabQASampling").Caption("1000").Bounds(130, 8, 70, 22));
    rows.push_back(VCL_ROW(btnQA)
                       .In("ctlTabQASampling")
                       .Caption("Execute")
                       .Bounds(210, 6, 80, 26)
                       .OnClick(&F::btnQAClick));

    // QA Tape Sample
    page(VCL_ROW(ctlTabTapeSample), "QA Tape Sample");
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpActivateSampling")
                       .In("ctlTabTapeSample")
                       .Caption("Activate Sampling Process")
                       .Bounds(8, 8, 260, 220));
    rows.push_back(
        VCL_ROWS(btnTSSampling, "btnTS#Sampling", 1, kStations)
            .In("grpActivateSampling")
            .Caption("Tape Station #")
            .Init([](TButton& b, int n) { b.SetBounds(12, 24 + 32 * (n - 1), 200, 26); }));

    // Feeder
    page(VCL_ROW(ctlTabFeeder), "Feeder");
    // Options 1 and 1.1 depend on each other through their click handlers: 1.1 cannot stay ticked
    // without 1.
    rows.push_back(
        VCL_ROW(chkLotEndClearFeeder)
            .In("ctlTabFeeder")
            .Caption("Option 1: Activate mainform->End Lot with Clear Input Feeder Option")
            .Bounds(8, 12, 560, 20)
            .OnClick(&F::chkLotEndClearFeederClick));
    // Independent of the other two options: it has no click handler here and no handler in this
    // group changes it.
    rows.push_back(VCL_ROW(chkLotEndTriggerSLEndLot)
                       .In("ctlTabFeeder")
                       .Caption("Option 2: Allow mainform->End Lot to trigger startlot->End Lot")
                       .Hint("Cannot work for Twin machine")
                       .ShowHint(true)
                       .Bounds(8, 72, 560, 20));
    // Indented and set between options 1 and 2 by its bounds, since it refines option 1.
    rows.push_back(VCL_ROW(chkAutomatedEndLotWithClearFeed)
                       .In("ctlTabFeeder")
                       .Caption("Option 1.1: Automated End Lot and Clear Input Feeder")
                       .Bounds(28, 40, 540, 20)
                       .OnClick(&F::chkAutomatedEndLotWithClearFeedClick));

    // The three buttons name no parent, so they belong to the form itself and stay in view
    // whichever page is open.
    rows.push_back(
        VCL_ROW(btnCancel).Caption("Cancel").Bounds(330, 428, 90, 30).OnClick(&F::btnCancelClick));
    rows.push_back(VCL_ROW(btnOK).Caption("OK").Bounds(430, 428, 90, 30).OnClick(&F::btnOKClick));
    rows.push_back(VCL_ROW(btnSaveAndSend)
                       .Caption("Save & Send")
                       .Bounds(530, 428, 100, 30)
                       .OnClick(&F::btnSaveAndSendClick));
}

void TfrmMachineDataSetup::BuildWindow(
    const std::vector<vcl::design::Row<TfrmMachineDataSetup>>& rows)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmMachineDataSetup")
              .Caption("Machine Setup")
              .Tag(kWindowLevel)
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .ClientSize(640, 466),
          rows);
    // Has to follow Build, because it looks up controls by name and attaches handlers to controls
    // that Build has just made.
    FindSharedControls();
}

// The making's first steps: the clamps, the tape-station activation reloaded (each box whose
// state changes runs its click), the default leader and trailer, the feeder options, the retest
// feature's page and the tape pages, then the "Clamps" page.
void TfrmMachineDataSetup::ShowSettingsAtMaking()
{
    using namespace mdsettings;
    // Without a settings object the clamp, station and feeder boxes and the default edits keep the
    // state their design rows gave them.
    if (TGlobalVariable* g = Settings()) {
        g->LoadClampSettings();
        // The load in the line before has to come first, since the ticks are read from the
        // settings fields it fills. The kClamp table holds pointers to members, one for each
        // clamp.
        for (int c = 0; c < kClamps; ++c) ChkBoxClamp[size_t(c)]->setChecked(g->*kClamp[size_t(c)]);
        g->LoadTapeStationActivation();
        // The click handlers were attached in FindSharedControls, so chkTSClick can run from here
        // before the operator has touched anything.
        for (int s = 0; s < kStations; ++s) chkTS[size_t(s)]->setChecked(g->*kActivated[size_t(s)]);
        txtMEDefaultLeader->setText(IntToStr(g->DefaultLeader));
        txtMEDefaultTrailer->setText(IntToStr(g->DefaultTrailer));
        ShowFeederOptions();
    }
    // A null result means there is no retest feature; the page then keeps the "0" and the ticked
    // box of its design rows.
    if (const CRetest* retest = RetestFeature()) {
        editRetestQty->setText(IntToStr(retest->RetestQty));
        chkRetestMechanical->setChecked(retest->RetestWithMechanical);
    }
    // The tape pages are refilled at every activation; filled now too, so a Save & Send before
    // the first activation reads the values in force rather than empty edits.
    ShowTapeSettings();
    TapeSampleRequest = {};
    ctlMachineSetup->setActivePage(ctlTabClampsActive);
}

// The registry group and the first hand-over to the soft PLC, whose failures show their own
// boxes. Beside a soft PLC that answers nothing, the tube limit is owed (plcstartup) and the bin
// limit and tube bins, which the PLC initialisation sends once the link is up, show no box.
void TfrmMachineDataSetup::LoadAndSendMachineData()
{
    // Must come before LoadTubeLimit, which writes this number to the registry when no value is
    // stored there. It also stays in force if the registry cannot be read, because that failure is
    // not reported.
    TubeLimit = 200;
    CreateMachineDataKey();
    LoadMachineData();
    // The limit has to be loaded before the hand-over below, or SendTubeLimit would run with the
    // starting value in place of the stored one.
    LoadTubeLimit();
    plcstartup::Run(
        this, [this] { return SendTubeLimit(); }, nullptr, plcstartup::TOnNewImage::Again);
    ShowMachineData();
    plcstartup::Held([this] { return SendBinLimit(); });
    plcstartup::Held([this] { return SendTubeBinNumbers(); });
    ApplyTapeStationActivation();
}

// Controls whose names are composed at run time have no member that their row fills, so they are
// fetched by name here. Boxes and buttons made as a numbered series, such as chkTS, are already in
// their arrays and just get their handlers.
void TfrmMachineDataSetup::FindSharedControls()
{
    using namespace vcl;
    ctlMachineSetup->OnChange = [this](TObject* s) { ctlMachineSetupChange(s); };
    for (int s = 0; s < kStations; ++s) {
        // Names and handlers count stations from 1, the arrays from 0: s = 1 fetches
        // "ctlTabTapeNo2" into ctlTabTapeNo[1].
        const AnsiString n = IntToStr(s + 1);
        ctlTabTapeNo[size_t(s)] = find<TTabSheet>("ctlTabTapeNo" + n);
        txtMEditTapeSizeSet[size_t(s)] = find<TMaskEdit>("txtMEditTape" + n + "SizeSet");
        txtMEditTapeLeaderSet[size_t(s)] = find<TMaskEdit>("txtMEditTape" + n + "LeaderSet");
        txtMEditTapeTrailerSet[size_t(s)] = find<TMaskEdit>("txtMEditTape" + n + "TrailerSet");
        for (int b = 0; b < kTapeBins; ++b)
            txtMETapeMCResult[size_t(s)][size_t(b)] =
                find<TMaskEdit>("txtMETape" + n + "MCResult" + IntToStr(b + 1));
        // The station index is captured by value. A reference to the loop variable would be
        // dangling by the time the box is clicked.
        chkTS[size_t(s)]->OnClick = [this, s](TObject*) { chkTSClick(s + 1); };
        btnTSSampling[size_t(s)]->OnClick = [this, s](TObject*) { btnTSSamplingClick(s + 1); };
    }
    for (int t = 0; t < kTubes; ++t) lblTube[size_t(t)] = find<TLabel>(kTubeLabels[t]);
    // Gives each tube its own number as bin until the registry is read, and keeps it if that read
    // fails. This resets the whole array, so the window has to be built before LoadMachineData
    // runs; the other way round the loaded bins would be lost.
    for (int t = 0; t < kTubes; ++t) TubeBinNo[size_t(t)] = t + 1;
    ctlTabTape8->setTabVisible(false);  // kept for its place among the pages
    ctlMachineSetup->setActivePage(ctlTabClampsActive);
}

void TfrmMachineDataSetup::ShowFeederOptions()
{
    const TGlobalVariable* g = Settings();
    if (!g) return;
    chkLotEndClearFeeder->setChecked(g->LotEndClearFeedingOption);
    chkAutomatedEndLotWithClearFeed->setChecked(g->AutomatedEndLotWithClearFeed);
    chkLotEndTriggerSLEndLot->setChecked(g->LotEndTriggerSLEndLot);
}

// Writes the first set of values, a bin limit of 2000 and bin t for tube t, and does so just when
// the key is absent, so stored values are not overwritten. The tube limit is left to
// LoadTubeLimit.
void TfrmMachineDataSetup::CreateMachineDataKey()
{
    try {
        TRegistry reg;
        if (reg.KeyExists(RegistryKey)) return;
        reg.OpenKey(RegistryKey, true);
        reg.WriteInteger("BinLimit", 2000);
        for (int t = 1; t <= kTubes; ++t) reg.WriteInteger("Tube" + IntToStr(t) + "BinNo", t);
    } catch (const std::exception&) {
        // The failure ends with the box; the method returns nothing, so the caller goes on to
        // load, which has an error box of its own.
        Box(Messages().GetMsgRegistryNotSetUp(), "Machine Data Setup - Registry Setup");
    }
}

// Reads the bin limit and the tube bins into the members. If a read throws part way, the values
// already read stay and the rest keep what they held before.
bool TfrmMachineDataSetup::LoadMachineData()
{
    try {
        TRegistry reg;
        reg.OpenKey(RegistryKey, true);
        // Reads a value or, if it is missing, stores the fallback and returns it, so an incomplete
        // key is filled up while loading. With "Tube9BinNo" missing, 9 is written and tube 9 gets
        // bin 9. The fallbacks match the values CreateMachineDataKey writes.
        const auto value = [&](const AnsiString& name, int fallback) {
            if (reg.ValueExists(name)) return reg.ReadInteger(name);
            reg.WriteInteger(name, fallback);
            return fallback;
        };
        BinLimit = value("BinLimit", 2000);
        for (int t = 1; t <= kTubes; ++t)
            TubeBinNo[size_t(t - 1)] = value("Tube" + IntToStr(t) + "BinNo", t);
        return true;
    } catch (const std::exception&) {
        Box(Messages().GetMsgRegistryGetFailed(), "Machine Data Setup - Get Registry");
        return false;
    }
}

// Stores the bin limit and the tube bins together, whichever page asked for it, so both members
// must hold accepted values at the time of the call. The writes follow one another without a
// rollback: a failure part way leaves the earlier ones in place.
bool TfrmMachineDataSetup::SaveMachineData()
{
    try {
        TRegistry reg;
        reg.OpenKey(RegistryKey, true);
        reg.WriteInteger("BinLimit", BinLimit);
        for (int t = 1; t <= kTubes; ++t)
            reg.WriteInteger("Tube" + IntToStr(t) + "BinNo", TubeBinNo[size_t(t - 1)]);
        return true;
    } catch (const std::exception&) {
        Box(Messages().GetMsgRegistrySaveFailed(), "Machine Data Setup - Save Registry");
        return false;
    }
}

// Uses the present TubeLimit as the default, so the caller has to set it beforehand. Failure is
// reported by the result alone, with no box, and the member then keeps its value.
bool TfrmMachineDataSetup::LoadTubeLimit()
{
    try {
        TRegistry reg;
        reg.OpenKey(RegistryKey, true);
        if (reg.ValueExists("TubeLimit"))
            TubeLimit = reg.ReadInteger("TubeLimit");
        else
            reg.WriteInteger("TubeLimit", TubeLimit);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Kept apart from SaveMachineData so that the limit can be stored on its own, after its own
// hand-over to the soft PLC.
bool TfrmMachineDataSetup::SaveTubeLimit()
{
    try {
        TRegistry reg;
        reg.OpenKey(RegistryKey, true);
        reg.WriteInteger("TubeLimit", TubeLimit);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Locks or frees the tube edits together. They are made read-only and not disabled because a
// disabled edit cannot get the focus, and meTubeBinNoEnter would then never run to explain the
// lock.
void TfrmMachineDataSetup::SetTubeBinEditsReadOnly(bool readOnly)
{
    for (vcl::TMaskEdit* e : meTubeBinNo) e->setReadOnly(readOnly);
}

void TfrmMachineDataSetup::meTubeBinNoEnter(vcl::TObject* sender)
{
    // The cast gives null for a sender that is not a mask edit, and then nothing is shown.
    auto* edit = dynamic_cast<vcl::TMaskEdit*>(sender);
    if (edit && edit->ReadOnly())
        Box(Messages().GetMsgLevel8PasswordRequired(), "Machine Data Setup - TubeBin");
}

void TfrmMachineDataSetup::chkLotEndClearFeederClick(vcl::TObject*)
{
    // Half of the rule that option 1.1 needs option 1: clearing 1 clears 1.1. The click this sets
    // off finds 1.1 unticked and does nothing, so the two handlers do not call each other in a
    // circle.
    if (!chkLotEndClearFeeder->Checked()) chkAutomatedEndLotWithClearFeed->setChecked(false);
}

void TfrmMachineDataSetup::chkAutomatedEndLotWithClearFeedClick(vcl::TObject*)
{
    // The other half: ticking 1.1 ticks 1. Clearing 1.1 leaves option 1 as it is, so option 1 can
    // be used alone.
    if (chkAutomatedEndLotWithClearFeed->Checked()) chkLotEndClearFeeder->setChecked(true);
}

// Copies the pages into the settings object, then has it store them. The bin limit, the tube limit
// and the tube bins are not part of this; they are members of the window with their own saves.
bool TfrmMachineDataSetup::ApplyPagesToSettings()
{
    using namespace mdsettings;
    TGlobalVariable* g = Settings();
    // Leaves before anything is copied or saved, so false can also mean that there was no settings
    // object.
    if (!g) return false;
    // Every edit has been checked (CheckFields) or filled from the settings themselves, so a
    // text that does not read keeps the value in force rather than storing a guess.
    const auto take = [](vcl::TMaskEdit* e, int& into) {
        if (const auto n = mdfields::ReadNumber(e->Text())) into = *n;
    };
    for (size_t s = 0; s < kStations; ++s) {
        // Edits and member pointers share the same indices: s = 1, b = 2 pairs txtMETape2MCResult3
        // with the field kMCResult[1][2] points to. The order of the pointer tables therefore
        // decides where each value ends up.
        for (size_t b = 0; b < kTapeBins; ++b) take(txtMETapeMCResult[s][b], g->*kMCResult[s][b]);
        take(txtMEditTapeSizeSet[s], g->*kSize[s]);
        take(txtMEditTapeLeaderSet[s], g->*kLeader[s]);
        take(txtMEditTapeTrailerSet[s], g->*kTrailer[s]);
    }
    for (size_t c = 0; c < kClamps; ++c) g->*kClamp[c] = ChkBoxClamp[c]->Checked();
    // Each holder flag follows its clamp flag. The pass reads the settings and not the boxes, so
    // it has to come after the clamp flags are stored.
    for (size_t c = 0; c < kClamps; ++c) g->*kHolder[c] = g->*kClamp[c];
    for (size_t s = 0; s < kStations; ++s) g->*kActivated[s] = chkTS[s]->Checked();
    g->LotEndClearFeedingOption = chkLotEndClearFeeder->Checked();
    g->AutomatedEndLotWithClearFeed = chkAutomatedEndLotWithClearFeed->Checked();
    g->LotEndTriggerSLEndLot = chkLotEndTriggerSLEndLot->Checked();
    g->SaveDefaultSettings();
    take(txtMEDefaultLeader, g->DefaultLeader);
    take(txtMEDefaultTrailer, g->DefaultTrailer);
    return g->SaveTapeSettings();
}

// A value the soft PLC refused goes back to the one in force: left in the object, the next
// Save & Send of another page would store it through SaveMachineData, unsent and unaudited.
bool TfrmMachineDataSetup::SaveTubeBinPage(bool& limitStored, bool& binsStored)
{
    // Kept because the send takes no argument: the new limit has to be in the member before it is
    // sent. With 200 in force and 500 refused, TubeLimit is 500 during the send and 200 again
    // afterwards.
    const int limitBefore = TubeLimit;
    // Takes the number out without testing for an unreadable text, so the edits of this page must
    // have been checked before the call.
    TubeLimit = *mdfields::ReadNumber(meTubeLimit->EditText());
    // The && keeps the order: the registry is written after the soft PLC has accepted the limit,
    // and a refused limit is not stored at all. The tube bins below are handled whatever the
    // outcome here.
    limitStored = SendTubeLimit() && SaveTubeLimit();
    if (!limitStored) TubeLimit = limitBefore;
    // A full copy of the array, so that a refusal brings back all tubes at once and not a mixture
    // of old and new bins.
    const auto binsBefore = TubeBinNo;
    for (int t = 0; t < kTubes; ++t)
        TubeBinNo[size_t(t)] = *mdfields::ReadNumber(meTubeBinNo[size_t(t)]->EditText());
    const bool sent = SendTubeBinNumbers();
    if (!sent) TubeBinNo = binsBefore;
    // Sent and stored are told apart: if the soft PLC takes the bins but the registry write fails,
    // binsStored is false while the method returns true. The result speaks for the bins alone; the
    // limit is reported through limitStored.
    binsStored = sent && SaveMachineData();
    return sent;
}

// The retest feature object takes the page's quantity and mechanical-retest switch, which it
// keeps for the retest sequence (it was saved with its start-up values before).
void TfrmMachineDataSetup::SaveRetestFeature()
{
    CRetest* retest = RetestFeature();
    // Without a retest feature there is nothing to hold or store the values, so the page's entries
    // are ignored.
    if (!retest) return;
    // Both fields have to be set before SaveToRegistry, which takes no arguments. A text that does
    // not read as a number leaves the former quantity.
    if (const auto n = mdfields::ReadNumber(editRetestQty->Text())) retest->RetestQty = *n;
    retest->RetestWithMechanical = chkRetestMechanical->Checked();
    retest->SaveToRegistry();
}

void TfrmMachineDataSetup::SetConsecutiveEmptyPocket(TGlobalVariable& g)
{
    // The box is read before the change is handed over, so the callable passed on carries a plain
    // value and does not touch the window.
    const bool on = chkTapeConEmptyPocket->Checked();
    // The one assignment is written once and used on both paths. It holds the settings by
    // reference, so that object must still exist when the callable runs.
    const auto set = [&g, on] { g.UseTapeConsecutiveEmptyPocket = on; };
    // With a soft PLC the change goes through its option setting call and not straight into the
    // flag; without one there is no link to guard against and the flag is set directly.
    if (TPCPLC* plc = Plc())
        plc->ChangeOptionSetting(set);
    else
        set();
}
