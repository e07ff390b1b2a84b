// The error history: its 200-line bound, the working file TEMP.RTF, the daily error files and
// their purge, the shift saves, Clear and Save, and the image review of a selected line.
#include "ui/main/ErrHistory.h"

#include "platform/rtl/Files.h"
#include "ui/main/ErrorReview.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Binary mode leaves the line ends as they are on disk, so the '\r' of a CRLF pair is stripped by
// hand: "a\r\nb\r\n" gives {"a", "b"}. The last line end starts no further empty line. A file that
// cannot be opened gives an empty vector, so a missing file shows up as a failed comparison rather
// than an exception.
std::vector<std::string> FileLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void WriteLines(const fs::path& path, int count, const std::string& prefix = "line ")
{
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) out << prefix << i << "\r\n";
}

class ErrHistoryTest : public kvtest::ErrorWindowFixture {
protected:
    TfrmErrHistory& Hist() { return *history_; }
    void LogIn(bool loggedIn, int level)
    {
        main_->GlobalVar->PasswordOk = loggedIn;
        main_->GlobalVar->AccessLevel = std::int16_t(level);
    }
    // AddLine puts the newest line on top, so after Fill(3) the list reads "old 2", "old 1", "old
    // 0".
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) Hist().AddLine("old " + std::to_string(i));
    }
};

TEST_F(ErrHistoryTest, TheListKeepsTheNewest200Lines)
{
    // Exactly the bound, with nothing dropped yet: row 199 is still "old 0". The next line is the
    // 201st and moves the others down one row, which leaves "old 1" last.
    Fill(200);
    ASSERT_EQ(History().Count(), 200);
    Hist().AddLine("newest");
    EXPECT_EQ(History().Count(), 200);
    EXPECT_EQ(History().Strings(0), "newest");
    EXPECT_EQ(History().Strings(199), "old 1");  // "old 0" fell out
    EXPECT_TRUE(Hist().Changed);
}

// A long run of errors: the list holds its 200 lines, nothing more.
TEST_F(ErrHistoryTest, ALongRunKeepsNoMoreThanTheLinesShown)
{
    auto* editor = Hist().txtLine->Editor();
    // 3000 lines are fifteen times the bound. The check is given the editor's document as well as
    // the editor, because the text behind the view must stay bounded too.
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TfrmErrHistory::MaxLines,
        [&](int i) { Hist().AddLine("01/01/2026 10:00:00 @# 1678: unit " + std::to_string(i)); },
        3000);
    EXPECT_EQ(Hist().txtLine->Lines()->Count(), TfrmErrHistory::MaxLines);
}

TEST_F(ErrHistoryTest, TheFirstShowingLoadsAndTrimsTheWorkingFile)
{
    WriteLines("TEMP.RTF", 250);
    Hist().Show();
    ASSERT_EQ(History().Count(), 200);
    EXPECT_EQ(History().Strings(0), "line 0");
    EXPECT_EQ(History().Strings(199), "line 199");
    // The showing itself writes the trimmed list back. List and file then agree, which is why
    // Changed is still false below.
    const std::vector<std::string> file = FileLines("TEMP.RTF");
    ASSERT_EQ(file.size(), 200u);
    EXPECT_EQ(file.back(), "line 199");
    EXPECT_FALSE(Hist().Changed);

    // Later showings (the menu's) keep the list as it is.
    Hist().AddLine("new");
    Hist().Hide();
    Hist().Show();
    EXPECT_EQ(History().Strings(0), "new");
}

TEST_F(ErrHistoryTest, AMissingWorkingFileIsCreatedWithItsTwoBoxes)
{
    Hist().Show();
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to open TEMP.RTF");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Error History - Open File");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Create a TEMP.RTF");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "Error History - Create File");
    EXPECT_TRUE(fs::is_regular_file("TEMP.RTF"));
    // The new file is left empty. The two boxes tell of the missing file and its creation, but
    // neither text is put into it.
    EXPECT_EQ(fs::file_size("TEMP.RTF"), 0u);
}

TEST_F(ErrHistoryTest, AnUnreadableWorkingFileIsToldAndLeftAlone)
{
    fs::create_directory("TEMP.RTF");  // a folder of that name cannot be read as a file
    Hist().Show();
    // One box, not the two of a missing file: the name is taken, so nothing is created in its
    // place, and the list starts empty.
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Error History - Open File");
    EXPECT_NE(dialogs_.boxes()[0].text.find("Cannot read TEMP.RTF"), std::string::npos);
    EXPECT_TRUE(fs::is_directory("TEMP.RTF"));
    EXPECT_EQ(History().Count(), 0);
}

