#pragma once
#include "platform/vcl/Classes.h"
#include "platform/vcl/UITypes.h"
#include "platform/rtl/Types.h"

#include <vector>

// Every modal box, input box, file or printer dialog and modal form goes through vcl::Dialogs. It
// may be called from any thread: the box is shown on the GUI thread and the caller waits for the
// answer. Once the program terminates, a call from a worker returns at once and a box that is
// showing closes: a box then answers 0 (no button), an input box false, a modal form mrCancel. A
// backend shows the boxes: the real one uses QMessageBox and QInputDialog; tests install
// vcl::ScriptedDialogs.
namespace vcl {

class TForm;

// One box as the program asked for it, and how it was answered.
struct DialogBox {
    enum Kind {
        kMessageBox,
        kMessageDlg,
        kShowMessage,
        kInputQuery,
        kModalForm,
        kOpenDialog,
        kSaveDialog,
        kPrintDialog,
        kPrinterSetupDialog,
        kFolderDialog
    };
    Kind kind = kMessageBox;
    AnsiString caption;
    AnsiString text;  // the message; the prompt of an input box; the name of a modal form
    int flags = 0;    // MessageBox: the MB_ flags as given
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton = mbOK;
    TMsgDlgType icon = mtCustom;
    AnsiString value;   // input box: the value offered; file dialog: FileName; printer: its name
    int result = 0;     // the answer: an ID/mr value (the numbers are the same)
    AnsiString answer;  // input box: the value given back; file dialog: the file; printer: its name
    // File dialogs: Filter ("Text files (*.txt)|*.txt|All files (*.*)|*.*"), FilterIndex
    // (1-based; the one chosen once answered), InitialDir, DefaultExt and the ofXxx Options.
    AnsiString filter;
    int filterIndex = 1;
    AnsiString initialDir;
    AnsiString defaultExt;
    unsigned options = 0;
    // File dialogs: the files chosen (several with ofAllowMultiSelect); printer dialogs: the
    // printer names offered.
    std::vector<AnsiString> files;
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
    // A file or printer dialog: true when answered with OK, the choice then in box.answer (a
    // file dialog's files in box.files, native or the system's paths). Cancels unless
    // overridden.
    virtual bool ExecuteDialog(DialogBox& box);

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
    // A file or printer dialog (the dialog components call it). A file chosen comes back as the
    // system's path when it lies in the drive root ("C:\Data\lot.csv"), as the native path
    // otherwise, with DefaultExt added to a name without extension; a bare name is taken in
    // InitialDir. The working directory never changes (ofNoChangeDir or not): the program's
    // relative paths depend on it. False (box unchanged but for result) when cancelled.
    static bool ExecuteDialog(DialogBox& box);
    // The shell's folder selection: a folder dialog titled caption (recorded as a kFolderDialog
    // box; scripts answer it with answerFile). On OK folder receives the chosen folder, as the
    // system's path when it lies in the drive root ("D:\\Reports"), as the native path otherwise,
    // and the result is true; on Cancel folder is unchanged and the result false.
    static bool SelectDirectory(const AnsiString& caption, AnsiString& folder);
    // Turns a backend's answer to a file or printer dialog into the choice ExecuteDialog gives
    // (the same again for a settled box); false when nothing was chosen. Backends that record
    // boxes settle them first.
    static bool SettleChoice(DialogBox& box, bool answered);
    static bool IsFileDialog(DialogBox::Kind kind);

    // Installs a backend and returns the one it replaces (nullptr: the real one).
    static DialogBackend* Install(DialogBackend* backend);
    // Closes the real boxes that are showing (as Cancel); Terminate does it.
    static void CancelOpenBoxes();

