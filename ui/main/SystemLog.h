#pragma once
#include "platform/vcl/Forms.h"

// The audit-trail window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmSystemLog : public vcl::TForm {
public:
    explicit TfrmSystemLog(vcl::TComponent* owner);
};

extern TfrmSystemLog* frmSystemLog;
