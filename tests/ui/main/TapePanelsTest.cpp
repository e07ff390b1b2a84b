// The main window's tape-station panels: manual scans through the station readers, the entered
// tape lengths and their colours, the expected group as a hint, and the taller layouts.
#include "core/GlobalVariable.h"
#include "links/scan/TapeStationScanners.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sequence/CycleDisplay.h"
#include "sim/softplc/Config.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The scanner window's side as the panels see it: which readers are open, which stations have a
// reel-label process and what each expects; the scans asked for are kept.
class StationScanners : public ITapeStationScanners {
public:
    // The defaulted equality lets a test compare the whole vector of scans with one expectation,
    // so order, count and every field are checked together.
    struct Scan {
        int station;
        unsigned taped;
        int required;  // -1: the taped quantity alone
        bool operator==(const Scan&) const = default;
    };
    // Keyed by station and reader kind, true meaning the honeywell reader. Station 1 therefore has
    // two independent entries, and a pair never set counts as closed.
    std::map<std::pair<int, bool>, bool> open;
    std::map<int, bool> process;
    // A station with no entry has no expected label: GetMatchLabelGroup then returns false and
    // leaves the caller's string untouched. An entry holding an empty string would still return
    // true.
    std::map<int, AnsiString> group;
    std::vector<Scan> scans;

    bool IsReaderPortOpen(int station, bool honeywell) const override
    {
        // The lookup uses find because the method is const and operator[] would insert a missing
        // key.
        auto it = open.find({station, honeywell});
        return it != open.end() && it->second;
    }
    bool HasReelLabelProcess(int station) const override
    {
        auto it = process.find(station);
        return it != process.end() && it->second;
    }
    bool TriggerManualScan(int station, unsigned taped) override
    {
        // The -1 records which of the two scan methods was called, so a scan without a required
        // quantity stays distinct from one whose required quantity is 0.
        scans.push_back({station, taped, -1});
        return true;
    }
    bool TriggerManualScanWithRequiredQty(int station, unsigned taped, int required) override
    {
        scans.push_back({station, taped, required});
        return true;
    }
    void TriggerTapeStationScan(unsigned, int) override {}
    void UpdateScanByIndex(int, unsigned) override {}
    bool GetMatchLabelGroup(int station, AnsiString& g) const override
    {
        auto it = group.find(station);
        if (it == group.end()) return false;
        g = it->second;
        return true;
    }
};

// GoogleTest finds this by argument-dependent lookup when a scan comparison fails, so it has to
// stay in the same namespace as StationScanners.
void PrintTo(const StationScanners::Scan& s, std::ostream* os)
{
    *os << "station " << s.station << " taped " << s.taped << " required " << s.required;
}

class TapePanels : public ::testing::Test {
protected:
    TapePanels()
        : image_(plc32::Image::CreatePrivate(softplc::Config::Defaults().layout)), scoped_(image_)
    {
        // The scanners are attached after DoCreate, and clearing the dialogs last drops any box
        // recorded during creation. Each test can then count boxes from zero.
        main_.DoCreate();
        main_.TapeStationScanners = &scanners_;
        dialogs_.clear();
    }
    ~TapePanels() override
    {
        // FormDestroy runs here, while the scanners, dialogs and image are all still alive.
        // Application outlives the fixture, so its terminated state is cleared rather than carried
        // into the next test.
        main_.FormDestroy(&main_);
        vcl::Application->ClearTerminated();
    }

    // Declaration order matters: members are built top down and destroyed bottom up. The image is
    // in place before main_ is constructed, and scanners_, to which main_ holds a plain pointer,
    // outlives it.
    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
    vcl::ScriptedDialogs dialogs_;
    StationScanners scanners_;
    TfrmMainForm main_{nullptr};
};

