// The variant's reel setup dialog: the station choice, OK without a reader, and Abort Reel
// clearing the station's reel-scanned bit in the soft PLC's DB52, and the scan of a station's
// reel label through the scanner window against the reel scanner simulator.
#include "ui/lot/Barcode.h"

#include "core/GlobalVariable.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/BarcodeLabel.h"
#include "links/scan/BarcodeLabelFixed.h"
#include "links/scan/Scanner.h"
#include "model/DMChip.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/PtyPair.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the reel setup dialog by calling its click handlers directly and checks what reaches the
// lot form, the settings, the message boxes and the soft PLC. The base fixture joins the dialog to
// a lot form, a PLC link and a DB52 image; one derived fixture adds a scanner window talking over
// a pty to a simulated reader, another lets the lot form open the dialog itself. The link lambdas
// read side_ and force_ at each call, so a test sets them before the click. A station is picked by
// radio index 6 - station, with -1 for none.
class VariantReelDialog : public SoftPlcFixture {
protected:
    VariantReelDialog()
    {
        // With all six stations activated, a refusal in a test comes from the dual-lot side or a
        // missing choice, not from a station switched off.
        settings_.ActivatedTS1 = settings_.ActivatedTS2 = settings_.ActivatedTS3 = true;
        settings_.ActivatedTS4 = settings_.ActivatedTS5 = settings_.ActivatedTS6 = true;
        TBarcodeFormLinks& l = dialog_.Links;
        l.Settings = &settings_;
        l.StartLot = &lot_;
        l.Plc = &plc_;
        l.UserSettings = &db52_;
        l.DualLotSide = [this] { return side_; };
        l.ForceNewTapeReelScan = [this] { return force_; };
        l.Preselection = [] {
            TReelSelection s{"BAU1234567", "GR1", "4000", {}};
            // MCResult counts from 1 while the lot form's TapeMCResultBin counts from 0:
            // MCResult[1] = 21 is expected later in bin 0 and MCResult[10] = 30 in bin 9.
            for (std::size_t i = 1; i <= 10; ++i) s.Taping.MCResult[i] = std::int16_t(i + 20);
            s.Taping.Leader = 55;
            s.Taping.Trailer = 66;
            s.Taping.ReelQty = 4000;
            return s;
        };
        db52_.Activate();
        db52_.ReadUserSettings();
        dialog_.FormShow(nullptr);
    }
    // Station n has bit n - 1 of byte 160, so station 3 is DB52.DBX160.2. The value comes from the
    // soft PLC and not from db52_, which shows that a change was really written.
    bool ReelScannedBit(int station) { return Get("DB52.DBX160." + std::to_string(station - 1)); }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCUserSettings db52_;
    TfrmStartLot lot_{nullptr};
    TfrmBarcode dialog_{nullptr};
    AnsiString side_;
    bool force_ = false;
};

TEST_F(VariantReelDialog, OkWithoutAStationTellsSoAndStaysOpen)
{
    dialog_.btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "No valid tape selected !");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "TapeReel Setup - Tape Validation");
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrNone);
    EXPECT_FALSE(lot_.TapeStationChanged[1]);
}

// Side A takes stations 1 and 2, side B stations 3 and 4, and station 5 is refused to both. For
// side A and station 3 the click handler finds index 3, puts it back to -1 and shows "Tape3 Not
// Activated !", although the fixture activates that station.
TEST_F(VariantReelDialog, TheDualLotSideRefusesTheOtherSidesStations)
{
    struct Case {
        const char* side;
        int station;
        bool accepted;
    };
    for (const Case c :
         {Case{"A", 1, true}, Case{"A", 2, true}, Case{"A", 3, false}, Case{"A", 4, false},
          Case{"A", 5, false}, Case{"A", 6, false}, Case{"B", 1, false}, Case{"B", 2, false},
          Case{"B", 3, true}, Case{"B", 4, true}, Case{"B", 5, false}, Case{"", 6, true}}) {
        side_ = c.side;
        // Boxes pile up over the cases, so a refusal is measured as one more than the count taken
        // here.
        const std::size_t before = dialogs_.boxes().size();
        dialog_.rgTapeSelection->setItemIndex(6 - c.station);
        dialog_.rgTapeSelectionClick(nullptr);
        EXPECT_EQ(dialog_.rgTapeSelection->ItemIndex(), c.accepted ? 6 - c.station : -1)
            << c.side << c.station;
        if (!c.accepted) {
            ASSERT_EQ(dialogs_.boxes().size(), before + 1);
            EXPECT_EQ(dialogs_.boxes().back().text,
                      "Tape" + std::to_string(c.station) + " Not Activated !");
            EXPECT_EQ(dialogs_.boxes().back().caption, "frmBarcode->TapeStationSelect");
        }
        dialog_.rgTapeSelection->setItemIndex(-1);
    }
}

