#pragma once
// Changes the login while a box waits: installed over the scripted boxes, it runs `drop` when
// the first box whose text (an input box's prompt or caption) holds `text` is shown, then lets the
// scripted boxes answer it. A press that asked the level before its confirmation box is answered by
// whoever is logged in once the box returns.
#include "platform/vcl/Dialogs.h"

#include <functional>
#include <string>
#include <utility>

namespace kvtest {

class LoginDropAtBox : public vcl::DialogBackend {
public:
    LoginDropAtBox(std::string text, std::function<void()> drop)
        : text_(std::move(text)), drop_(std::move(drop)), previous_(vcl::Dialogs::Install(this))
    {
    }
    ~LoginDropAtBox() override { vcl::Dialogs::Install(previous_); }
    LoginDropAtBox(const LoginDropAtBox&) = delete;
    LoginDropAtBox& operator=(const LoginDropAtBox&) = delete;

    int ShowBox(vcl::DialogBox& box) override
    {
        DropAt(box);
        return previous_->ShowBox(box);
    }
    // An input box is matched by its prompt or its caption.
    bool InputQuery(vcl::DialogBox& box, AnsiString& value) override
    {
        DropAt(box);
        return previous_->InputQuery(box, value);
    }
    vcl::TModalResult ShowModal(vcl::TForm& form) override { return previous_->ShowModal(form); }
    bool ExecuteDialog(vcl::DialogBox& box) override { return previous_->ExecuteDialog(box); }
    // Whether the box came and the login was changed.
    bool Dropped() const { return !drop_; }

private:
    void DropAt(const vcl::DialogBox& box)
    {
        const auto holds = [this](const AnsiString& t) {
            return std::string(t).find(text_) != std::string::npos;
        };
        if (drop_ &&
            (holds(box.text) || (box.kind == vcl::DialogBox::kInputQuery && holds(box.caption))))
            std::exchange(drop_, nullptr)();
    }

    std::string text_;
    std::function<void()> drop_;
    vcl::DialogBackend* previous_;
};

}  // namespace kvtest
