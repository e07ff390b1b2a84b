#include "app/primary/TestHooks.h"

#include "app/primary/OperatorHook.h"

#include "core/AppControl.h"
#include "platform/serial/ComDevice.h"
#include "platform/win/InstanceGuard.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

namespace starttest {
namespace {

const char* Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Appends one line and closes the file again, so a process that is killed leaves every line it
// wrote whole.
void AppendLine(const char* file, const AnsiString& line)
{
    if (FILE* f = std::fopen(file, "ab")) {
        const AnsiString whole = line + "\n";
        std::fwrite(whole.data(), 1, whole.size(), f);
        std::fclose(f);
    }
}

const char* KindName(vcl::DialogBox::Kind kind)
{
    switch (kind) {
        case vcl::DialogBox::kMessageBox:
            return "MessageBox";
        case vcl::DialogBox::kMessageDlg:
            return "MessageDlg";
        case vcl::DialogBox::kShowMessage:
            return "ShowMessage";
        case vcl::DialogBox::kInputQuery:
            return "InputQuery";
        case vcl::DialogBox::kModalForm:
            return "ModalForm";
        case vcl::DialogBox::kOpenDialog:
            return "OpenDialog";
        case vcl::DialogBox::kSaveDialog:
            return "SaveDialog";
        case vcl::DialogBox::kPrintDialog:
            return "PrintDialog";
        case vcl::DialogBox::kPrinterSetupDialog:
            return "PrinterSetupDialog";
        case vcl::DialogBox::kFolderDialog:
            return "FolderDialog";
    }
    return "?";
}

const char* IconName(vcl::TMsgDlgType icon)
{
    switch (icon) {
        case vcl::mtWarning:
            return "warning";
        case vcl::mtError:
            return "error";
        case vcl::mtInformation:
            return "information";
        case vcl::mtConfirmation:
            return "confirmation";
        case vcl::mtCustom:
            break;
    }
    return "none";
}

AnsiString ButtonNames(const vcl::TMsgDlgButtons& buttons)
{
    static const struct {
        vcl::TMsgDlgBtn button;
        const char* name;
    } names[] = {
        {vcl::mbYes, "Yes"},           {vcl::mbNo, "No"},       {vcl::mbOK, "OK"},
        {vcl::mbCancel, "Cancel"},     {vcl::mbAbort, "Abort"}, {vcl::mbRetry, "Retry"},
        {vcl::mbIgnore, "Ignore"},     {vcl::mbAll, "All"},     {vcl::mbNoToAll, "NoToAll"},
        {vcl::mbYesToAll, "YesToAll"}, {vcl::mbHelp, "Help"},   {vcl::mbClose, "Close"}};
    AnsiString out;
    for (const auto& n : names) {
        if (!buttons.Contains(n.button)) continue;
        if (!out.empty()) out += ",";
        out += n.name;
    }
    return out;
}

AnsiString DialogLine(const vcl::DialogBox& box)
{
    return AnsiString(KindName(box.kind)) + "\t" + Escape(box.caption) + "\t" + Escape(box.text) +
           "\t" + ButtonNames(box.buttons) + "\t" + IconName(box.icon) + "\t" +
           std::to_string(box.result);
}

// Answers every box at once, as the scripted backend of the tests does, and writes it down.
class RecordingDialogs : public vcl::ScriptedDialogs {
public:
    explicit RecordingDialogs(const char* file) : file_(file)
    {
        // One script a line, each for its own form: a lot start fills the new-lot dialog and
        // then the reel setup dialog.
        if (const char* scripts = Env("KAVRON_TEST_MODAL")) {
            const std::string all = scripts;
            for (size_t at = 0; at < all.size();) {
                size_t end = all.find('\n', at);
                if (end == std::string::npos) end = all.size();
                if (end > at) ScriptModalForm(all.substr(at, end - at));
                at = end + 1;
            }
        }
    }