TEST_F(TapePanels, AClosedOrInactiveReaderRefusesTheScanWithTheStationsCaption)
{
    struct Case {
        int scannerType, station;
        bool activated, open;
        const char* caption;
    };
    // The first and last rows have an open reader that is not activated, the middle three an
    // activated reader that is closed; either one is enough to refuse. Captions are matched
    // exactly, including the uneven space before the station number.
    const Case cases[] = {
        {0, 1, false, true, "Scanner1"},
        {1, 4, true, false, "Scanner4"},
        {2, 1, true, false, "HoneyWell Scanner 1"},
        {2, 2, true, false, "HoneyWell Scanner2"},
        {7, 6, false, true, "HoneyWell Scanner 6"},
    };
    TGlobalVariable& g = *main_.GlobalVar;
    bool* activate[6] = {&g.ActivateScanner1, &g.ActivateScanner2, &g.ActivateScanner3,
                         &g.ActivateScanner4, &g.ActivateScanner5, &g.ActivateScanner6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        g.TapeScannerType = c.scannerType;
        *activate[c.station - 1] = c.activated;
        // Types 0 and 1 use the plain reader, anything above 1 the honeywell one. Entries stay set
        // between rows: row one leaves {1, false} open, so in row three, where {1, true} is
        // closed, asking for the wrong kind would scan instead of refusing.
        scanners_.open[{c.station, c.scannerType > 1}] = c.open;
        // Without a reel-label process the click does nothing at all, so no refusal box would
        // appear to check.
        scanners_.process[c.station] = true;
        main_.btnTape[size_t(c.station - 1)]->Click();
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, c.caption);
        EXPECT_EQ(dialogs_.last().text, "COM port is not opened or not activated");
        EXPECT_TRUE(scanners_.scans.empty());
        dialogs_.clear();
    }
}

TEST_F(TapePanels, AnOpenReaderScansForTheTapedQuantity)
{
    TGlobalVariable& g = *main_.GlobalVar;
    g.ActivateScanner1 = g.ActivateScanner3 = true;
    scanners_.open[{1, false}] = scanners_.open[{3, true}] = true;
    scanners_.process[1] = scanners_.process[3] = true;
    main_.lblTapeQtyTaped[0]->setCaption("1234");
    main_.lblTapeQtyTaped[2]->setCaption("");
    main_.lblTapeQty[2]->setCaption("5000");

    g.TapeScannerType = 1;
    main_.btnTape[0]->Click();
    main_.lblTapeQtyTaped[0]->setCaption("12a");  // not a number: 0
    main_.btnTape[0]->Click();
    g.TapeScannerType = 2;
    // With this flag off the honeywell click asks for the taped quantity alone; with it on, the
    // figure in lblTapeQty goes along as the required quantity, here 5000.
    g.EnableTimerScanInterval = false;
    main_.btnTape[2]->Click();
    g.EnableTimerScanInterval = true;
    main_.btnTape[2]->Click();
    main_.lblTapeQtyTaped[2]->setCaption("-7");  // never a huge unsigned count
    main_.btnTape[2]->Click();

    // One entry per click, in order: 1234 as shown, "12a" read as 0, an empty caption read as 0
    // without and then with the required 5000, and "-7" also held at 0.
    const std::vector<StationScanners::Scan> expected = {
        {1, 1234, -1}, {1, 0, -1}, {3, 0, -1}, {3, 0, 5000}, {3, 0, 5000}};
    EXPECT_EQ(scanners_.scans, expected);
    EXPECT_EQ(dialogs_.count(), 0u);

    // A station without a reel-label process: nothing happens.
    scanners_.process[1] = false;
    // The reader for types 0 and 1 is still open and activated for station 1, so only the missing
    // process can stop this click.
    g.TapeScannerType = 0;
    main_.btnTape[0]->Click();
    EXPECT_EQ(scanners_.scans.size(), expected.size());
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(TapePanels, AnEnteredLengthIsShownAgainstItsLimit)
{
    struct Case {
        bool cover;
        int station;
        const char* typed;
        int limit;
        vcl::TColor colour;
    };
    // At or above the limit a tape length is blue and a cover length aqua; below it they are red
    // and fuchsia. For example 119 against 120 gives red, and 300 against 300 gives aqua.
    const Case cases[] = {
        {false, 1, "120", 120, vcl::clBlue},  // equal to the limit is not below it
        {false, 2, "119", 120, vcl::clRed},    {false, 6, "-5", -4, vcl::clRed},  // signed
        {false, 6, "-4", -4, vcl::clBlue},     {true, 3, "300", 300, vcl::clAqua},
        {true, 3, "299", 300, vcl::clFuchsia},
    };
    TGlobalVariable& g = *main_.GlobalVar;
    int* length[6] = {&g.TapeLengthTS1, &g.TapeLengthTS2, &g.TapeLengthTS3,
                      &g.TapeLengthTS4, &g.TapeLengthTS5, &g.TapeLengthTS6};
    int* limit[6] = {&g.TapeLengthLimitTS1, &g.TapeLengthLimitTS2, &g.TapeLengthLimitTS3,
                     &g.TapeLengthLimitTS4, &g.TapeLengthLimitTS5, &g.TapeLengthLimitTS6};
    int* cover[6] = {&g.CTapeLengthTS1, &g.CTapeLengthTS2, &g.CTapeLengthTS3,
                     &g.CTapeLengthTS4, &g.CTapeLengthTS5, &g.CTapeLengthTS6};
    int* coverLimit[6] = {&g.CTapeLengthLimitTS1, &g.CTapeLengthLimitTS2, &g.CTapeLengthLimitTS3,
                          &g.CTapeLengthLimitTS4, &g.CTapeLengthLimitTS5, &g.CTapeLengthLimitTS6};
    main_.CycleDisplay = std::make_unique<TCycleDisplay>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t i = size_t(c.station - 1);
        *(c.cover ? coverLimit : limit)[i] = c.limit;
        // The answer is queued before the double click because the input box opens and closes
        // inside the handler.
        dialogs_.answerInput(c.typed);
        vcl::TStaticText* label = (c.cover ? main_.lblCTBalQtyTS : main_.lblTapeLengthTS)[i];
        label->OnDblClick(label);
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().kind, vcl::DialogBox::kInputQuery);
        EXPECT_EQ(dialogs_.last().caption, c.cover ? "Set Cover Tape Length" : "Set Tape Length");
        EXPECT_EQ(dialogs_.last().text, "Length (unit)");
        // The box opens empty; it does not offer the current length.
        EXPECT_EQ(dialogs_.last().value, "");
        EXPECT_EQ(*(c.cover ? cover : length)[i], std::stoi(c.typed));
        EXPECT_EQ(label->Caption(), c.typed);
        // The colour is the label's face; its figure is drawn in black or white, whichever
        // reads on it (white on blue, black on aqua, fuchsia and red).
        EXPECT_EQ(label->Color(), c.colour);
        EXPECT_EQ(label->Font()->Color(), c.colour == vcl::clBlue ? vcl::clWhite : vcl::clBlack);
        // By the usual luminance formula white on pure red reaches only about 4.0 and black about
        // 5.25, which is why red takes black text under this 4.5 floor.
        EXPECT_GE(vcl::ContrastRatio(label->Font()->Color(), label->Color()), 4.5);
        // The worker's tape target sees the colour the entry left.
        EXPECT_EQ(
            (c.cover ? main_.CycleDisplay->CTBalColour : main_.CycleDisplay->TapeLengthColour)[i],
            c.colour);
        dialogs_.clear();
    }
}

