// The error window: each posting's line, label, requests, statistics and pictures, the PLC's own
// events 1, 2 and 2928, unknown numbers, the selected-line display, blinking and the reset.
#include "ui/main/DMErrorMsg.h"
#include "ui/main/ErrorMsg.h"

#include "links/tester/TestTCPIP.h"
#include "platform/vcl/ExtCtrls.h"
#include "plc/HSOBuffer.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/support/EventLoop.h"
#include "tests/ui/main/ErrorWindowSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kvtest::CatalogueRecord;

// WriteCatalogue writes an empty string into the field but leaves a std::nullopt field unset, and
// the window tells the two apart. The "" type of 2973 is recorded as a warning; the unset type of
// 2981 is recorded as one too but also brings up a box.
const std::vector<CatalogueRecord> kCatalogue = {
    {1, "Run", "Machine started", "W"},
    {2, "Run", "Machine stopped", "W"},
    {2928, "Tape", "Cover tape low", "W"},
    {2964, "Vision", "Vision inspection fail", "E"},
    {2973, "Safety", "Door open", ""},             // a blank type is a warning
    {2980, std::nullopt, std::nullopt, "E"},       // unreadable category and description
    {2981, "Feeder", "Feeder jam", std::nullopt},  // unreadable type
};

class ErrorMsgTest : public kvtest::ErrorWindowFixture {
protected:
    // Google Test makes a new fixture for each test, so a test may delete or change the catalogue
    // without touching the next one.
    ErrorMsgTest() { kvtest::WriteCatalogue(kCatalogue); }
};

// The reset button at the bottom right is a picture button: its glyph is drawn in the button
// face, red while the reset can be pressed and grey once it is disabled, not an empty square.
TEST_F(ErrorMsgTest, TheResetButtonShowsItsGlyphRedWhenEnabledAndGreyWhenDisabled)
{
    vcl::TBitBtn& button = *window_->btnResetError;
    EXPECT_EQ(button.Width(), 80);
    EXPECT_EQ(button.Height(), 79);
    // Draws the button as it stands and counts the pixels of one kind, red or grey, so it must be
    // called again after each change of state.
    const auto count = [&](bool red) {
        const QImage shot = button.Widget()->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Strong red with little green and blue, such as (200, 30, 30).
                const bool isRed = c.red() > 100 && c.green() < 60 && c.blue() < 60;
                // Grey means three channels close together and not too bright: (128, 128, 128)
                // counts, while a light button face of (240, 240, 240) does not.
                const bool isGrey = !isRed && std::abs(c.red() - c.green()) < 12 &&
                                    std::abs(c.green() - c.blue()) < 12 && c.red() < 150;
                n += red ? isRed : isGrey;
            }
        return n;
    };
    button.setEnabled(true);
    // The face has 80 x 79 = 6320 pixels, so 200 is about 3 percent: more than stray edge pixels,
    // yet far less than a full glyph needs.
    EXPECT_GT(count(true), 200) << "no red glyph on the enabled button";
    button.setEnabled(false);
    EXPECT_EQ(count(true), 0) << "red left on the disabled button";
    EXPECT_GT(count(false), 200) << "no grey glyph on the disabled button";
}

// ---- Program messages and stops ----

struct MessageCase {
    const char* name;
    // Holds a pointer to a member function; the window it acts on is passed as the first argument.
    std::function<void(TfrmErrorMsg&, const AnsiString&)> post;
    // The spacing around the colons differs between line and label and from one category to
    // another, so each piece is spelled out in full.
    const char* linePiece;   // between the stamp and the text
    const char* labelPiece;  // between the number and the text
    bool stops;
};