    // "form|edit=text|...|button": each showing of the form fills the named edits and memos (a
    // radio group takes its item's index, a combo box picks the item of that text) and clicks the
    // named buttons ("@name" double-clicks, as a grid's row is picked; "~name" leaves a box that
    // follows a peer's answer running until it closes itself or the named button shows, then
    // presses it), in order, as an operator would; the form's own handlers decide how it closes. A
    // form named on several lines takes them in turn, one a showing, and keeps the last for the
    // showings after (a second lot gets a number of its own).
    void ScriptModalForm(const std::string& script)
    {
        std::vector<std::string> steps;
        for (size_t at = 0;;) {
            const size_t bar = script.find('|', at);
            steps.push_back(script.substr(at, bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        const AnsiString form = steps.front();
        steps.erase(steps.begin());
        if (IsDialogKind(form)) {
            auto& choices = choices_[form];
            if (!choices) choices = std::make_shared<Choices>();
            choices->answers.push_back(steps.empty() ? AnsiString() : AnsiString(steps.front()));
            return;
        }
        TurnsOf(form).scripts.push_back(steps);
    }

    static void RunScript(vcl::TForm& f, const std::vector<std::string>& steps, const char* file)
    {
        // The window system's own events of the showing (its activation) come first, as
        // they do before a person can type: a form that resets its boxes when activated
        // must not do so after the script has filled them.
        vcl::Application->ProcessMessages();
        for (const std::string& step : steps) {
            const size_t eq = step.find('=');
            const size_t from = !step.empty() && (step[0] == '@' || step[0] == '~') ? 1 : 0;
            vcl::TComponent* c = f.FindComponent(step.substr(from, eq - from));
            // A step on a control the operator could not reach (hidden, on a page not picked,
            // disabled) is not taken, and says so in the boxes' file: a script passes only
            // along a path an operator can take. A "~" step waits for its button to show.
            auto* control = dynamic_cast<vcl::TControl*>(c);
            const auto refused = [&](const std::string& why) {
                AppendLine(file, AnsiString("Refused\t") + Escape(f.Name()) + "\t" +
                                     Escape(step + ": " + control->Name() + " " + why) +
                                     "\t\tnone\t0");
            };
            if (control && step[0] != '~') {
                if (const std::string why = starttest::OutOfReach(f, *control); !why.empty()) {
                    refused(why);
                    continue;
                }
            }
            // Nor is a text typed into a box the operator cannot type into, as the socket's SET
            // refuses it: the program's own text there (the logged-in Staff ID) stays.
            auto* edit = dynamic_cast<vcl::TCustomEdit*>(c);
            auto* lines = dynamic_cast<vcl::TMemo*>(c);
            if (eq != std::string::npos &&
                ((edit && edit->ReadOnly()) || (lines && lines->ReadOnly()))) {
                refused("is read-only");
                continue;
            }
            if (eq != std::string::npos) {
                const std::string value = step.substr(eq + 1);
                if (auto* data = dynamic_cast<vcl::TDBEdit*>(c)) {
                    // A data box takes what is typed into it, not what the program shows in
                    // it: the text goes in as keys would put it (its length limit holds).
                    auto* line = qobject_cast<QLineEdit*>(data->Widget());
                    if (line && !data->ReadOnly() && data->Enabled()) {
                        line->selectAll();
                        line->insert(QString::fromStdString(value));
                    }
                } else if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(c)) {
                    edit->setText(value);
                }
                if (auto* memo = dynamic_cast<vcl::TMemo*>(c)) memo->setText(value);
                if (auto* group = dynamic_cast<vcl::TRadioGroup*>(c))
                    group->setItemIndex(std::atoi(value.c_str()));
                // A list's item is picked by its text, as the operator's pick: the box's
                // own pick handlers run (a data box takes the item into its record).
                if (auto* combo = dynamic_cast<vcl::TComboBox*>(c); combo && combo->Enabled()) {
                    const int index = combo->Items()->IndexOf(value);
                    if (index >= 0) {
                        combo->setItemIndex(index);
                        Q_EMIT combo->Combo()->activated(index);
                    }
                }
            } else if (!step.empty() && step[0] == '~') {
                // "~button": a box that follows a peer's answer is left to it, as an operator
                // watches it: it closes itself, or the button shows and is pressed.
                auto* control = dynamic_cast<vcl::TControl*>(f.FindComponent(step.substr(1)));
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (f.ModalResult() == vcl::mrNone &&
                       !(control && control->Visible() && control->Enabled()) &&
                       std::chrono::steady_clock::now() < deadline) {
                    vcl::Application->ProcessMessages();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                if (f.ModalResult() == vcl::mrNone && control && control->Visible() &&
                    control->Enabled())
                    control->Click();
            } else if (!step.empty() && step[0] == '@') {
                // "@grid": a double click, the way a grid's current row is picked.
                auto* control = dynamic_cast<vcl::TControl*>(f.FindComponent(step.substr(1)));
                if (control && control->Enabled() && control->OnDblClick)
                    control->OnDblClick(control);
            } else if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(c)) {
                // A page is picked by its tab, its page control's OnChange following.
                if (vcl::TPageControl* pages = sheet->PageControl()) {
                    pages->setActivePage(sheet);
                    if (pages->OnChange) pages->OnChange(pages);
                }
            } else if (auto* control = dynamic_cast<vcl::TControl*>(c)) {
                control->Click();
            }
        }
    }

    int ShowBox(vcl::DialogBox& box) override
    {
        const int result = ScriptedDialogs::ShowBox(box);
        AppendLine(file_, DialogLine(box));
        return result;
    }
    bool InputQuery(vcl::DialogBox& box, AnsiString& value) override
    {
        const bool ok = ScriptedDialogs::InputQuery(box, value);
        AppendLine(file_, DialogLine(box));
        return ok;
    }
    vcl::TModalResult ShowModal(vcl::TForm& form) override
    {
        // A form no line scripts may still have a script queued for this showing.
        (void)TurnsOf(form.Name());
        const vcl::TModalResult result = ScriptedDialogs::ShowModal(form);
        AppendLine(file_, DialogLine(last()));
        return result;
    }
    bool ExecuteDialog(vcl::DialogBox& box) override
    {
        // A scripted choice for this kind answers it (in turn, the last one kept); the others
        // are cancelled, nobody being there to choose.
        const auto it = choices_.find(KindName(box.kind));
        if (it != choices_.end()) {
            Choices& c = *it->second;
            const AnsiString& given = c.answers[std::min(c.shown++, c.answers.size() - 1)];
            if (given.empty())
                answer(vcl::mrCancel);
            else
                answerInput(given);
        }
        const bool ok = ScriptedDialogs::ExecuteDialog(box);
        AppendLine(file_, DialogLine(box));
        return ok;
    }

private:
    // The scripts of one form and how often it has been shown.
    struct Turns {
        std::vector<std::vector<std::string>> scripts;
        size_t shown = 0;
    };
    std::map<AnsiString, std::shared_ptr<Turns>> scripts_;
    // The form's turns, its showings scripted from now: a script the operator socket's MODAL
    // queued for the next showing goes first and takes no turn of the form's own lines.
    Turns& TurnsOf(const AnsiString& form)
    {
        auto& turns = scripts_[form];
        if (turns) return *turns;
        turns = std::make_shared<Turns>();
        onModal(form, [turns, file = file_](vcl::TForm& f) {
            std::vector<std::string> queued;
            if (TakeQueuedModalScript(f.Name(), queued)) {
                RunScript(f, queued, file);
                return;
            }
            if (turns->scripts.empty()) return;
            const size_t n = std::min(turns->shown++, turns->scripts.size() - 1);
            RunScript(f, turns->scripts[n], file);
        });
        return *turns;
    }

    // The scripted choices of one dialog kind and how often one was shown.
    struct Choices {
        std::vector<AnsiString> answers;
        size_t shown = 0;
    };
    std::map<AnsiString, std::shared_ptr<Choices>> choices_;

    static bool IsDialogKind(const AnsiString& name)
    {
        for (vcl::DialogBox::Kind k :
             {vcl::DialogBox::kOpenDialog, vcl::DialogBox::kSaveDialog,
              vcl::DialogBox::kPrintDialog, vcl::DialogBox::kPrinterSetupDialog,
              vcl::DialogBox::kFolderDialog})
            if (name == KindName(k)) return true;
        return false;
    }
    const char* file_;
};

}  // namespace

namespace {

// The system's clock with its wall time moved: it reads `start` when made and runs on from there
// at the system's pace; monotonic time and sleeps are the system's own.
class ShiftedClock final : public rtl::Clock {
public:
    explicit ShiftedClock(TDateTime start) : shift_(start - System().Now()) {}
    TDateTime Now() const override { return System().Now() + shift_; }
    rtl::MonoTime Monotonic() const override { return System().Monotonic(); }
    void SleepUntil(rtl::MonoTime deadline) override { System().SleepUntil(deadline); }
    bool SleepUntil(rtl::MonoTime deadline, const std::atomic<bool>& cancel) override
    {
        return static_cast<rtl::Clock&>(System()).SleepUntil(deadline, cancel);
    }
    void Interrupt() override { System().Interrupt(); }

private:
    static rtl::SystemClock& System() { return rtl::SystemClock::Instance(); }
    double shift_;
};

// "yyyy-mm-dd hh:nn:ss" as the wall time; false for anything else.
bool ReadStartTime(const char* text, TDateTime& out)
{
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    TDateTime date{}, time{};
    if (!TryEncodeDate(Word(y), Word(mo), Word(d), date) ||
        !TryEncodeTime(Word(h), Word(mi), Word(s), 0, time))
        return false;
    out = date + time;
    return true;
}

}  // namespace

void InstallProcessHooks()
{
    if (const char* dir = Env("KAVRON_LOCK_DIR")) win::InstanceGuard::SetLockDirectory(dir);
    if (const char* map = Env("KAVRON_SERIAL_MAP")) serial::SetTestDeviceMap(map);
    if (const char* tag = Env("KAVRON_TEST_PROCESS_TAG"))
        CAppControl::SetProcessTag(std::string("KAVRON_TEST_PROCESS_TAG=") + tag);
    if (const char* start = Env("KAVRON_TEST_CLOCK")) {
        TDateTime now{};
        if (ReadStartTime(start, now)) {
            static ShiftedClock clock(now);
            rtl::SetClock(&clock);
        } else {
            std::fprintf(stderr, "KAVRON_TEST_CLOCK: \"%s\" is no yyyy-mm-dd hh:nn:ss\n", start);
        }
    }
}

std::unique_ptr<vcl::DialogBackend> MakeDialogRecorder()
{
    if (const char* file = Env("KAVRON_TEST_DIALOGS"))
        return std::make_unique<RecordingDialogs>(file);
    return nullptr;
}

bool Tracing() { return Env("KAVRON_TEST_TRACE") != nullptr; }

long RunSeconds()
{
    const char* value = Env("KAVRON_RUN_SECONDS");
    if (!value) return -1;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (*end != '\0' || seconds < 0 || seconds > 24L * 3600) {
        std::fprintf(stderr,
                     "KAVRON_RUN_SECONDS must be a whole number of seconds from 0 to 86400, not "
                     "\"%s\"; running until closed\n",
                     value);
        return -1;
    }
    return seconds;
}

void Trace(const AnsiString& line)
{
    if (const char* file = Env("KAVRON_TEST_TRACE")) AppendLine(file, Escape(line));
}

void WriteFormTable(const vcl::TForm& form)
{
    // The whole table at once, so that a killed process leaves whole forms.
    if (const char* file = Env("KAVRON_TEST_FORMS")) AppendLine(file, vcl::DumpForm(form));
}

std::vector<AnsiString> AuditLines()
{
    std::vector<AnsiString> lines;
    const char* v = Env("KAVRON_TEST_AUDIT");
    if (!v) return lines;
    const std::string all = v;
    for (size_t start = 0;;) {
        const size_t bar = all.find('|', start);
        lines.push_back(all.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return lines;
        start = bar + 1;
    }
}

int FailingCreation()
{
    const char* v = Env("KAVRON_TEST_FAIL_CREATION");
    return v ? std::atoi(v) : 0;
}

AnsiString Escape(const AnsiString& text)
{
    AnsiString out;
    for (char c : text) {
        const char* escaped = c == '\\'   ? "\\\\"
                              : c == '\t' ? "\\t"
                              : c == '\r' ? "\\r"
                              : c == '\n' ? "\\n"
                                          : nullptr;
        if (escaped) {
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace starttest
