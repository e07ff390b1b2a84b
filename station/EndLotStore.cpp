#include "station/EndLotStore.h"

#include "platform/vcl/Dialogs.h"

#include <utility>

namespace station {

namespace {
EndLotStoreWarning* underWay = nullptr;
}

// The outermost end under way of `lot` from `w` outwards: a dual lot's two sides can end one
// inside the other, and each side's refusals belong under its own lot.
EndLotStoreWarning* EndLotStoreWarning::OutermostOf(EndLotStoreWarning* w, const AnsiString& lot)
{
    EndLotStoreWarning* found = nullptr;
    for (; w; w = w->outer_)
        if (w->lot_ == lot) found = w;
    return found;
}

EndLotStoreWarning::EndLotStoreWarning(AnsiString lot) : lot_(std::move(lot)), outer_(underWay)
{
    underWay = this;
}

EndLotStoreWarning::~EndLotStoreWarning() { underWay = outer_; }

void EndLotStoreWarning::Check(bool stored, const char* what)
{
    if (EndLotStoreWarning* outer = OutermostOf(outer_, lot_)) return outer->Check(stored, what);
    if (stored || told_) return;
    told_ = true;
    vcl::Dialogs::MessageBox("The end of lot " + lot_ + " goes on, but " + what +
                                 " could not be stored in the settings file: a stop before the "
                                 "settings file takes it would leave the lot's end "
                                 "unfinished.\r\nPlease check the settings file's disk.",
                             "End Lot - Settings File", vcl::MB_OK | vcl::MB_ICONWARNING);
}

void CheckEndStepStored(bool stored, const AnsiString& lot, const char* what)
{
    if (stored) return;
    if (EndLotStoreWarning* end = EndLotStoreWarning::OutermostOf(underWay, lot)) {
        end->Check(false, what);
        return;
    }
    EndLotStoreWarning alone(lot);
    alone.Check(false, what);
}

}  // namespace station
