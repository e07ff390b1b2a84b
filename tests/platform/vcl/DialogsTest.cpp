#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/Pump.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

TEST(Dialogs, BoxFromWorkerThreadIsRecordedAndAnsweredFromScript)
{
    ScriptedDialogs dialogs;
    dialogs.answer(IDNO);
    std::atomic<int> answer{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer =
            Application->MessageBox("End the lot now?", "Lot Control", MB_YESNO | MB_ICONQUESTION);
        done = true;
    });
    const bool finished = vcltest::PumpUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(dialogs.count(), 1u);
    const DialogBox box = dialogs.last();
    EXPECT_EQ(box.kind, DialogBox::kMessageBox);
    EXPECT_EQ(box.caption, "Lot Control");
    EXPECT_EQ(box.text, "End the lot now?");
    EXPECT_EQ(box.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(box.buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(box.icon, mtConfirmation);
    EXPECT_EQ(box.result, IDNO);
}

TEST(Dialogs, EmptyScriptAnswersWithTheDefaultButton)
{
    struct Case {
        int flags;
        TMsgDlgButtons buttons;
        TMsgDlgType icon;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, {mbOK}, mtCustom, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, {mbOK, mbCancel}, mtWarning, IDOK},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR, {mbYes, mbNo}, mtError, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {mbYes, mbNo, mbCancel}, mtCustom, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, {mbRetry, mbCancel}, mtInformation, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, mbAbortRetryIgnore, mtCustom, IDRETRY},
    };
    ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        EXPECT_EQ(Application->MessageBox("text", "caption", c.flags), c.answer) << c.flags;
        EXPECT_EQ(dialogs.last().buttons, c.buttons) << c.flags;
        EXPECT_EQ(dialogs.last().icon, c.icon) << c.flags;
    }
}

TEST(Dialogs, MessageDlgShowMessageAndInputQuery)
{
    ScriptedDialogs dialogs;
    EXPECT_EQ(
        MessageDlg("Delete the recipe?", mtConfirmation, TMsgDlgButtons() << mbYes << mbNo, 0),
        mrYes);
    EXPECT_EQ(dialogs.last().caption, "Confirm");
    EXPECT_EQ(dialogs.last().kind, DialogBox::kMessageDlg);

    Application->setTitle("Station");
    ShowMessage("Saved");
    EXPECT_EQ(dialogs.last().caption, "Station");
    EXPECT_EQ(dialogs.last().buttons, TMsgDlgButtons{mbOK});

    dialogs.answerInput("LOT-123");
    dialogs.answer(mrCancel);
    AnsiString lot = "old";
    EXPECT_TRUE(InputQuery("Lot", "Lot number:", lot));
    EXPECT_EQ(lot, "LOT-123");
    EXPECT_FALSE(InputQuery("Lot", "Lot number:", lot));
    EXPECT_EQ(lot, "LOT-123");
    EXPECT_EQ(dialogs.last().text, "Lot number:");
    EXPECT_EQ(dialogs.last().value, "LOT-123");
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

// A form as the system writes them: controls built in the constructor, handlers bound there.
class TfrmMachineModeSelection : public TForm {
public:
    explicit TfrmMachineModeSelection(TComponent* owner) : TForm(owner)
    {
        setName("frmMachineModeSelection");
        setCaption("Machine Mode");
        btnSort = new TButton(this);
        btnSort->setName("btnSort");
        btnSort->setCaption("Sort");
        btnSort->OnClick = Bind(this, &TfrmMachineModeSelection::btnSortClick);
        btnTape = new TButton(this);
        btnTape->setName("btnTape");
        btnTape->setCaption("Tape");
        btnTape->setModalResult(mrNo);
    }
    TButton* btnSort;
    TButton* btnTape;
    int shows = 0;
    int closes = 0;
    bool refuseClose = false;

    void btnSortClick(TObject*) { setModalResult(mrYes); }
    void FormShow(TObject*) override { ++shows; }
    void FormCloseQuery(TObject*, bool& CanClose) override { CanClose = !refuseClose; }
    void FormClose(TObject*, TCloseAction&) override { ++closes; }
};

TEST(Dialogs, ScriptedModalForm)
{
    ScriptedDialogs dialogs;
    TfrmMachineModeSelection form(nullptr);
    dialogs.onModal("frmMachineModeSelection", [](TForm& f) {
        EXPECT_TRUE(f.Visible());
        f.find<TButton>("btnSort")->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrYes);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.shows, 1);
    EXPECT_EQ(form.closes, 1);

    // A button's ModalResult answers by itself.
    dialogs.onModal("frmMachineModeSelection",
                    [](TForm& f) { f.find<TButton>("btnTape")->Click(); });
    EXPECT_EQ(form.ShowModal(), mrNo);

    // A refused close cannot wait for an operator: the form is cancelled.
    form.refuseClose = true;
    EXPECT_EQ(form.ShowModal(), mrCancel);

    ASSERT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].kind, DialogBox::kModalForm);
    EXPECT_EQ(dialogs.boxes()[0].text, "frmMachineModeSelection");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Machine Mode");
    EXPECT_EQ(dialogs.boxes()[0].result, mrYes);
}

TEST(Dialogs, UnscriptedModalFormClosesWithCancelAndIsRecorded)
{
    ScriptedDialogs dialogs;
    TfrmMachineModeSelection form(nullptr);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.closes, 1);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().result, mrCancel);
}

TEST(Dialogs, ModalFormFromWorkerThread)
{
    ScriptedDialogs dialogs;
    TfrmMachineModeSelection form(nullptr);
    dialogs.onModal("frmMachineModeSelection",
                    [](TForm& f) { f.find<TButton>("btnSort")->Click(); });
    std::atomic<int> result{-1};
    std::thread worker([&] { result = form.ShowModal(); });
    const bool finished = vcltest::PumpUntil([&] { return result.load() != -1; });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, mrYes);
}

}  // namespace