TEST_F(ErrHistoryTest, OnlyAChangedListIsWrittenOnCloseAndAtTheEnd)
{
    WriteLines("TEMP.RTF", 3);
    Hist().Show();
    // Removing the file makes a write visible: had Close or FormDestroy saved the unchanged list,
    // TEMP.RTF would exist again.
    fs::remove("TEMP.RTF");
    Hist().Close();
    Hist().FormDestroy(nullptr);
    EXPECT_FALSE(fs::exists("TEMP.RTF"));

    Hist().AddLine("added");
    Hist().Close();
    EXPECT_EQ(FileLines("TEMP.RTF"),
              (std::vector<std::string>{"added", "line 0", "line 1", "line 2"}));
    EXPECT_TRUE(Hist().Changed);  // stays set after a close
}

TEST_F(ErrHistoryTest, ClosingMinimisesAndEndsTheImageReview)
{
    Hist().Show();
    // The first showing has already reported the missing TEMP.RTF; those boxes are not part of
    // this test.
    dialogs_.clear();
    Hist().btnShowErrorImageClick(nullptr);
    EXPECT_TRUE(Hist().ImageReview);
    Hist().Close();
    EXPECT_FALSE(Hist().ImageReview);
    // The two buttons work as a pair: with the review off, the one that starts it is offered and
    // the one that ends it is hidden.
    EXPECT_TRUE(Hist().btnShowErrorImage->Visible());
    EXPECT_FALSE(Hist().btnHideErrorImage->Visible());
}

// ---- Daily files ----

TEST_F(ErrHistoryTest, WithoutTheDailySettingNoErrorLogIsTouched)
{
    Hist().AddLine("a");
    EXPECT_FALSE(fs::exists("ErrorLog"));
}

TEST_F(ErrHistoryTest, EachLineGoesToTheTopOfItsDaysFile)
{
    // The setting is changed on a form that already exists and takes effect at the next AddLine.
    main_->GlobalVar->AutoSaveErrorHistoryByDaily = true;
    Hist().AddLine("first");
    Hist().AddLine("second");
    EXPECT_EQ(FileLines("ErrorLog/2026-01-01.rtf"), (std::vector<std::string>{"second", "first"}));
    clock_.Advance(12h);  // past midnight
    // The file is chosen by the date at which the line is added. The new day's file starts with
    // this line alone, and the old day's file keeps its two.
    Hist().AddLine("next day");
    EXPECT_EQ(FileLines("ErrorLog/2026-01-02.rtf"), std::vector<std::string>{"next day"});
    EXPECT_EQ(FileLines("ErrorLog/2026-01-01.rtf").size(), 2u);
}

TEST_F(ErrHistoryTest, AnUnreadableDailyFileIsToldOnceAndNeverReplaced)
{
    main_->GlobalVar->AutoSaveErrorHistoryByDaily = true;
    fs::create_directories("ErrorLog/2026-01-01.rtf");
    Hist().AddLine("a");
    Hist().AddLine("b");
    // Both lines fail on the same folder but only the first brings up a box. The list takes both
    // of them, so a failing daily file costs no line on the screen.
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Error History");
    EXPECT_TRUE(fs::is_directory("ErrorLog/2026-01-01.rtf"));
    EXPECT_EQ(History().Count(), 2);
}

TEST_F(ErrHistoryTest, DailyFilesOfThePurgeAgeGoAtConstruction)
{
    main_->GlobalVar->AutoSaveErrorHistoryByDaily = true;
    fs::create_directories("ErrorLog");
    const TDateTime now = Now();
    struct File {
        const char* name;
        // In days, as TDateTime counts them; a negative value puts the file's date in the future.
        double daysAgo;
        bool stays;
    };
    // The first two ages lie close to either side of 90 days: 90.2 goes, 89.9 stays. The extension
    // matches in either case, so UPPER.RTF goes, while another extension or a leading dot keeps a
    // file however old it is.
    const File files[] = {{"old.rtf", 90.2, false}, {"young.rtf", 89.9, true},
                          {"future.rtf", -3, true}, {"UPPER.RTF", 120, false},
                          {"other.txt", 120, true}, {".hidden.rtf", 120, true}};
    for (const File& f : files) {
        const std::string path = std::string("ErrorLog/") + f.name;
        std::ofstream(path) << "x";
        // The stream above is a temporary and is closed by the end of its statement. The date has
        // to be set after that, since writing would stamp the file with the present time.
        ASSERT_TRUE(FileSetDate(path, now - f.daysAgo));
    }
    // The purge runs in the constructor, so a second form is made once the setting and the files
    // are in place.
    TfrmErrHistory second(nullptr);
    for (const File& f : files)
        EXPECT_EQ(fs::exists(std::string("ErrorLog/") + f.name), f.stays) << f.name;
}

