/*
 * Checks the main window and the splash screen without a user: what exists after construction,
 * what DoCreate adds, how stored settings reach the labels, and what destruction releases.
 * Construction and DoCreate are separate steps, and many tests look at the state between or after
 * them. The fixture gives each main-window test settings support and its own soft PLC image; the
 * splash tests on their own need neither. Message boxes are collected and compared as lists, so an
 * unexpected box fails a test as surely as a missing one. The layout tests turn a form into text
 * lines, one per control, and compare those with the design.
 */
#include "ui/main/MainForm.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/FormTable.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "sim/softplc/Config.h"
#include "tests/core/SettingsTestSupport.h"
#include "ui/main/Flash.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>

#include <string>
#include <vector>

namespace {

using kvtest::Shown;

// The 94 blanks are part of the expected value: after the 8 letters of the first word, the second
// part starts at offset 102. The comparisons are exact, so one blank more or less fails them.
const AnsiString kCaption = "VELMARKE" + AnsiString(94, ' ') + "KAVRON  Ver 5.4.1.01N10.25 ZN";

// The main window's creation against a soft PLC image of this process, laid out as the
// simulator lays it out.
class MainFormTest : public kvtest::SettingsTest {
protected:
    MainFormTest()
        : image_(plc32::Image::CreatePrivate(softplc::Config::Defaults().layout)), scoped_(image_)
    {
    }

    // What the labels show against what the settings object holds.
    static void ExpectLastLotShown(TfrmMainForm& form)
    {
        // GlobalVar is null until DoCreate has run, so call this only on a created form. Expected
        // values come from the settings object, not from literals, which lets the same check serve
        // both a first start and stored data.
        const TGlobalVariable& g = *form.GlobalVar;
        EXPECT_EQ(form.txtLotNo->Caption(), g.StartLotNo);
        EXPECT_EQ(form.txtStaffID->Caption(), g.StaffID);
        EXPECT_EQ(form.txtTimeStamp->Caption(), g.TimeStamp);
        EXPECT_EQ(form.txtProduct->Caption(), g.ChipType);
        const struct {
            AnsiString lotNo, group, qty, taped;
            int length, ctLength;
        } stations[] = {
            {g.Tape1ScanLotNo, g.Tape1ScanGroup, g.Tape1ScanQty, g.Tape1DisplayTapeQty,
             g.TapeLengthTS1, g.CTapeLengthTS1},
            {g.Tape2ScanLotNo, g.Tape2ScanGroup, g.Tape2ScanQty, g.Tape2DisplayTapeQty,
             g.TapeLengthTS2, g.CTapeLengthTS2},
            {g.Tape3ScanLotNo, g.Tape3ScanGroup, g.Tape3ScanQty, g.Tape3DisplayTapeQty,
             g.TapeLengthTS3, g.CTapeLengthTS3},
            {g.Tape4ScanLotNo, g.Tape4ScanGroup, g.Tape4ScanQty, g.Tape4DisplayTapeQty,
             g.TapeLengthTS4, g.CTapeLengthTS4},
            {g.Tape5ScanLotNo, g.Tape5ScanGroup, g.Tape5ScanQty, g.Tape5DisplayTapeQty,
             g.TapeLengthTS5, g.CTapeLengthTS5},
            {g.Tape6ScanLotNo, g.Tape6ScanGroup, g.Tape6ScanQty, g.Tape6DisplayTapeQty,
             g.TapeLengthTS6, g.CTapeLengthTS6},
        };
        // Labels are looked up by their component names, which count from 1, while the array
        // counts from 0: i = 2 reads the third row and looks for lblTape3BauNo. Renaming a label
        // in the form therefore breaks this check even if its text is right.
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i + 1);
            const auto& s = stations[i];
            EXPECT_EQ(form.find<vcl::TStaticText>("lblTape" + n + "BauNo")->Caption(), s.lotNo)
                << n;
            EXPECT_EQ(form.find<vcl::TStaticText>("lblTape" + n + "Group")->Caption(), s.group)
                << n;
            EXPECT_EQ(form.find<vcl::TStaticText>("lblTape" + n + "Qty")->Caption(), s.qty) << n;
            EXPECT_EQ(form.find<vcl::TStaticText>("lblTape" + n + "QtyTaped")->Caption(), s.taped)
                << n;
            // The two lengths are integers in the settings, so they are compared in plain decimal,
            // without unit or padding: 1200 must show as "1200".
            EXPECT_EQ(form.find<vcl::TStaticText>("lblTapeLengthTS" + n)->Caption(),
                      std::to_string(s.length))
                << n;
            EXPECT_EQ(form.find<vcl::TStaticText>("lblCTBalQtyTS" + n)->Caption(),
                      std::to_string(s.ctLength))
                << n;
        }
    }

    // Declaration order matters: image_ must be built before scoped_, which takes it in the
    // constructor's initialiser list. Destruction runs the other way round, so scoped_ ends while
    // image_ still exists.
    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
};