TEST_F(ErrorMsgTest, ProgramMessagesWriteTheirLineLabelAndPictures)
{
    // The number alone does not identify a message: 1677 serves both links, and 1678 serves a
    // warning and two stops. Category, text and the stop request make the difference.
    const MessageCase cases[] = {
        {"PostProgramError", &TfrmErrorMsg::PostProgramError,
         "1676 : Kavron  : ", "1676: Kavron : ", false},
        {"PostTcpIpError", &TfrmErrorMsg::PostTcpIpError,
         "1677 : TcpIp  : ", "1677: TcpIp : ", false},
        {"PostRs232Error", &TfrmErrorMsg::PostRs232Error,
         "1677 : RS232 : ", "1677: RS232 : ", false},
        {"PostLifespanWarning", &TfrmErrorMsg::PostLifespanWarning,
         "1678 : Kavron  : ", "1678: Kavron : ", false},
        {"PostLifespanLimitStop", &TfrmErrorMsg::PostLifespanLimitStop,
         "1678 : Kavron  : ", "1678: Kavron : ", true},
        {"PostBinSlipStop", &TfrmErrorMsg::PostBinSlipStop,
         "1678 : Kavron  : ", "1678: Kavron : ", true},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window and the PLC data live on through the whole loop. Requests and records are
        // reset so that a pass cannot succeed on what an earlier one left.
        Plc().StopRequest = false;
        Plc().AlarmRequest = false;
        recorded_.clear();
        Window().BlinkActive = false;
        c.post(Window(), "Lifespan Limit Reached. Can't Start Auto Run.");
        const AnsiString line =
            Stamp() + c.linePiece + "Lifespan Limit Reached. Can't Start Auto Run.";
        // The window's own lines grow at the bottom while the history grows at the top, so the
        // same line is looked for at opposite ends.
        EXPECT_EQ(Memo().Strings(Memo().Count() - 1), line);
        EXPECT_EQ(History().Strings(0), line);
        EXPECT_EQ(Window().lblErrorMsg->Caption(),
                  AnsiString(c.labelPiece) + "Lifespan Limit Reached. Can't Start Auto Run.");
        EXPECT_EQ(bool(Plc().StopRequest), c.stops);
        EXPECT_EQ(bool(Plc().AlarmRequest), c.stops);
        // Only the two stops reach the statistics, once each and marked "stopped"; a plain message
        // leaves no record.
        EXPECT_EQ(recorded_, c.stops ? std::vector<std::string>{"1678 E stopped"}
                                     : std::vector<std::string>{});
        EXPECT_TRUE(Window().Visible());
        EXPECT_FALSE(Window().BlinkActive);  // unchanged
        // No product pictures installed: the not-found panels stand in.
        EXPECT_EQ(Window().ShownCategoryControl, Window().pnlErrorCategory);
        EXPECT_EQ(Window().ShownErrorControl, Window().pnlErrorNo);
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

// A tester that keeps answering "ERROR" posts a line at each: the list keeps its newest 1000
// lines rather than grow for as long as the tester goes on.
TEST_F(ErrorMsgTest, AFloodingTesterLeavesTheNewestThousandLines)
{
    // Three more than the list holds, so the three oldest fall out: row 0 is then frames[3] and
    // row 999 is frames[1002].
    constexpr int kPosts = 1003;
    tcptester::Options o;
    // Port 0 lets the system pick a free port, so the link can be given its port only after Start.
    o.port = 0;
    tcptester::TcpTester tester(o);
    std::string error;
    ASSERT_TRUE(tester.Start(&error)) << error;
    TTestTCPIP link(1, "QM0001", "ZT1", 0, "1");
    // With its timers off the link does not poll or reconnect by itself, so what arrives is what
    // the test sends.
    link.PollTimer->setEnabled(false);
    link.ReconnectTimer->setEnabled(false);
    link.SetIPPort(tester.Port());
    int posted = 0;
    link.OnTcpIpError = [&](const AnsiString& text) {
        ++posted;
        Window().PostTcpIpError(text);
    };
    link.Connect();
    // Both ends must know of the connection before anything is sent; the link's own flag does not
    // say that the tester has its client yet.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link.Connected && tester.Peer().HasClient(); }));
    std::vector<std::string> frames;
    // The frames are kept because the posted line quotes the frame received, and the first and
    // last rows are compared with them below.
    for (int i = 0; i < kPosts; ++i) frames.push_back(tester.Error("fault " + std::to_string(i)));
    // As many to a write as the link takes in one block.
    for (int i = 0; i < kPosts; i += 4) {
        std::string write;
        for (int k = i; k < kPosts && k < i + 4; ++k) write += frames[size_t(k)];
        ASSERT_TRUE(tester.SendRaw(write));
        // 1003 is 250 writes of four and one of three. In the last pass i is 1000, and the minimum
        // keeps the wait at 1003 instead of 1004.
        const int expected = std::min(kPosts, i + 4);
        // Waiting for the posts before the next write keeps two writes from piling up into one
        // larger block.
        ASSERT_TRUE(kvtest::SpinUntil([&] { return posted >= expected; })) << posted;
    }
    ASSERT_EQ(Memo().Count(), 1000);
    EXPECT_EQ(Memo().Strings(0),
              Stamp() + "1677 : TcpIp  : TH received error message from ZT (" + frames[3] + ")");
    EXPECT_EQ(Memo().Strings(999), Stamp() + "1677 : TcpIp  : TH received error message from ZT (" +
                                       frames[kPosts - 1] + ")");
    link.Disconnect();
}

TEST_F(ErrorMsgTest, StopPostingsWriteTheirDailyLogLines)
{
    std::vector<std::string> lifespan, binSlip;
    Window().Links.LifespanDailyLog = [&](const AnsiString& l) { lifespan.push_back(l); };
    Window().Links.BinSlipDailyLog = [&](const AnsiString& l) { binSlip.push_back(l); };
    Window().PostLifespanLimitStop("limit");
    Window().PostBinSlipStop("slip");
    // The log gets a fixed sentence, not the text that was posted: "limit" and "slip" do not
    // appear in it.
    EXPECT_EQ(lifespan,
              std::vector<std::string>{
                  "Lifespan Limit Reach Error - Set Activation (g_pc_stop_machine) To 1!!"});
    EXPECT_EQ(binSlip,
              std::vector<std::string>{"Bin Slip - Set Activation (g_pc_stop_machine) To 1!!"});
}

TEST_F(ErrorMsgTest, AStopWithoutStatisticsSaysSoAndStillStops)
{
    statisticsPresent_ = false;
    Window().PostBinSlipStop("slip");
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Invalid Machine Data Object!!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "frmErrorMsg");
    // The box reports the missing statistics but does not cut the posting short: the stop is still
    // requested and the line still reaches the history.
    EXPECT_TRUE(Plc().StopRequest);
    EXPECT_EQ(History().Count(), 1);
}

// ---- Catalogue postings ----

TEST_F(ErrorMsgTest, PostErrorWithTextPutsTheTextBeforeTheDescriptionAndStops)
{
    Window().PostErrorWithText(2964, "Station 2", true);
    const AnsiString line = Stamp() + "2964 : Vision : Station 2 Vision inspection fail";
    ASSERT_EQ(Memo().Count(), 1);
    EXPECT_EQ(Memo().Strings(0), line);
    EXPECT_EQ(History().Strings(0), line);
    EXPECT_EQ(Window().lblErrorMsg->Caption(), "2964: Vision : Station 2 Vision inspection fail");
    EXPECT_TRUE(Plc().StopRequest);
    EXPECT_TRUE(Plc().AlarmRequest);
    // The letter is the catalogue's type. Unlike the program's own stops, a catalogue error is
    // recorded without "stopped", even when it requests a stop.
    EXPECT_EQ(recorded_, std::vector<std::string>{"2964 E"});
    EXPECT_TRUE(Window().Visible());
    // A catalogue posting turns the blinking on, whereas the program messages leave it as it was.
    EXPECT_TRUE(Window().BlinkActive);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ErrorMsgTest, PostErrorByNumberTakesTheStopRequestAsGiven)
{
    // Set beforehand so that the false passed below has to clear it; a posting that merely left
    // the request alone would fail here. The alarm is raised either way.
    Plc().StopRequest = true;
    Window().PostErrorByNumber(2973, false);
    EXPECT_EQ(Memo().Strings(0), Stamp() + "2973 : Safety : Door open");
    EXPECT_EQ(Window().lblErrorMsg->Caption(), "2973: Safety : Door open");
    EXPECT_FALSE(Plc().StopRequest);
    EXPECT_TRUE(Plc().AlarmRequest);
    EXPECT_EQ(recorded_, std::vector<std::string>{"2973 W"});  // blank type: a warning
}

TEST_F(ErrorMsgTest, UnreadableFieldsPutTheirNamesInTheLineAndLeaveTheLabelEmpty)
{
    Window().PostErrorWithText(2980, "T", true);
    // A field that cannot be read puts its own name in the line, and the text "T" is dropped with
    // the description. The label gets empty strings instead, so just its separators remain: "2980:
    // : ".
    EXPECT_EQ(Memo().Strings(0), Stamp() + "2980 : Category : Description");
    EXPECT_EQ(Window().lblErrorMsg->Caption(), "2980:  : ");

    Window().PostErrorByNumber(2981, true);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Cannot Identify Error Type!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Error Message - Error Type");
    EXPECT_EQ(dialogs_.boxes()[0].icon, vcl::mtError);
    // The type falls back to a warning and the line is still written, so the box costs neither the
    // record nor the entry.
    EXPECT_EQ(recorded_.back(), "2981 W");
    EXPECT_EQ(Memo().Count(), 2);
}

TEST_F(ErrorMsgTest, AnUnknownNumberWritesOneLineAndNeitherShowsNorStops)
{
    // The stop is asked for on purpose: a number missing from the catalogue has to ignore it.
    Window().PostErrorByNumber(4242, true);
    ASSERT_EQ(Memo().Count(), 1);
    // This line carries no stamp and so no "@#" marker, and the image review of the history does
    // not take it for an error.
    EXPECT_EQ(Memo().Strings(0), "Error No not found! Code No: 4242");
    EXPECT_EQ(History().Strings(0), "Error No not found! Code No: 4242");
    EXPECT_FALSE(Window().Visible());
    EXPECT_FALSE(Plc().StopRequest);
    EXPECT_FALSE(Plc().AlarmRequest);
    EXPECT_TRUE(recorded_.empty());
}

TEST_F(ErrorMsgTest, WithoutTheCatalogueThePostingSaysSoAndWritesNothing)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("error.DB");
    // Deleted after the window was made, so the posting itself has to notice that the table is
    // gone.
    t.DeleteTable();
    Window().PostErrorByNumber(2964, true);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Table not Active or Read Only!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Error Message - Table Error");
    // An unknown number still writes a line; without the table the box is the sole trace of the
    // error.
    EXPECT_EQ(Memo().Count(), 0);
    EXPECT_EQ(History().Count(), 0);
    EXPECT_FALSE(Plc().StopRequest);
}

