#pragma once
#include "platform/vcl/Forms.h"

// The error window. Created once at start-up and kept for the whole run. It is the form itself: its
// design name and caption, without controls or behaviour.
class TfrmErrorMsg : public vcl::TForm {
public:
    explicit TfrmErrorMsg(vcl::TComponent* owner);

    // Posts error errorNo of the error table; with stopRequest the soft PLC is asked to stop and
    // the alarm is raised. The number is kept in LastPostedError (the window's display, history
    // and QM report of it come with the error window itself).
    void PostErrorByNumber(short errorNo, bool stopRequest);
    short LastPostedError = 0;
};

extern TfrmErrorMsg* frmErrorMsg;