// With the scan option unticked and no forced scan, OK hands the Preselection data to the station
// without a question. The quantity arrives as text in TapeQty and as a number in TapeSize.
TEST_F(VariantReelDialog, OkWithoutTheScanOptionHandsTheChosenSubTypeToTheStation)
{
    dialog_.rgTapeSelection->setItemIndex(6 - 3);
    dialog_.btnOKClick(nullptr);
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrOk);
    EXPECT_EQ(dialog_.SelectedTapeStation, 3u);
    EXPECT_EQ(lot_.TapeBauNo[3], "BAU1234567");
    EXPECT_EQ(lot_.TapeGroup[3], "GR1");
    EXPECT_EQ(lot_.TapeQty[3], "4000");
    EXPECT_EQ(lot_.TapeMCResultBin[3][0], 21);
    EXPECT_EQ(lot_.TapeMCResultBin[3][9], 30);
    EXPECT_EQ(lot_.TapeLeader[3], 55);
    EXPECT_EQ(lot_.TapeTrailer[3], 66);
    EXPECT_EQ(lot_.TapeSize[3], 4000);
    EXPECT_TRUE(lot_.TapeStationChanged[3]);
    EXPECT_TRUE(settings_.TS3NewReel);
    EXPECT_TRUE(dialogs_.boxes().empty());
}

// Cancel keeps the station's lot data, but the handler still clears the bit in DB52, requests a
// stop and ends the dialog with mrOk. Returning early on Cancel would fail here.
TEST_F(VariantReelDialog, AbortReelAnsweredCancelStillClearsTheReelScannedBit)
{
    force_ = true;
    // The pair (10, 4) is station 3's bit in the image, and the write carries it to DBX160.2.
    // Asserting it there first keeps the later check from passing on a bit that was not set.
    db52_.SetHandshakeBit(10, 4, true);
    ASSERT_TRUE(db52_.WriteUserSettings());
    ASSERT_TRUE(ReelScannedBit(3));
    lot_.TapeBauNo[3] = "KEPT";
    dialog_.rgTapeSelection->setItemIndex(6 - 3);
    dialogs_.answer(vcl::IDCANCEL);
    dialog_.btnAbortReelClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Are you sure want to clear selected Tape ?");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Tape Reel Setup - Clear Selection");
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrOk);
    EXPECT_EQ(lot_.TapeBauNo[3], "KEPT");
    EXPECT_FALSE(ReelScannedBit(3));
    EXPECT_TRUE(plc_.StopRequest);
}

}  // namespace

