/*
 * Builds a DialogBox for each message, input, file, folder or printer request, hands it to the
 * current backend inside Synchronize, and reads the answer back out of it. RealDialogs answers
 * with Qt dialogs unless Install has set another backend. File, folder and printer answers also
 * pass through SettleChoice, which brings whatever the backend left in the box into one settled
 * form. Dialogs waiting in the real backend are listed in g_open, so that CancelOpenBoxes can
 * reject them from outside their own event loops. Callers' strings and component properties are
 * written only after an OK.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"

#include "platform/print/RawPrinter.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <mutex>
#include <utility>
#include <vector>

namespace vcl {
namespace {

// The order counts twice: ShowBox adds the buttons in it, and MessageDlg takes the first match as
// default when none of its preferred buttons is present. A button missing from this list would not
// be shown.
constexpr TMsgDlgBtn kAllButtons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                      mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

// The switch has no default case, so a compiler that checks enum switches can report a new button
// without a case. NoButton covers a value outside the enum.
QMessageBox::StandardButton StandardOf(TMsgDlgBtn b)
{
    switch (b) {
        case mbYes:
            return QMessageBox::Yes;
        case mbNo:
            return QMessageBox::No;
        case mbOK:
            return QMessageBox::Ok;
        case mbCancel:
            return QMessageBox::Cancel;
        case mbAbort:
            return QMessageBox::Abort;
        case mbRetry:
            return QMessageBox::Retry;
        case mbIgnore:
            return QMessageBox::Ignore;
        case mbAll:
            return QMessageBox::YesToAll;  // given its own caption below
        case mbNoToAll:
            return QMessageBox::NoToAll;
        case mbYesToAll:
            return QMessageBox::YesToAll;
        case mbHelp:
            return QMessageBox::Help;
        case mbClose:
            return QMessageBox::Close;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(TMsgDlgType t)
{
    switch (t) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtInformation:
            return QMessageBox::Information;
        case mtConfirmation:
            return QMessageBox::Question;
        case mtCustom:
            return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// The boxes the real backend is showing, so that Terminate can close them.
std::vector<QPointer<QDialog>> g_open;

// Keeps a dialog in g_open for the time of its exec call. It must be destroyed before the dialog,
// hence the inner scopes around exec: a QPointer to a destroyed dialog reads as null, would not
// match the stored pointer, and the entry would stay in the list.
struct OpenBox {
    explicit OpenBox(QDialog* d) : dialog(d) { g_open.emplace_back(d); }
    ~OpenBox()
    {
        // Looked up by address instead of popped from the end, so removal does not depend on the
        // order in which nested boxes finish.
        for (auto it = g_open.begin(); it != g_open.end(); ++it) {
            if (*it == dialog) {
                g_open.erase(it);
                break;
            }
        }
    }
    QDialog* dialog;
};

// Keeps empty pieces: "a||b" gives "a", "" and "b", and an empty text gives one empty piece.
// NameFiltersOf needs them, since a dropped piece would shift every later description against its
// patterns.
std::vector<AnsiString> SplitString(const AnsiString& text, char separator)
{
    std::vector<AnsiString> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        out.push_back(text.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start));
        if (end == AnsiString::npos) return out;
        start = end + 1;
    }
}

// "Text files (*.txt)|*.txt;*.log|All files (*.*)|*.*" as Qt's name filters. The Windows
// pattern "*.*" means every file, Qt's every name with a dot: it becomes "*".
QStringList NameFiltersOf(const AnsiString& filter)
{
    QStringList out;
    const std::vector<AnsiString> parts = SplitString(filter, '|');
    // Steps through description and pattern pairs. A last description without a pattern part is
    // left out, and an empty filter, being a single piece, gives no filters at all.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const AnsiString& p : SplitString(parts[i + 1], ';')) {
            const AnsiString pattern = Trim(p);
            if (!pattern.empty())
                patterns << (pattern == "*.*" ? QStringLiteral("*") : ToQ(pattern));
        }
        // A pattern part that is empty or holds only semicolons and blanks shows every name.
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // Qt reads the patterns from the last parentheses of the text: a description that
        // already ends with its patterns ("Lists (*.csv)") has them replaced there.
        QString text = ToQ(Trim(parts[i]));
        // For "All files (*.*)|*.*" own is "(*.*)", the description is cut to "All files" and the
        // result is "All files (*)". For "Text files (*.txt)|*.txt;*.log" own is "(*.txt;*.log)",
        // which the description does not end with, so the result is "Text files (*.txt) (*.txt
        // *.log)".
        const QString own = QLatin1Char('(') + ToQ(Trim(parts[i + 1])) + QLatin1Char(')');
        if (text.endsWith(own)) text = text.left(text.size() - own.size()).trimmed();
        out << text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// Leaves the paths in box.files as Qt gives them and the chosen filter in box.filterIndex; path
// forms, the default extension and box.answer are SettleChoice's work. A cancel returns before the
// box is touched.
bool RealFileDialog(DialogBox& box)
{
    QFileDialog dlg(QApplication::activeWindow(), ToQ(box.caption));
    // Set before the other properties, because Qt wants this option in place before the dialog is
    // configured or shown.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    const bool saving = box.kind == DialogBox::kSaveDialog;
    dlg.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (saving) {
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so it is the absence of ofOverwritePrompt that
        // needs an option.
        if (!(box.options & ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        // Multiple selection is tested first and wins over ofFileMustExist; ExistingFiles accepts
        // only existing files anyway.
        dlg.setFileMode((box.options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                        : (box.options & ofFileMustExist)  ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    }
    if (box.options & ofForceShowHidden) dlg.setFilter(dlg.filter() | QDir::Hidden);
    if (!box.initialDir.empty()) dlg.setDirectory(ToQ(rtl::NativePath(box.initialDir)));
    const QStringList filters = NameFiltersOf(box.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex counts from 1 and the list from 0: with two filters, 2 selects filters[1],
        // while 0 or 3 falls back to 1 and so to filters[0].
        const int index =
            box.filterIndex >= 1 && box.filterIndex <= filters.size() ? box.filterIndex : 1;
        dlg.selectNameFilter(filters[index - 1]);
    }
    // Comes after setDirectory: a bare name is then taken in that folder, while a full path moves
    // the dialog to its own folder.
    if (!box.value.empty()) dlg.selectFile(ToQ(rtl::NativePath(box.value)));
    int r;
    {
        OpenBox open(&dlg);
        r = dlg.exec();
    }
    if (r != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    box.files.clear();
    for (const QString& f : dlg.selectedFiles()) box.files.push_back(FromQ(f));
    // The filter is found again by its text, so of two identical filters the first is reported.
    // When the text is not in the list, the index asked for stays.
    const int chosen = int(filters.indexOf(dlg.selectedNameFilter()));
    if (chosen >= 0) box.filterIndex = chosen + 1;
    return true;
}

bool RealFolderDialog(DialogBox& box)
{
    QFileDialog dlg(QApplication::activeWindow(), ToQ(box.caption));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    int r;
    {
        OpenBox open(&dlg);
        r = dlg.exec();
    }
    if (r != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    // SettleChoice takes the folder from here, moves it to box.answer and empties the list.
    box.files = {FromQ(dlg.selectedFiles().front())};
    return true;
}

// Offers the program's own names first, then the system queues not yet listed, with the current
// name in front if it is in neither. With value "lab", files "a" and "b" and queues "b" and "c",
// the list is lab, a, b, c.
bool RealPrinterDialog(DialogBox& box)
{
    QStringList names;
    for (const AnsiString& n : box.files) names << ToQ(n);
    for (const AnsiString& n : print::RawPrinter::Queues()) {
        if (!names.contains(ToQ(n))) names << ToQ(n);
    }
    if (!box.value.empty() && !names.contains(ToQ(box.value))) names.prepend(ToQ(box.value));
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(ToQ(box.caption.empty() ? AnsiString("Printer") : box.caption));
    dlg.setLabelText(QObject::tr("Printer (queue, socket://host:port or file:PATH):"));
    dlg.setComboBoxItems(names);
    // Editable because a socket or file target is typed in and need not be among the names
    // offered.
    dlg.setComboBoxEditable(true);
    dlg.setTextValue(ToQ(box.value));
    int r;
    {
        OpenBox open(&dlg);
        r = dlg.exec();
    }
    if (r != QDialog::Accepted) return false;
    // The text is stored as typed; SettleChoice trims it and falls back to box.value when it is
    // empty.
    box.answer = FromQ(dlg.textValue());
    return true;
}

// Once the program is ending (a stop request, SIGTERM from a service manager, the application
// closed) no box waits for an operator any more: a box then answers as closed at once, so the
// start or the shutdown that asked for it goes on to its end instead of waiting for ever.
bool Ending() { return Application && Application->Terminated(); }

// Each exec runs a nested event loop, so other GUI events are handled while a box waits, and these
// may open further boxes. The class has no state of its own; what its methods share is g_open.
class RealDialogs : public DialogBackend {
public:
    int ShowBox(DialogBox& box) override
    {
        if (Ending()) return box.result = 0;
        QMessageBox mb(QApplication::activeWindow());
        mb.setWindowTitle(ToQ(box.caption));
        // Without this Qt guesses the format, and a message that looks like rich text would be
        // rendered instead of shown as written.
        mb.setTextFormat(Qt::PlainText);
        mb.setText(ToQ(box.text));
        mb.setIcon(IconOf(box.icon));
        std::vector<std::pair<QPushButton*, TMsgDlgBtn>> made;
        for (TMsgDlgBtn b : kAllButtons) {
            if (!box.buttons.Contains(b)) continue;
            // mbAll and mbYesToAll share one Qt standard button, and a QMessageBox holds each
            // standard button once. Adding mbAll as a custom button lets both appear in the same
            // box.
            QPushButton* button = b == mbAll
                                      ? mb.addButton(QObject::tr("&All"), QMessageBox::AcceptRole)
                                      : mb.addButton(StandardOf(b));
            made.emplace_back(button, b);
        }
        // The button that Esc and the window's close box stand for: Cancel if there is one, else
        // the only button. Failing these, dialogs other than kMessageBox take No, then OK. For a
        // kMessageBox without either, the choice is left to Qt's own rule.
        QAbstractButton* escape = nullptr;
        for (auto& [button, b] : made) {
            if (b == box.defaultButton) mb.setDefaultButton(button);
            if (b == mbCancel) escape = button;
        }
        if (!escape && made.size() == 1) escape = made.front().first;
        if (!escape && box.kind != DialogBox::kMessageBox) {
            for (TMsgDlgBtn b : {mbNo, mbOK}) {
                for (auto& [button, mine] : made) {
                    if (!escape && mine == b) escape = button;
                }
            }
        }
        if (escape) mb.setEscapeButton(escape);
        {
            OpenBox open(&mb);
            mb.exec();
        }
        // Stays 0 when no button was clicked, as when CancelOpenBoxes rejects the dialog.
        box.result = 0;
        for (auto& [button, b] : made) {
            if (button == mb.clickedButton()) box.result = ModalResultOf(b);
        }
        return box.result;
    }

    // An empty text confirmed with OK is a valid answer here and returns true, unlike in
    // SettleChoice, where an empty choice counts as a cancel.
    bool InputQuery(DialogBox& box, AnsiString& value) override
    {
        if (Ending()) {
            box.result = mrCancel;
            return false;
        }
        QInputDialog dlg(QApplication::activeWindow());
        dlg.setWindowTitle(ToQ(box.caption));
        dlg.setLabelText(ToQ(box.text));
        dlg.setTextValue(ToQ(value));
        int r;
        {
            OpenBox open(&dlg);
            r = dlg.exec();
        }
        if (r != QDialog::Accepted) {
            box.result = mrCancel;
            return false;
        }
        value = FromQ(dlg.textValue());
        box.result = mrOk;
        box.answer = value;
        return true;
    }

    // Needs no Ending() test of its own, because RunModalLoop ends with mrCancel once the program
    // terminates. The result is read last, after the loop has settled it.
    TModalResult ShowModal(TForm& form) override
    {
        BeginModal(form);
        RunModalLoop(form);
        EndModal(form);
        return form.ModalResult();
    }

    bool ExecuteDialog(DialogBox& box) override
    {
        if (Ending()) {
            box.result = mrCancel;
            return false;
        }
        const bool files = box.kind == DialogBox::kOpenDialog || box.kind == DialogBox::kSaveDialog;
        if (box.kind == DialogBox::kFolderDialog) return RealFolderDialog(box);
        // Any kind that is not a folder, open or save dialog lands in the printer dialog, so a new
        // kind needs its own branch before this.
        return files ? RealFileDialog(box) : RealPrinterDialog(box);
    }
};

// A file the operator chose as the program takes it: a bare name in the dialog's folder, the
// system's path form inside the drive root, the default extension on a name without one.
AnsiString ChosenFile(const DialogBox& box, const AnsiString& given)
{
    AnsiString path = given;
    // A separator or a drive colon means the name already says where it lies, and initialDir is
    // then ignored.
    const bool bare = path.find('/') == AnsiString::npos && path.find('\\') == AnsiString::npos &&
                      path.find(':') == AnsiString::npos;
    if (bare && !box.initialDir.empty()) {
        const AnsiString dir = box.initialDir;
        const char last = dir.back();
        // Adds a backslash only where the folder does not already end in a separator or colon:
        // "C:\Data" and "lot" give "C:\Data\lot", and "C:\Data\" gives the same.
        path = dir + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + path;
    }
    path = rtl::SystemPath(rtl::NativePath(path));
    const AnsiString name = ExtractFileName(path);
    // The test looks at the name alone, so a dot in a folder name does not count as an extension.
    // With defaultExt "csv" or ".csv", "lot" becomes "lot.csv", while "lot.txt" and "lot." stay as
    // they are.
    if (!box.defaultExt.empty() && !name.empty() && ExtractFileExt(name).empty() &&
        name.back() != '.') {
        const AnsiString ext = box.defaultExt[0] == '.' ? box.defaultExt.substr(1) : box.defaultExt;
        path += "." + ext;
    }
    return path;
}

std::mutex g_backendMutex;
DialogBackend* g_backend = nullptr;

// The lock covers only the reading of the pointer. It is released before the box is shown, so a
// nested box or an Install during a long wait does not block; in return, an installed backend must
// outlive the calls already using it.
DialogBackend& Backend()
{
    static RealDialogs real;
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return g_backend ? *g_backend : real;
}

}  // namespace

// --- DialogBackend ---

void DialogBackend::BeginModal(TForm& form) { form.BeginModal(); }
bool DialogBackend::TryCloseModal(TForm& form) { return form.TryCloseModal(); }
void DialogBackend::RunModalLoop(TForm& form) { form.RunModalLoop(); }
void DialogBackend::EndModal(TForm& form) { form.EndModal(); }
// Sets the field without asking the form; whether the form may close with this result is decided
// by TryCloseModal afterwards.
void DialogBackend::SetModalResult(TForm& form, TModalResult result) { form.modalResult_ = result; }

bool DialogBackend::ExecuteDialog(DialogBox& box)
{
    box.result = mrCancel;
    return false;
}

// --- Dialogs ---

DialogBox Dialogs::FromFlags(const AnsiString& text, const AnsiString& caption, int flags)
{
    DialogBox box;
    box.kind = DialogBox::kMessageBox;
    box.caption = caption;
    box.text = text;
    box.flags = flags;
    // Kept beside box.buttons because the default button is given by its position, which a set
    // does not record.
    std::vector<TMsgDlgBtn> order;
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            order = {mbOK, mbCancel};
            break;
        case MB_ABORTRETRYIGNORE:
            order = {mbAbort, mbRetry, mbIgnore};
            break;
        case MB_YESNOCANCEL:
            order = {mbYes, mbNo, mbCancel};
            break;
        case MB_YESNO:
            order = {mbYes, mbNo};
            break;
        case MB_RETRYCANCEL:
            order = {mbRetry, mbCancel};
            break;
        default:
            order = {mbOK};
            break;
    }
    for (TMsgDlgBtn b : order) box.buttons << b;
    // The default button's position sits in bits 8 and up: MB_YESNO with MB_DEFBUTTON2 (0x100)
    // gives 1 and so No. MB_DEFBUTTON3 (0x200) gives 2, past the end of Yes and No, and falls back
    // to Yes.
    const size_t def = size_t((flags & MB_DEFMASK) >> 8);
    box.defaultButton = def < order.size() ? order[def] : order.front();
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            box.icon = mtError;
            break;
        case MB_ICONQUESTION:
            box.icon = mtConfirmation;
            break;
        case MB_ICONWARNING:
            box.icon = mtWarning;
            break;
        case MB_ICONINFORMATION:
            box.icon = mtInformation;
            break;
        default:
            box.icon = mtCustom;
            break;
    }
    return box;
}

AnsiString Dialogs::CaptionOf(TMsgDlgType type)
{
    switch (type) {
        case mtWarning:
            return "Warning";
        case mtError:
            return "Error";
        case mtInformation:
            return "Information";
        case mtConfirmation:
            return "Confirm";
        case mtCustom:
            break;
    }
    // A custom box has no word of its own: it takes the application's title, then Qt's application
    // name, and stays without a caption when there is no Qt application either.
    if (!Application->Title().empty()) return Application->Title();
    return QCoreApplication::instance() ? FromQ(QCoreApplication::applicationName()) : "";
}

int Dialogs::MessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    DialogBox box = FromFlags(text, caption, flags);
    // Stands as the answer if the program is terminating and a worker's call returns without
    // showing the box. The other methods choose their starting values for the same reason.
    int result = 0;
    Synchronize([&] { result = Backend().ShowBox(box); });
    return result;
}

TModalResult Dialogs::MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 int)
{
    DialogBox box;
    box.kind = DialogBox::kMessageDlg;
    box.caption = CaptionOf(type);
    box.text = text;
    box.icon = type;
    // A box without a button could never be closed.
    box.buttons = buttons.Empty() ? TMsgDlgButtons{mbOK} : buttons;
    // Prefers OK, then Yes, then Retry, which is only a guess until the test below. For Abort and
    // Ignore none of the three is present, and the loop settles on Abort, the first of them in
    // kAllButtons.
    box.defaultButton = box.buttons.Contains(mbOK)    ? mbOK
                        : box.buttons.Contains(mbYes) ? mbYes
                                                      : mbRetry;
    if (!box.buttons.Contains(box.defaultButton)) {
        for (TMsgDlgBtn b : kAllButtons) {
            if (box.buttons.Contains(b)) {
                box.defaultButton = b;
                break;
            }
        }
    }
    TModalResult result = mrNone;
    Synchronize([&] { result = Backend().ShowBox(box); });
    return result;
}

void Dialogs::ShowMessage(const AnsiString& text)
{
    DialogBox box;
    box.kind = DialogBox::kShowMessage;
    box.caption = CaptionOf(mtCustom);
    box.text = text;
    box.buttons = TMsgDlgButtons{mbOK};
    box.defaultButton = mbOK;
    Synchronize([&] { Backend().ShowBox(box); });
}

bool Dialogs::InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value)
{
    DialogBox box;
    box.kind = DialogBox::kInputQuery;
    box.caption = caption;
    box.text = prompt;
    box.value = value;
    box.buttons = mbOKCancel;
    box.defaultButton = mbOK;
    // The backend writes to this copy, so the caller's value survives a cancel even if the backend
    // has changed it.
    AnsiString answer = value;
    bool ok = false;
    Synchronize([&] { ok = Backend().InputQuery(box, answer); });
    if (ok) value = answer;
    return ok;
}

AnsiString Dialogs::InputBox(const AnsiString& caption, const AnsiString& prompt,
                             const AnsiString& defaultValue)
{
    AnsiString value = defaultValue;
    // A cancel and an OK on the unchanged default look the same to the caller; InputQuery tells
    // them apart.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

TModalResult Dialogs::ShowModal(TForm& form)
{
    TModalResult result = mrCancel;
    Synchronize([&] { result = Backend().ShowModal(form); });
    return result;
}

bool Dialogs::IsFileDialog(DialogBox::Kind kind)
{
    return kind == DialogBox::kOpenDialog || kind == DialogBox::kSaveDialog;
}

// Accepts answers from any backend, whichever of files, answer or value it filled, and may run
// twice on one box: a second pass finds paths already converted and extensions already added. An
// OK that leaves nothing but blanks is turned into a cancel.
bool Dialogs::SettleChoice(DialogBox& box, bool answered)
{
    const bool files = IsFileDialog(box.kind);
    bool ok = answered;
    if (ok && files) {
        // The sources are tried in order: the list of files, the single answer, then the name
        // offered. Only the first that holds something is used.
        std::vector<AnsiString> given = box.files;
        if (given.empty() && !box.answer.empty()) given.push_back(box.answer);
        if (given.empty() && !box.value.empty()) given.push_back(box.value);  // OK on the offer
        // Cut before blank names are dropped, so without multiple selection a blank first name
        // cancels the dialog even if others follow it.
        if (!(box.options & ofAllowMultiSelect) && given.size() > 1) given.resize(1);
        box.files.clear();
        for (const AnsiString& f : given) {
            if (!Trim(f).empty()) box.files.push_back(ChosenFile(box, f));
        }
        ok = !box.files.empty();
        if (ok) box.answer = box.files.front();
    } else if (ok && box.kind == DialogBox::kFolderDialog) {
        // The list is emptied after reading, so a second pass takes the folder from box.answer.
        const AnsiString given = !box.files.empty() ? box.files.front() : box.answer;
        box.files.clear();
        box.answer = Trim(given).empty() ? AnsiString() : rtl::SystemPath(rtl::NativePath(given));
        ok = !box.answer.empty();
    } else if (ok) {
        // For printers box.files holds the names offered, not a choice, so it is neither read here
        // nor cleared below.
        box.answer = Trim(box.answer.empty() ? box.value : box.answer);
        ok = !box.answer.empty();
    }
    if (!ok) {
        box.answer.clear();
        if (files) box.files.clear();
    }
    box.result = ok ? mrOk : mrCancel;
    return ok;
}

bool Dialogs::ExecuteDialog(DialogBox& box)
{
    box.buttons = mbOKCancel;
    box.defaultButton = mbOK;
    // The backend and SettleChoice work on a copy, so a half-filled answer from a cancelled dialog
    // does not reach the caller's box.
    DialogBox asked = box;
    bool ok = false;
    Synchronize([&] { ok = Backend().ExecuteDialog(asked); });
    // Runs on the calling thread after the GUI thread has finished with the box. A backend may
    // have settled it already, which does no harm.
    if (!SettleChoice(asked, ok)) {
        box.result = mrCancel;
        return false;
    }
    box = asked;
    return true;
}

bool Dialogs::SelectDirectory(const AnsiString& caption, AnsiString& folder)
{
    DialogBox box;
    box.kind = DialogBox::kFolderDialog;
    box.caption = caption;
    if (!ExecuteDialog(box)) return false;
    folder = box.answer;
    return true;
}

// Ownership stays with the caller, as the backend is not deleted here. Passing nullptr brings back
// the real one, and passing the returned pointer later restores the previous one.
DialogBackend* Dialogs::Install(DialogBackend* backend)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return std::exchange(g_backend, backend);
}

void Dialogs::CancelOpenBoxes()
{
    // Works on a copy, because rejecting a dialog can run code that opens or ends other boxes and
    // so changes g_open. The QPointers turn null for dialogs destroyed meanwhile, which the test
    // in the loop skips.
    const std::vector<QPointer<QDialog>> open = g_open;
    for (const QPointer<QDialog>& d : open) {
        if (d) d->reject();
    }
}

// --- dialog components ---

TOpenDialog::TOpenDialog(TComponent* owner) : TOpenDialog(owner, DialogBox::kOpenDialog) {}

DialogBox TCommonDialog::NewBox(const AnsiString& value) const
{
    DialogBox box;
    box.kind = kind_;
    box.caption = title_;
    box.text = value;
    box.value = value;
    return box;
}

// The kind is the only thing that separates open from save; Execute serves both, and the real
// backend branches on it.
TOpenDialog::TOpenDialog(TComponent* owner, DialogBox::Kind kind) : TCommonDialog(owner, kind) {}

// Copies the properties into a box and takes back just the files, the first of them as the file
// name, and the filter index, all after an OK. The next Execute therefore offers the last choice
// again.
bool TOpenDialog::Execute()
{
    DialogBox box = NewBox(fileName_);
    box.filter = filter_;
    box.filterIndex = filterIndex_;
    box.initialDir = initialDir_;
    box.defaultExt = defaultExt_;
    box.options = options_;
    if (!Dialogs::ExecuteDialog(box)) return false;
    files_ = box.files;
    fileName_ = box.answer;
    filterIndex_ = box.filterIndex;
    return true;
}

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner, DialogBox::kSaveDialog) {}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner)
    : TPrinterSetupDialog(owner, DialogBox::kPrinterSetupDialog)
{
}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner, DialogBox::Kind kind)
    : TCommonDialog(owner, kind)
{
}

bool TPrinterSetupDialog::Execute()
{
    DialogBox box = NewBox(printerName_);
    // The names offered travel in box.files and are not copied back, so printers_ keeps what the
    // program put there.
    box.files = printers_;
    if (!Dialogs::ExecuteDialog(box)) return false;
    printerName_ = box.answer;
    return true;
}

// Differs from the setup dialog only in its kind, which the real backend treats alike; another
// backend can still tell them apart.
TPrintDialog::TPrintDialog(TComponent* owner) : TPrinterSetupDialog(owner, DialogBox::kPrintDialog)
{
}

TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext)
{
    return Dialogs::MessageDlg(text, type, buttons, helpContext);
}

void ShowMessage(const AnsiString& text) { Dialogs::ShowMessage(text); }

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value)
{
    return Dialogs::InputQuery(caption, prompt, value);
}

AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt,
                    const AnsiString& defaultValue)
{
    return Dialogs::InputBox(caption, prompt, defaultValue);
}

}  // namespace vcl
