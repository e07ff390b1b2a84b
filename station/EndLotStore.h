#pragma once
// An End Lot past its point of no return and the settings file (both programs). The testers or
// the QM host were told the lot ended, so a flush the file does not take cannot undo anything:
// the end goes on, and the operator is told once per end what was not stored (the store keeps
// trying; every later flush would tell the same). The steps below the windows that close the lot
// (the host link side's close, lot management's end, the QM host's end kept) tell it here before
// they announce the end. GUI thread only.
#include "platform/rtl/Types.h"

namespace station {

// The end under way, for as long as the object lives. One made inside another of the same lot (a
// step's own scope within the window's) hands its refusals to the outer: still one box for the
// end. Inside the end of another lot (a dual lot's other side) it tells its own.
class EndLotStoreWarning {
public:
    explicit EndLotStoreWarning(AnsiString lot);
    ~EndLotStoreWarning();
    EndLotStoreWarning(const EndLotStoreWarning&) = delete;
    EndLotStoreWarning& operator=(const EndLotStoreWarning&) = delete;
    void Check(bool stored, const char* what);
    static EndLotStoreWarning* OutermostOf(EndLotStoreWarning* w, const AnsiString& lot);

private:
    AnsiString lot_;
    bool told_ = false;
    EndLotStoreWarning* outer_;
};

// A step of the end of `lot` whose record the settings file did not take (stored false): told
// through the end under way, once for the end, else in a box of its own. Nothing when stored.
void CheckEndStepStored(bool stored, const AnsiString& lot, const char* what);

}  // namespace station
