#pragma once
#include "platform/vcl/Dialogs.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The dialog backend of tests: installed for its lifetime, it shows nothing, records every box
// and answers from a script. Thread-safe (boxes raised from workers reach it through the GUI
// thread, as real boxes do, so a test pumps events while a worker waits for its answer).
//
//     vcl::ScriptedDialogs dialogs;
//     dialogs.answer(vcl::IDNO);                        // the next box answers No
//     dialogs.answerInput("LOT-123");                   // the next input box answers OK, "LOT-123"
//     dialogs.onModal("frmLogin", [](vcl::TForm& f) {   // every ShowModal of frmLogin
//         f.find<vcl::TEdit>("edtStaffID")->setText("4711");
//         f.find<vcl::TButton>("btnOK")->Click();
//     });
//     ... code under test ...
//     ASSERT_EQ(dialogs.count(), 2u);
//     EXPECT_EQ(dialogs.boxes()[0].caption, "Lot");
//     EXPECT_EQ(dialogs.boxes()[0].buttons, (vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}));
//
// Every message box, message dialog, ShowMessage and input box takes the next scripted answer;
// with none left it answers with its default button (or the default set with setDefaultAnswer;
// an input box: OK, value unchanged). An answer given as text (answerInput) answers a message
// box with OK. A modal form runs its onModal script once shown (OnShow has fired), then closes
// with the ModalResult the script left (after OnCloseQuery and OnClose); a form without a
// script, or one whose script sets no result or whose close is refused, closes with mrCancel.
// Modal forms are recorded as kModalForm boxes (caption, text = form name, result).
//
// File and printer dialogs take the next scripted answer too: answerFile gives a file (native or
// the system's path; a bare name lies in the dialog's InitialDir), answerFiles several,
// answerPrinter a printer name, answer(mrOk) accepts what the dialog offered, answer(mrCancel)
// cancels. With no answer left a file or printer dialog is cancelled: nobody is there to choose.
// They are recorded with their kind, Title as caption, the offered FileName or printer as value,
// and the choice (answer, files, filterIndex) once answered.
namespace vcl {

class ScriptedDialogs : public DialogBackend {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answer(int result);
    void answerInput(const AnsiString& text);
    void answerFile(const AnsiString& path) { answerFiles({path}); }
    void answerFiles(const std::vector<AnsiString>& paths);
    void answerPrinter(const AnsiString& name) { answerInput(name); }
    // 0 puts back each box's default button.
    void setDefaultAnswer(int result);
    // Replaces an earlier script for the same form name (names compare without case).
    void onModal(const AnsiString& formName, std::function<void(TForm&)> script);

    std::vector<DialogBox> boxes() const;
    size_t count() const;
    // The last box; an empty box when there is none.
    DialogBox last() const;
    size_t pendingAnswers() const;
    // The boxes seen so far forgotten; the answers still queued stay for the boxes to come.
    void clear();
    // The answers still queued dropped, so that one queued for a box that never came answers no
    // later one.
    void dropAnswers();

    int ShowBox(DialogBox& box) override;
    bool InputQuery(DialogBox& box, AnsiString& value) override;
    TModalResult ShowModal(TForm& form) override;
    bool ExecuteDialog(DialogBox& box) override;

private:
    struct Answer {
        int result;
        std::optional<AnsiString> text;
        std::vector<AnsiString> files;
    };
    struct ModalScript {
        AnsiString name;
        std::function<void(TForm&)> script;
    };
    Answer Next(const DialogBox& box);
    void Record(const DialogBox& box);

    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<ModalScript> modal_;
    std::vector<DialogBox> boxes_;
    int defaultAnswer_ = 0;
    DialogBackend* previous_;
};

}  // namespace vcl
