#pragma once
#include "platform/vcl/Forms.h"

// The lifespan counter reset remark dialog. Created once at start-up and kept for the whole run. It
// is the form itself: its design name and caption, without controls or behaviour.
class TfrmResetLifespanRemark : public vcl::TForm {
public:
    explicit TfrmResetLifespanRemark(vcl::TComponent* owner);
};

extern TfrmResetLifespanRemark* frmResetLifespanRemark;