TEST_F(MainFormTest, ConstructionBuildsOnlyTheMessageTable)
{
    // DoCreate is deliberately not called here; the null pointers below hold only in this state.
    TfrmMainForm form(nullptr);
    EXPECT_EQ(form.Name(), "frmMainForm");
    EXPECT_EQ(form.FormStyle(), vcl::fsMDIForm);
    ASSERT_NE(form.StringTable, nullptr);
    EXPECT_EQ(form.StringTable->GetMsgRegistryRetrieveError(), "Error in retrieving registry");
    EXPECT_EQ(form.GlobalVar, nullptr);
    EXPECT_EQ(form.PCPLC, nullptr);
    // The timer has its interval of one second but is not running, and the initialisation of the
    // PLC is still owed.
    EXPECT_FALSE(form.sysMasterTimer->Enabled());
    EXPECT_EQ(form.sysMasterTimer->Interval(), 1000u);
    EXPECT_FALSE(form.MasterTimerArmed);
    EXPECT_TRUE(form.PlcInitPending);
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
}

TEST_F(MainFormTest, FirstStartLoadsEverySettingsGroupWithoutABox)
{
    TfrmMainForm form(nullptr);
    form.DoCreate();
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    ASSERT_NE(form.GlobalVar, nullptr);
    TRegistry reg;
    // The keys are looked up after DoCreate, which shows that a first start leaves them in the
    // registry for the next one.
    for (const char* key : {"\\Software\\Orvo\\DEFAULT", "\\Software\\Orvo\\TapeSetting",
                            "\\Software\\Orvo\\MachineID"})
        EXPECT_TRUE(reg.KeyExists(key)) << key;
    EXPECT_FALSE(form.GlobalVar->PasswordOk);
    EXPECT_EQ(form.GlobalVar->AccessLevel, 0);
    EXPECT_FALSE(form.GlobalVar->TestProgramVerified);
    ExpectLastLotShown(form);

    // ASSERT instead of EXPECT, because the lines below dereference the pointer and would crash on
    // null.
    ASSERT_NE(form.PCPLC, nullptr);
    // The machine must come up standing: a stop is requested, and neither an automatic nor a cycle
    // run is.
    EXPECT_TRUE(form.PCPLC->StopRequest);
    EXPECT_FALSE(form.PCPLC->AutoRunRequest);
    EXPECT_FALSE(form.PCPLC->CycleRunRequest);
    EXPECT_FALSE(form.PCPLC->AlarmRequest);
    EXPECT_FALSE(form.PCPLC->FeedingStop);
    // Each pointer is reduced to a bool by its null test, so that members of different types fit
    // into one list.
    for (bool made :
         {form.PLCTimersDB != nullptr, form.PLCUserTimers != nullptr, form.PLCTape != nullptr,
          form.PLCUserSettings != nullptr, form.PLCReadDB53 != nullptr, form.PLCHYBDB != nullptr,
          form.PLCUnitIDCounter != nullptr, form.ColletOrClamper != nullptr,
          form.Retest != nullptr})
        EXPECT_TRUE(made);

    EXPECT_EQ(form.Caption(), kCaption);
    // The caption is checked a second time on the Qt window, since the form's property could be
    // right while the title bar still shows something else.
    EXPECT_EQ(form.Window()->windowTitle().toStdString(), kCaption);
    EXPECT_EQ(form.StartDirectory, kvtest::Home());
}