// A fresh installation has no catalogue: the data module, made early at the start, lays out the
// three tables empty and writable, so an error is not lost to "Table not Active or Read Only!"
// but shown as not found; a catalogue that exists is left as it is.
TEST_F(ErrorMsgTest, AFreshInstallationGetsAnEmptyWritableCatalogue)
{
    for (const char* name : {"error.DB", "ErrCategory.db", "ErrorDescLookup.DB"}) {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName(name);
        // The fixture has written just error.DB, so the other two tables may not exist and are
        // checked before they are deleted.
        if (t.Exists()) t.DeleteTable();
    }
    {
        // The constructor does the work. The inner scope destroys the module again before the
        // tables are opened below, so they are found on disk and not through it.
        TclsDMErrorMsg made(nullptr);
    }
    Window().PostErrorByNumber(2964, false);
    // With the table present but empty the posting takes the path of an unknown number: a line
    // instead of the table error box.
    EXPECT_EQ(dialogs_.count(), 0u);
    ASSERT_EQ(Memo().Count(), 1);
    EXPECT_EQ(Memo().Strings(0), "Error No not found! Code No: 2964");
    for (const char* name : {"error.DB", "ErrCategory.db", "ErrorDescLookup.DB"}) {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName(name);
        ASSERT_TRUE(t.Exists()) << name;
        t.Open();
        EXPECT_TRUE(t.IsEmpty()) << name;
        EXPECT_FALSE(t.ReadOnly()) << name;
    }
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("error.DB");
    t.Open();
    t.Append();
    t.FieldByName("ErrorNo")->setAsInteger(7);
    t.FieldByName("Category")->setAsString("Vision");
    t.FieldByName("Description")->setAsString("Added later");
    t.Post();
    // Closed before the second module is made, so that it meets a finished table with one record.
    // Laying the table out anew would leave a count of 0.
    t.Close();
    {
        TclsDMErrorMsg again(nullptr);
    }
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1) << "an existing catalogue is kept";
}

