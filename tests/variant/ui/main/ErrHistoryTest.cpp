// The variant error history: its design rows, the review of a selected line (the message is
// everything after the number's ":"), the daily file's name and its folder's box, and that
// destroying the window saves nothing while closing it does.
#include "ui/main/ErrHistory.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets its own window. The links the window calls are lambdas that append to `reviews`
// and `statuses`, so a test checks what the window asked for by comparing those vectors.
class VariantErrHistory : public ::testing::Test {
protected:
    VariantErrHistory()
    {
        // The wiring is static and its lambdas capture this fixture, so the destructor has to
        // empty it again or the next window would call into a dead object.
        auto& w = TfrmErrHistory::Wiring();
        w.Settings = [this] { return &settings; };
        w.ShowReview = [this](bool show) { reviews.push_back(show ? "show" : "close"); };
        w.ReviewError = [this](int number, const AnsiString& label) {
            reviews.push_back(std::to_string(number) + " " + label);
        };
        w.CommandStatus = [this](const AnsiString& text) { statuses.push_back(text); };
        history = std::make_unique<TfrmErrHistory>(nullptr);
        frmErrHistory = history.get();
    }
    ~VariantErrHistory() override
    {
        // Order matters: the global pointer goes first so nothing reaches a half-destroyed window
        // through it, and the wiring goes last so the window still has its links while it is
        // destroyed.
        frmErrHistory = nullptr;
        history.reset();
        TfrmErrHistory::Wiring() = {};
    }
    // Puts the line alone in the list, puts the caret in it and releases the mouse there.
    void Select(const std::string& line)
    {
        // Emptying the list first makes caret offset 2 fall inside the new line. `reviews` is
        // cleared just before the mouse release, so it holds only what that release caused.
        history->txtLine->Lines()->Clear();
        history->txtLine->Lines()->Add(line);
        history->txtLine->setSelStart(2);
        reviews.clear();
        history->txtLineMouseUp(nullptr, vcl::mbLeft, {}, 0, 0);
    }

    // Declared first, so it is destroyed last and outlives the window.
    vcl::ScriptedDialogs dialogs;
    TGlobalVariable settings;
    std::unique_ptr<TfrmErrHistory> history;
    std::vector<std::string> reviews, statuses;
};

TEST_F(VariantErrHistory, TheWindowIsItsDesignRows)
{
    // Each row is looked up as a substring of the dump, so extra rows or another order would not
    // fail here.
    const std::string dump = vcl::DumpForm(*history);
    for (const char* row :
         {"TfrmErrHistory frmErrHistory \"Err Message History\"", "TRichEdit txtLine",
          "TPanel pnlTop", "TButton btnSave in pnlTop", "\"Save\"", "TButton btnClose in pnlTop",
          "\"Close\"", "TButton btnClear in pnlTop", "\"Clear Data\"",
          "TButton btnHideErrorImage in pnlTop", "\" Hide Error Images\"",
          "TButton btnShowErrorImage in pnlTop", "\"Show Error Images\""})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    // Image review starts switched off, so only the button that turns it on is offered.
    EXPECT_TRUE(history->btnShowErrorImage->Visible());
    EXPECT_FALSE(history->btnHideErrorImage->Visible());
}

// A long run of errors: the list holds its 200 lines, nothing more.
TEST_F(VariantErrHistory, ALongRunKeepsNoMoreThanTheLinesShown)
{
    auto* editor = history->txtLine->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TfrmErrHistory::MaxLines,
        [&](int i) { history->AddLine("01/01/2026 10:00:00 @# 1678: unit " + std::to_string(i)); },
        3000);
    // Exactly the limit, not just at most: trimming may drop the surplus but no more.
    EXPECT_EQ(history->txtLine->Lines()->Count(), TfrmErrHistory::MaxLines);
}