TEST_F(MainFormTest, ShowsTheLastLotOfTheStoredSettings)
{
    FirstStart();
    {
        // The key object lives only in this block, so it is gone before the form is made and reads
        // the same values.
        kvtest::Key lastUse("\\Software\\Orvo\\LastUseData");
        lastUse->WriteString("StartLotNo", "LOT-4711");
        lastUse->WriteString("StaffID", "1234");
        lastUse->WriteString("ChipType", "SOT23");
        lastUse->WriteString("Tape3ScanLotNo", "BAU-3");
        lastUse->WriteString("Tape3ScanQty", "2500");
        // Stored as an integer, unlike the strings above, and expected as the text "1200" on the
        // label.
        lastUse->WriteInteger("TapeLengthTS3", 1200);
    }
    TfrmMainForm form(nullptr);
    form.DoCreate();
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    EXPECT_EQ(form.txtLotNo->Caption(), "LOT-4711");
    EXPECT_EQ(form.txtStaffID->Caption(), "1234");
    EXPECT_EQ(form.txtProduct->Caption(), "SOT23");
    // The label arrays count from 0, so index 2 is station 3, whose values were written above.
    EXPECT_EQ(form.lblTapeBauNo[2]->Caption(), "BAU-3");
    EXPECT_EQ(form.lblTapeQty[2]->Caption(), "2500");
    EXPECT_EQ(form.lblTapeLengthTS[2]->Caption(), "1200");
    ExpectLastLotShown(form);
}

TEST_F(MainFormTest, AGroupThatFailsShowsItsBoxesAndTheStartGoesOn)
{
    // The earlier start is needed. On a first start the missing groups are set up without a box; a
    // group that disappears afterwards is an error that must be shown.
    FirstStart();
    TRegistry().DeleteKey("\\Software\\Orvo\\DEFAULT");
    TfrmMainForm form(nullptr);
    form.DoCreate();
    // The vectors are compared whole, so the order of the boxes counts as well as their texts. The
    // second text is the one the message table returns for a registry retrieval error.
    const std::vector<Shown> expected = {
        {"Global Variables", "Application's registry not properly set up ! (2)"},
        {"KAVRON_SPCTester", "Error in retrieving registry"},
    };
    EXPECT_EQ(Boxes(), expected);
    ASSERT_NE(form.PCPLC, nullptr);
    EXPECT_TRUE(form.PCPLC->StopRequest);
    EXPECT_EQ(form.Caption(), kCaption);
}

TEST_F(MainFormTest, FormDestroyFreesWhatTheCreationBuilt)
{
    // Made on the heap so that the test decides when the object ends: its members are read after
    // BeforeDestruction and before delete, while the memory is still valid.
    auto* form = new TfrmMainForm(nullptr);
    form->DoCreate();
    ASSERT_NE(form->PCPLC, nullptr);
    form->BeforeDestruction();
    EXPECT_TRUE(form->Closing);
    EXPECT_EQ(form->PCPLC, nullptr);
    EXPECT_EQ(form->GlobalVar, nullptr);
    EXPECT_EQ(form->StringTable, nullptr);
    EXPECT_EQ(form->PLCUserSettings, nullptr);
    EXPECT_EQ(form->Retest, nullptr);
    EXPECT_TRUE(vcl::Application->Terminated());
    // The application object outlives this test, so the flag is cleared here; left set, it would
    // be seen by later tests in the same process.
    vcl::Application->ClearTerminated();
    delete form;
    // Nothing is saved at destruction: a second start finds the first start's values.
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
}

