#include "plc/StartUpOwed.h"

#include "platform/plc32/Plc32.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace plcstartup {

namespace {

struct TOwed {
    const void* owner;
    std::function<bool()> redo;
    // Last tried while the link answered nothing, not refused by a soft PLC that answers.
    bool unanswered = true;
    // The transfer's entry in Again() (0: none), so OweAgain owes it once.
    unsigned again = 0;
};

std::vector<TOwed>& Owed()
{
    static std::vector<TOwed> owed;
    return owed;
}

// The transfers a new image is owed again, each under its own number.
std::vector<TOwed>& Again()
{
    static std::vector<TOwed> again;
    return again;
}

std::atomic<bool> g_awaiting{false};
// The transfers this thread makes inside Run, Held or SendOwed, whose boxes are held here.
thread_local int t_held = 0;

// The start waits for the link while a transfer is owed because the link answered nothing; one a
// soft PLC that answers refused has shown its boxes and is only tried again at the next send.
void Update()
{
    g_awaiting =
        std::any_of(Owed().begin(), Owed().end(), [](const TOwed& o) { return o.unanswered; });
}

// Keeps the boxes of one transfer, answering each with its OK (a block's boxes have only OK).
class THeldBoxes : public vcl::DialogBackend {
public:
    std::vector<vcl::DialogBox> boxes;
    int ShowBox(vcl::DialogBox& box) override
    {
        box.result = vcl::IDOK;
        boxes.push_back(box);
        return box.result;
    }
    bool InputQuery(vcl::DialogBox&, AnsiString&) override { return false; }
    vcl::TModalResult ShowModal(vcl::TForm&) override { return vcl::mrCancel; }
};

// Runs step with its boxes held; dropped tells whether they were left out.
bool RunHeld(const std::function<bool()>& step, bool& dropped)
{
    THeldBoxes held;
    vcl::DialogBackend* before = vcl::Dialogs::Install(&held);
    bool taken = false;
    ++t_held;
    try {
        taken = step();
    } catch (...) {
        --t_held;
        vcl::Dialogs::Install(before);
        throw;
    }
    --t_held;
    vcl::Dialogs::Install(before);
    dropped = !taken && !LinkAnswers();
    if (!dropped)
        for (const vcl::DialogBox& box : held.boxes)
            vcl::Dialogs::MessageBox(box.text, box.caption, box.flags);
    return taken;
}

}  // namespace

bool LinkAnswers()
{
    std::uint16_t word = 0;
    return ReadVals('D', 0, 1, 1, &word) != 0;
}

bool Held(const std::function<bool()>& step)
{
    bool dropped = false;
    return RunHeld(step, dropped);
}

bool Run(const void* owner, const std::function<bool()>& step, std::function<bool()> redo,
         TOnNewImage onNewImage)
{
    bool dropped = false;
    const bool taken = RunHeld(step, dropped);
    TOwed owed{owner, redo ? std::move(redo) : step};
    if (onNewImage == TOnNewImage::Again) {
        static unsigned numbered = 0;
        owed.again = ++numbered;
        Again().push_back(owed);
    }
    if (dropped) {
        Owed().push_back(std::move(owed));
        Update();
    }
    return taken;
}

bool Make(const void* owner, const std::function<void()>& make, std::function<bool()> redo,
          TOnNewImage onNewImage)
{
    return Run(
        owner,
        [&] {
            make();
            return LinkAnswers();
        },
        std::move(redo), onNewImage);
}

void OweAgain()
{
    for (const TOwed& again : Again()) {
        const bool owed = std::any_of(Owed().begin(), Owed().end(),
                                      [&](const TOwed& o) { return o.again == again.again; });
        if (!owed) Owed().push_back(again);
    }
    Update();
}

bool SendOwed()
{
    // The start waits on until every owed transfer has been made: a worker's transfer that
    // needs an earlier one (the hand-over's DB52 write needs the block's first read) fails until
    // then.
    std::vector<TOwed> owed;
    owed.swap(Owed());
    for (TOwed& o : owed) {
        bool dropped = false;
        if (RunHeld(o.redo, dropped)) continue;
        o.unanswered = dropped;
        Owed().push_back(std::move(o));
    }
    Update();
    return Owed().empty();
}

void Forget(const void* owner)
{
    std::erase_if(Owed(), [owner](const TOwed& o) { return o.owner == owner; });
    std::erase_if(Again(), [owner](const TOwed& o) { return o.owner == owner; });
    Update();
}

bool AwaitingLink() { return t_held == 0 && g_awaiting.load(); }

}  // namespace plcstartup