    // How a box is made from MessageBox flags, and the caption of a message dialog.
    static DialogBox FromFlags(const AnsiString& text, const AnsiString& caption, int flags);
    static AnsiString CaptionOf(TMsgDlgType type);
};

// File dialog options, as the class library names them.
using TOpenOptions = unsigned;
constexpr TOpenOptions ofReadOnly = 1u << 0;
constexpr TOpenOptions ofOverwritePrompt = 1u << 1;
constexpr TOpenOptions ofHideReadOnly = 1u << 2;
constexpr TOpenOptions ofNoChangeDir = 1u << 3;
constexpr TOpenOptions ofShowHelp = 1u << 4;
constexpr TOpenOptions ofNoValidate = 1u << 5;
constexpr TOpenOptions ofAllowMultiSelect = 1u << 6;
constexpr TOpenOptions ofExtensionDifferent = 1u << 7;
constexpr TOpenOptions ofPathMustExist = 1u << 8;
constexpr TOpenOptions ofFileMustExist = 1u << 9;
constexpr TOpenOptions ofCreatePrompt = 1u << 10;
constexpr TOpenOptions ofShareAware = 1u << 11;
constexpr TOpenOptions ofNoReadOnlyReturn = 1u << 12;
constexpr TOpenOptions ofNoTestFileCreate = 1u << 13;
constexpr TOpenOptions ofNoNetworkButton = 1u << 14;
constexpr TOpenOptions ofNoLongNames = 1u << 15;
constexpr TOpenOptions ofOldStyleDialog = 1u << 16;
constexpr TOpenOptions ofNoDereferenceLinks = 1u << 17;
constexpr TOpenOptions ofEnableIncludeNotify = 1u << 18;
constexpr TOpenOptions ofEnableSizing = 1u << 19;
constexpr TOpenOptions ofDontAddToRecent = 1u << 20;
constexpr TOpenOptions ofForceShowHidden = 1u << 21;

// The dialog components. Execute() shows the dialog through vcl::Dialogs (from any thread) and
// answers whether the operator chose; a cancelled dialog changes none of the properties.
class TCommonDialog : public TComponent {
public:
    const AnsiString& Title() const { return title_; }
    void setTitle(const AnsiString& title) { title_ = title; }

    virtual bool Execute() = 0;

protected:
    TCommonDialog(TComponent* owner, DialogBox::Kind kind) : TComponent(owner), kind_(kind) {}
    // A box of this dialog's kind and title, offering `value`.
    DialogBox NewBox(const AnsiString& value) const;

private:
    DialogBox::Kind kind_;
    AnsiString title_;
};

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner);

    const AnsiString& FileName() const { return fileName_; }
    void setFileName(const AnsiString& name) { fileName_ = name; }
    // The files chosen: one, or several with ofAllowMultiSelect.
    const std::vector<AnsiString>& Files() const { return files_; }
    const AnsiString& Filter() const { return filter_; }
    void setFilter(const AnsiString& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    const AnsiString& InitialDir() const { return initialDir_; }
    void setInitialDir(const AnsiString& dir) { initialDir_ = dir; }
    const AnsiString& DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const AnsiString& ext) { defaultExt_ = ext; }
    TOpenOptions Options() const { return options_; }
    void setOptions(TOpenOptions options) { options_ = options; }

    bool Execute() override;

protected:
    TOpenDialog(TComponent* owner, DialogBox::Kind kind);

private:
    AnsiString fileName_;
    std::vector<AnsiString> files_;
    AnsiString filter_;
    int filterIndex_ = 1;
    AnsiString initialDir_;
    AnsiString defaultExt_;
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner);
};

// Chooses a printer by the name the raw printer layer sends to: a CUPS queue,
// "socket://host:port" or "file:PATH". Printers lists the names offered; the operator may also
// give another.
class TPrinterSetupDialog : public TCommonDialog {
public:
    explicit TPrinterSetupDialog(TComponent* owner);

    const AnsiString& PrinterName() const { return printerName_; }
    void setPrinterName(const AnsiString& name) { printerName_ = name; }
    std::vector<AnsiString>& Printers() { return printers_; }

    bool Execute() override;

protected:
    TPrinterSetupDialog(TComponent* owner, DialogBox::Kind kind);

private:
    AnsiString printerName_;
    std::vector<AnsiString> printers_;
};

class TPrintDialog : public TPrinterSetupDialog {
public:
    explicit TPrintDialog(TComponent* owner);
};

// The class library's functions of the same names.
TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext);
void ShowMessage(const AnsiString& text);
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt,
                    const AnsiString& defaultValue);

}  // namespace vcl