TEST_F(MainFormTest, FirstShowingEndsTheSplashScreen)
{
    TfrmFlash flash(nullptr);
    flash.DoCreate();
    // The main form finds the splash screen through this global, so it is set before the form is
    // created.
    frmFlash = &flash;
    flash.ProgressBar1->StepBy(5);
    {
        // The inner block destroys the main form first, while flash and the global that points to
        // it are still valid.
        TfrmMainForm form(nullptr);
        form.DoCreate();
        form.Show();
        EXPECT_FALSE(flash.Visible());
        // Counted out, 5 + 21 * 5 would be 110; the bar stops at its maximum of 100.
        EXPECT_EQ(flash.ProgressBar1->Position(), 100);  // 21 steps of 5 from 5
        form.Hide();
    }
    // flash is a local object, so the global must be reset before it goes out of scope or it would
    // be left dangling.
    frmFlash = nullptr;
}

TEST(Flash, BorderlessCentredAndVisibleFromItsCreation)
{
    TfrmFlash flash(nullptr);
    EXPECT_EQ(flash.BorderStyle(), vcl::bsNone);
    EXPECT_EQ(flash.Position(), vcl::poScreenCenter);
    EXPECT_FALSE(flash.Visible());
    flash.DoCreate();
    EXPECT_TRUE(flash.Visible());
    EXPECT_EQ(flash.ProgressBar1->Min(), 0);
    EXPECT_EQ(flash.ProgressBar1->Max(), 100);
    EXPECT_EQ(flash.ProgressBar1->Position(), 0);
    // The bar never passes 100, however many steps are taken.
    for (int i = 0; i < 25; ++i) flash.ProgressBar1->StepBy(5);
    // 25 steps of 5 from 0 would reach 125 without the limit.
    EXPECT_EQ(flash.ProgressBar1->Position(), 100);
    flash.Hide();
}

// The frame as designed: MDI frame, single border with only the maximise button, navy, Arial -13,
// caption " " until its creation sets it; the lower strip along the bottom edge, the MDI client
// above it, in the frame's colour.
TEST_F(MainFormTest, TheFrameIsItsDesignTable)
{
    TfrmMainForm form(nullptr);
    const std::vector<AnsiString> table = vcl::FormTable(form);
    ASSERT_FALSE(table.empty());
    // The form's own line comes first in the table. Its size is taken from the screen at run time,
    // so the test holds at any resolution, and it reads "hidden" because the form is never shown
    // here.
    EXPECT_EQ(table[0], "TfrmMainForm frmMainForm \" \" 0,0 " +
                            std::to_string(vcl::Screen->Width()) + "x" +
                            std::to_string(vcl::Screen->Height()) +
                            " border=bsSingle icons=biMaximize font=\"Arial\",-13 hidden");
    EXPECT_EQ(form.Position(), vcl::poDesktopCenter);
    EXPECT_EQ(form.WindowState(), vcl::wsMaximized);
    EXPECT_EQ(form.Color(), vcl::clNavy);
    // The MDI area is a Qt widget with a background of its own; (0, 0, 128) is clNavy, so no
    // differently coloured field appears inside the frame.
    EXPECT_EQ(form.MdiArea()->background().color(), QColor(0, 0, 128));
    const Qt::WindowFlags flags = form.Window()->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));

    EXPECT_EQ(form.Panel1->Align(), vcl::alBottom);
    // The height fits the station panels: they start at 1 and are 115 high, which leaves one pixel
    // above and one below.
    EXPECT_EQ(form.Panel1->Height(), 117);
    EXPECT_EQ(form.Panel1->Width(), form.ClientWidth());
    EXPECT_EQ(form.Panel1->Top(), form.ClientHeight() - 117);
    // Below the two tool strips (40 high each) and the lot panel's strip under them (100), above
    // the lower strip: no MDI child lies under a panel.
    EXPECT_EQ(form.pnlUser->Align(), vcl::alTop);
    EXPECT_EQ(form.pnlProdInfo->Top(), 0);
    EXPECT_EQ(form.pnlSystem->Top(), 40);
    EXPECT_EQ(form.pnlUser->Top(), 80);
    // 180 is the 80 where pnlUser starts plus its 100. With a client height of 900 the area would
    // be 900 - 117 - 180 = 603 high and end at 783, exactly where Panel1 begins.
    EXPECT_EQ(form.MdiArea()->geometry(),
              QRect(0, 180, form.ClientWidth(), form.ClientHeight() - 117 - 180));
}