namespace {

constexpr int kPort = 9;

// Tape station 1 of the scanner window on a Microscan at the far end of a pty, the lot start's
// scan option ticked and the master host forcing a new reel scan.
class VariantReelDialogScan : public VariantReelDialog {
protected:
    VariantReelDialogScan() : sim_(pty_.FarFd(), reelscansim::ReelScanner::Kind::Microscan)
    {
        const std::string device = pty_.DevicePath();
        // The resolver has to be in place before the station setup names COM9. The pty's path is
        // copied into the lambda, and a port number other than kPort gets an empty path.
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == unsigned(kPort) ? device : std::string(); });
        scanner_.Links.Settings = [this] { return &settings_; };
        TapeStationSetup s;
        s.Port = "COM" + std::to_string(kPort);
        s.TapeScannerType = 0;
        s.Plc = &plc_;
        s.TapedQty = &taped_;
        EXPECT_TRUE(scanner_.SetupTapeStationScanner(1, s));
        scanner_.Processor(1)->CommandPause = {};
        settings_.ActivateScanner1 = true;
        dialog_.Links.Scanner = &scanner_;
        dialog_.ScanResultWaitMs = 2000;
        // The ticked option and force_ make OK read a label first, where the base fixture's OK
        // hands over the Preselection at once.
        lot_.OptionBoxes[controlfile::ScanOption]->setChecked(true);
        force_ = true;
        // An unread label makes the dialog ask for a rescan; the default No ends that question
        // instead of starting another read.
        dialogs_.setDefaultAnswer(vcl::IDNO);
    }
    // The scanner window is ended first, while the simulator, the pty and the settings it works
    // with still exist. Then the resolver, which lives outside this fixture, is emptied so that a
    // later test cannot reach this pty through COM9.
    ~VariantReelDialogScan() override
    {
        window_.reset();
        serial::SetComDeviceResolver({});
    }

    // Member order counts here: sim_ is built on the far end of pty_, and scanner_ is bound by
    // dereferencing window_. The unique_ptr lets the destructor end the window early, after which
    // scanner_ must not be used.
    kvtest::PtyPair pty_;
    reelscansim::ReelScanner sim_;
    vcl::TStaticText taped_{nullptr};
    std::unique_ptr<TfrmScanner> window_ = std::make_unique<TfrmScanner>(nullptr);
    TfrmScanner& scanner_ = *window_;
};

// A readable label is kept whether or not a sub-type fits: the edits, the station's label data and
// the DB52 bit are set, and the missing match just holds the dialog open. The edit shows 02500 as
// read while the stored label has Q2500.
TEST_F(VariantReelDialogScan, AGoodLabelIsKeptAndMarkedEvenWhenNoSubTypeMatches)
{
    // Cleared first, so that the bit found set below comes from this scan.
    Set("DB52.DBX160.0", 0);
    ASSERT_EQ(sim_.Execute("LABEL X40711Q02500G07BS860,LOT5,B6"), "OK");
    dialog_.rgTapeSelection->setItemIndex(5);
    dialog_.btnOKClick(nullptr);
    EXPECT_EQ(dialog_.txtEditBauNo->Text(), "40711");
    EXPECT_EQ(dialog_.txtEditQty->Text(), "02500");
    EXPECT_EQ(dialog_.txtEditGroup->Text(), "07B");
    EXPECT_EQ(scanner_.TapeLabelData(1), "X40711Q2500G07BS860,LOT5,B6")
        << "the quantity without its leading zero";
    EXPECT_TRUE(ReelScannedBit(1));
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().text,
              "Cannot find match in SubChip list for selected ChipType !");
    EXPECT_EQ(dialogs_.boxes().back().caption, "Barcode - SubChipType Not Found");
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrNone) << "the dialog stays open";
    EXPECT_FALSE(lot_.TapeStationChanged[1]);
    EXPECT_FALSE(scanner_.Processor(1)->IsEnabled()) << "enabled for the scan only";
}

// Appends one record, each value given as text and converted by its field. The table has to exist
// already, and Post is what stores the record that Append began.
void Row(const char* table, std::initializer_list<std::pair<const char*, const char*>> v)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(table);
    t.Open();
    t.Append();
    for (const auto& [field, value] : v) t.FieldByName(field)->setAsString(value);
    t.Post();
}