TEST_F(ErrorMsgTest, CatalogueErrorsWithoutStatisticsSayTheirOwnText)
{
    statisticsPresent_ = false;
    Window().PostErrorByNumber(2964, true);
    ASSERT_EQ(dialogs_.count(), 1u);
    // The stop postings write "Data Object" as two words, this path writes "DataObject". They are
    // two separate texts, and each is held to its own spelling.
    EXPECT_EQ(dialogs_.boxes()[0].text, "Invalid Machine DataObject!!");
    EXPECT_EQ(Memo().Count(), 1);
}

// ---- The PLC's own errors ----

struct PlcCase {
    int number;
    // Shown also decides whether the window's own list gets the line; the history gets it in
    // either case.
    bool shown;
    bool blinks;
};

TEST_F(ErrorMsgTest, PlcErrorsOneTwoAnd2928AreRecordedButNotShown)
{
    // Number 1 switches the blinking off and the other three switch it on; of these four, just
    // 2964 opens the window.
    const PlcCase cases[] = {
        {1, false, false}, {2, false, true}, {2928, false, true}, {2964, true, true}};
    for (const PlcCase& c : cases) {
        SCOPED_TRACE(c.number);
        Window().Hide();
        Memo().Clear();
        recorded_.clear();
        // Preset to the opposite of what is expected, so the posting has to set the flag and not
        // merely leave it.
        Window().BlinkActive = !c.blinks;
        PlcError(c.number);
        EXPECT_EQ(Window().Visible(), c.shown);
        EXPECT_EQ(Memo().Count(), c.shown ? 1 : 0);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the stamp and the number.
        EXPECT_EQ(History().Strings(0).rfind(Stamp() + std::to_string(c.number) + " : ", 0), 0u);
        EXPECT_EQ(Window().BlinkActive, c.blinks);
        EXPECT_EQ(recorded_.size(), 1u);
        EXPECT_FALSE(Plc().StopRequest);  // the PLC's errors request nothing of it
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ErrorMsgTest, PlcErrorTwoSendsUBAndMarksARefusal)
{
    PlcError(2);
    // The command waits in the mailbox until the PLC takes it; without these scans the log would
    // not show it yet.
    Scans();
    EXPECT_EQ(LogCount("MAILBOX UB 0"), 1u);
    EXPECT_EQ(History().Strings(0), Stamp() + "2 : Run : Machine stopped");

    // A mailbox the soft PLC has not taken refuses the next command.
    Sim("MAILBOX BUSY");
    // XY is accepted and stays in the mailbox, so the UB that the next error sends is refused and
    // the history line gets the failure added at its end.
    ASSERT_TRUE(Plc().SendPlcCommand("XY", 1));
    PlcError(2);
    EXPECT_EQ(History().Strings(0),
              Stamp() + "2 : Run : Machine stopped....SendCodeUB (SendCodeUB Failed)");
}

// ---- Pictures ----

TEST_F(ErrorMsgTest, PicturesFallBackToTheNotFoundPictureThenThePanel)
{
    struct Case {
        bool own, notFound;
        bool imageChosen;
    };
    // From the error's own picture to the not-found picture to no picture at all, where the panels
    // stand in.
    for (const Case& c :
         {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        // The folder is emptied on each pass; otherwise the pictures of the first case would still
        // be found in the other two.
        fs::remove_all("images");
        if (c.own) {
            kvtest::WriteBitmap("images/imgErrCode2964.bmp");
            // The error picture is found by number, the category picture by the category text in
            // the catalogue: 2964 leads to "Vision".
            kvtest::WriteBitmap("images/category/imgErrCategoryVision.bmp");
        }
        if (c.notFound) {
            kvtest::WriteBitmap("images/imgErrCodeNotFound.bmp");
            kvtest::WriteBitmap("images/category/imgErrCategoryNotFound.bmp");
        }
        Window().ShowErrorPictures(2964);
        EXPECT_EQ(Window().ShownCategoryControl == Window().imgErrorCategory, c.imageChosen);
        EXPECT_EQ(Window().ShownErrorControl == Window().imgErrorNo, c.imageChosen);
        EXPECT_TRUE(Window().ShownCategoryControl->Visible());
        EXPECT_TRUE(Window().ShownErrorControl->Visible());
        // Comparing two flags for inequality is an exclusive or: the panel must be visible exactly
        // when the image is not.
        EXPECT_NE(Window().pnlErrorNo->Visible(), c.imageChosen);
    }
}

TEST_F(ErrorMsgTest, BlinkingAlternatesOnlyWithTheNeutralPicture)
{
    // Made without the neutral picture: never blinks.
    Window().PostErrorByNumber(2964, true);
    Window().BlinkCategoryPicture();
    EXPECT_TRUE(Window().ShownCategoryControl->Visible());

    kvtest::WriteBitmap("images/category/imgErrCategoryNo0.bmp");
    // The neutral picture is loaded at construction, so the file has to be there first and a
    // second window is needed to see it.
    TfrmErrorMsg second(nullptr);
    EXPECT_TRUE(second.NeutralPictureLoaded);
    second.LoadPictures("none.bmp", "none.bmp");
    second.BlinkActive = true;
    // Each call swaps the two: the first hides the category and shows the neutral picture, the
    // second brings the category back.
    second.BlinkCategoryPicture();
    EXPECT_FALSE(second.ShownCategoryControl->Visible());
    EXPECT_TRUE(second.imgErrorCategoryNeutral->Visible());
    second.BlinkCategoryPicture();
    EXPECT_TRUE(second.ShownCategoryControl->Visible());
    EXPECT_FALSE(second.imgErrorCategoryNeutral->Visible());
}

// ---- The selected line ----

TEST_F(ErrorMsgTest, TheSelectedLineShowsItsWholeErrorAndItsPictures)
{
    kvtest::WriteBitmap("images/imgErrCodeNotFound.bmp");
    kvtest::WriteBitmap("images/category/imgErrCategoryNotFound.bmp");
    // An entry starts at a stamped line and runs on through the lines without a stamp. The label
    // joins them and leaves the stamp out.
    Memo().Add(Stamp() + "2964 : Vision : first part");
    Memo().Add(" and the wrapped rest");
    Memo().Add(Stamp() + "1676 : Kavron  : program text");
    vcl::TRichEdit& edit = *Window().txtErrorMsg;

    edit.setSelStart(3);  // inside the first line
    Window().ShowSelectedLine();
    EXPECT_EQ(Window().lblErrorMsg->Caption(), "2964 : Vision : first part and the wrapped rest");

    // A marker text: if it is still there afterwards, selecting the wrapped line has written
    // nothing.
    Window().lblErrorMsg->setCaption("kept");
    // The length of the first line plus 3 lands past the line break, inside the second line.
    edit.setSelStart(int(Memo().Strings(0).size()) + 3);  // the wrapped rest: nothing new
    Window().ShowSelectedLine();
    EXPECT_EQ(Window().lblErrorMsg->Caption(), "kept");

    edit.setSelStart(edit.GetTextLen());  // the program message, not in the catalogue
    Window().ShowSelectedLine();
    // The label takes the line as it stands, with "1676 : Kavron  :", not in the form a posting
    // gives it, "1676: Kavron :".
    EXPECT_EQ(Window().lblErrorMsg->Caption(), "1676 : Kavron  : program text");
    EXPECT_EQ(Window().ShownErrorControl, Window().imgErrorNo);  // the not-found picture
}

// ---- Reset ----

TEST_F(ErrorMsgTest, ResetDoesNothingWhileTheMachineRuns)
{
    Window().PostProgramError("x");
    Plc().MachineStopped = false;
    Window().btnResetErrorClick(nullptr);
    // The PLC gets its chance to take a command, so a count of 0 means that none was sent.
    Scans();
    EXPECT_EQ(Memo().Count(), 1);
    EXPECT_TRUE(Window().Visible());
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 0u);
}

TEST_F(ErrorMsgTest, ResetDuringAManualActionOnlyAddsItsLine)
{
    Plc().MachineStopped = true;
    Plc().ManualExecute = true;
    Window().btnResetErrorClick(nullptr);
    Window().btnResetErrorClick(nullptr);
    // Two clicks add two lines: the notice is not held back as a repeat, and the list is not
    // emptied.
    ASSERT_EQ(Memo().Count(), 2);
    EXPECT_EQ(Memo().Strings(1), "=> Machine is doing manual action !");
}

TEST_F(ErrorMsgTest, ResetClearsTheErrorInThePlcAndClosesTheWindow)
{
    Window().PostErrorByNumber(2964, true);
    ASSERT_TRUE(Window().btnResetError->Enabled());
    // A message still waiting in the queue, which the reset must discard together with the error
    // on display.
    Plc().ErrorQueue->PushMessage("2964");
    Plc().MachineStopped = true;
    Plc().ManualExecute = false;
    // Switched off after the posting had switched it on, so the true found below is the work of
    // the reset.
    Window().BlinkActive = false;
    const rtl::MonoTime before = clock_.Monotonic();
    Window().btnResetErrorClick(nullptr);
    Scans();
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 1u);
    EXPECT_EQ(Memo().Count(), 0);
    EXPECT_TRUE(Window().BlinkActive);
    EXPECT_FALSE(Window().btnResetError->Enabled());
    EXPECT_FALSE(Plc().ErrorQueue->HasData());
    EXPECT_FALSE(Window().Visible());
    // The reset pauses for at least 300 ms. The fake clock passes the pause at once but counts it,
    // so it can be checked without waiting.
    EXPECT_GE(clock_.Monotonic() - before, std::chrono::milliseconds(300));
}

TEST_F(ErrorMsgTest, ResetIfVisibleActsOnlyOnAShownWindow)
{
    Plc().MachineStopped = true;
    Window().PostProgramError("x");
    Window().Hide();
    Window().ResetErrorIfVisible();
    // The reset would empty the list, so the line still being there shows that a hidden window was
    // left alone although the machine is stopped.
    EXPECT_EQ(Memo().Count(), 1);
    Window().Show();
    Window().ResetErrorIfVisible();
    EXPECT_EQ(Memo().Count(), 0);
}

TEST_F(ErrorMsgTest, ClosingEmptiesTheLinesOnlyWhileTheMachineIsStopped)
{
    Window().PostProgramError("x");
    Plc().MachineStopped = false;
    Window().Close();
    // While the machine runs, closing just puts the window away; the line is still there when it
    // is shown again.
    EXPECT_EQ(Memo().Count(), 1);
    Window().Show();
    Plc().MachineStopped = true;
    Window().Close();
    EXPECT_EQ(Memo().Count(), 0);
}

}  // namespace
