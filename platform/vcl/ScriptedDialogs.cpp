/*
 * Stands in for real dialogs: the constructor installs the object as the dialog backend, and boxes
 * are then answered from a queue and recorded. The show methods settle the outcome first and
 * record the box afterwards, so a recorded box carries its result. One mutex guards queue, scripts
 * and records; it is held for short accesses only and is released before a form's script runs.
 */
#include "platform/vcl/ScriptedDialogs.h"

#include "platform/vcl/Forms.h"
#include "platform/rtl/Strings.h"

namespace vcl {

ScriptedDialogs::ScriptedDialogs() : previous_(Dialogs::Install(this)) {}

// Puts back the backend found at construction, so nested instances must be destroyed in reverse
// order of creation.
ScriptedDialogs::~ScriptedDialogs() { Dialogs::Install(previous_); }

void ScriptedDialogs::answer(int result)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({result, std::nullopt, {}});
}

void ScriptedDialogs::answerInput(const AnsiString& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({mrOk, text, {}});
}

void ScriptedDialogs::answerFiles(const std::vector<AnsiString>& paths)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({mrOk, std::nullopt, paths});
}

void ScriptedDialogs::setDefaultAnswer(int result)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultAnswer_ = result;
}

void ScriptedDialogs::onModal(const AnsiString& formName, std::function<void(TForm&)> script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (ModalScript& m : modal_) {
        if (AnsiSameText(m.name, formName)) {
            m.script = std::move(script);
            return;
        }
    }
    modal_.push_back({formName, std::move(script)});
}

std::vector<DialogBox> ScriptedDialogs::boxes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

size_t ScriptedDialogs::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_.size();
}

DialogBox ScriptedDialogs::last() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_.empty() ? DialogBox{} : boxes_.back();
}

size_t ScriptedDialogs::pendingAnswers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_.size();
}

void ScriptedDialogs::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
}

void ScriptedDialogs::dropAnswers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
}

ScriptedDialogs::Answer ScriptedDialogs::Next(const DialogBox& box)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    return {defaultAnswer_ ? defaultAnswer_ : ModalResultOf(box.defaultButton), std::nullopt, {}};
}

void ScriptedDialogs::Record(const DialogBox& box)
{
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back(box);
}

int ScriptedDialogs::ShowBox(DialogBox& box)
{
    const Answer a = Next(box);
    box.result = a.result;
    Record(box);
    return box.result;
}

bool ScriptedDialogs::InputQuery(DialogBox& box, AnsiString& value)
{
    const Answer a = Next(box);
    const bool ok = a.result == mrOk;
    box.result = a.result;
    if (ok && a.text) value = *a.text;
    // On OK the recorded answer is the value the caller ends up with, even when the script gave no
    // text and left it unchanged.
    if (ok) box.answer = value;
    Record(box);
    return ok;
}

bool ScriptedDialogs::ExecuteDialog(DialogBox& box)
{
    // Next is not used here because it falls back to a default answer; an empty queue must leave
    // this unset, which counts as cancelled.
    std::optional<Answer> a;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
    }
    const bool answered = a && a->result == mrOk;
    if (answered) {
        if (Dialogs::IsFileDialog(box.kind) || box.kind == DialogBox::kFolderDialog)
            box.files = a->files;
        box.answer = a->text.value_or(AnsiString());
    }
    // The caller gets what SettleChoice returns, not the scripted answer itself.
    const bool ok = Dialogs::SettleChoice(box, answered);
    Record(box);
    return ok;
}

TModalResult ScriptedDialogs::ShowModal(TForm& form)
{
    std::function<void(TForm&)> script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const ModalScript& m : modal_) {
            // Copied out of the list, so the script stays valid even if it calls onModal and
            // replaces itself while running.
            if (AnsiSameText(m.name, form.Name())) script = m.script;
        }
    }
    DialogBox box;
    box.kind = DialogBox::kModalForm;
    box.caption = form.Caption();
    box.text = form.Name();

    BeginModal(form);
    try {
        // The script runs without the lock: it may raise boxes and modal forms of its own.
        if (script) script(form);
    } catch (...) {
        // The exception path also ends the modal state, so BeginModal stays paired with EndModal.
        SetModalResult(form, mrCancel);
        EndModal(form);
        throw;
    }
    const bool asked = form.ModalResult() != mrNone;
    bool closed = asked && TryCloseModal(form);
    if (!closed) {
        // Nobody is there to press a button: the form is cancelled.
        SetModalResult(form, mrCancel);
        // A close that was already refused is not tried a second time; this call is for forms
        // whose script set no result.
        if (!asked) TryCloseModal(form);
        // Set again so that the outcome is mrCancel whatever the close attempt left behind.
        SetModalResult(form, mrCancel);
    }
    const TModalResult result = form.ModalResult();
    EndModal(form);
    box.result = result;
    // Recorded on the way out, so boxes raised by the script stand before their form in the list.
    Record(box);
    return result;
}

}  // namespace vcl