// A lot started from the reel label: the label's sub-type brings its chip type, programs and
// taping; a label no sub-type matches cancels the dialog.
TEST_F(VariantReelDialogScan, ALotLoadedFromTheLabelTakesItsSubTypesChipTypeOrIsCancelled)
{
    const TclsDMChip masterData(nullptr);  // makes the master-data tables
    // The three records form a chain: the label's 40711 and 07B find the Sub_Type record, whose
    // ChipType CHIP-7 leads to the programs and whose ReelType R7 leads to leader 41, trailer 42
    // and quantity 2500.
    Row("Chip_Type.DB", {{"ChipType", "CHIP-7"},
                         {"ZU300No1TestFile", "T1.PRG"},
                         {"ZU300No2TestFile", "T2.PRG"},
                         {"ZU300No1CalFile", "C1.CAL"},
                         {"ZU300No2CalFile", "C2.CAL"},
                         {"ControlFile", "#BS"}});
    Row("ReelInfo.DB", {{"ReelType", "R7"},
                        {"ReelQty", "2500"},
                        {"Leader", "41"},
                        {"Trailer", "42"},
                        {"SizeType", "7"}});
    Row("Sub_Type.DB", {{"ChipType", "CHIP-7"},
                        {"SubType", "A"},
                        {"ReelType", "R7"},
                        {"BauNo", "40711"},
                        {"Grouping", "07B"},
                        {"MCResult1", "5"},
                        {"MCResult2", "6"},
                        {"MCResult3", "7"},
                        {"MCResult4", "8"},
                        {"MCResult5", "9"},
                        {"MCResult6", "10"},
                        {"MCResult7", "11"},
                        {"MCResult8", "12"},
                        {"MCResult9", "13"},
                        {"MCResult10", "14"}});
    db::TQuery query;
    query.setDatabaseName("Orvo");
    dialog_.Links.StartLotQuery = [&query] { return &query; };
    // This link makes the scan part of a lot start: a label without a sub-type then ends in
    // mrCancel, where the test above without the link stays at mrNone.
    dialog_.Links.LoadFromScanner = [] { return true; };

    ASSERT_EQ(sim_.Execute("LABEL X40711Q2500G07BS860"), "OK");
    dialog_.rgTapeSelection->setItemIndex(5);
    dialog_.btnOKClick(nullptr);
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrOk);
    EXPECT_EQ(lot_.txtEditChipType->Text(), "CHIP-7");
    EXPECT_EQ(lot_.txtEditLotStTesterNo2CalFile->Text(), "C2.CAL");
    EXPECT_EQ(lot_.txtEditControlFile->Text(), "#BS");
    EXPECT_EQ(lot_.TapeMCResultBin[1][0], 5);
    EXPECT_EQ(lot_.TapeMCResultBin[1][9], 14);
    EXPECT_EQ(lot_.TapeLeader[1], 41);
    EXPECT_EQ(lot_.TapeTrailer[1], 42);
    EXPECT_EQ(lot_.TapeSize[1], 2500);

    // The first OK left mrOk behind; resetting it shows that the later mrCancel comes from the
    // second label. The station choice is kept from the first round.
    dialog_.setModalResult(vcl::mrNone);
    ASSERT_EQ(sim_.Execute("LABEL X99999Q2500G07BS861"), "OK");
    dialog_.btnOKClick(nullptr);
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().text, "Cannot find ChipType !");
    EXPECT_EQ(dialogs_.boxes().back().caption, "Start Lot - Cant Find ChipType");
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrCancel);
    // Each read is stopped by the reader thread and then by the dialog, both before the next
    // scan enables the reader: a stop landing after the enable would leave its trigger ignored.
    ASSERT_TRUE(sim_.WaitForLog(14, std::chrono::seconds(10)));
    const std::vector<std::string> scan = {"CMD <H>", "CMD <KE>", "CMD <\\x1D>"};
    // These entries give the count waited for above: 2 stops before the first scan, then for each
    // label 3 commands, 1 reply and 2 stops, so 2 + 2 * 6 = 14.
    std::vector<std::string> expected = {"CMD <I>", "CMD <I>"};
    for (const char* label : {"X40711Q2500G07BS860", "X99999Q2500G07BS861"}) {
        expected.insert(expected.end(), scan.begin(), scan.end());
        expected.push_back(std::string("REPLY ") + label + "\\x0D\\x0A");
        expected.insert(expected.end(), {"CMD <I>", "CMD <I>"});
    }
    EXPECT_EQ(sim_.Log(), expected);
}

TEST_F(VariantReelDialogScan, NoToTheRescanOfAnUnreadLabelLeavesTheDialogOpen)
{
    // No label under the reader: it answers with its no-read text.
    dialog_.rgTapeSelection->setItemIndex(5);
    dialog_.btnOKClick(nullptr);
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().text, "Invalid barcode. Rescan?");
    EXPECT_EQ(dialog_.txtEditBauNo->Text(), "BAU1234567") << "the edits unchanged";
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrNone);
    EXPECT_FALSE(scanner_.Processor(1)->IsEnabled());
    EXPECT_EQ(scanner_.TapeLabelData(1), "");
}