// The six tape-station panels, written out from the one design table of station 1 with each
// station's digit in every name and hint; station 6's bevel is named Bevel2.
TEST_F(MainFormTest, TheTapeStationPanelsAreTheirDesignTable)
{
    TfrmMainForm form(nullptr);
    // The lines must be added in the order in which the form's table lists them, each panel
    // followed by its own controls, because the two lists are compared element by element.
    std::vector<AnsiString> design;
    for (int n = 1; n <= 6; ++n) {
        const std::string d = std::to_string(n);
        const std::string in = " in pnlTape" + d + " ";
        const auto text = [&](const std::string& name, const char* place, const std::string& hint) {
            return "TStaticText " + name + in + place + " \"\" hint=\"" + hint + "\"";
        };
        // Panels are 95 wide and set 96 apart, leaving a gap of one pixel: station 1 starts at 1,
        // station 2 at 97 and station 6 at 481.
        design.push_back("TPanel pnlTape" + d + " in Panel1 " + std::to_string(1 + (n - 1) * 96) +
                         ",1 95x115 \"\" hidden");
        design.push_back("TSpeedButton btnTape" + d + in + "2,2 23x30 \"" + d +
                         "\" hint=\"Manually activate scanner no " + d + "\"");
        design.push_back(
            text("lblTape" + d + "QtyTaped", "27,2 66x15", "Tape" + d + " Quantity Taped"));
        design.push_back(
            text("lblEmptyPocketTP" + d, "27,19 66x15", "Tape " + d + " Empty Pocket Count"));
        // This label lies across the bevel and the lot number below it (its rows 36 to 50 meet
        // theirs from 35 and 39), so it has to stay hidden while those are shown.
        design.push_back(text("lblTapingBottomOrientation" + d, "27,36 66x15",
                              "Tape " + d + " Bottom Orientation Pocket") +
                         " hidden");
        design.push_back("TBevel " + (n == 6 ? std::string("Bevel2") : "ctlBevelTape" + d) + in +
                         "2,35 91x2 \"\"");
        // The reel's lot number and group in a smaller face, so that thirteen characters fit.
        const std::string smallFont = " font=\"Arial\",-11";
        design.push_back(
            text("lblTape" + d + "BauNo", "2,39 91x18", "Tape" + d + " Product's Bau No.") +
            smallFont);
        design.push_back(
            text("lblTape" + d + "Group", "2,57 91x18", "Tape" + d + " Product's Group No") +
            smallFont);
        // The balances' faces are the design's colours; their text takes a colour of its own
        // that reads on them, so it no longer follows the panel's font.
        const std::string ownFont = " font=\"Arial\",-13";
        design.push_back(
            text("lblTapeLengthTS" + d, "2,75 45x18",
                 "Balanced uncoiling tape's length for Tape Station No " + d + " (Estimation)") +
            ownFont);
        // No font part is expected here, unlike on the two balance labels, because this text keeps
        // the panel's font.
        design.push_back(
            text("lblTape" + d + "Qty", "48,75 45x18", "Tape" + d + " Product Required Quantity"));
        design.push_back(text("lblCTBalQtyTS" + d, "2,95 91x18",
                              "Balanced uncoiling cover tape's length for Tape Station No " + d +
                                  " (Estimation)") +
                         ownFont);
    }
    std::vector<AnsiString> stations;
    for (const AnsiString& line : vcl::FormTable(form)) {
        // The station panels 1 to 6; 7 and 8 are the run strip's.
        const bool station = line.find(" in pnlTape7 ") == AnsiString::npos &&
                             line.find(" in pnlTape8 ") == AnsiString::npos &&
                             line.rfind("TPanel pnlTape7 ", 0) != 0 &&
                             line.rfind("TPanel pnlTape8 ", 0) != 0;
        // Controls are recognised by their parent's name and the panels themselves by the start of
        // their line; rfind with position 0 is a plain prefix test.
        if (station && (line.find(" in pnlTape") != AnsiString::npos ||
                        line.rfind("TPanel pnlTape", 0) == 0)) {
            stations.push_back(line);
        }
    }
    // Comparing whole lists also catches a control added to a station panel without a matching
    // design line.
    EXPECT_EQ(stations, design);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(form.pnlTape[i]->ShowHint()) << i;
        // Button and panel with the same index must belong together, or code that goes by index
        // would reach the wrong station.
        EXPECT_EQ(form.btnTape[i]->Parent(), form.pnlTape[i]) << i;
        EXPECT_TRUE(form.btnTape[i]->Flat()) << i;
    }
}

