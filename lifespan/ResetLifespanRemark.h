#pragma once
#include "platform/vcl/Forms.h"

// The lifespan counter reset remark dialog. Created once at start-up and kept for the whole run;
// for now it holds only what the start needs of it: its name and caption.
class TfrmResetLifespanRemark : public vcl::TForm {
public:
    explicit TfrmResetLifespanRemark(vcl::TComponent* owner);
};

extern TfrmResetLifespanRemark* frmResetLifespanRemark;
