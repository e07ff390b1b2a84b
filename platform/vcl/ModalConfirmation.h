#pragma once
// The OK of a modal form whose checks wait in boxes with the message loop running. What is
// pressed meanwhile on the form must neither run the checks a second time (a lot number
// registered twice, a download copied twice) nor end the form under them: a Cancel or close
// that lands in one of their boxes would be overwritten by the result the checks then give, or
// would cancel what they already registered. The checks decide the form's result; a result set
// meanwhile by anything else is taken back when they end without one.
#include "platform/vcl/Forms.h"

#include <utility>

namespace vcl {

class ModalConfirmation {
public:
    // True while the checks run: a second OK or a Cancel pressed then is ignored.
    bool Running() const { return running_; }

    // Runs the checks unless they run already.
    template <class Checks>
    void Run(TForm& form, Checks&& checks)
    {
        if (running_) return;
        const TModalResult before = form.ModalResult();
        running_ = true;
        decided_ = false;
        struct Done {
            ModalConfirmation& c;
            TForm& form;
            TModalResult before;
            ~Done()
            {
                c.running_ = false;
                if (!c.decided_) form.setModalResult(before);
            }
        } done{*this, form, before};
        std::forward<Checks>(checks)();
    }

    // The result the checks give.
    void Decide(TForm& form, TModalResult result)
    {
        decided_ = true;
        form.setModalResult(result);
    }

private:
    bool running_ = false;
    bool decided_ = false;
};

}  // namespace vcl