// ---- Shift saves ----

TEST_F(ErrHistoryTest, AShiftSaveWritesItsFileOnceAndEmptiesTheList)
{
    Fill(3);
    Hist().AutoSaveForShift('A');
    EXPECT_EQ(FileLines("EH01012026A.RTF"), (std::vector<std::string>{"old 2", "old 1", "old 0"}));
    EXPECT_EQ(History().Count(), 0);
    // After a successful save the emptied list counts as unchanged, so it gives a later close
    // nothing to write.
    EXPECT_FALSE(Hist().Changed);
    EXPECT_TRUE(Hist().ShiftSavedA);

    Hist().AddLine("later");
    // The flag ShiftSavedA holds this call back. Without it "later" would be taken out of the list
    // as well.
    Hist().AutoSaveForShift('A');  // the same shift saves once
    EXPECT_EQ(History().Count(), 1);

    // Clearing A's flag here lets shift A save again when its turn comes round; otherwise it would
    // save once for as long as the form lives.
    Hist().AutoSaveForShift('B');  // another shift saves again and re-arms A
    EXPECT_TRUE(fs::exists("EH01012026B.RTF"));
    EXPECT_FALSE(Hist().ShiftSavedA);
    EXPECT_EQ(History().Count(), 0);
}

TEST_F(ErrHistoryTest, AShiftFileThatExistsMarksTheShiftAndKeepsTheList)
{
    std::ofstream("EH01012026C.RTF") << "earlier\r\n";
    Fill(2);
    Hist().AutoSaveForShift('C');
    // An existing file is neither overwritten nor added to. The shift still counts as saved, so it
    // is not tried again, and the two lines stay in the list.
    EXPECT_TRUE(Hist().ShiftSavedC);
    EXPECT_EQ(History().Count(), 2);
    EXPECT_EQ(FileLines("EH01012026C.RTF"), std::vector<std::string>{"earlier"});
}

TEST_F(ErrHistoryTest, AFailedShiftSaveIsToldAndTriedAgain)
{
    fs::create_directory("EH01012026A.RTF");  // a folder in the file's place: it cannot be written
    Fill(1);
    Hist().AutoSaveForShift('A');
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Fail to auto save into file :EH01012026A.RTF");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Error History");
    // A failed save leaves both the flag and the list as they were. That is what lets the same
    // call, once the folder is gone, write "old 0" after all.
    EXPECT_FALSE(Hist().ShiftSavedA);
    EXPECT_EQ(History().Count(), 1);

    fs::remove("EH01012026A.RTF");
    Hist().AutoSaveForShift('A');
    EXPECT_TRUE(Hist().ShiftSavedA);
    EXPECT_EQ(FileLines("EH01012026A.RTF"), std::vector<std::string>{"old 0"});
}

// ---- Clear and Save ----

TEST_F(ErrHistoryTest, ClearNeedsALoggedInLevelFive)
{
    Fill(2);
    // Each pair meets one of the two conditions and breaks the other: a high level without a
    // login, and a login one level too low.
    for (auto [loggedIn, level] : {std::pair{false, 10}, std::pair{true, 4}}) {
        LogIn(loggedIn, level);
        // Emptied on each pass, so the message must come from this click and not from the pass
        // before.
        main_->CommandStatus = "";
        Hist().btnClearClick(nullptr);
        EXPECT_EQ(main_->CommandStatus, "Master password is not valid ! ");
        EXPECT_EQ(History().Count(), 2);
    }
    LogIn(true, 5);
    // Nothing in this test shows or closes the form, so the lines found in TEMP.RTF below were
    // written by Clear itself before it emptied the list.
    Hist().btnClearClick(nullptr);
    EXPECT_EQ(History().Count(), 0);
    EXPECT_FALSE(Hist().Changed);
    // The working file keeps the cleared lines until a changed list is saved again.
    EXPECT_EQ(FileLines("TEMP.RTF"), (std::vector<std::string>{"old 1", "old 0"}));
}

