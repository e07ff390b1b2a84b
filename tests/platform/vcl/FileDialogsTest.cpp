#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/platform/vcl/Pump.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

TEST(FileDialogs, OpenDialogIsRecordedAndAnsweredWithTheSystemsPath)
{
    ScriptedDialogs dialogs;
    TOpenDialog dlg(nullptr);
    dlg.setTitle("Load recipe");
    dlg.setFilter("Recipes (*.rcp)|*.rcp|All files (*.*)|*.*");
    dlg.setFilterIndex(2);
    dlg.setInitialDir("C:\\Recipes");
    dlg.setDefaultExt("rcp");
    dlg.setOptions(ofFileMustExist | ofHideReadOnly);
    dlg.setFileName("old.rcp");

    // The operator picks a file inside drive C the way the real dialog gives it: natively.
    dialogs.answerFile(rtl::NativePath("C:\\Recipes\\chip7"));
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), "C:\\Recipes\\chip7.rcp");
    EXPECT_EQ(dlg.Files(), (std::vector<AnsiString>{"C:\\Recipes\\chip7.rcp"}));

    const DialogBox box = dialogs.last();
    EXPECT_EQ(box.kind, DialogBox::kOpenDialog);
    EXPECT_EQ(box.caption, "Load recipe");
    EXPECT_EQ(box.value, "old.rcp");
    EXPECT_EQ(box.filter, "Recipes (*.rcp)|*.rcp|All files (*.*)|*.*");
    EXPECT_EQ(box.filterIndex, 2);
    EXPECT_EQ(box.initialDir, "C:\\Recipes");
    EXPECT_EQ(box.options, ofFileMustExist | ofHideReadOnly);
    EXPECT_EQ(box.result, mrOk);
    EXPECT_EQ(box.answer, "C:\\Recipes\\chip7.rcp");
}

TEST(FileDialogs, ChosenNamesAsTheProgramTakesThem)
{
    struct Case {
        const char* given;
        const char* initialDir;
        const char* defaultExt;
        std::string chosen;
    };
    const std::string root = rtl::DriveRoot();
    const Case cases[] = {
        {"C:\\Data\\lot.csv", "", "txt", "C:\\Data\\lot.csv"},  // already the system's form
        {"lot", "D:\\Export\\", "csv", "D:\\Export\\lot.csv"},  // a bare name lies in the folder
        {"lot.", "D:\\Export", "csv", "D:\\Export\\lot."},      // a final dot: no extension
        {"lot", "", ".csv", "lot.csv"},
        {"\\\\server\\share\\a.txt", "", "", "\\\\server\\share\\a.txt"},
        {"/var/tmp/outside.log", "", "txt", "/var/tmp/outside.log"},  // outside the drives
    };
    ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TSaveDialog dlg(nullptr);
        dlg.setInitialDir(c.initialDir);
        dlg.setDefaultExt(c.defaultExt);
        dialogs.answerFile(c.given);
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(dlg.FileName(), c.chosen);
        EXPECT_EQ(dialogs.last().kind, DialogBox::kSaveDialog);
    }
}

TEST(FileDialogs, CancelledDialogReturnsFalseAndChangesNothing)
{
    ScriptedDialogs dialogs;
    TOpenDialog dlg(nullptr);
    dlg.setFileName("C:\\keep.txt");
    dlg.setFilter("Text|*.txt|All|*.*");
    dlg.setFilterIndex(2);
    dialogs.answer(mrCancel);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_FALSE(dlg.Execute());  // nothing scripted: nobody is there to choose
    dialogs.answerFile("   ");    // a blank name is no choice
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), "C:\\keep.txt");
    EXPECT_TRUE(dlg.Files().empty());
    EXPECT_EQ(dlg.FilterIndex(), 2);
    ASSERT_EQ(dialogs.count(), 3u);
    for (const DialogBox& box : dialogs.boxes()) {
        EXPECT_EQ(box.result, mrCancel);
        EXPECT_EQ(box.answer, "");
    }

    // OK without a name of its own takes the name offered.
    dialogs.answer(mrOk);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), "C:\\keep.txt");
}

