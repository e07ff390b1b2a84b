#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <mutex>
#include <utility>
#include <vector>

namespace vcl {
namespace {

constexpr TMsgDlgBtn kAllButtons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                      mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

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

struct OpenBox {
    explicit OpenBox(QDialog* d) : dialog(d) { g_open.emplace_back(d); }
    ~OpenBox()
    {
        for (auto it = g_open.begin(); it != g_open.end(); ++it) {
            if (*it == dialog) {
                g_open.erase(it);
                break;
            }
        }
    }
    QDialog* dialog;
};

class RealDialogs : public DialogBackend {
public:
    int ShowBox(DialogBox& box) override
    {
        QMessageBox mb(QApplication::activeWindow());
        mb.setWindowTitle(ToQ(box.caption));
        mb.setTextFormat(Qt::PlainText);
        mb.setText(ToQ(box.text));
        mb.setIcon(IconOf(box.icon));
        std::vector<std::pair<QPushButton*, TMsgDlgBtn>> made;
        for (TMsgDlgBtn b : kAllButtons) {
            if (!box.buttons.Contains(b)) continue;
            QPushButton* button = b == mbAll
                                      ? mb.addButton(QObject::tr("&All"), QMessageBox::AcceptRole)
                                      : mb.addButton(StandardOf(b));
            made.emplace_back(button, b);
        }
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
        box.result = 0;
        for (auto& [button, b] : made) {
            if (button == mb.clickedButton()) box.result = ModalResultOf(b);
        }
        return box.result;
    }

    bool InputQuery(DialogBox& box, AnsiString& value) override
    {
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

    TModalResult ShowModal(TForm& form) override
    {
        BeginModal(form);
        RunModalLoop(form);
        EndModal(form);
        return form.ModalResult();
    }
};

std::mutex g_backendMutex;
DialogBackend* g_backend = nullptr;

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
void DialogBackend::SetModalResult(TForm& form, TModalResult result) { form.modalResult_ = result; }

// --- Dialogs ---

DialogBox Dialogs::FromFlags(const AnsiString& text, const AnsiString& caption, int flags)
{
    DialogBox box;
    box.kind = DialogBox::kMessageBox;
    box.caption = caption;
    box.text = text;
    box.flags = flags;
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
    if (!Application->Title().empty()) return Application->Title();
    return QCoreApplication::instance() ? FromQ(QCoreApplication::applicationName()) : "";
}

int Dialogs::MessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    DialogBox box = FromFlags(text, caption, flags);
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
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

TModalResult Dialogs::ShowModal(TForm& form)
{
    TModalResult result = mrCancel;
    Synchronize([&] { result = Backend().ShowModal(form); });
    return result;
}

DialogBackend* Dialogs::Install(DialogBackend* backend)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return std::exchange(g_backend, backend);
}

void Dialogs::CancelOpenBoxes()
{
    const std::vector<QPointer<QDialog>> open = g_open;
    for (const QPointer<QDialog>& d : open) {
        if (d) d->reject();
    }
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