TEST_F(VariantErrHistory, ASelectedLineShowsItsNumberAndTheWholeMessageAfterTheColon)
{
    // Review has to be on first; with it off every selection would record "close", as the end of
    // this test shows.
    history->btnShowErrorImageClick(nullptr);
    // The first 805 is the number argument and the second begins the label. The split is at the
    // first ":" after the number, so "Door open : check cover" stays whole.
    Select("01/01/2026 12:00:00@# : 805 : Door open : check cover");
    EXPECT_EQ(reviews, (std::vector<std::string>{"805 805 : Door open : check cover", "show"}));
    // Spaces around the number and the message are trimmed, and the label is rebuilt with single
    // spaces around its ":".
    Select("01/01/2026 12:00:00@# :  1676 :   Exit button is press !  ");
    EXPECT_EQ(reviews, (std::vector<std::string>{"1676 1676 : Exit button is press !", "show"}));

    // The last two are well formed, yet numbers 1 and 2 close the review like the malformed lines.
    const char* closing[] = {
        "Error No not found! Code No: 4242",      // no marker
        "01/01/2026 12:00:00@# : 805 Door open",  // no ":" after the marker
        "01/01/2026 12:00:00@# : abc : x",        // no number
        "01/01/2026 12:00:00@# : 1 : Run : Machine started",
        "01/01/2026 12:00:00@# : 2 : Run : Machine stopped",
    };
    for (const char* line : closing) {
        Select(line);
        EXPECT_EQ(reviews, std::vector<std::string>{"close"}) << line;
    }
    // The arrow keys review too; other keys do not.
    history->txtLine->Lines()->Clear();
    // Added by hand because `Select` would release the mouse and trigger a review of its own.
    history->txtLine->Lines()->Add("01/01/2026 12:00:00@# : 805 : Door open");
    history->txtLine->setSelStart(2);
    reviews.clear();
    unsigned short key = 65;
    history->txtLineKeyUp(nullptr, key, {});
    EXPECT_TRUE(reviews.empty());
    // 40 is the arrow key here; the 65 before it left `reviews` empty.
    key = 40;
    history->txtLineKeyUp(nullptr, key, {});
    EXPECT_EQ(reviews, (std::vector<std::string>{"805 805 : Door open", "show"}));

    // With image review off, selecting a line never opens the review.
    history->btnHideErrorImageClick(nullptr);
    // The same line opened the review at the start of this test.
    Select("01/01/2026 12:00:00@# : 805 : Door open : check cover");
    EXPECT_EQ(reviews, std::vector<std::string>{"close"});
}

TEST_F(VariantErrHistory, TheDailyFileIsNamedWithASlashAndAMissingFolderHasItsOwnBox)
{
    // The window reads its settings through a link to this object, so a change made after
    // construction still takes effect.
    settings.AutoSaveErrorHistoryByDaily = true;
    history->AddLine("01/01/2026 12:00:00@# : 805 : Door open");
    const std::string day = FormatDateTime("yyyy-mm-dd", Now());
    EXPECT_TRUE(fs::exists("ErrorLog/" + day + ".rtf"));

    // "ErrorLog" cannot be made when a file holds the name.
    fs::remove_all("ErrorLog");
    // The temporary stream closes at the end of this statement, so the blocking file exists before
    // the next line is added.
    std::ofstream("ErrorLog") << "x";
    history->AddLine("01/01/2026 12:00:01@# : 806 : Door open");
    const std::vector<vcl::DialogBox> boxes = dialogs.boxes();
    // Stops the test here, since `front()` on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    const vcl::DialogBox& box = boxes.front();
    EXPECT_EQ(box.caption, "Error Log Manager");
    EXPECT_EQ(box.text, "Fail to create ErrorLog directory!!");
    EXPECT_EQ(box.flags, vcl::MB_OK);
}

TEST_F(VariantErrHistory, DestroyingTheWindowSavesNothingButClosingItDoes)
{
    // Gives the window something to save, so the missing file below means that destruction skipped
    // the save.
    history->AddLine("01/01/2026 12:00:00@# : 805 : Door open");
    frmErrHistory = nullptr;
    history.reset();
    EXPECT_FALSE(fs::exists("TEMP.RTF"));

    history = std::make_unique<TfrmErrHistory>(nullptr);
    history->AddLine("01/01/2026 12:00:00@# : 805 : Door open");
    // Starts at another value than the one expected, which proves that `FormClose` sets it.
    vcl::TCloseAction action = vcl::caHide;
    history->FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caMinimize);
    EXPECT_TRUE(fs::exists("TEMP.RTF"));
}

}  // namespace