TEST_F(VariantReelDialogScan, AClosedReaderIsToldWithTheStationsCaption)
{
    settings_.ActivateScanner1 = false;
    dialog_.rgTapeSelection->setItemIndex(5);
    dialog_.btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Scanner port is not opened or not activated");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Scanner1 - Com Port");
    // The caption follows the scanner type found in the settings at each OK, so type 2 adds
    // HoneyWell without a new station setup.
    settings_.TapeScannerType = 2;
    dialog_.btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.boxes().back().caption, "HoneyWell Scanner1 - Com Port");
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrNone);
}

}  // namespace

namespace {

// The lot start's own call of the dialog: its new lot loaded from the scanner shows the dialog
// and goes on or stops with its answer.
class VariantReelDialogFromLotStart : public VariantReelDialog {
protected:
    VariantReelDialogFromLotStart()
    {
        frmBarcode = &dialog_;
        lot_.Links.ScanReelLabels = [this] { return dialog_.ShowModal() == vcl::mrOk; };
    }
    // The global is cleared because dialog_ belongs to the base class and is destroyed after this
    // body; the pointer would otherwise dangle.
    ~VariantReelDialogFromLotStart() override { frmBarcode = nullptr; }
};

TEST_F(VariantReelDialogFromLotStart, CancelInTheDialogStopsTheScannerLoad)
{
    // The handler plays the user while ShowModal waits, so it has to be registered under the
    // form's name before the lot start opens the dialog.
    dialogs_.onModal("frmBarcode",
                     [](vcl::TForm& f) { static_cast<TfrmBarcode&>(f).btnCancelClick(nullptr); });
    lot_.NewLotNewTestProgram(true);
    EXPECT_EQ(lot_.paMessage->Caption(), "NEW Lot: User cancel scanner load");
    EXPECT_NE(lot_.TapeBauNo[2], "BAU1234567") << "no station took the reel";
}

TEST_F(VariantReelDialogFromLotStart, OkInTheDialogHandsTheStationToTheLotStart)
{
    dialogs_.onModal("frmBarcode", [](vcl::TForm& f) {
        auto& d = static_cast<TfrmBarcode&>(f);
        d.rgTapeSelection->setItemIndex(6 - 2);
        d.btnOKClick(nullptr);
    });
    lot_.NewLotNewTestProgram(true);
    EXPECT_NE(lot_.paMessage->Caption(), "NEW Lot: User cancel scanner load");
    EXPECT_TRUE(lot_.TapeStationChanged[2]);
    EXPECT_EQ(lot_.TapeBauNo[2], "BAU1234567");
    EXPECT_EQ(lot_.TapeSize[2], 4000);
}

}  // namespace

namespace {

// The quantity is rewritten as a number, so 0500 becomes 500 and ABC becomes 0, while the other
// fields and the parts after the commas pass through as read.
TEST(VariantReelLabelData, AMicroscanLabelIsWrittenWithItsQuantityAsANumber)
{
    struct Case {
        const char* label;
        const char* data;
    };
    for (const Case c : {Case{"X17Q500GA2S001", "X17Q500GA2S001"},
                         Case{"X17Q0500GA2S001,L42,B7", "X17Q500GA2S001,L42,B7"},
                         Case{"X17QABCGA2S001", "X17Q0GA2S001"}}) {
        CBarcodeLabelQX label;
        label.Parse(c.label);
        EXPECT_EQ(TfrmBarcode::MicroscanLabelData(label), c.data) << c.label;
    }
}

// The parts add up to 10 + 11 + 12 + 5 + 3 + 4 = 45 characters, counting the blank ahead of 2500.
// Trimming a field in the parser or the writer would change the text and fail here.
TEST(VariantReelLabelData, AHoneyWellLabelIsItsFortyFiveCharactersWithTheirFill)
{
    const std::string text = "PROD 12345LOT 4567890GRP 12345678 2500S01D123";
    CBarcodeLabelDO label;
    label.Parse(text);
    ASSERT_TRUE(label.IsValid());
    EXPECT_EQ(TfrmBarcode::HoneyWellLabelData(label), text) << "the fill characters kept";
}

}  // namespace