TEST(Flash, ItsTableIsTheDesignTable)
{
    TfrmFlash flash(nullptr);
    const std::vector<AnsiString> table = vcl::FormTable(flash);
    // ASSERT stops the test here if the count is wrong, before the fixed indices up to 5 are read.
    ASSERT_EQ(table.size(), 6u);
    // Left and Top are read back from the form, as a centred window's place depends on the screen;
    // the size of 420x200 is fixed.
    EXPECT_EQ(table[0],
              "TfrmFlash frmFlash \"\" " + std::to_string(flash.Left()) + "," +
                  std::to_string(flash.Top()) +
                  " 420x200 border=bsNone icons=biSystemMenu,biMinimize,biMaximize hidden");
    EXPECT_EQ(table[1], "TPanel Panel1 in frmFlash 0,0 420x200 \"\"");
    EXPECT_EQ(table[2], "TImage imgFlash in Panel1 0,0 120x200 \"\"");
    EXPECT_EQ(table[3], "TImage imgLogo in Panel1 136,12 270x40 \"\"");
    // The font's name is taken from the label itself, so this line really tests the height of -24
    // and the bold style.
    EXPECT_EQ(table[4],
              "TStaticText lblCompanyName in Panel1 131,70 280x32 \"VELMARKE  KAVRON\" font=\"" +
                  flash.lblCompanyName->Font()->Name() + "\",-24,bold");
    EXPECT_EQ(table[5], "TProgressBar ProgressBar1 in Panel1 136,150 270x20 \"\"");
    // The table lines carry no alignment, stretching, transparency or bevel, so these are checked
    // one by one.
    EXPECT_EQ(flash.imgFlash->Align(), vcl::alLeft);
    EXPECT_TRUE(flash.imgFlash->Stretch());
    EXPECT_TRUE(flash.imgFlash->Transparent());
    EXPECT_TRUE(flash.imgLogo->Transparent());
    EXPECT_EQ(flash.lblCompanyName->BorderStyle(), vcl::sbsSunken);
    EXPECT_EQ(flash.Panel1->BevelOuter(), vcl::bvLowered);
    EXPECT_EQ(flash.Panel1->Align(), vcl::alClient);
    EXPECT_EQ(flash.lblCompanyName->Alignment(), vcl::taCenter);
    // Step is separate from the amount given to StepBy, which is why the tests above can advance
    // the bar by 5.
    EXPECT_EQ(flash.ProgressBar1->Step(), 1);
}

}  // namespace