TEST_F(TapePanels, ANonIntegerOrACancelledLengthChangesNothing)
{
    TGlobalVariable& g = *main_.GlobalVar;
    g.TapeLengthTS4 = 77;
    g.TapeLengthLimitTS4 = 0;
    vcl::TStaticText* label = main_.lblTapeLengthTS[3];
    label->setCaption("77");
    label->setColor(vcl::clBlue);

    // The last entry consists of digits only but exceeds the 32-bit range, so it must be refused
    // too, neither wrapped nor clipped.
    for (const char* typed : {"", "12x", "1.5", "99999999999"}) {
        SCOPED_TRACE(typed);
        dialogs_.answerInput(typed);
        label->OnDblClick(label);
        // Two boxes: the length prompt first, then the error, which is the one last() returns.
        ASSERT_EQ(dialogs_.count(), 2u);
        EXPECT_EQ(dialogs_.last().caption, "Error");
        EXPECT_EQ(dialogs_.last().text, "Not an Integer");
        EXPECT_EQ(g.TapeLengthTS4, 77);
        EXPECT_EQ(label->Caption(), "77");
        EXPECT_EQ(label->Color(), vcl::clBlue);
        dialogs_.clear();
    }
    // Cancelling ends after the prompt. A second box would mean the cancel had been treated as an
    // empty entry.
    dialogs_.answer(vcl::mrCancel);
    label->OnDblClick(label);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(g.TapeLengthTS4, 77);
}

