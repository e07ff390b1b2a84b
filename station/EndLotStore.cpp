#include "station/EndLotStore.h"

#include "platform/vcl/Dialogs.h"

#include <utility>

namespace station {

namespace {
EndLotStoreWarning* underWay = nullptr;
}

EndLotStoreWarning::EndLotStoreWarning(AnsiString lot) : lot_(std::move(lot)), outer_(underWay)
{
    underWay = this;
}

EndLotStoreWarning::~EndLotStoreWarning() { underWay = outer_; }

void EndLotStoreWarning::Check(bool stored, const char* what)
{
    if (outer_) return outer_->Check(stored, what);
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
    if (underWay) {
        underWay->Check(false, what);
        return;
    }
    EndLotStoreWarning alone(lot);
    alone.Check(false, what);
}

}  // namespace station