TEST_F(ErrHistoryTest, SaveWritesTheListUnderTheTypedName)
{
    Fill(1);
    // The answer is queued before the click, because the click does not return until its input box
    // has been answered.
    dialogs_.answerInput("mine.rtf");
    Hist().btnSaveClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Save File");
    EXPECT_EQ(dialogs_.boxes()[0].text, "Filename");
    // The name offered is built from the date; the typed name replaces it.
    EXPECT_EQ(dialogs_.boxes()[0].value, "01012026.RTF");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Saved into file mine.rtf");
    EXPECT_EQ(FileLines("mine.rtf"), std::vector<std::string>{"old 0"});

    dialogs_.clear();
    dialogs_.answer(vcl::IDCANCEL);
    Hist().btnSaveClick(nullptr);
    // Cancel ends after the input box: no confirmation follows and no file appears under the
    // offered name.
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_FALSE(fs::exists("01012026.RTF"));
}

// ---- Image review ----

class ErrorReviewTest : public ErrHistoryTest {
protected:
    ErrorReviewTest()
    {
        kvtest::WriteCatalogue({{1676, "Kavron", "Program message", "W"},
                                {2964, "Vision", "Vision inspection fail", "E"}});
        review_ = std::make_unique<TfrmErrorReview>(nullptr);
        // The history form reaches the review form through this global, so it must be set before a
        // line is reviewed. The test keeps the ownership in review_.
        frmErrorReview = review_.get();
    }
    ~ErrorReviewTest() override
    {
        // Cleared before the form is destroyed, so the global does not point at a dead form while
        // the rest of the fixture is torn down.
        frmErrorReview = nullptr;
        review_.reset();
    }
    // Puts the line alone in the list, selects it and reviews it.
    void Select(const std::string& line)
    {
        History().Clear();
        History().Add(line);
        // A caret position inside the line is enough to select it; no text has to be marked.
        Hist().txtLine->setSelStart(2);
        Hist().ReviewSelectedLine();
    }
    std::unique_ptr<TfrmErrorReview> review_;
};

TEST_F(ErrorReviewTest, ASelectedErrorLineShowsItsPicturesAndWords)
{
    kvtest::WriteBitmap("images/imgErrCode1676.bmp");
    Hist().btnShowErrorImageClick(nullptr);
    Select("01/01/2026 12:00:00@# : 1676 : Kavron  : Exit button is press !");
    EXPECT_TRUE(review_->Visible());
    // The stamp and the category are left out. The text keeps the space that followed its colon,
    // hence the two spaces after "1676 :".
    EXPECT_EQ(review_->lblErrorMsg->Caption(), "1676 :  Exit button is press !");
    EXPECT_TRUE(review_->imgErrorNo->Visible());        // its own picture
    EXPECT_TRUE(review_->pnlErrorCategory->Visible());  // no category picture installed
    EXPECT_FALSE(review_->imgErrorCategory->Visible());
}

TEST_F(ErrorReviewTest, OtherLinesCloseTheReview)
{
    Hist().btnShowErrorImageClick(nullptr);
    const char* closing[] = {
        "01/01/2026 12:00:00@# : 1 : Run : Machine started",  // PLC events
        "01/01/2026 12:00:00@# : 2 : Run : Machine stopped",
        "Error No not found! Code No: 4242",    // no marker
        "01/01/2026 12:00:00@# : abc : x : y",  // no number
    };
    for (const char* line : closing) {
        // An error line opens the review first, so it is the line under test that closes it and
        // not a window that was never open.
        Select("01/01/2026 12:00:00@# : 2964 : Vision : fail");
        ASSERT_TRUE(review_->Visible());
        Select(line);
        EXPECT_FALSE(review_->Visible()) << line;
    }
    // With the review switched off even an error line closes it.
    Select("01/01/2026 12:00:00@# : 2964 : Vision : fail");
    Hist().ImageReview = false;
    Select("01/01/2026 12:00:00@# : 2964 : Vision : fail");
    EXPECT_FALSE(review_->Visible());
}

}  // namespace
