#include "station/MotionHold.h"

#include "platform/vcl/Dialogs.h"

#include <vector>

namespace station {
namespace {

std::vector<AnsiString>& Steps()
{
    static std::vector<AnsiString> steps;
    return steps;
}

}  // namespace

MotionHold::MotionHold(const AnsiString& step) { Steps().push_back(step); }

MotionHold::~MotionHold() { Steps().pop_back(); }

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

}  // namespace station
