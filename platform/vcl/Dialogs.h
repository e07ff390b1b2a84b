#pragma once
#include "platform/vcl/UITypes.h"
#include "platform/rtl/Types.h"

// Every modal box, input box and modal form goes through vcl::Dialogs. It may be called from
// any thread: the box is shown on the GUI thread and the caller waits for the answer. Once the
// program terminates, a call from a worker returns at once and a box that is showing closes: a
// box then answers 0 (no button), an input box false, a modal form mrCancel. A backend shows the
// boxes: the real one uses QMessageBox and QInputDialog; tests install vcl::ScriptedDialogs.
namespace vcl {

class TForm;

// One box as the program asked for it, and how it was answered.
struct DialogBox {
    enum Kind { kMessageBox, kMessageDlg, kShowMessage, kInputQuery, kModalForm };
    Kind kind = kMessageBox;
    AnsiString caption;
    AnsiString text;  // the message; the prompt of an input box; the name of a modal form
    int flags = 0;    // MessageBox: the MB_ flags as given
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton = mbOK;
    TMsgDlgType icon = mtCustom;
    AnsiString value;   // input box: the value offered
    int result = 0;     // the answer: an ID/mr value (the numbers are the same)
    AnsiString answer;  // input box: the value given back
};

// Shows boxes; runs on the GUI thread only.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // Message boxes of every kind; returns the answer (mr/ID value) and stores it in box.result.
    virtual int ShowBox(DialogBox& box) = 0;
    // An input box; true when answered with OK, value then holds the answer.
    virtual bool InputQuery(DialogBox& box, AnsiString& value) = 0;
    // Runs form modally and returns its modal result.
    virtual TModalResult ShowModal(TForm& form) = 0;

protected:
    // The modal protocol of a form, for backends: BeginModal shows the form modally (OnShow
    // fires); TryCloseModal asks OnCloseQuery and OnClose once a ModalResult is set and answers
    // whether the form may close (when not, ModalResult is back to mrNone); RunModalLoop runs
    // the message loop until the form closes or the program terminates (then mrCancel);
    // EndModal hides the form.
    static void BeginModal(TForm& form);
    static bool TryCloseModal(TForm& form);
    static void RunModalLoop(TForm& form);
    static void EndModal(TForm& form);
    static void SetModalResult(TForm& form, TModalResult result);
};

class Dialogs {
public:
    static int MessageBox(const AnsiString& text, const AnsiString& caption, int flags);
    static TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int helpContext);
    static void ShowMessage(const AnsiString& text);
    static bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
    static AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt,
                               const AnsiString& defaultValue);
    static TModalResult ShowModal(TForm& form);

    // Installs a backend and returns the one it replaces (nullptr: the real one).
    static DialogBackend* Install(DialogBackend* backend);
    // Closes the real boxes that are showing (as Cancel); Terminate does it.
    static void CancelOpenBoxes();

    // How a box is made from MessageBox flags, and the caption of a message dialog.
    static DialogBox FromFlags(const AnsiString& text, const AnsiString& caption, int flags);
    static AnsiString CaptionOf(TMsgDlgType type);
};

// The class library's functions of the same names.
TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext);
void ShowMessage(const AnsiString& text);
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt,
                    const AnsiString& defaultValue);

}  // namespace vcl
