#include "station/MotionHold.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace station {
namespace {

std::vector<AnsiString>& Steps()
{
    static std::vector<AnsiString> steps;
    return steps;
}

// How many times each step has taken the machine: an owed request for a step that ran since it
// was owed is done.
std::map<AnsiString, unsigned>& Runs()
{
    static std::map<AnsiString, unsigned> runs;
    return runs;
}

// The runs as the first of the holds under way began: a step run since then ran inside them.
std::map<AnsiString, unsigned>& RunsAtFirstHold()
{
    static std::map<AnsiString, unsigned> runs;
    return runs;
}

struct Owed {
    AnsiString step;
    unsigned runs;
    std::function<void()> run;
};

std::vector<Owed>& OwedRequests()
{
    static std::vector<Owed> owed;
    return owed;
}

bool UnderWay(const AnsiString& step)
{
    const std::vector<AnsiString>& steps = Steps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

void RunOwed()
{
    // Each is taken off before it runs: its own step's hold, or a box in it, may lift a hold
    // again and post this once more.
    while (Steps().empty() && !OwedRequests().empty()) {
        Owed owed = std::move(OwedRequests().front());
        OwedRequests().erase(OwedRequests().begin());
        if (Runs()[owed.step] != owed.runs) continue;
        owed.run();
    }
}

}  // namespace

MotionHold::MotionHold(const AnsiString& step)
{
    if (Steps().empty()) RunsAtFirstHold() = Runs();
    Steps().push_back(step);
    ++Runs()[step];
}

MotionHold::~MotionHold()
{
    Steps().pop_back();
    // Posted, not run here: the step that held is still returning through its callers.
    if (Steps().empty() && !OwedRequests().empty()) vcl::Queue(RunOwed);
}

AnsiString MotionHeldBy() { return Steps().empty() ? AnsiString() : Steps().front(); }

bool RefuseMotion(const AnsiString& caption)
{
    const AnsiString step = MotionHeldBy();
    if (step.empty()) return false;
    vcl::Dialogs::MessageBox("Unable to perform this action as " + step +
                                 " is in progress !\r\nPlease wait for the completion !",
                             caption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

void RunOrOwe(const AnsiString& step, std::function<void()> run)
{
    if (Steps().empty()) {
        run();
        return;
    }
    // Asked inside the holds after a run of its own there (an automated end of lot asked in a
    // new lot's dialog, the open lot already ended): owed, it would end the next lot.
    const bool ranInside = Runs()[step] != RunsAtFirstHold()[step];
    if (UnderWay(step) || MotionOwes(step) || ranInside) return;
    OwedRequests().push_back(Owed{step, Runs()[step], std::move(run)});
}

bool MotionOwes(const AnsiString& step)
{
    const std::vector<Owed>& owed = OwedRequests();
    return std::any_of(owed.begin(), owed.end(), [&](const Owed& o) { return o.step == step; });
}

}  // namespace station