TEST_F(TapePanels, TheGroupHintNamesTheExpectedLabelsGroup)
{
    TGlobalVariable& g = *main_.GlobalVar;
    vcl::TStaticText* label = main_.lblTapeGroup[1];
    const AnsiString plain = "Tape2 Product's Group No";
    scanners_.process[2] = true;
    scanners_.group[2] = "G7";

    label->setCaption("G7");
    g.ActivateScanner2 = false;
    label->OnMouseMove(label, 0, 1, 1);
    EXPECT_EQ(label->Hint(), plain) << "scanner not activated";

    g.ActivateScanner2 = true;
    label->OnMouseMove(label, 0, 1, 1);
    EXPECT_EQ(label->Hint(), plain + " = G7");

    // The hint was extended just before, so this also proves that each mouse move rebuilds it and
    // drops the old suffix.
    label->setCaption("");
    label->OnMouseMove(label, 0, 1, 1);
    EXPECT_EQ(label->Hint(), plain) << "empty group label";

    label->setCaption("G7");
    scanners_.group.erase(2);
    label->OnMouseMove(label, 0, 1, 1);
    EXPECT_EQ(label->Hint(), plain) << "no expected label";
}

TEST_F(TapePanels, PocketAndOrientationMakesTheStationAndTheRunStripTall)
{
    main_.LayoutTapeStation6PocketAndOrientation();
    // The strip and the panels stand 18 higher than the 117 and 115 that the orientation-only
    // layout keeps, and the run buttons 17 higher than 81.
    EXPECT_EQ(main_.Panel1->Height(), 135);
    for (vcl::TPanel* p : {main_.pnlTape7, main_.pnlTape8}) EXPECT_EQ(p->Height(), 133);
    for (vcl::TControl* b :
         std::initializer_list<vcl::TControl*>{main_.btnBowlStop, main_.btnCycleRun,
                                               main_.btnStopRun, main_.btnAutoRun, main_.btnEndLot})
        EXPECT_EQ(b->Height(), 98) << b->Name();
    EXPECT_EQ(main_.labelBowlStatus->Top(), 94);
    EXPECT_EQ(main_.labelMachineStatus->Top(), 94);

    const size_t i = 5;
    EXPECT_EQ(main_.pnlTape[i]->Height(), 133);
    EXPECT_EQ(main_.btnTape[i]->Height(), 45);
    // Top is relative to the parent, so the 36 below means the intended place only if the label
    // sits on this station's panel.
    EXPECT_EQ(main_.lblTapingBottomOrientation[i]->Parent(), main_.pnlTape[i]);
    EXPECT_EQ(main_.lblTapingBottomOrientation[i]->Top(), 36);
    EXPECT_TRUE(main_.lblTapingBottomOrientation[i]->Visible());
    EXPECT_EQ(main_.Bevel2->Top(), 52);
    EXPECT_EQ(main_.lblTapeBauNo[i]->Top(), 54);
    EXPECT_EQ(main_.lblTapeGroup[i]->Top(), 74);
    EXPECT_EQ(main_.lblTapeLengthTS[i]->Top(), 92);
    EXPECT_EQ(main_.lblTapeQty[i]->Top(), 92);
    EXPECT_EQ(main_.lblCTBalQtyTS[i]->Top(), 112);
    EXPECT_EQ(main_.lblEmptyPocketTP[i]->Top(), 19) << "the empty-pocket count stays";
    EXPECT_TRUE(main_.lblEmptyPocketTP[i]->Visible());
    // The other stations keep their design.
    EXPECT_EQ(main_.pnlTape[0]->Height(), 115);
    EXPECT_EQ(main_.ctlBevelTape[0]->Top(), 35);
}

TEST_F(TapePanels, OrientationOnlyTakesTheEmptyPocketsPlace)
{
    main_.LayoutTapeStation2OrientationOnly();
    const size_t i = 1;
    // This is the same top, 19, at which the empty-pocket count sits in the taller layout. The
    // count must be hidden or the two would overlap, and since no row is added the heights stay at
    // 115, 117 and 81.
    EXPECT_EQ(main_.lblTapingBottomOrientation[i]->Top(), 19);
    EXPECT_TRUE(main_.lblTapingBottomOrientation[i]->Visible());
    EXPECT_FALSE(main_.lblEmptyPocketTP[i]->Visible());
    EXPECT_EQ(main_.pnlTape[i]->Height(), 115);
    EXPECT_EQ(main_.Panel1->Height(), 117);
    EXPECT_EQ(main_.pnlTape8->Height(), 115);
    EXPECT_EQ(main_.btnAutoRun->Height(), 81);
}

}  // namespace