TEST(FileDialogs, MultiSelectGivesEveryFileAndSingleSelectTheFirst)
{
    ScriptedDialogs dialogs;
    TOpenDialog dlg(nullptr);
    dlg.setInitialDir("C:\\Logs");
    dlg.setOptions(ofAllowMultiSelect);
    dialogs.answerFiles({"a.log", "b.log"});
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Files(), (std::vector<AnsiString>{"C:\\Logs\\a.log", "C:\\Logs\\b.log"}));
    EXPECT_EQ(dlg.FileName(), "C:\\Logs\\a.log");
    dlg.setOptions(0);
    dialogs.answerFiles({"c.log", "d.log"});
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Files(), (std::vector<AnsiString>{"C:\\Logs\\c.log"}));
}

TEST(FileDialogs, SaveDialogFromAWorkerThreadAnswersOnTheGuiThread)
{
    ScriptedDialogs dialogs;
    dialogs.answerFile("C:\\Reports\\shift.txt");
    TSaveDialog dlg(nullptr);
    std::atomic<int> done{-1};
    std::thread worker([&] { done = dlg.Execute() ? 1 : 0; });
    const bool finished = vcltest::PumpUntil([&] { return done.load() != -1; });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dlg.FileName(), "C:\\Reports\\shift.txt");
}

TEST(FileDialogs, PrinterDialogsChooseAPrinterName)
{
    ScriptedDialogs dialogs;
    TPrinterSetupDialog setup(nullptr);
    setup.setPrinterName("LabelQueue");
    setup.Printers() = {"LabelQueue", "socket://10.0.0.7:9100"};
    dialogs.answerPrinter(" socket://10.0.0.7:9100 ");
    ASSERT_TRUE(setup.Execute());
    EXPECT_EQ(setup.PrinterName(), "socket://10.0.0.7:9100");
    const DialogBox box = dialogs.last();
    EXPECT_EQ(box.kind, DialogBox::kPrinterSetupDialog);
    EXPECT_EQ(box.value, "LabelQueue");
    EXPECT_EQ(box.files, (std::vector<AnsiString>{"LabelQueue", "socket://10.0.0.7:9100"}));

    TPrintDialog print(nullptr);
    print.setPrinterName("file:labels.prn");
    dialogs.answer(mrCancel);
    EXPECT_FALSE(print.Execute());
    EXPECT_EQ(print.PrinterName(), "file:labels.prn");
    EXPECT_EQ(dialogs.last().kind, DialogBox::kPrintDialog);
    dialogs.answer(mrOk);  // OK keeps the printer offered
    ASSERT_TRUE(print.Execute());
    EXPECT_EQ(print.PrinterName(), "file:labels.prn");
}

TEST(FileDialogs, ABackendWithoutFileDialogsCancelsThem)
{
    // Backends written before the file dialogs (test probes) answer them with Cancel.
    class BoxesOnly : public DialogBackend {
    public:
        int ShowBox(DialogBox&) override { return mrOk; }
        bool InputQuery(DialogBox&, AnsiString&) override { return false; }
        TModalResult ShowModal(TForm&) override { return mrCancel; }
    } boxes;
    DialogBackend* previous = Dialogs::Install(&boxes);
    TOpenDialog dlg(nullptr);
    const bool chosen = dlg.Execute();
    Dialogs::Install(previous);
    EXPECT_FALSE(chosen);
}

}  // namespace

namespace {

TEST(FileDialogs, FolderDialogGivesTheSystemsPathOrLeavesTheFolder)
{
    vcl::ScriptedDialogs dialogs;
    AnsiString folder = "kept";
    dialogs.answer(vcl::mrCancel);
    EXPECT_FALSE(vcl::Dialogs::SelectDirectory("Select a folder", folder));
    EXPECT_EQ(folder, "kept");
    dialogs.answerFile(rtl::NativePath("D:\\Reports"));
    ASSERT_TRUE(vcl::Dialogs::SelectDirectory("Select a folder", folder));
    EXPECT_EQ(folder, "D:\\Reports");
    dialogs.answerFile("/srv/outside");
    ASSERT_TRUE(vcl::Dialogs::SelectDirectory("Select a folder", folder));
    EXPECT_EQ(folder, "/srv/outside");
    const vcl::DialogBox box = dialogs.last();
    EXPECT_EQ(box.kind, vcl::DialogBox::kFolderDialog);
    EXPECT_EQ(box.caption, "Select a folder");
}

}  // namespace
